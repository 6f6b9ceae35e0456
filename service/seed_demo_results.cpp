#include "collections.h"
#include "demo_school.h"
#include "records.h"
#include "result_generation.h"

#include <QJsonObject>
#include <QSet>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

} // namespace

void seedDemoResults(DemoSchool& demo) {
    // SSS 1 Science keeps its sciences in three assessments; its first-term results are generated from
    // these sheets, as the exam officer would.
    const QString term = demo.terms.isEmpty() ? QString() : demo.terms.first();
    for (const QJsonObject& arm : demo.classes) {
        if (classLabel(arm) != QLatin1String("SSS 1 Science"))
            continue;
        const QString classId = str(arm, "_id");
        QHash<QString, QString> subjectCodes;
        for (const QJsonObject& subject : demo.db.all(collections::Subjects, demo.school))
            subjectCodes.insert(str(subject, "_id"), str(subject, "subjectCode"));
        // Sheets the score sheets' demo already filled stay as they are.
        QSet<QString> saved;
        for (const QJsonObject& score : demo.db.all(kScoreCollection, demo.school))
            saved.insert(str(score, "subjectClassId"));
        for (const QJsonObject& assignment : demo.db.all(collections::SubjectClasses, demo.school)) {
            if (str(assignment, "classId") != classId || str(assignment, "termId") != term ||
                saved.contains(str(assignment, "_id")))
                continue;
            const QString code = subjectCodes.value(str(assignment, "subjectId"));
            const bool third = code == QLatin1String("PHY") || code == QLatin1String("CHM");
            for (const QJsonObject& student : demo.students) {
                if (str(student, "classId") != classId || str(student, "status") != QLatin1String("active"))
                    continue;
                QJsonObject score{
                    {QStringLiteral("subjectClassId"), str(assignment, "_id")},
                    {QStringLiteral("studentId"), str(student, "_id")},
                    {QStringLiteral("sessionId"), demo.session},
                    {QStringLiteral("termId"), term},
                    {QStringLiteral("firstCA"), third ? demo.uniform(6, 13) : demo.uniform(8, 20)},
                    {QStringLiteral("secondCA"), third ? demo.uniform(6, 13) : demo.uniform(8, 20)},
                    {QStringLiteral("exam"), demo.uniform(22, 60)}};
                score.insert(QStringLiteral("thirdCA"),
                             third ? QJsonValue(demo.uniform(5, 13)) : QJsonValue::Null);
                demo.add(kScoreCollection, score);
            }
        }
        generateClassResults(demo.db, demo.school, classId, demo.session, term);
    }
}

} // namespace zentrova::service
