// The curriculum and the subjects taught in each class arm.
#include "collections.h"
#include "embeds.h"
#include "records.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

Reply listSubjects(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> subjects;
    for (QJsonObject subject : call.all(collections::Subjects)) {
        const QJsonValue section = embeds.section(str(subject, "sectionId"));
        if (section.isObject())
            subject.insert(QStringLiteral("section"), section);
        subject.insert(QStringLiteral("createdBy"), embeds.person(str(subject, "createdById")));
        subject.remove(QStringLiteral("sectionId"));
        subject.remove(QStringLiteral("createdById"));
        subjects.append(subject);
    }
    return listReply(subjects, call);
}

// Assignments are answered in groups per class arm, each with its `classes` list of assignments.
Reply listAssignments(Call& call) {
    const QString teacher = call.query(QStringLiteral("teacher"));
    Embeds embeds(call);
    QList<QJsonObject> assignments;
    for (const QJsonObject& assignment : call.all(collections::SubjectClasses)) {
        if (!teacher.isEmpty() && str(assignment, "teacherId") != teacher)
            continue;
        assignments.append(assignment);
    }
    const ListPage page = pageOf(assignments, call.paging());
    QList<QString> order;
    QHash<QString, QJsonArray> byClass;
    for (const QJsonValue& value : page.items) {
        const QJsonObject assignment = value.toObject();
        const QString classId = str(assignment, "classId");
        if (!byClass.contains(classId))
            order.append(classId);
        byClass[classId].append(subjectClassRecord(assignment, embeds));
    }
    QJsonArray groups;
    for (const QString& classId : order) {
        groups.append(QJsonObject{{QStringLiteral("_id"), classId},
                                  {QStringLiteral("class"), embeds.classArm(classId)},
                                  {QStringLiteral("classes"), byClass.value(classId)}});
    }
    return Reply::ok(groups).with(QStringLiteral("pagination"), page.pagination);
}

} // namespace

void registerSubjectRoutes(Server& server) {
    server.get(QStringLiteral("/subject"), listSubjects);
    server.get(QStringLiteral("/subject-class/get"), listAssignments);
}

} // namespace zentrova::service
