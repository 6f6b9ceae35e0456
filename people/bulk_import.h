#pragma once

#include "core/queued_mutation.h"
#include "core/spreadsheet_reader.h"
#include "shell/kit/records.h"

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

// The rows with a first name, a last name and a registration number; the others are left out quietly.
QList<ImportRow> keptRows(const QList<ImportRow>& rows);
// Why the kept rows cannot be sent (missing address details, an unmatched class); empty when they can.
QString stopMessage(const QList<ImportRow>& kept);

// The preview's class cell: the label, else the code, else "—".
QString previewClass(const ImportRow& row);

QJsonArray payload(const QList<ImportRow>& kept);
MutationDescriptor bulkWrite(const QList<ImportRow>& kept);

// The header row the import reads (the template's), and an example row in the same order.
QStringList templateHeaders();
QStringList templateExample();
QString templateFileName();

QString dialogTitle();
QString introHtml();
QString introText();
QString submitText(int rows);
// The service numbers a refused row by its place among the rows sent, which is not the sheet's: the row is
// named by its registration number and name instead ("Row 2: …" becomes "ZA/2026/0142 Adaeze Okafor: …").
QString namedRefusal(const QString& serviceText, const QList<ImportRow>& sent);
// "1 row without a first name, last name or registration number is not sent."; empty when none.
QString droppedText(int dropped);
QString parseFailedText();
QString failedText();
QString queuedText();
QString admittedText(int count);

} // namespace zentrova::bulk
