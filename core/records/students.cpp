#include "core/records/students.h"

#include "core/records/fields.h"

#include <QStringList>

namespace zentrova::students {

namespace {

QString member(const QJsonObject& o, const char* key) {
    return records::textOf(o, key);
}

} // namespace

StudentRecord studentFromJson(const QJsonObject& o) {
    StudentRecord s;
    s.id = member(o, "_id");
    s.firstName = member(o, "firstName");
    s.middleName = member(o, "middleName");
    s.lastName = member(o, "lastName");
    s.gender = member(o, "gender");
    s.registrationNumber = member(o, "registrationNumber");
    s.email = member(o, "email");
    const QJsonValue cls = o.value(QLatin1String("class"));
    if (cls.isObject()) {
        const QJsonObject c = cls.toObject();
        s.classId = member(c, "_id");
        s.classCode = member(c, "code");
        s.classSubclass = member(c, "subclass");
    } else if (cls.isString()) {
        s.classId = cls.toString();
    }
    const QJsonValue section = o.value(QLatin1String("section"));
    if (section.isObject())
        s.sectionName = member(section.toObject(), "name");
    s.status = member(o, "status");
    const QJsonObject kin = o.value(QLatin1String("nextOfKin")).toObject();
    s.guardianName = member(kin, "fullName");
    s.guardianPhone = member(kin, "phoneNumber");
    s.guardianRelationship = member(kin, "relationship");
    s.name = fullName(s);
    s.searchKey = s.name.toLower();
    s.regKey = s.registrationNumber.toLower();
    return s;
}

QList<StudentRecord> studentsFrom(const QJsonArray& list) {
    return records::recordsFrom<StudentRecord>(list, studentFromJson);
}

QString fullName(const StudentRecord& s) {
    QStringList parts;
    for (const QString& p : {s.firstName, s.middleName, s.lastName}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace zentrova::students
