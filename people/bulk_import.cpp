#include "people/bulk_import.h"

#include "core/writes/students.h"
#include "people/student_records.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

namespace zentrova::bulk {

namespace {

// The first of the columns that holds a value.
QString cellOf(const QMap<QString, QString>& cells, std::initializer_list<const char*> columns) {
    for (const char* c : columns) {
        // Column names must match the header exactly, including case. A cell holding just spaces
        // counts as empty, so with a blank "Registration Number" and "A12" under "Reg No" the
        // result is "A12".
        const QString v = cells.value(QLatin1String(c)).trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}

// Turns a blank cell into an unset value, which lets payload() leave the key out instead of
// sending an empty string.
std::optional<QString> optionalCell(const QMap<QString, QString>& cells,
                                    std::initializer_list<const char*> columns) {
    const QString v = cellOf(cells, columns);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

} // namespace

QString normalised(const QString& text) {
    QString out;
    out.reserve(text.size());
    // isSpace() also covers tabs and non-breaking spaces, which are easily pasted into a
    // spreadsheet cell unnoticed.
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c.toLower());
    }
    return out;
}

// Keeps a reference to the list, not a copy, so the list must outlive the matcher and stay
// unchanged while it is in use.
ArmMatcher::ArmMatcher(const QList<ClassArm>& arms)
    : m_arms(arms) {
    for (const ClassArm& arm : arms) {
        // Exactly one label and one code are added per arm, even if empty, so that position i in
        // both lists belongs to arm i.
        m_labels.append(normalised(students::armLabel(arm)));
        m_codes.append(normalised(arm.code));
    }
}

const ClassArm* ArmMatcher::match(const QString& classText) const {
    const QString wanted = normalised(classText);
    // A blank text has to stop here, or it would match the first arm whose label or code is itself
    // empty.
    if (wanted.isEmpty())
        return nullptr;
    // The label first, then the code, each time the first arm in the list's order.
    if (const qsizetype i = m_labels.indexOf(wanted); i >= 0)
        return &m_arms.at(i);
    if (const qsizetype i = m_codes.indexOf(wanted); i >= 0)
        return &m_arms.at(i);
    return nullptr;
}

// The result points into the caller's list and not into the temporary matcher, so it stays usable
// after this returns.
const ClassArm* matchArm(const QList<ClassArm>& arms, const QString& classText) {
    return ArmMatcher(arms).match(classText);
}

// Normalises all arms for a single row. For many rows, build one matcher and use the other
// overload, as rowsFrom does.
ImportRow rowFrom(const QMap<QString, QString>& cells, const QList<ClassArm>& arms) {
    return rowFrom(cells, ArmMatcher(arms));
}

ImportRow rowFrom(const QMap<QString, QString>& cells, const ArmMatcher& arms) {
    ImportRow r;
    r.firstName = cellOf(cells, {"First Name"});
    r.lastName = cellOf(cells, {"Last Name"});
    r.middleName = cellOf(cells, {"Middle Name"});
    // Lower case matches the form of the default: "Female" becomes "female", and a blank cell
    // keeps the "male" set in ImportRow.
    const QString gender = cellOf(cells, {"Gender"}).toLower();
    if (!gender.isEmpty())
        r.gender = gender;
    r.registrationNumber = cellOf(cells, {"Registration Number", "Reg No"});
    r.address = cellOf(cells, {"Address"});
    r.city = cellOf(cells, {"City"});
    r.state = cellOf(cells, {"State"});
    r.email = optionalCell(cells, {"Email", "Student Email"});
    r.nextOfKinEmail = optionalCell(cells, {"Guardian Email"});
    r.nextOfKinFullname = cellOf(cells, {"Guardian Name"});
    r.nextOfKinPhoneNumber = cellOf(cells, {"Guardian Phone"});
    // A blank cell keeps the default relationship, "Parent".
    const QString relationship = cellOf(cells, {"Relationship"});
    if (!relationship.isEmpty())
        r.nextOfKinRelationship = relationship;

    const QString classText = cellOf(cells, {"Class", "Class Code"});
    // On a match the arm's own code replaces what was typed: "jss 1 a" finds the arm labelled
    // "JSS1 A" and takes over its code, id and label. The section name is set only if the section
    // is an embedded object, and stopMessage holds back rows without one.
    if (const ClassArm* arm = arms.match(classText)) {
        r.classCode = arm->code;
        r.classId = arm->id;
        r.classLabel = students::armLabel(*arm);
        if (arm->section.isObject())
            r.sectionName = arm->section.toObject().value(QLatin1String("name")).toString();
    } else {
        // The typed text is kept so that the preview can show it and stopMessage can quote it.
        r.classCode = classText;
        r.classLabel = classText;
    }
    return r;
}

QList<ImportRow> rowsFrom(const SpreadsheetRows& sheet, const QList<ClassArm>& arms) {
    const ArmMatcher matcher(arms);
    QList<ImportRow> rows;
    rows.reserve(sheet.rows.size());
    for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
        ImportRow r = rowFrom(sheet.rows.at(i), matcher);
        r.sheetRow = i < sheet.rowNumbers.size() ? sheet.rowNumbers.at(i) : int(i) + 2;
        rows.append(r);
    }
    return rows;
}

