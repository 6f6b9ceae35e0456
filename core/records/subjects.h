#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// A subject of the curriculum, as the subject list and a section's subjects send it.
struct SubjectRecord {
    QString id;
    QString name;    // subjectName
    QString code;    // subjectCode, empty when missing
    QString section; // the embedded section's name, empty for every section
    QString status;  // as it comes
    QJsonValue createdBy;

    bool operator==(const SubjectRecord&) const = default;
};

namespace records {

SubjectRecord subjectFromJson(const QJsonObject& record);
QList<SubjectRecord> subjectsFrom(const QJsonArray& list);
QList<SubjectRecord> subjectsFrom(const QList<QJsonObject>& list);

} // namespace records

} // namespace zentrova
