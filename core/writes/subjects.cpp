#include "core/writes/subjects.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::writes {

namespace {

QJsonObject subjectJson(const SubjectBody& body) {
    QJsonObject o{{QStringLiteral("subjectName"), body.subjectName}};
    if (body.subjectCode)
        o.insert(QStringLiteral("subjectCode"), *body.subjectCode);
    o.insert(QStringLiteral("section"), body.section);
    return o;
}

} // namespace

MutationDescriptor createSubject(const SubjectBody& body) {
    return describe(Write::CreateSubject, subjectJson(body));
}

MutationDescriptor createSubjects(const QList<SubjectBody>& rows) {
    QJsonArray list;
    for (const SubjectBody& row : rows)
        list.append(subjectJson(row));
    return describe(Write::CreateSubjects, QJsonObject{{QStringLiteral("subjects"), list}});
}

MutationDescriptor editSubject(const QString& subjectId, const SubjectBody& body) {
    MutationDescriptor d = describe(Write::EditSubject, subjectJson(body), {subjectId});
    d.entityId = subjectId;
    return d;
}

MutationDescriptor setSubjectStatus(const QString& subjectId, const QString& status) {
    MutationDescriptor d = describe(Write::SetSubjectStatus, QJsonValue::Undefined, {subjectId},
                                    QStringLiteral("status=") + ApiRequest::encodeComponent(status));
    d.entityId = subjectId;
    return d;
}

MutationDescriptor assignSubject(const SubjectAssignment& body) {
    return describe(Write::AssignSubject, QJsonObject{{QStringLiteral("classCode"), body.classCode},
                                                      {QStringLiteral("subjectName"), body.subjectName},
                                                      {QStringLiteral("teacherEmail"), body.teacherEmail},
                                                      {QStringLiteral("session"), body.session},
                                                      {QStringLiteral("term"), body.term}});
}

ChangeFilter subjectChanges() {
    return ChangeFilter{{}, {QStringLiteral("/subject")}};
}

} // namespace zentrova::writes
