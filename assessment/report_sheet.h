#pragma once

#include "shell/print/print_document.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace zentrova::reportcards {

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "101st", "111th".
QString ordinal(int n);

// One label and value pair of the student block.
struct SheetEntry {
    QString label;
    QString value;

    friend bool operator==(const SheetEntry&, const SheetEntry&) = default;
};

// The student block in reading order. "Position" only when the school ranks by position and the record
// carries a position above 0.
QList<SheetEntry> studentEntries(const QJsonObject& record);

// True when some subject of the record has a third assessment (present and not null).
bool hasThirdAssessment(const QJsonObject& record);
// The subject table's column titles for the record.
QStringList subjectColumns(const QJsonObject& record);
// One row of the subject table, in the order of subjectColumns().
QStringList subjectCells(const QJsonObject& subject, bool thirdAssessment);

// The given school name, else the record's, else "School"; in capitals.
QString schoolTitle(const QJsonObject& record, const QString& schoolName);
// "JSS 1 Gold": code and arm joined by a blank, trimmed.
QString classLabel(const QJsonObject& record);
QString studentName(const QJsonObject& record);

// The sheet as HTML for a QTextDocument: the same text on screen (QTextBrowser) and on paper.
QString sheetHtml(const QJsonObject& record, const QString& schoolName);

// One sheet per page, in the order given.
PrintDocument sheetsDocument(const QList<QJsonObject>& records, const QString& schoolName);
// The print job's title: the student's file name for one sheet, the class's for several.
QString sheetsTitle(const QList<QJsonObject>& records);

// File names (without ".pdf") for a class and for one student.
QString classFileName(const QString& classCode, const QString& session, const QString& term);
QString studentFileName(const QJsonObject& record);

} // namespace zentrova::reportcards
