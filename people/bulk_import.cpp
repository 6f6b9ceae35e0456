#include "people/bulk_import.h"

#include "people/student_records.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace zentrova::bulk {

namespace {

// The first of the columns that holds a value.
QString cellOf(const QMap<QString, QString>& cells, std::initializer_list<const char*> columns) {
    for (const char* c : columns) {
        const QString v = cells.value(QLatin1String(c)).trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}

std::optional<QString> optionalCell(const QMap<QString, QString>& cells,
                                    std::initializer_list<const char*> columns) {
    const QString v = cellOf(cells, columns);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

} // namespace

QString normalised(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c.toLower());
    }
    return out;
}

ArmMatcher::ArmMatcher(const QList<ClassArm>& arms)
    : m_arms(arms) {
    for (const ClassArm& arm : arms) {
        m_labels.append(normalised(students::armLabel(arm)));
        m_codes.append(normalised(arm.code));
    }
}

const ClassArm* ArmMatcher::match(const QString& classText) const {
    const QString wanted = normalised(classText);
    if (wanted.isEmpty())
        return nullptr;
    // The label first, then the code, each time the first arm in the list's order.
    if (const qsizetype i = m_labels.indexOf(wanted); i >= 0)
        return &m_arms.at(i);
    if (const qsizetype i = m_codes.indexOf(wanted); i >= 0)
        return &m_arms.at(i);
    return nullptr;
}

const ClassArm* matchArm(const QList<ClassArm>& arms, const QString& classText) {
    return ArmMatcher(arms).match(classText);
}

ImportRow rowFrom(const QMap<QString, QString>& cells, const QList<ClassArm>& arms) {
    return rowFrom(cells, ArmMatcher(arms));
}

ImportRow rowFrom(const QMap<QString, QString>& cells, const ArmMatcher& arms) {
    ImportRow r;
    r.firstName = cellOf(cells, {"First Name"});
    r.lastName = cellOf(cells, {"Last Name"});
    r.middleName = cellOf(cells, {"Middle Name"});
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
    const QString relationship = cellOf(cells, {"Relationship"});
    if (!relationship.isEmpty())
        r.nextOfKinRelationship = relationship;

    const QString classText = cellOf(cells, {"Class", "Class Code"});
    if (const ClassArm* arm = arms.match(classText)) {
        r.classCode = arm->code;
        r.classId = arm->id;
        r.classLabel = students::armLabel(*arm);
        if (arm->section.isObject())
            r.sectionName = arm->section.toObject().value(QLatin1String("name")).toString();
    } else {
        r.classCode = classText;
        r.classLabel = classText;
    }
    return r;
}

QList<ImportRow> rowsFrom(const SpreadsheetRows& sheet, const QList<ClassArm>& arms) {
    const ArmMatcher matcher(arms);
    QList<ImportRow> rows;
    rows.reserve(sheet.rows.size());
    for (const QMap<QString, QString>& cells : sheet.rows)
        rows.append(rowFrom(cells, matcher));
    return rows;
}

QList<ImportRow> keptRows(const QList<ImportRow>& rows) {
    QList<ImportRow> kept;
    for (const ImportRow& r : rows) {
        if (!r.firstName.isEmpty() && !r.lastName.isEmpty() && !r.registrationNumber.isEmpty())
            kept.append(r);
    }
    return kept;
}

QString stopMessage(const QList<ImportRow>& kept) {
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

QJsonArray payload(const QList<ImportRow>& kept) {
    QJsonArray out;
    for (const ImportRow& r : kept) {
        QJsonObject o{{QStringLiteral("firstName"), r.firstName},
                      {QStringLiteral("lastName"), r.lastName},
                      {QStringLiteral("middleName"), r.middleName},
                      {QStringLiteral("gender"), r.gender},
                      {QStringLiteral("registrationNumber"), r.registrationNumber},
                      {QStringLiteral("address"), r.address},
                      {QStringLiteral("city"), r.city},
                      {QStringLiteral("state"), r.state},
                      {QStringLiteral("classCode"), r.classCode},
                      {QStringLiteral("nextOfKinFullname"), r.nextOfKinFullname},
                      {QStringLiteral("nextOfKinPhoneNumber"), r.nextOfKinPhoneNumber},
                      {QStringLiteral("nextOfKinRelationship"), r.nextOfKinRelationship}};
        // The code alone does not tell the arms of one class apart: the matched arm goes too.
        if (!r.classId.isEmpty())
            o.insert(QStringLiteral("class"), r.classId);
        if (r.sectionName)
            o.insert(QStringLiteral("sectionName"), *r.sectionName);
        if (r.email)
            o.insert(QStringLiteral("email"), *r.email);
        if (r.nextOfKinEmail)
            o.insert(QStringLiteral("nextOfKinEmail"), *r.nextOfKinEmail);
        out.append(o);
    }
    return out;
}

MutationDescriptor bulkWrite(const QList<ImportRow>& kept) {
    MutationDescriptor d;
    d.feature = QStringLiteral("students");
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = QStringLiteral("/student/bulk-create");
    d.payload = payload(kept);
    return d;
}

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

QStringList templateExample() {
    return {QStringLiteral("Adaeze"),
            QStringLiteral("Okafor"),
            QStringLiteral("Chioma"),
            QStringLiteral("Female"),
            QStringLiteral("ZA/2026/0142"),
            QStringLiteral("JSS1 A"),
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

QString introHtml() {
    QStringList required;
    for (const char* c : {"First Name", "Last Name", "Gender", "Registration Number", "Class",
                          "Guardian Name", "Guardian Phone", "Relationship", "Address", "City", "State"})
        required << QStringLiteral("<code>%1</code>").arg(QLatin1String(c));
    return QStringLiteral("Upload an Excel (.xlsx or .xls) file. Columns: %1; optional <code>Email</code>, "
                          "<code>Guardian Email</code>.")
        .arg(required.join(QStringLiteral(", ")))
        .replace(QStringLiteral("<code>Class</code>"), QStringLiteral("<code>Class</code> (e.g. JSS1 A)"));
}

QString introText() {
    return QStringLiteral("Upload an Excel (.xlsx or .xls) file. Columns: First Name, Last Name, Gender, "
                          "Registration Number, Class (e.g. JSS1 A), Guardian Name, Guardian Phone, "
                          "Relationship, Address, City, State; optional Email, Guardian Email.");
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
    return who + serviceText.mid(m.capturedLength());
}

QString droppedText(int dropped) {
    if (dropped <= 0)
        return {};
    return dropped == 1
               ? QStringLiteral("1 row without a first name, last name or registration number is not sent.")
               : QStringLiteral(
                     "%1 rows without a first name, last name or registration number are not sent.")
                     .arg(dropped);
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
    return QStringLiteral("%1 students admitted.").arg(count);
}

} // namespace zentrova::bulk
