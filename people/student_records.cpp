#include "people/student_records.h"

#include "core/records/fields.h"

#include <QStringList>

namespace zentrova::students {

namespace {

QString member(const QJsonObject& o, const char* key) {
    return records::textOf(o, key);
}

} // namespace

QString directoryName(const StudentRecord& s) {
    // The three-argument arg() fills all places in one pass, so a "%1" inside a name is not
    // replaced again. Trimming removes the space left by a missing middle name: "Obi, Ada "
    // becomes "Obi, Ada".
    return QStringLiteral("%1, %2 %3").arg(s.lastName, s.firstName, s.middleName).trimmed();
}

QString initials(const StudentRecord& s) {
    // left(1) of an empty text is empty, so a student with just one of the two names gets a single
    // letter.
    return (s.firstName.left(1) + s.lastName.left(1)).toUpper();
}

QString armLabel(const ClassArm& arm) {
    return arm.subclass.isEmpty() ? arm.code : arm.code + QLatin1Char(' ') + arm.subclass;
}

QString classText(const StudentRecord& s) {
    // "N/A" is for display and is not stored, so rosterTable() still writes an empty class code.
    // Code "JSS1" with subclass "A" reads "JSS1 • A".
    const QString code = s.classCode.isEmpty() ? QStringLiteral("N/A") : s.classCode;
    return s.classSubclass.isEmpty() ? code : code + QStringLiteral(" \u2022 ") + s.classSubclass;
}

QString genderText(const QString& gender) {
    return gender.left(1).toUpper() + gender.mid(1);
}

QString embeddedSectionId(const ClassArm& arm) {
    return arm.section.isObject() ? member(arm.section.toObject(), "_id") : QString();
}

bool matches(const StudentRecord& s, const QString& lowerSearch, const QString& classId,
             const QString& gender) {
    // kAll switches a filter off. The filters combine, so a record must pass class, gender and
    // search together.
    if (classId != QLatin1String(kAll) && s.classId != classId)
        return false;
    if (gender != QLatin1String(kAll) && s.gender.compare(gender, Qt::CaseInsensitive) != 0)
        return false;
    if (lowerSearch.isEmpty())
        return true;
    // Records built elsewhere may lack the keys read with the record.
    const QString name = s.searchKey.isEmpty() ? fullName(s).toLower() : s.searchKey;
    const QString reg = s.regKey.isEmpty() ? s.registrationNumber.toLower() : s.regKey;
    // This comparison is case-sensitive, so the caller must pass the search text in lower case, as
    // filtered() does. A hit in either the name or the registration number is enough.
    return name.contains(lowerSearch) || reg.contains(lowerSearch);
}

QList<StudentRecord> filtered(const QList<StudentRecord>& list, const QString& search, const QString& classId,
                              const QString& gender) {
    const QString needle = search.toLower();
    QList<StudentRecord> out;
    for (const StudentRecord& s : list) {
        if (matches(s, needle, classId, gender))
            out.append(s);
    }
    return out;
}

SpreadsheetTable rosterTable(const QList<StudentRecord>& list) {
    SpreadsheetTable t;
    t.sheetName = QStringLiteral("Students");
    // These titles are also the keys of each row, and their order must match the values listed
    // below.
    t.columns = {QStringLiteral("Registration Number"),
                 QStringLiteral("Full Name"),
                 QStringLiteral("Gender"),
                 QStringLiteral("Class"),
                 QStringLiteral("Arm"),
                 QStringLiteral("Section"),
                 QStringLiteral("Status"),
                 QStringLiteral("Guardian Name"),
                 QStringLiteral("Guardian Phone")};
    for (const StudentRecord& s : list) {
        // Every value a text: the writer never turns one into a formula.
        const QStringList values{s.registrationNumber,
                                 fullName(s),
                                 s.gender,
                                 s.classCode,
                                 s.classSubclass,
                                 s.sectionName.isEmpty() ? QStringLiteral("General") : s.sectionName,
                                 s.status,
                                 s.guardianName,
                                 s.guardianPhone};
        QVariantMap row;
        // Values and titles are paired by position: index 3 puts classCode under "Class". A new
        // value needs a title at the same place, or at(i) runs past the columns or later values
        // land under the wrong title.
        for (qsizetype i = 0; i < values.size(); ++i)
            row.insert(t.columns.at(i), values.at(i));
        t.rows.append(row);
    }
    return t;
}

QString rosterFileName() {
    return QStringLiteral("Zentrova_Students_Roster.xlsx");
}

} // namespace zentrova::students
