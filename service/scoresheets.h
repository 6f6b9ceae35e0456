#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace zentrova::service {

class Call;

namespace collections {
// One document per student and subject-class assignment: { subjectClassId, studentId, firstCA, secondCA,
// thirdCA (null when not kept), exam, session, term } — session and term are the labels the client sent.
inline const QString Assessments = QStringLiteral("assessments");
} // namespace collections

// The saved scores of one assignment, in the order they were first saved.
QList<QJsonObject> savedAssessments(const Call& call, const QString& subjectClassId);

} // namespace zentrova::service
