#include "collections.h"
#include "demo_school.h"
#include "records.h"
#include "scoresheets.h"

#include <QJsonObject>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

} // namespace

// Score sheets of a few arms, first term: every subject taught there, mathematics with a third assessment,
// and in each sheet one student not scored yet.
void seedDemoScoreSheets(DemoSchool& demo) {
    const QStringList arms{QStringLiteral("JSS 1 Gold"), QStringLiteral("JSS 1 Diamond"),
                           QStringLiteral("JSS 2 Gold"), QStringLiteral("SSS 1 Science")};
    QHash<QString, QString> armLabels;
    for (const QJsonObject& arm : demo.classes)
        armLabels.insert(str(arm, "_id"), classLabel(arm));
    QHash<QString, QString> subjectCodes;
    for (const QJsonObject& subject : demo.db.all(collections::Subjects, demo.school))
        subjectCodes.insert(str(subject, "_id"), str(subject, "subjectCode"));

    for (const QJsonObject& assignment : demo.db.all(collections::SubjectClasses, demo.school)) {
        const QString classId = str(assignment, "classId");
        if (!arms.contains(armLabels.value(classId)) || str(assignment, "termId") != demo.terms.first())
            continue;
        const bool third = subjectCodes.value(str(assignment, "subjectId")).endsWith(QLatin1String("MTH"));
        bool skipped = false;
        for (const QJsonObject& student : demo.students) {
            if (str(student, "classId") != classId || str(student, "status") != QLatin1String("active"))
                continue;
            if (!skipped) {
                skipped = true;
                continue;
            }
            // Half marks now and then, as teachers give them.
            const auto mark = [&demo](int low, int high) {
                return demo.uniform(low * 2, high * 2) / 2.0;
            };
            demo.add(
                collections::Assessments,
                {{QStringLiteral("subjectClassId"), str(assignment, "_id")},
                 {QStringLiteral("studentId"), str(student, "_id")},
                 {QStringLiteral("firstCA"), mark(6, 20)},
                 {QStringLiteral("secondCA"), mark(6, 20)},
                 {QStringLiteral("thirdCA"), third ? QJsonValue(mark(6, 20)) : QJsonValue(QJsonValue::Null)},
                 {QStringLiteral("exam"), mark(18, 60)},
                 {QStringLiteral("session"), QStringLiteral("2025/2026")},
                 {QStringLiteral("term"), QStringLiteral("1st")}});
        }
    }
}

} // namespace zentrova::service