QStringList refusals(const QList<ImportRow>& rows) {
    QStringList out;
    out.reserve(rows.size());
    QHash<QString, int> firstRowOf; // registration number, lower case -> its first sheet row
    for (const ImportRow& r : rows) {
        QStringList missing;
        if (r.firstName.isEmpty())
            missing << QStringLiteral("First Name");
        if (r.lastName.isEmpty())
            missing << QStringLiteral("Last Name");
        if (r.registrationNumber.isEmpty())
            missing << QStringLiteral("Registration Number");
        if (!missing.isEmpty()) {
            out << QStringLiteral("Missing %1.").arg(missing.join(QStringLiteral(", ")));
            continue;
        }
        const QString key = r.registrationNumber.toLower();
        if (const auto first = firstRowOf.constFind(key); first != firstRowOf.constEnd()) {
            out << QStringLiteral("Registration number %1 is also on row %2.")
                       .arg(r.registrationNumber)
                       .arg(*first);
            continue;
        }
        firstRowOf.insert(key, r.sheetRow);
        out << QString();
    }
    return out;
}

QList<ImportRow> keptRows(const QList<ImportRow>& rows) {
    const QStringList why = refusals(rows);
    QList<ImportRow> kept;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (why.at(i).isEmpty())
            kept.append(rows.at(i));
    }
    return kept;
}

QString problemOf(const ImportRow& r) {
    QStringList missing;
    if (r.address.isEmpty())
        missing << QStringLiteral("Address");
    if (r.city.isEmpty())
        missing << QStringLiteral("City");
    if (r.state.isEmpty())
        missing << QStringLiteral("State");
    if (r.nextOfKinFullname.isEmpty())
        missing << QStringLiteral("Guardian Name");
    QStringList out;
    if (!missing.isEmpty())
        out << QStringLiteral("Missing %1.").arg(missing.join(QStringLiteral(", ")));
    if (!r.sectionName)
        out << QStringLiteral("No class of the school matches this.");
    return out.join(u' ');
}

// Counts both problems over all rows but reports one, missing details before unmatched classes. If
// two of five rows lack a city and one has an unknown class, the message says 2 rows and names the
// first of those two. A row may count under both.
QString stopMessage(const QList<ImportRow>& kept) {
    // Points at the first row of its kind, to serve as the example in the message; null doubles as
    // "none found".
    const ImportRow* firstIncomplete = nullptr;
    int incomplete = 0;
    const ImportRow* firstUnmatched = nullptr;
    int unmatched = 0;
    for (const ImportRow& r : kept) {
        if (r.address.isEmpty() || r.city.isEmpty() || r.state.isEmpty() || r.nextOfKinFullname.isEmpty()) {
            if (!firstIncomplete)
                firstIncomplete = &r;
            ++incomplete;
        }
        if (!r.sectionName) {
            if (!firstUnmatched)
                firstUnmatched = &r;
            ++unmatched;
        }
    }
    if (firstIncomplete)
        return QStringLiteral("%1 row(s) are missing Address, City, State or Guardian Name (e.g. %2 %3).")
            .arg(incomplete)
            .arg(firstIncomplete->firstName, firstIncomplete->lastName);
    if (firstUnmatched)
        return QStringLiteral(
                   "%1 row(s) have a class that doesn't match any class in the school (e.g. \"%2\").")
            .arg(unmatched)
            .arg(firstUnmatched->classCode.isEmpty() ? QStringLiteral("blank") : firstUnmatched->classCode);
    return {};
}

