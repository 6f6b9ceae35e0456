#pragma once

#include <QJsonObject>
#include <QString>

namespace zentrova::service {

class Embeds;

// The records as answers show them, built from the stored documents and what they refer to.

// "JSS 1 Gold": the class code, then the arm when there is one.
QString classLabel(const QJsonObject& classDoc);
// First, other and last name of a staff member.
QString staffName(const QJsonObject& staff);
// First, middle and last name of a student.
QString studentName(const QJsonObject& student);

QJsonObject schoolBrief(const QJsonObject& school); // { _id, schoolName, email, address }
QJsonObject staffRecord(const QJsonObject& staff, Embeds& embeds);
QJsonObject studentRecord(const QJsonObject& student, Embeds& embeds);
QJsonObject classRecord(const QJsonObject& classDoc, Embeds& embeds, const QString& formMaster);
QJsonObject subjectClassRecord(const QJsonObject& assignment, Embeds& embeds);

} // namespace zentrova::service
