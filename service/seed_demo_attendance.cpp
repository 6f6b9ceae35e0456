// Demo attendance: the registers of the last three school weeks for a few class arms.
#include "collections.h"
#include "demo_school.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

bool activeIn(const QJsonObject& student, const QString& classId) {
    for (const QJsonValue& value : student.value(QLatin1String("enrollments")).toArray()) {
        const QJsonObject enrollment = value.toObject();
        if (str(enrollment, "classId") == classId && str(enrollment, "status") == QLatin1String("active"))
            return true;
    }
    return false;
}

} // namespace

void seedDemoAttendance(DemoSchool& demo) {
    // Its own random stream, so the rest of the demo school stays as it was.
    std::mt19937 rng(20251201);
    std::uniform_int_distribution<int> percent(0, 99);
    // The demo teacher's arm and one arm of a few other levels.
    const QList<std::pair<QString, QString>> chosen = {{QStringLiteral("JSS 1"), QStringLiteral("Gold")},
                                                       {QStringLiteral("JSS 2"), QStringLiteral("Diamond")},
                                                       {QStringLiteral("Primary 4"), QString()},
                                                       {QStringLiteral("SSS 1"), QStringLiteral("Science")}};
    QList<QJsonObject> arms;
    for (const QJsonObject& arm : demo.classes) {
        if (chosen.contains(std::pair{str(arm, "code"), str(arm, "subclass")}))
            arms.append(arm);
    }
    // Registers are filed under the UTC day; today's is left for the demo to take.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    QList<QDate> days;
    for (QDate day = today.addDays(-1); days.size() < 15; day = day.addDays(-1)) {
        if (day.dayOfWeek() <= 5)
            days.prepend(day);
    }
    const QString takenBy = demo.demoTeacher;
    for (const QJsonObject& arm : arms) {
        const QString classId = str(arm, "_id");
        QList<QString> roster;
        for (const QJsonObject& student : demo.students) {
            if (activeIn(student, classId))
                roster.append(str(student, "_id"));
        }
        if (roster.isEmpty())
            continue;
        for (const QDate& day : days) {
            QJsonArray records;
            for (const QString& id : roster) {
                const int roll = percent(rng);
                const char* status = roll < 86   ? "present"
                                     : roll < 92 ? "late"
                                     : roll < 97 ? "absent"
                                                 : "excused";
                records.append(QJsonObject{{QStringLiteral("studentId"), id},
                                           {QStringLiteral("status"), QLatin1String(status)}});
            }
            demo.add(QStringLiteral("attendanceRegisters"),
                     {{QStringLiteral("classId"), classId},
                      {QStringLiteral("date"), day.toString(Qt::ISODate)},
                      {QStringLiteral("records"), records},
                      {QStringLiteral("takenById"), takenBy}});
        }
    }
}

} // namespace zentrova::service