QString previewClass(const ImportRow& row) {
    if (!row.classLabel.isEmpty())
        return row.classLabel;
    return row.classCode.isEmpty() ? QStringLiteral("\u2014") : row.classCode;
}

QList<kit::PreviewColumn> previewColumns() {
    return {{QStringLiteral("Row"), 0, true},
            {QStringLiteral("Name"), 170},
            {QStringLiteral("Reg No"), 130},
            {QStringLiteral("Class"), 120}};
}

QList<kit::PreviewRow> previewRows(const QList<ImportRow>& rows) {
    const QStringList refused = refusals(rows);
    QList<kit::PreviewRow> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ImportRow& row = rows.at(i);
        kit::PreviewRow shown{{row.sheetRow > 0 ? QString::number(row.sheetRow) : QString(),
                               QStringLiteral("%1 %2").arg(row.firstName, row.lastName).trimmed(),
                               row.registrationNumber, previewClass(row)},
                              refused.at(i).isEmpty() ? problemOf(row)
                                                      : QStringLiteral("Not sent: ") + refused.at(i),
                              !refused.at(i).isEmpty(),
                              {}};
        if (!row.sectionName)
            shown.flagged.insert(3, QStringLiteral("No class of the school matches this"));
        out.append(std::move(shown));
    }
    return out;
}

static QList<writes::StudentRow> sentRows(const QList<ImportRow>& kept) {
    QList<writes::StudentRow> out;
    for (const ImportRow& r : kept)
        out.append({r.firstName, r.lastName, r.middleName, r.gender, r.registrationNumber, r.address, r.city,
                    r.state, r.classCode, r.classId, r.sectionName, r.email, r.nextOfKinEmail,
                    r.nextOfKinFullname, r.nextOfKinPhoneNumber, r.nextOfKinRelationship});
    return out;
}

QJsonArray payload(const QList<ImportRow>& kept) {
    return writes::createStudents(sentRows(kept)).payload.toArray();
}

MutationDescriptor bulkWrite(const QList<ImportRow>& kept) {
    return writes::createStudents(sentRows(kept));
}

// Each name here must equal one that rowFrom looks up, or a filled-in template would lose that
// column on import.
QStringList templateHeaders() {
    return {QStringLiteral("First Name"),
            QStringLiteral("Last Name"),
            QStringLiteral("Middle Name"),
            QStringLiteral("Gender"),
            QStringLiteral("Registration Number"),
            QStringLiteral("Class"),
            QStringLiteral("Guardian Name"),
            QStringLiteral("Guardian Phone"),
            QStringLiteral("Relationship"),
            QStringLiteral("Address"),
            QStringLiteral("City"),
            QStringLiteral("State"),
            QStringLiteral("Email"),
            QStringLiteral("Guardian Email")};
}

QString exampleClass(const QList<ClassArm>& arms) {
    for (const ClassArm& arm : arms) {
        if (arm.section.isObject())
            return students::armLabel(arm);
    }
    return QStringLiteral("JSS1 A");
}

