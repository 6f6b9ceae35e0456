#pragma once

#include "academic/period_records.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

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
    QString formMaster; // the name shown: from the form-master history, else the above, else "Unassigned"
};

// A teacher the form-master dialog offers.
struct TeacherOption {
    QString id;
    QString firstName;
    QString surname;
    QString email;
};

namespace classes {

// The /class answer's payload (a list of groups, each with `classes`) flattened in order; groups without
// a `classes` list give nothing.
QJsonArray flattenGroups(const QJsonValue& payload);
ClassArm armFromJson(const QJsonObject& record);
QList<ClassArm> armsFrom(const QJsonArray& records);

// Class id -> form master's name from the history's current entries; a later entry for the same class
// replaces an earlier one. A current entry without a name gives "Assigned Teacher".
QHash<QString, QString> currentFormMasters(const QJsonArray& history);
// Each arm's shown form master: the history's when it is given, else "Unassigned". Without a history
// (its call failed) each arm keeps the service's, else "Unassigned".
void fillFormMasters(QList<ClassArm>& arms, const QHash<QString, QString>* masters);
QString unassignedText();

TeacherOption teacherFromJson(const QJsonObject& record);
QList<TeacherOption> teachersFrom(const QJsonArray& records);
// "{firstName} {surname} ({email})", the parenthesis left out without an e-mail address.
QString teacherOptionText(const TeacherOption& teacher);

// The section's name (embedded or given as text), else "General Section".
QString sectionName(const QJsonValue& section);
// The embedded section's _id, else the _id of the loaded section of that name, else empty.
QString sectionIdOf(const QJsonValue& section, const QList<SectionRecord>& sections);

// "JSS 1 (Gold)" on cards and in the form-master panel; "JSS 1" without an arm name.
QString armTitle(const ClassArm& arm);
bool isInactive(const ClassArm& arm);
// The status chip's text: the status, or "active" when there is none.
QString statusText(const ClassArm& arm);

// The bulk form's arm names: split at commas, trimmed, empty pieces dropped, duplicates kept.
QStringList bulkArmNames(const QString& field);
QString bulkHint(int count);

// Arms whose code, arm name, section name or form master contains `search` (any case) and whose section
// name equals `sectionFilter` (any case; kAllSections: every section). Keeps the order.
inline constexpr const char* kAllSections = "ALL";
QList<ClassArm> filtered(const QList<ClassArm>& arms, const QString& search, const QString& sectionFilter);

QString deleteQuestion(const ClassArm& arm);

} // namespace classes

} // namespace zentrova
