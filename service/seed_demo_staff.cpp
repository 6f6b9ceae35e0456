// Demo staff beyond the seed's core accounts: the remaining leadership and board roles, and teachers who
// hold officer roles by delegation, so that the staff directory's management rules have members to act on.
#include "accounts.h"
#include "collections.h"
#include "demo_school.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::service {

void seedDemoStaff(DemoSchool& demo, Accounts& accounts) {
    struct Member {
        const char* first;
        const char* surname;
        const char* gender;
        const char* role;
        const char* email;
        QStringList permissions;
    };
    const QList<Member> members{
        {"Olumide", "Fashola", "Male", "head-master", "headmaster", {}},
        {"Patience", "Akpan", "Female", "head-mistress", "headmistress", {}},
        {"Adaeze", "Okeke", "Female", "teacher", "adaeze.okeke", {QStringLiteral("finance-officer")}},
        {"Bello",
         "Garba",
         "Male",
         "librarian",
         "bello.garba",
         {QStringLiteral("exam-officer"), QStringLiteral("admin-officer")}},
        {"Alhaji", "Danladi", "Male", "proprietor", "proprietor", {}},
        {"Victoria", "Ekwueme", "Female", "chairman", "board.chair", {}},
    };
    int number = 100;
    for (const Member& m : members) {
        ++number;
        const QString email = QLatin1String(m.email) + QStringLiteral("@zentrova-academy.test");
        const QJsonObject doc = demo.add(
            collections::Staff,
            {{QStringLiteral("firstName"), QLatin1String(m.first)},
             {QStringLiteral("surname"), QLatin1String(m.surname)},
             {QStringLiteral("otherName"), QString()},
             {QStringLiteral("email"), email},
             {QStringLiteral("phoneNumber"),
              QStringLiteral("0805%1").arg(2000000 + number * 613, 7, 10, QLatin1Char('0'))},
             {QStringLiteral("gender"), QLatin1String(m.gender)},
             {QStringLiteral("staffType"), QLatin1String(m.role)},
             {QStringLiteral("staffId"), QStringLiteral("ZDA/STF/%1").arg(number, 3, 10, QLatin1Char('0'))},
             {QStringLiteral("status"), QStringLiteral("active")},
             {QStringLiteral("permissions"), QJsonArray::fromStringList(m.permissions)},
             {QStringLiteral("isUniversalDirector"), false},
             {QStringLiteral("passwordUpdateRequired"), false},
             {QStringLiteral("schoolId"), demo.school}});
        // Listed, not signed in with: no password.
        accounts.setPasswordHash(doc.value(QLatin1String("_id")).toString(), demo.school, email, QString());
    }
}

} // namespace zentrova::service
