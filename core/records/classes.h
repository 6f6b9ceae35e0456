#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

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

namespace records {

// The /class answer's payload flattened in order: a group's `classes`, and a plain class entry (one
// without a `classes` list) as itself.
QJsonArray flattenClassGroups(const QJsonValue& payload);
// The one class-list reader: plain and grouped entries alike, each arm's code its `code`, else its `name`.
QList<ClassArm> classListFrom(const QJsonValue& payload);
ClassArm classFromJson(const QJsonObject& record); // formMaster: the service's; code falls back to name
QList<ClassArm> classesFrom(const QJsonArray& list);

} // namespace records

} // namespace zentrova
