// A demo audit trail over the last fortnight, of several modules and staff, a few of them failed.
#include "collections.h"
#include "demo_school.h"

#include <QDateTime>

namespace zentrova::service {

void seedDemoActivities(DemoSchool& demo) {
    struct Spec {
        const char* module;
        const char* action;
        const char* details;
        const char* status;
        int who; // index into the actors below
        int minutesAgo;
    };
    const Spec specs[] = {
        {"auth", "LOGIN", "Signed in from the desktop client.", "success", 0, 12},
        {"fees", "CREATE", "School fees schedule created successfully.", "success", 2, 40},
        {"student", "UPDATE", "Student record updated successfully.", "success", 1, 95},
        {"auth", "LOGIN", "Wrong password for bursar@zentrova-academy.test.", "failed", 2, 130},
        {"result", "GENERATE", "Results generated for JSS 1 Gold.", "success", 3, 200},
        {"expense", "APPROVE", "Expense approved: generator servicing.", "success", 0, 1500},
        {"school_settings", "UPDATE", "School information updated.", "success", 0, 1560},
        {"class", "ASSIGN", "Form master assigned to JSS 1 Gold.", "success", 1, 1620},
        {"fees", "VERIFY", "Payment verification failed: reference not found.", "failed", 2, 1700},
        {"staff", "CREATE", "Staff member created successfully.", "success", 1, 2900},
        {"subject", "BULK", "Subjects imported: 12 created, 2 skipped.", "success", 3, 3000},
        {"exam", "UPDATE", "Exam settings saved.", "success", 3, 3100},
        {"session", "UPDATE", "Session 2025/2026 activated.", "success", 0, 4400},
        {"term", "UPDATE", "First term activated.", "success", 0, 4410},
        {"student", "CREATE", "Student admitted into Primary 1.", "success", 1, 4500},
        {"inventory", "ISSUE", "Item issued.", "success", 1, 5800},
        {"calendar", "CREATE", "Calendar event created successfully.", "success", 1, 5900},
        {"auth", "UPDATE_PASSWORD", "Password changed.", "success", 4, 7300},
        {"fees", "CREATE", "Payment recorded.", "success", 2, 7400},
        {"student", "DELETE", "Student record deleted.", "failed", 1, 8700},
        {"expense", "CREATE", "Expense recorded.", "success", 2, 8800},
        {"result", "UPDATE", "Scores saved for Basic Science.", "success", 4, 10100},
        {"staff", "RESET_PASSWORD", "Temporary password issued.", "success", 0, 10200},
        {"branch", "CREATE", "Branch Owerri Campus created.", "success", 0, 11600},
        {"auth", "LOGIN", "Signed in from the desktop client.", "success", 3, 13000},
        {"class", "CREATE", "Class arm created.", "success", 1, 14400},
        {"subject", "CREATE", "Subject created.", "success", 3, 15800},
        {"fees", "UPDATE", "School fees schedule updated.", "success", 2, 17300},
        {"term", "CREATE", "Third term created.", "success", 0, 18700},
        {"exam", "UPDATE", "Grade bands changed.", "failed", 3, 20100},
    };
    const QString actors[] = {demo.director, demo.adminOfficer, demo.financeOfficer, demo.principal,
                              demo.demoTeacher};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Spec& spec : specs) {
        demo.add(
            collections::Activities,
            {{QStringLiteral("module"), QLatin1String(spec.module)},
             {QStringLiteral("action"), QLatin1String(spec.action)},
             {QStringLiteral("details"), QLatin1String(spec.details)},
             {QStringLiteral("status"), QLatin1String(spec.status)},
             {QStringLiteral("userId"), actors[spec.who]},
             {QStringLiteral("createdAt"),
              now.addSecs(-60LL * spec.minutesAgo).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))}});
    }
}

} // namespace zentrova::service
