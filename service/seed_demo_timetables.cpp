// The demo school's weekly timetables: four arms, first term of the active session.
#include "collections.h"
#include "demo_school.h"
#include "records.h"
#include "secrets.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

// A missing key or a value that is not a string reads as an empty string, which the checks below
// treat alike.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

} // namespace

void seedDemoTimetables(DemoSchool& demo) {
    const QList<QJsonObject> subjects = demo.db.all(collections::Subjects, demo.school);
    const QStringList days = {QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                              QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                              QStringLiteral("Friday")};
    // Six periods with a break after the third.
    const std::pair<const char*, const char*> periods[] = {{"08:00", "08:40"}, {"08:40", "09:20"},
                                                           {"09:20", "10:00"}, {"10:30", "11:10"},
                                                           {"11:10", "11:50"}, {"11:50", "12:30"}};
    const QStringList arms = {QStringLiteral("Primary 1"), QStringLiteral("JSS 1 Gold"),
                              QStringLiteral("JSS 1 Diamond"), QStringLiteral("SSS 1 Science")};
    int armIndex = 0;
    QList<std::pair<QJsonObject, QJsonArray>> made;
    for (const QJsonObject& arm : demo.classes) {
        if (!arms.contains(classLabel(arm)))
            continue;
        // The arm's assigned subjects first, then the rest of its section's and the school-wide ones.
        const QString sectionId = str(arm, "sectionId");
        const QStringList assigned = demo.assigned.value(str(arm, "_id"));
        QList<QJsonObject> taught;
        for (const QJsonObject& subject : subjects) {
            if (assigned.contains(str(subject, "subjectCode")))
                taught.append(subject);
        }
        for (const QJsonObject& subject : subjects) {
            const QString own = str(subject, "sectionId");
            if (!taught.contains(subject) && str(subject, "status") == QLatin1String("active") &&
                (own == sectionId || own.isEmpty()))
                taught.append(subject);
        }
        QJsonArray timeSlots;
        for (qsizetype day = 0; day < days.size(); ++day) {
            for (qsizetype period = 0; period < qsizetype(std::size(periods)); ++period) {
                const QJsonObject& subject = taught.at((day * 2 + period + armIndex) % taught.size());
                timeSlots.append(
                    QJsonObject{{QStringLiteral("_id"), newId()},
                                {QStringLiteral("dayOfWeek"), days.at(day)},
                                {QStringLiteral("startTime"), QLatin1String(periods[period].first)},
                                {QStringLiteral("endTime"), QLatin1String(periods[period].second)},
                                {QStringLiteral("subjectId"), str(subject, "_id")},
                                {QStringLiteral("subjectName"), str(subject, "subjectName")}});
            }
        }
        made.append({arm, timeSlots});
        ++armIndex;
    }
    // A clash to find: JSS 1 Diamond gets mathematics while the demo teacher, who takes it in every JSS
    // arm, teaches it in JSS 1 Gold.
    const auto find = [&made](const char* label) -> QJsonArray* {
        for (auto& [arm, periods] : made) {
            if (classLabel(arm) == QLatin1String(label))
                return &periods;
        }
        return nullptr;
    };
    QJsonArray* gold = find("JSS 1 Gold");
    QJsonArray* diamond = find("JSS 1 Diamond");
    if (gold && diamond) {
        for (qsizetype i = 0; i < gold->size() && i < diamond->size(); ++i) {
            const QJsonObject period = gold->at(i).toObject();
            if (str(period, "subjectName") != QLatin1String("Mathematics"))
                continue;
            QJsonObject clash = diamond->at(i).toObject();
            clash.insert(QStringLiteral("subjectId"), period.value(QLatin1String("subjectId")));
            clash.insert(QStringLiteral("subjectName"), period.value(QLatin1String("subjectName")));
            diamond->replace(i, clash);
            break;
        }
    }
    for (const auto& [arm, timeSlots] : made) {
        demo.add(collections::Timetables, {{QStringLiteral("classId"), str(arm, "_id")},
                                           {QStringLiteral("sessionId"), demo.session},
                                           {QStringLiteral("termId"), demo.terms.first()},
                                           {QStringLiteral("sectionId"), str(arm, "sectionId")},
                                           {QStringLiteral("timeSlots"), timeSlots},
                                           {QStringLiteral("createdById"), demo.adminOfficer}});
    }
}

} // namespace zentrova::service
