// Generated results.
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

QJsonObject schoolInfo(Embeds& embeds, const QString& schoolId) {
    const QJsonObject* school = embeds.record(collections::Schools, schoolId);
    if (!school)
        return {};
    return QJsonObject{
        {QStringLiteral("schoolLogo"), school->value(QLatin1String("logo"))},
        {QStringLiteral("schoolName"), school->value(QLatin1String("schoolName"))},
        {QStringLiteral("schoolMotto"), school->value(QLatin1String("motto"))},
        {QStringLiteral("schoolAddress"), school->value(QLatin1String("address"))},
        {QStringLiteral("schoolPhone"), school->value(QLatin1String("phoneNumber"))},
        {QStringLiteral("schoolEmail"), school->value(QLatin1String("email"))},
    };
}

QJsonObject resultRecord(const QJsonObject& result, Embeds& embeds, int classSize,
                         const QJsonObject& school) {
    const QJsonObject* student = embeds.record(collections::Students, str(result, "studentId"));
    const QJsonObject* classDoc = embeds.record(collections::Classes, str(result, "classId"));
    QJsonObject out{
        {QStringLiteral("_id"), str(result, "_id")},
        {QStringLiteral("resultId"), str(result, "_id")},
        {QStringLiteral("resultReference"), result.value(QLatin1String("resultReference"))},
        {QStringLiteral("studentInfo"),
         QJsonObject{{QStringLiteral("studentId"), str(result, "studentId")},
                     {QStringLiteral("name"), student ? studentName(*student) : QString()},
                     {QStringLiteral("registrationNumber"),
                      student ? str(*student, "registrationNumber") : QString()}}},
        {QStringLiteral("classInfo"),
         QJsonObject{{QStringLiteral("_id"), str(result, "classId")},
                     {QStringLiteral("code"), classDoc ? str(*classDoc, "code") : QString()},
                     {QStringLiteral("subclass"), classDoc ? str(*classDoc, "subclass") : QString()},
                     {QStringLiteral("totalStudents"), classSize}}},
        {QStringLiteral("session"), embeds.session(str(result, "sessionId"))},
        {QStringLiteral("term"), embeds.term(str(result, "termId"))},
        {QStringLiteral("academicInfo"), result.value(QLatin1String("academicInfo"))},
        {QStringLiteral("subjects"), result.value(QLatin1String("subjects"))},
        {QStringLiteral("schoolInfo"), school},
        {QStringLiteral("teacherFeedback"), result.value(QLatin1String("teacherFeedback"))},
        {QStringLiteral("headTeacherComment"), result.value(QLatin1String("headTeacherComment"))},
        {QStringLiteral("createdAt"), result.value(QLatin1String("createdAt"))},
    };
    return out;
}

// Results come grouped by section, then by class arm: [{ section, classes: [{ class, results }] }].
Reply listResults(Call& call) {
    const QString session = call.query(QStringLiteral("session"));
    const QString term = call.query(QStringLiteral("term"));
    const QString classId = call.hasQuery(QStringLiteral("classId")) ? call.query(QStringLiteral("classId"))
                                                                     : call.query(QStringLiteral("class"));
    QList<QJsonObject> results;
    QHash<QString, int> classSizes; // results per class, session and term
    for (const QJsonObject& result : call.all(collections::Results)) {
        if ((!session.isEmpty() && str(result, "sessionId") != session) ||
            (!term.isEmpty() && str(result, "termId") != term) ||
            (!classId.isEmpty() && str(result, "classId") != classId))
            continue;
        results.append(result);
        ++classSizes[str(result, "classId") + QLatin1Char('|') + str(result, "sessionId") + QLatin1Char('|') +
                     str(result, "termId")];
    }
    const ListPage page = pageOf(results, call.paging());
    Embeds embeds(call);
    const QJsonObject school = schoolInfo(embeds, call.schoolId());

    QList<QString> sectionOrder;
    QHash<QString, QList<QString>> classOrder;
    QHash<QString, QJsonArray> byClass;
    for (const QJsonValue& value : page.items) {
        const QJsonObject result = value.toObject();
        const QString resultClass = str(result, "classId");
        const QJsonObject* classDoc = embeds.record(collections::Classes, resultClass);
        const QString section = embeds.section(classDoc ? str(*classDoc, "sectionId") : QString())
                                    .toObject()
                                    .value(QLatin1String("name"))
                                    .toString();
        if (!classOrder.contains(section))
            sectionOrder.append(section);
        if (!classOrder[section].contains(resultClass))
            classOrder[section].append(resultClass);
        const int size = classSizes.value(resultClass + QLatin1Char('|') + str(result, "sessionId") +
                                          QLatin1Char('|') + str(result, "termId"));
        byClass[resultClass].append(resultRecord(result, embeds, size, school));
    }
    QJsonArray groups;
    for (const QString& section : sectionOrder) {
        QJsonArray classes;
        for (const QString& id : classOrder.value(section))
            classes.append(QJsonObject{{QStringLiteral("class"), embeds.classArm(id)},
                                       {QStringLiteral("results"), byClass.value(id)}});
        groups.append(
            QJsonObject{{QStringLiteral("section"), section}, {QStringLiteral("classes"), classes}});
    }
    return Reply::ok(groups).with(QStringLiteral("pagination"), page.pagination);
}

} // namespace

void registerResultRoutes(Server& server) {
    server.get(QStringLiteral("/result/results"), listResults);
}

} // namespace zentrova::service
