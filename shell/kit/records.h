#pragma once

#include "core/formatting.h"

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

// A class arm: a class level (JSS 1) with an optional arm name (Gold), filed under a section.
struct ClassArm {
    QString id;
    QString code;
    QString subclass;   // empty for a class with a single arm
    QJsonValue section; // embedded { _id, name }, a section name, or missing
    QString status;     // as sent; missing counts as active
    QJsonValue createdBy;
    QString serviceFormMaster; // what the service sent in `formMaster`
    QString formMaster;        // the name a screen shows
};

// A member of staff as the pickers need them.
struct StaffRecord {
    QString id;
    QString firstName;
    QString surname;
    QString email;
    QString staffType;
};

// A subject as the pickers need it.
struct SubjectRecord {
    QString id;
    QString name;
    QString code;
    QJsonValue section; // embedded { _id, name }, or missing
    QString status;
};

namespace records {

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

// The /class answer's payload flattened in order: a group's `classes`, and a plain class entry (one
// without a `classes` list) as itself.
QJsonArray flattenClassGroups(const QJsonValue& payload);
// The one class-list reader: plain and grouped entries alike, each arm's code its `code`, else its `name`.
QList<ClassArm> classListFrom(const QJsonValue& payload);
ClassArm classFromJson(const QJsonObject& record); // formMaster: the service's; code falls back to name
QList<ClassArm> classesFrom(const QJsonArray& list);
StaffRecord staffFromJson(const QJsonObject& record);
QList<StaffRecord> staffFrom(const QJsonArray& list);
SubjectRecord subjectFromJson(const QJsonObject& record);
QList<SubjectRecord> subjectsFrom(const QJsonArray& list);

// "First Term · 2026/2027": a term named with its session, for pickers that list several sessions'
// terms. Without a session, the label alone.
QString termWithSession(const TermRecord& term);

// The one term label of the program (core/formatting.h): 1st -> "First Term", ...
using zentrova::termLabel;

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

} // namespace records

} // namespace zentrova
