// Demo events in the weeks ahead of the day the school is seeded, so that upcoming events exist.
#include "collections.h"
#include "demo_school.h"

#include <QDate>

namespace zentrova::service {

void seedDemoCalendar(DemoSchool& demo) {
    struct Spec {
        const char* title;
        const char* description;
        const char* category;
        int startIn; // days from today
        int length;  // extra days; 0 for a one-day event
    };
    const Spec specs[] = {
        {"Staff briefing", "Start-of-week briefing in the staff room.", "meeting", 1, 0},
        {"Continuous assessment week", "First CA tests for all classes.", "exam", 6, 4},
        {"Open day", "Parents visit classrooms; exhibition by the art club.", "event", 13, 0},
        {"Mid-term break", "No classes; boarders go home.", "holiday", 20, 2},
        {"PTA meeting", "Agenda: new bus route, sports wear.", "meeting", 27, 0},
        {"Founders' day", "Thanksgiving service and prize giving.", "founders_day", 34, 0},
    };
    const QDate today = QDate::currentDate();
    for (const Spec& spec : specs) {
        const QDate start = today.addDays(spec.startIn);
        demo.add(collections::Calendar,
                 {{QStringLiteral("title"), QLatin1String(spec.title)},
                  {QStringLiteral("description"), QLatin1String(spec.description)},
                  {QStringLiteral("category"), QLatin1String(spec.category)},
                  {QStringLiteral("startDate"), start.toString(Qt::ISODate)},
                  {QStringLiteral("endDate"),
                   spec.length > 0 ? QJsonValue(start.addDays(spec.length).toString(Qt::ISODate))
                                   : QJsonValue(QJsonValue::Null)},
                  {QStringLiteral("createdById"), demo.adminOfficer}});
    }
}

} // namespace zentrova::service
