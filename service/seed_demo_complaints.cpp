// Demo tickets on both channels, open and resolved, one from a member no longer on the staff list.
#include "collections.h"
#include "demo_school.h"

#include <QDate>
#include <QJsonArray>

namespace zentrova::service {

namespace {

QString midnight(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z");
}

QJsonObject reply(const char* message, QString createdAt, const char* senderModel) {
    return {{QStringLiteral("message"), QLatin1String(message)},
            {QStringLiteral("createdAt"), createdAt},
            {QStringLiteral("senderModel"), QLatin1String(senderModel)}};
}

} // namespace

void seedDemoComplaints(DemoSchool& demo) {
    struct Spec {
        const char* subject;
        const char* message;
        const char* type;
        const char* status;
        QString sender;
        QString createdAt;
        QJsonArray replies;
    };
    const Spec specs[] = {
        {"Broken projector in JSS 2 Gold",
         "The projector has not worked since Monday.",
         "staff-to-school",
         "pending",
         demo.demoTeacher,
         midnight(2025, 10, 6),
         {reply("The technician visits on Thursday.", midnight(2025, 10, 7), "School Administration")}},
        {"Report sheet printing",
         "Report sheets print the logo too small.",
         "school-to-admin",
         "resolved",
         demo.director,
         midnight(2025, 9, 20),
         {reply("Fixed in the latest update. Thank you.", midnight(2025, 9, 22), "Admin")}},
        {"Staff room air conditioning",
         "The air conditioner in the staff room leaks.",
         "staff-to-school",
         "pending",
         demo.librarian,
         midnight(2025, 10, 14),
         {}},
        {"Locker keys",
         "Two locker keys were not returned at the end of last session.",
         "staff-to-school",
         "pending",
         QStringLiteral("staff-no-longer-listed"),
         midnight(2025, 9, 15),
         {}},
    };
    for (const Spec& spec : specs) {
        demo.add(collections::Complaints, {{QStringLiteral("subject"), QLatin1String(spec.subject)},
                                           {QStringLiteral("message"), QLatin1String(spec.message)},
                                           {QStringLiteral("complainType"), QLatin1String(spec.type)},
                                           {QStringLiteral("status"), QLatin1String(spec.status)},
                                           {QStringLiteral("senderId"), spec.sender},
                                           {QStringLiteral("createdAt"), spec.createdAt},
                                           {QStringLiteral("replies"), spec.replies}});
    }
}

} // namespace zentrova::service
