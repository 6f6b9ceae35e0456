#pragma once

#include "core/api_request.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova::subjects {

// A subject taught in a class arm by a teacher in a session and term.
struct Assignment {
    QString id; // the key of its score sheet
    QString subjectName;
    QString subjectCode;
    QString classCode;
    QString subclass;
    QJsonValue teacher; // embedded { firstName, surname }, or missing
    QString session;    // the session's title
    QString term;       // raw, such as 1st
    QString status;

    bool operator==(const Assignment&) const = default;
};

// The objects of a list, anything else left out.
QList<QJsonObject> objectsOf(const QJsonValue& list);
// The groups' `classes` lists one after the other; a group without one gives nothing.
QList<QJsonObject> flattenGroups(const QJsonValue& groups);

// Every assignment, and those of one teacher.
ApiRequest assignmentsRequest();
ApiRequest ownAssignmentsRequest(const QString& teacherId);

Assignment assignmentFromJson(const QJsonObject& record);
QList<Assignment> assignmentsFrom(const QList<QJsonObject>& records);

QString personName(const QJsonValue& person); // first name and surname, "—" when missing
// "{name} ({code})", the parenthesis left out without a code.
QString nameWithCode(const QString& name, const QString& code);
// Class arm: code and arm separated by a space.
QString classArmLabel(const QJsonValue& arm);

// Assignment record texts.
QString assignmentSubject(const Assignment& assignment);
QString assignmentClass(const Assignment& assignment);
QString assignmentTeacher(const Assignment& assignment);
QString assignmentPeriod(const Assignment& assignment);    // "{session} / {term}"
QString assignmentBadge(const Assignment& assignment);     // the subject code, else its name
QString assignmentStatus(const Assignment& assignment);    // "Portal Active" for active, else as it comes
QString assignmentClassLine(const Assignment& assignment); // "Class: {code} {subclass}"
QString scoreSheetTitle(const Assignment& assignment);

} // namespace zentrova::subjects
