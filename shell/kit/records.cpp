#include "shell/kit/records.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace zentrova::records {

namespace {

// A term names its session by title; a reader may also meet the session embedded.
QString sessionTitleOf(const QJsonValue& session) {
    if (session.isObject())
        return session.toObject().value(QLatin1String("session")).toString();
    return session.isString() ? session.toString() : QString();
}

bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

QString textOf(const QJsonObject& record, const char* key) {
    const QJsonValue v = record.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return {};
}

// Missing members and members that are no strings read as empty and are left out like blank ones,
// so no double spaces appear between the names.
QString joinedName(const QJsonObject& person) {
    QStringList parts;
    for (const char* key : {"firstName", "otherName", "surname"}) {
        const QString part = person.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u' ');
}

// The comparison is exact: "Active", a missing value and a number all give "inactive".
QString statusOf(const QJsonValue& status) {
    return status.toString() == QLatin1String("active") ? QStringLiteral("active")
                                                        : QStringLiteral("inactive");
}

SessionRecord sessionFromJson(const QJsonObject& r) {
    SessionRecord s;
    s.id = textOf(r, "_id");
    s.session = textOf(r, "session");
    s.openDate = textOf(r, "openDate");
    s.closeDate = textOf(r, "closeDate");
    s.status = statusOf(r.value(QLatin1String("status")));
    s.createdBy = r.value(QLatin1String("createdBy"));
    return s;
}

TermRecord termFromJson(const QJsonObject& r) {
    TermRecord t;
    t.id = textOf(r, "_id");
    t.term = textOf(r, "term");
    // Both forms of the session end up as its title, the value by which a term refers to its
    // session.
    t.session = sessionTitleOf(r.value(QLatin1String("session")));
    t.openDate = textOf(r, "openDate");
    t.closeDate = textOf(r, "closeDate");
    t.status = statusOf(r.value(QLatin1String("status")));
    t.createdBy = r.value(QLatin1String("createdBy"));
    return t;
}

SectionRecord sectionFromJson(const QJsonObject& r) {
    SectionRecord s;
    s.id = textOf(r, "_id");
    s.name = textOf(r, "name");
    s.status = statusOf(r.value(QLatin1String("status")));
    s.createdBy = r.value(QLatin1String("createdBy"));
    s.createdAt = textOf(r, "createdAt");
    return s;
}

QList<SessionRecord> sessionsFrom(const QJsonArray& list) {
    return recordsFrom<SessionRecord>(list, sessionFromJson);
}

QList<TermRecord> termsFrom(const QJsonArray& list) {
    return recordsFrom<TermRecord>(list, termFromJson);
}

QList<SectionRecord> sectionsFrom(const QJsonArray& list) {
    return recordsFrom<SectionRecord>(list, sectionFromJson);
}

// A body that is no object reads as an empty one, so it also gives an empty list.
QJsonArray topLevelList(const QJsonValue& body, const QString& member) {
    const QJsonValue list = body.toObject().value(member);
    return list.isArray() ? list.toArray() : QJsonArray();
}

QString personName(const QJsonValue& person) {
    const QString none = QStringLiteral("\u2014");
    if (!person.isObject())
        return none;
    const QString name = joinedName(person.toObject());
    return name.isEmpty() ? none : name;
}

QString displayDate(const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("\u2014");
    // A bare date is that calendar day (as a browser reads it: midnight UTC).
    const QDate date = QDate::fromString(value, Qt::ISODate);
    // The length check matters because Qt can also read the date part of a longer timestamp. Such
    // a value has to go on to the time parsing below, or its offset would be ignored.
    if (date.isValid() && value.size() == 10)
        return date.toString(Qt::ISODate);
    QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::RFC2822Date);
    // Text that none of the formats can read is shown unchanged.
    if (!time.isValid())
        return value;
    // The day can differ from the one written in the value: 00:30 at +01:00 on the first of a
    // month is 23:30 UTC on the day before. A time without an offset is read as local time first.
    return time.toUTC().date().toString(Qt::ISODate);
}

// Double spaces split into empty pieces, which the check skips before front() is called. "1st
// Year" gives "Y", "A B C D E" gives "ABCD", and "2024" has no such word and gives "202". An empty
// name gives an empty code.
QString sectionCode(const QString& name) {
    QString code;
    for (const QString& piece : name.split(u' ')) {
        if (!piece.isEmpty() && isAsciiLetter(piece.front()))
            code += piece.front();
    }
    code = code.left(4).toUpper();
    return code.isEmpty() ? name.left(3).toUpper() : code;
}

bool isValidSessionTitle(const QString& title) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}/[0-9]{4}$"));
    return pattern.match(title).hasMatch();
}

QJsonArray flattenClassGroups(const QJsonValue& payload) {
    QJsonArray out;
    for (const QJsonValue& entry : payload.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonValue list = entry.toObject().value(QLatin1String("classes"));
        if (list.isArray()) {
            for (const QJsonValue& record : list.toArray())
                out.append(record);
        } else if (!entry.toObject().value(QLatin1String("_id")).toString().isEmpty()) {
            out.append(entry); // a plain class
        }
    }
    return out;
}

QList<ClassArm> classListFrom(const QJsonValue& payload) {
    return classesFrom(flattenClassGroups(payload));
}

ClassArm classFromJson(const QJsonObject& r) {
    ClassArm arm;
    arm.id = textOf(r, "_id");
    arm.code = textOf(r, "code");
    if (arm.code.isEmpty())
        arm.code = textOf(r, "name");
    arm.subclass = textOf(r, "subclass");
    arm.section = r.value(QLatin1String("section"));
    arm.status = textOf(r, "status");
    arm.createdBy = r.value(QLatin1String("createdBy"));
    arm.serviceFormMaster = textOf(r, "formMaster");
    arm.formMaster = arm.serviceFormMaster;
    return arm;
}

QList<ClassArm> classesFrom(const QJsonArray& list) {
    return recordsFrom<ClassArm>(list, classFromJson);
}

// The values are matched to StaffRecord's fields by position. They are all strings, so a changed
// field order would still compile and mix them up.
StaffRecord staffFromJson(const QJsonObject& r) {
    return {textOf(r, "_id"), textOf(r, "firstName"), textOf(r, "surname"), textOf(r, "email"),
            textOf(r, "staffType")};
}

QList<StaffRecord> staffFrom(const QJsonArray& list) {
    return recordsFrom<StaffRecord>(list, staffFromJson);
}

// Filled by position as well, so the order must follow SubjectRecord's fields.
SubjectRecord subjectFromJson(const QJsonObject& r) {
    return {textOf(r, "_id"), textOf(r, "name"), textOf(r, "code"), r.value(QLatin1String("section")),
            textOf(r, "status")};
}

QList<SubjectRecord> subjectsFrom(const QJsonArray& list) {
    return recordsFrom<SubjectRecord>(list, subjectFromJson);
}

QString termWithSession(const TermRecord& term) {
    const QString label = termLabel(term.term);
    return term.session.isEmpty() ? label : label + QStringLiteral(" \u00b7 ") + term.session;
}

} // namespace zentrova::records
