// Demo notices: one of each audience, a class broadcast, a switched-off notice and one with an attachment.
#include "collections.h"
#include "demo_school.h"
#include "records.h"

#include <QDate>

namespace zentrova::service {

namespace {

QString midnight(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z");
}

} // namespace

void seedDemoNotifications(DemoSchool& demo) {
    QString jss1Gold;
    for (const QJsonObject& arm : demo.classes) {
        if (classLabel(arm) == QLatin1String("JSS 1 Gold"))
            jss1Gold = arm.value(QLatin1String("_id")).toString();
    }
    struct NoticeSpec {
        const char* header;
        const char* message;
        const char* type;
        const char* from;
        QString targetClass;
        QString createdAt;
        const char* fileUrl;
        const char* status;
    };
    const NoticeSpec notices[] = {
        {"Welcome to the 2025/2026 session",
         "We welcome all students and staff back to school.",
         "school-to-both",
         "Adaeze Okafor",
         {},
         midnight(2025, 9, 8),
         "",
         "active"},
        {"Staff meeting on Friday",
         "All staff meet in the hall at 2 pm.",
         "school-to-teachers",
         "Babatunde Adeyemi",
         {},
         midnight(2025, 9, 10),
         "",
         "active"},
        {"Examination timetable released",
         "The first term examination timetable is on the notice board.",
         "school-to-students",
         "Ibrahim Musa",
         {},
         midnight(2025, 11, 17),
         "",
         "active"},
        {"Mathematics assignment", "Complete exercise 4.2 before Monday.", "teacher-to-students",
         "Chinedu Obi", jss1Gold, midnight(2025, 10, 2), "", "active"},
        {"Scheduled maintenance",
         "The platform will be briefly unavailable on Sunday night.",
         "admin-to-schools",
         "Zentrova Support",
         {},
         midnight(2025, 10, 5),
         "",
         "active"},
        {"First term calendar",
         "The attached calendar lists the term's key dates.",
         "school-to-both",
         "Adaeze Okafor",
         {},
         midnight(2025, 9, 9),
         "https://files.example.org/demo/first-term-calendar.pdf",
         "active"},
        {"Inter-house sports rehearsal",
         "Rehearsals are moved to Thursday.",
         "school-to-students",
         "Babatunde Adeyemi",
         {},
         midnight(2025, 11, 3),
         "",
         "inactive"},
        {"Platform welcome",
         "Welcome to the Zentrova school platform.",
         "school-to-all",
         "Zentrova Support",
         {},
         midnight(2025, 9, 1),
         "",
         "active"},
    };
    for (const NoticeSpec& spec : notices) {
        QJsonObject doc{{QStringLiteral("header"), QLatin1String(spec.header)},
                        {QStringLiteral("message"), QLatin1String(spec.message)},
                        {QStringLiteral("notificationType"), QLatin1String(spec.type)},
                        {QStringLiteral("from"), QLatin1String(spec.from)},
                        {QStringLiteral("status"), QLatin1String(spec.status)},
                        {QStringLiteral("createdAt"), spec.createdAt}};
        if (!spec.targetClass.isEmpty())
            doc.insert(QStringLiteral("targetClassId"), spec.targetClass);
        if (*spec.fileUrl)
            doc.insert(QStringLiteral("fileUrl"), QLatin1String(spec.fileUrl));
        demo.add(collections::Notifications, doc);
    }
}

} // namespace zentrova::service
