#include "core/writes/students.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::writes {

namespace {

void putPlacement(QJsonObject& body, const Placement& placement) {
    body.insert(QStringLiteral("class"), placement.classId);
    if (!placement.sectionId.isEmpty())
        body.insert(QStringLiteral("section"), placement.sectionId);
}

void putIfGiven(QJsonObject& body, const char* name, const std::optional<QString>& value) {
    if (value)
        body.insert(QLatin1String(name), *value);
}

} // namespace

MutationDescriptor createStudent(const NewStudent& b) {
    QJsonObject body{{QStringLiteral("firstName"), b.firstName},
                     {QStringLiteral("lastName"), b.lastName},
                     {QStringLiteral("middleName"), b.middleName},
                     {QStringLiteral("gender"), b.gender},
                     {QStringLiteral("registrationNumber"), b.registrationNumber},
                     {QStringLiteral("address"), b.address},
                     {QStringLiteral("city"), b.city},
                     {QStringLiteral("state"), b.state},
                     {QStringLiteral("nextOfKinFullname"), b.nextOfKinFullname},
                     {QStringLiteral("nextOfKinPhoneNumber"), b.nextOfKinPhoneNumber},
                     {QStringLiteral("nextOfKinRelationship"), b.nextOfKinRelationship}};
    putPlacement(body, b.placement);
    putIfGiven(body, "email", b.email);
    putIfGiven(body, "nextOfKinEmail", b.nextOfKinEmail);
    return describe(Write::CreateStudent, body);
}

MutationDescriptor createStudents(const QList<StudentRow>& rows) {
    QJsonArray out;
    for (const StudentRow& r : rows) {
        QJsonObject o{{QStringLiteral("firstName"), r.firstName},
                      {QStringLiteral("lastName"), r.lastName},
                      {QStringLiteral("middleName"), r.middleName},
                      {QStringLiteral("gender"), r.gender},
                      {QStringLiteral("registrationNumber"), r.registrationNumber},
                      {QStringLiteral("address"), r.address},
                      {QStringLiteral("city"), r.city},
                      {QStringLiteral("state"), r.state},
                      {QStringLiteral("classCode"), r.classCode},
                      {QStringLiteral("nextOfKinFullname"), r.nextOfKinFullname},
                      {QStringLiteral("nextOfKinPhoneNumber"), r.nextOfKinPhoneNumber},
                      {QStringLiteral("nextOfKinRelationship"), r.nextOfKinRelationship}};
        // The code alone does not tell the arms of one class apart: the matched arm goes too.
        if (!r.classId.isEmpty())
            o.insert(QStringLiteral("class"), r.classId);
        putIfGiven(o, "sectionName", r.sectionName);
        putIfGiven(o, "email", r.email);
        putIfGiven(o, "nextOfKinEmail", r.nextOfKinEmail);
        out.append(o);
    }
    return describe(Write::CreateStudents, out);
}

MutationDescriptor editStudent(const QString& studentId, const StudentEdit& b) {
    QJsonObject body{{QStringLiteral("firstName"), b.firstName},
                     {QStringLiteral("lastName"), b.lastName},
                     {QStringLiteral("middleName"), b.middleName},
                     {QStringLiteral("gender"), b.gender},
                     {QStringLiteral("nextOfKinFullname"), b.nextOfKinFullname},
                     {QStringLiteral("nextOfKinPhoneNumber"), b.nextOfKinPhoneNumber},
                     {QStringLiteral("nextOfKinRelationship"), b.nextOfKinRelationship}};
    if (b.placement)
        putPlacement(body, *b.placement);
    MutationDescriptor d = describe(Write::EditStudent, body, {studentId});
    d.entityId = studentId;
    return d;
}

MutationDescriptor setStudentStatus(const QString& studentId, const QString& status) {
    MutationDescriptor d = describe(Write::SetStudentStatus, QJsonObject(), {studentId},
                                    QStringLiteral("status=") + ApiRequest::encodeComponent(status));
    d.entityId = studentId;
    return d;
}

MutationDescriptor resetStudentPassword(const QString& studentId) {
    MutationDescriptor d = describe(Write::ResetStudentPassword, QJsonValue::Undefined, {studentId});
    d.live = true;
    d.entityId = studentId;
    return d;
}

MutationDescriptor promoteStudents(const Promotion& b) {
    QJsonObject body{{QStringLiteral("fromClassId"), b.fromClassId},
                     {QStringLiteral("toClassId"), b.toClassId},
                     {QStringLiteral("excludedStudents"), QJsonArray::fromStringList(b.excludedStudents)}};
    if (!b.sessionId.isEmpty())
        body.insert(QStringLiteral("sessionId"), b.sessionId);
    return describe(Write::PromoteStudents, body);
}

MutationDescriptor graduateStudents(const QStringList& studentIds) {
    return describe(Write::GraduateStudents,
                    QJsonObject{{QStringLiteral("studentIds"), QJsonArray::fromStringList(studentIds)}});
}

bool isStudentPath(const QString& path) {
    return path.startsWith(QLatin1String("/student"));
}

} // namespace zentrova::writes
