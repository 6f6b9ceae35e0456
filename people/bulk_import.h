#pragma once

#include "core/queued_mutation.h"
#include "core/records/classes.h"
#include "core/spreadsheet_reader.h"
#include "shell/kit/import_preview.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::bulk {

// One spreadsheet row as it is shown in the preview and sent to the bulk admission.
struct ImportRow {
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender = QStringLiteral("male");
    QString registrationNumber;
    QString address;
    QString city;
    QString state;
    QString classCode;                  // the matched arm's code, else the class text as written
    QString classId;                    // the matched arm's id, empty when none matched
    std::optional<QString> sectionName; // only for an arm whose section is embedded
    std::optional<QString> email;
    std::optional<QString> nextOfKinEmail;
    QString nextOfKinFullname;
    QString nextOfKinPhoneNumber;
    QString nextOfKinRelationship = QStringLiteral("Parent");
    QString classLabel; // preview only, never sent: the arm's label, else the class text
    int sheetRow = 0;   // never sent: the row's number in the spreadsheet (the header is row 1)

    bool operator==(const ImportRow&) const = default;
};

// Lower case without any white space: "JSS1 A", "jss 1 a" and "JSS 1 A" read the same.
QString normalised(const QString& text);
// The first arm whose label reads as `classText`, else the first whose code does; none for a blank text.
const ClassArm* matchArm(const QList<ClassArm>& arms, const QString& classText);

// The arms with their label and code normalised once, for matching many rows.
class ArmMatcher {
public:
    explicit ArmMatcher(const QList<ClassArm>& arms);
    const ClassArm* match(const QString& classText) const;

private:
    const QList<ClassArm>& m_arms;
    QStringList m_labels;
    QStringList m_codes;
};

ImportRow rowFrom(const QMap<QString, QString>& cells, const QList<ClassArm>& arms);
ImportRow rowFrom(const QMap<QString, QString>& cells, const ArmMatcher& arms);
QList<ImportRow> rowsFrom(const SpreadsheetRows& sheet, const QList<ClassArm>& arms);

// Why each row is not sent, in the rows' order; empty for a row that is: a first name, last name or
// registration number missing, or a registration number an earlier row of the sheet already has.
QStringList refusals(const QList<ImportRow>& rows);
// The rows that are sent: those without a refusal.
QList<ImportRow> keptRows(const QList<ImportRow>& rows);
// Why a sent row would stop the import (missing address details, an unmatched class); empty when none.
QString problemOf(const ImportRow& row);
// Why the kept rows cannot be sent (missing address details, an unmatched class); empty when they can.
QString stopMessage(const QList<ImportRow>& kept);

// The preview's class cell: the label, else the code, else "—".
QString previewClass(const ImportRow& row);
// The preview: "Row" (the spreadsheet's own number), "Name", "Reg No", "Class" (flagged when no arm of the
// school matched it), then the problem: why a row is not sent, or what stops the import.
QList<kit::PreviewColumn> previewColumns();
QList<kit::PreviewRow> previewRows(const QList<ImportRow>& rows);

QJsonArray payload(const QList<ImportRow>& kept);
MutationDescriptor bulkWrite(const QList<ImportRow>& kept);

// The class a person would write for `arms`' first arm that the import can send, else "JSS1 A".
QString exampleClass(const QList<ClassArm>& arms);
// The header row the import reads (the template's), and an example row in the same order, its class one
// of `arms` so that the example imports as it is.
QStringList templateHeaders();
QStringList templateExample(const QList<ClassArm>& arms = {});
QString templateFileName();

QString dialogTitle();
QString introHtml(const QString& example = exampleClass({}));
QString introText(const QString& example = exampleClass({}));
QString submitText(int rows);
// The service numbers a refused row by its place among the rows sent, which is not the sheet's: the row is
// given its sheet row and named ("Row 2: …" becomes "Row 3 (ZA/2026/0142 Adaeze Okafor): …").
QString namedRefusal(const QString& serviceText, const QList<ImportRow>& sent);
// "1 row is not sent: its reason is under Problem."; empty when none.
QString droppedText(int dropped);
QString parseFailedText();
QString failedText();
QString queuedText();
QString admittedText(int count);
// After an import the service answered: what it admitted, what of the sent rows it did not, and the sheet
// rows that were never sent with their reasons (the first few, then how many more).
QString admittedNotice(int admitted, int sent, const QList<ImportRow>& all);

} // namespace zentrova::bulk
