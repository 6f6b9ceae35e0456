#pragma once

#include "core/queued_mutation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zentrova::writes {

struct Mark {
    QString studentId;
    QString status; // "present", "absent", "late"
};
// The whole register of a class and day: it replaces the one the service holds.
struct Register {
    QString classId;
    QString date; // ISO 8601
    QList<Mark> records;
};

// The body alone, also read by the register's own rules (and their fuzz target, which links no writes).
inline QJsonObject registerJson(const Register& body) {
    QJsonArray records;
    for (const Mark& m : body.records)
        records.append(
            QJsonObject{{QStringLiteral("studentId"), m.studentId}, {QStringLiteral("status"), m.status}});
    return QJsonObject{{QStringLiteral("classId"), body.classId},
                       {QStringLiteral("date"), body.date},
                       {QStringLiteral("records"), records}};
}
MutationDescriptor saveRegister(const Register& body);

} // namespace zentrova::writes
