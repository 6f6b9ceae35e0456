#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// An academic session (a school year such as 2025/2026) as the service lists it.
struct SessionRecord {
    QString id;
    QString session; // the title; other records name a session by it
    QString openDate;
    QString closeDate;
    QString status; // "active" or "inactive"
    QJsonValue createdBy;

    bool isActive() const { return status == QLatin1String("active"); }
};

// A term of a session.
struct TermRecord {
    QString id;
    QString term;    // 1st, 2nd, 3rd
    QString session; // the session's title
    QString openDate;
    QString closeDate;
    QString status;
    QJsonValue createdBy;

    bool isActive() const { return status == QLatin1String("active"); }
};

// A school section (Nursery, Primary, JSS, SSS...) under which class arms are filed.
struct SectionRecord {
    QString id;
    QString name;
    QString status;
    QJsonValue createdBy;
    QString createdAt;

    bool isActive() const { return status == QLatin1String("active"); }
};

namespace academic {

// A string member as sent, a number as its digits; empty for anything else.
QString textOf(const QJsonObject& record, const char* key);
// The records of a list's objects, in order; members that are no object give none.
template <typename Record, typename Map> QList<Record> recordsFrom(const QJsonArray& list, Map map) {
    QList<Record> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        if (v.isObject())
            out.append(map(v.toObject()));
    }
    return out;
}
// first, other and surname names without the empty ones, joined by spaces.
QString joinedName(const QJsonObject& person);

// "active" for the service's active, "inactive" for every other value.
QString statusOf(const QJsonValue& status);

SessionRecord sessionFromJson(const QJsonObject& record);
TermRecord termFromJson(const QJsonObject& record);
SectionRecord sectionFromJson(const QJsonObject& record);
QList<SessionRecord> sessionsFrom(const QJsonArray& list);
QList<TermRecord> termsFrom(const QJsonArray& list);
QList<SectionRecord> sectionsFrom(const QJsonArray& list);

// A list read from the top level of an answer's body; empty when that member is not a list.
QJsonArray topLevelList(const QJsonValue& body, const QString& member);

// 1st -> "First Term", 2nd -> "Second Term", 3rd -> "Third Term"; anything else unchanged.
QString termLabel(const QString& term);

// first, other and surname names without the empty ones; "—" for a missing creator, a bare identifier,
// or one without any name.
QString personName(const QJsonValue& person);

// "—" when empty, the value itself when it is no date, else its calendar date (YYYY-MM-DD) in UTC.
QString displayDate(const QString& value);

// The first letters of the words that begin with a letter, at most four, upper-cased; without such a
// word the first three characters of the name. "Senior Secondary School" -> "SSS".
QString sectionCode(const QString& name);

// Four digits, a slash and four digits.
bool isValidSessionTitle(const QString& title);

} // namespace academic

} // namespace zentrova
