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

namespace records {

SessionRecord sessionFromJson(const QJsonObject& record);
TermRecord termFromJson(const QJsonObject& record);
SectionRecord sectionFromJson(const QJsonObject& record);
QList<SessionRecord> sessionsFrom(const QJsonArray& list);
QList<TermRecord> termsFrom(const QJsonArray& list);
QList<SectionRecord> sectionsFrom(const QJsonArray& list);

// "First Term · 2026/2027": a term named with its session, for pickers that list several sessions'
// terms. Without a session, the label alone.
QString termWithSession(const TermRecord& term);

// The one term label of the program (core/formatting.h): 1st -> "First Term", ...
using zentrova::termLabel;

// The first letters of the words that begin with a letter, at most four, upper-cased; without such a
// word the first three characters of the name. "Senior Secondary School" -> "SSS".
QString sectionCode(const QString& name);

// Four digits, a slash and four digits.
bool isValidSessionTitle(const QString& title);

} // namespace records

} // namespace zentrova
