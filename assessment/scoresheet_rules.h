#pragma once

#include "core/grading.h"
#include "core/queued_mutation.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"
#include "core/writes/results.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::scoresheet {

enum class Field { Ca1, Ca2, Ca3, Exam };

// One student of the sheet with their scores.
struct Row {
    QString studentId;
    QString name;
    QString regNumber;
    double ca1 = 0;
    double ca2 = 0;
    double ca3 = 0;
    double exam = 0;
    double score(Field field) const;
    void setScore(Field field, double value);
    bool operator==(const Row&) const = default;
};

// The assignment answer read into the sheet: rows in the order of `students`.
struct Sheet {
    QString subjectName;
    QString classLabel; // code and arm
    QList<Row> rows;
};
Sheet sheetFrom(const QJsonValue& payload);

// The assessments a school with `noOfCa` keeps, in order, then the exam.
QList<Field> fieldsFor(int noOfCa);
double maxScore(Field field);    // 20 for an assessment, 60 for the exam
QString fieldLabel(Field field); // "CA 1 (20)" ... "Exam (60)"

// A third assessment counts only in a school that keeps three.
double caTotal(const Row& row, int noOfCa);
double total(const Row& row, int noOfCa);

// A typed or imported number: digits with "." or "," as the decimal mark on every locale ("17.5" and
// "17,5" are seventeen and a half); nothing else (no group separators, no exponent) reads as one.
std::optional<double> parseScore(const QString& text);
// A text as a score: a decimal number, else 0 (an empty text too).
double readNumber(const QString& text);
// Empty when the value is within 0..the field's limit, else "The exam is out of 60." / "CA 1 is out of 20.".
QString limitProblem(double value, Field field);
// A score typed into the table: the value to keep (an empty text is 0), or the refusal to show.
struct Entry {
    std::optional<double> value;
    QString problem;
};
Entry readEntry(const QString& text, Field field);
// Every score of the sheet outside its limit, as "Ada Obi (R/1): Exam 600 – the exam is out of 60.".
QStringList outOfLimits(const QList<Row>& rows, int noOfCa);
// One decimal, as the sheet shows scores and totals.
QString oneDecimal(double value);
double roundToTenth(double value);

// The three figures over every row: "67.3%", "88.0%", "75%"; all "0%" without rows.
struct Figures {
    QString classAverage;
    QString highestScore;
    QString passRate;
    bool operator==(const Figures&) const = default;
};
Figures figures(const QList<Row>& rows, int noOfCa);

// The rows whose name or registration number contains the trimmed search, ignoring case.
QList<Row> filtered(const QList<Row>& rows, const QString& search);

// The sheet sent from every row, with the period labels as held (none when unknown), and its body.
writes::ScoreSheet sheetToSend(const QList<Row>& rows, int noOfCa, const std::optional<QString>& term,
                               const std::optional<QString>& session);
QJsonObject saveBody(const QList<Row>& rows, int noOfCa, const std::optional<QString>& term,
                     const std::optional<QString>& session);
MutationDescriptor saveWrite(const QString& subjectClassId, const writes::ScoreSheet& sheet);
ApiRequest loadRequest(const QString& subjectClassId);

// The exported workbook and its name.
SpreadsheetTable exportTable(const QList<Row>& rows, int noOfCa, const grading::Scale& scale);
QString exportFileName(const QString& classLabel, const QString& subjectName);
// The rows with the scores of the records whose registration number matches; nothing added or removed.
QList<Row> applyImport(const QList<Row>& rows, const SpreadsheetRows& sheet);
QString importText(int noOfCa);

// A field of the score dialog: its problem, empty when the text is a score in range on the 0.5 step.
QString scoreProblem(const QString& text, Field field);

// Texts.
QString title(const QString& subjectName); // "Score Sheet" without a name
QString loadingText();
QString loadFailedText();
QString saveFailedText();
QString emptyText();
QString parseFailedText();
QString outOfLimitsText(); // the save refused while scores are outside their limits

} // namespace zentrova::scoresheet
