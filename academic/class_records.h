#pragma once

#include "core/records/classes.h"
#include "core/records/periods.h"
#include "core/records/staff.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace zentrova {

namespace classes {

// The arms of a class list, each showing the service's form master, else "Unassigned".
QList<ClassArm> armsFrom(const QJsonArray& records);

// Class id -> form master's name from the history's current entries; a later entry for the same class
// replaces an earlier one. A current entry without a name gives "Assigned Teacher".
QHash<QString, QString> currentFormMasters(const QJsonArray& history);
// Each arm's shown form master: the history's when it is given, else "Unassigned". Without a history
// (its call failed) each arm keeps the service's, else "Unassigned".
void fillFormMasters(QList<ClassArm>& arms, const QHash<QString, QString>* masters);
QString unassignedText();

// "{firstName} {surname} ({email})", the parenthesis left out without an e-mail address.
QString teacherOptionText(const StaffRecord& teacher);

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
