#include "core/records/staff.h"

#include "core/records/fields.h"

namespace zentrova {

namespace records {

StaffRecord staffFromJson(const QJsonObject& r) {
    return {textOf(r, "_id"), textOf(r, "firstName"), textOf(r, "surname"), textOf(r, "email"),
            textOf(r, "staffType")};
}

QList<StaffRecord> staffFrom(const QJsonArray& list) {
    return recordsFrom<StaffRecord>(list, staffFromJson);
}

} // namespace records

namespace staff {

namespace {

QString member(const QJsonObject& o, const char* key) {
    return records::textOf(o, key).trimmed();
}

} // namespace

StaffMember memberFromJson(const QJsonObject& o) {
    StaffMember m;
    m.id = member(o, "_id");
    m.firstName = member(o, "firstName");
    m.surname = member(o, "surname");
    m.otherName = member(o, "otherName");
    m.staffId = member(o, "staffId");
    m.email = member(o, "email");
    m.phoneNumber = member(o, "phoneNumber");
    m.gender = member(o, "gender");
    m.staffType = member(o, "staffType").toLower();
    m.status = member(o, "status");
    for (const QJsonValue& p : o.value(QLatin1String("permissions")).toArray()) {
        const QString permission = p.toString().trimmed().toLower();
        if (!permission.isEmpty())
            m.permissions << permission;
    }
    for (const QJsonValue& a : o.value(QLatin1String("subjectAssign")).toArray()) {
        const QJsonValue subject = a.toObject().value(QLatin1String("subject"));
        const QString name = subject.isObject() ? member(subject.toObject(), "subjectName") : QString();
        if (!name.isEmpty())
            m.subjects << name;
    }
    for (const QJsonValue& a : o.value(QLatin1String("classAssign")).toArray()) {
        const QJsonValue cls = a.toObject().value(QLatin1String("class"));
        if (!cls.isObject())
            continue;
        const QString label =
            (member(cls.toObject(), "code") + QLatin1Char(' ') + member(cls.toObject(), "subclass"))
                .trimmed();
        if (!label.isEmpty())
            m.classes << label;
    }
    m.name = fullName(m);
    m.searchKey = QStringList{m.name, m.email, m.staffId, m.subjects.join(QLatin1Char('\n'))}
                      .join(QLatin1Char('\n'))
                      .toLower();
    return m;
}

QList<StaffMember> membersFrom(const QJsonArray& list) {
    return records::recordsFrom<StaffMember>(list, memberFromJson);
}

QString fullName(const StaffMember& m) {
    QStringList parts;
    for (const QString& p : {m.firstName, m.otherName, m.surname}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace staff

} // namespace zentrova
