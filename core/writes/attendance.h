#pragma once

#include "core/queued_mutation.h"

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

QJsonObject registerJson(const Register& body);
MutationDescriptor saveRegister(const Register& body);

} // namespace zentrova::writes
