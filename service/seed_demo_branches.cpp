// Demo campuses: the main one and enough satellites for more than one page.
#include "collections.h"
#include "demo_school.h"

namespace zentrova::service {

void seedDemoBranches(DemoSchool& demo) {
    struct Spec {
        const char* name;
        const char* code;
        const char* address;
        const char* city;
        const char* state;
        const char* lga;
        const char* status;
        int students;
        int staff;
    };
    const Spec specs[] = {
        {"Zentrova Academy Main Campus", "ZA-HQ", "14 Unity Road", "Ikeja", "Lagos", "Ikeja", "active", 312,
         41},
        {"Lekki Satellite", "ZA-LKK", "3 Admiralty Way", "Lekki", "Lagos", "Eti-Osa", "active", 184, 22},
        {"Abuja Campus", "ZA-ABJ", "Plot 22 Aminu Kano Crescent", "Wuse II", "FCT", "AMAC", "active", 240,
         30},
        {"Ibadan Campus", "ZA-IBD", "5 Ring Road", "Ibadan", "Oyo", "Ibadan South-West", "active", 156, 19},
        {"Port Harcourt Campus", "ZA-PHC", "9 Aba Road", "Port Harcourt", "Rivers", "Obio/Akpor", "active",
         201, 25},
        {"Enugu Campus", "ZA-ENU", "", "", "", "", "pending_verification", 0, 0},
        {"Kano Campus", "ZA-KAN", "18 Zoo Road", "Kano", "Kano", "Tarauni", "active", 98, 12},
        {"Benin Campus", "ZA-BEN", "2 Sapele Road", "Benin City", "Edo", "Oredo", "inactive", 0, 3},
        {"Abeokuta Campus", "ZA-ABK", "7 Oke-Ilewo Street", "Abeokuta", "Ogun", "Abeokuta South", "active",
         133, 16},
        {"Jos Campus", "ZA-JOS", "11 Rayfield Road", "Jos", "Plateau", "Jos South", "pending_verification",
         45, 8},
        {"Calabar Campus", "ZA-CAL", "4 Marian Road", "Calabar", "Cross River", "Calabar Municipal", "active",
         87, 11},
        {"Owerri Campus", "ZA-OWR", "20 Wetheral Road", "Owerri", "Imo", "Owerri Municipal", "active", 120,
         14},
    };
    // One head left the school: the record keeps only the id.
    const QString managers[] = {demo.principal, demo.adminOfficer, QStringLiteral("a1b2c3d4e5f60718293a4b5c"),
                                demo.demoTeacher};
    int i = 0;
    for (const Spec& spec : specs) {
        QJsonObject doc{
            {QStringLiteral("branchName"), QLatin1String(spec.name)},
            {QStringLiteral("branchCode"), QLatin1String(spec.code)},
            {QStringLiteral("schoolId"), demo.school},
            {QStringLiteral("address"), QLatin1String(spec.address)},
            {QStringLiteral("city"), QLatin1String(spec.city)},
            {QStringLiteral("state"), QLatin1String(spec.state)},
            {QStringLiteral("lga"), QLatin1String(spec.lga)},
            {QStringLiteral("phoneNumber"),
             i % 3 == 2 ? QString() : QStringLiteral("+234 803 555 %1").arg(1000 + i * 37)},
            {QStringLiteral("email"),
             i % 4 == 3
                 ? QString()
                 : QStringLiteral("%1@zentrova-academy.test").arg(QString::fromLatin1(spec.code).toLower())},
            {QStringLiteral("description"), QString()},
            {QStringLiteral("status"), QLatin1String(spec.status)},
            {QStringLiteral("isMainBranch"), i == 0},
            {QStringLiteral("studentCount"), spec.students},
            {QStringLiteral("staffCount"), spec.staff},
            {QStringLiteral("createdById"), demo.director}};
        const QString manager = i == 0 ? demo.director : managers[i % 4];
        if (!manager.isEmpty())
            doc.insert(QStringLiteral("branchManagerId"), manager);
        demo.add(collections::Branches, doc);
        ++i;
    }
}

} // namespace zentrova::service
