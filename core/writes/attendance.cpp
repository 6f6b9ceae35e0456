#include "core/writes/attendance.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::writes {

QJsonObject registerJson(const Register& body) {
    QJsonArray records;
    for (const Mark& m : body.records)
        records.append(
            QJsonObject{{QStringLiteral("studentId"), m.studentId}, {QStringLiteral("status"), m.status}});
    return QJsonObject{{QStringLiteral("classId"), body.classId},
                       {QStringLiteral("date"), body.date},
                       {QStringLiteral("records"), records}};
}

MutationDescriptor saveRegister(const Register& body) {
    return describe(Write::SaveRegister, registerJson(body));
}

} // namespace zentrova::writes
