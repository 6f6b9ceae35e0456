#include "core/writes/classes.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::writes {

MutationDescriptor createClass(const NewClass& body) {
    QJsonObject payload{{QStringLiteral("sectionId"), body.sectionId}, {QStringLiteral("code"), body.code}};
    if (!body.subclass.isEmpty())
        payload.insert(QStringLiteral("subclass"), body.subclass);
    return describe(Write::CreateClass, payload);
}

MutationDescriptor createClasses(const QList<ClassRow>& rows) {
    QJsonArray entries;
    for (const ClassRow& row : rows)
        entries.append(QJsonObject{{QStringLiteral("section"), row.section},
                                   {QStringLiteral("code"), row.code},
                                   {QStringLiteral("subclass"), row.subclass}});
    return describe(Write::CreateClasses, QJsonObject{{QStringLiteral("classes"), entries}});
}

MutationDescriptor editClass(const QString& armId, const ClassEdit& body) {
    MutationDescriptor d = describe(Write::EditClass,
                                    QJsonObject{{QStringLiteral("section"), body.section},
                                                {QStringLiteral("code"), body.code},
                                                {QStringLiteral("subclass"), body.subclass}},
                                    {armId});
    d.entityId = armId;
    return d;
}

MutationDescriptor deleteClass(const QString& armId) {
    MutationDescriptor d = describe(Write::DeleteClass, QJsonValue::Undefined, {armId});
    d.entityId = armId;
    return d;
}

MutationDescriptor assignFormMaster(const FormMaster& body) {
    return describe(Write::AssignFormMaster, QJsonObject{{QStringLiteral("classId"), body.classId},
                                                         {QStringLiteral("teacherId"), body.teacherId},
                                                         {QStringLiteral("termId"), body.termId},
                                                         {QStringLiteral("sessionId"), body.sessionId}});
}

} // namespace zentrova::writes