QStringList templateExample(const QList<ClassArm>& arms) {
    return {QStringLiteral("Adaeze"),
            QStringLiteral("Okafor"),
            QStringLiteral("Chioma"),
            QStringLiteral("Female"),
            QStringLiteral("ZA/2026/0142"),
            exampleClass(arms),
            QStringLiteral("Mrs. Okafor"),
            QStringLiteral("08031234567"),
            QStringLiteral("Mother"),
            QStringLiteral("12 Allen Avenue"),
            QStringLiteral("Ikeja"),
            QStringLiteral("Lagos"),
            QString(),
            QStringLiteral("okafor.family@example.com")};
}

QString templateFileName() {
    return QStringLiteral("Zentrova_Student_Import_Template.xlsx");
}

QString dialogTitle() {
    return QStringLiteral("Bulk Student Admissions");
}

QString introHtml(const QString& example) {
    QStringList required;
    for (const char* c : {"First Name", "Last Name", "Gender", "Registration Number", "Class",
                          "Guardian Name", "Guardian Phone", "Relationship", "Address", "City", "State"})
        required << QStringLiteral("<code>%1</code>").arg(QLatin1String(c));
    return QStringLiteral("Upload an Excel (.xlsx or .xls) file. Columns: %1; optional <code>Email</code>, "
                          "<code>Guardian Email</code>.")
        .arg(required.join(QStringLiteral(", ")))
        .replace(QStringLiteral("<code>Class</code>"),
                 QStringLiteral("<code>Class</code> (e.g. %1)").arg(example.toHtmlEscaped()));
}

QString introText(const QString& example) {
    return QStringLiteral("Upload an Excel (.xlsx or .xls) file. Columns: First Name, Last Name, Gender, "
                          "Registration Number, Class (e.g. %1), Guardian Name, Guardian Phone, "
                          "Relationship, Address, City, State; optional Email, Guardian Email.")
        .arg(example);
}

QString submitText(int rows) {
    return QStringLiteral("Import %1 Students").arg(rows);
}

QString namedRefusal(const QString& serviceText, const QList<ImportRow>& sent) {
    static const QRegularExpression row(QStringLiteral("^Row (\\d+)(?=:)"));
    const QRegularExpressionMatch m = row.match(serviceText);
    const qsizetype index = m.hasMatch() ? m.captured(1).toLongLong() - 1 : -1;
    if (index < 0 || index >= sent.size())
        return serviceText;
    const ImportRow& r = sent.at(index);
    const QString who = QStringList{r.registrationNumber, r.firstName, r.lastName}.join(u' ').simplified();
    const QString where = r.sheetRow > 0 ? QStringLiteral("Row %1 (%2)").arg(r.sheetRow).arg(who) : who;
    return where + serviceText.mid(m.capturedLength());
}

QString droppedText(int dropped) {
    if (dropped <= 0)
        return {};
    return dropped == 1
               ? QStringLiteral("1 row is not sent: its reason is under Problem.")
               : QStringLiteral("%1 rows are not sent: their reasons are under Problem.").arg(dropped);
}

QString parseFailedText() {
    return QStringLiteral("Failed to parse Excel file.");
}

QString failedText() {
    return QStringLiteral("Bulk admission failed.");
}

QString queuedText() {
    return QStringLiteral("Import saved on this computer. It will run when you are back online.");
}

QString admittedText(int count) {
    return count == 1 ? QStringLiteral("1 student admitted.")
                      : QStringLiteral("%1 students admitted.").arg(count);
}

QString admittedNotice(int admitted, int sent, const QList<ImportRow>& all) {
    QStringList parts{admittedText(admitted)};
    if (admitted < sent)
        parts << QStringLiteral("%1 of the %2 rows sent were not admitted.").arg(sent - admitted).arg(sent);
    const QStringList why = refusals(all);
    constexpr int shown = 5;
    int notSent = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (why.at(i).isEmpty())
            continue;
        if (++notSent <= shown)
            parts << QStringLiteral("Row %1 not sent: %2").arg(all.at(i).sheetRow).arg(why.at(i));
    }
    if (notSent > shown)
        parts << QStringLiteral("%1 more rows not sent.").arg(notSent - shown);
    return parts.join(u' ');
}

} // namespace zentrova::bulk
