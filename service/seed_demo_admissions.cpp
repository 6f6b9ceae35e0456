// The demo school's intake: one admission cycle of each status, with applicants of every status.
#include "collections.h"
#include "demo_school.h"

#include <QStringList>

namespace zentrova::service {

namespace {

// A missing key or a value that isn't a string comes back as an empty QString, not as an error, so
// callers get no sign that a field was absent.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// One row of the tables below. The texts go through Latin-1 conversions, so keep them to plain
// characters. `born` is a bare yyyy-MM-dd date because addApplicants appends the time of day, and
// the last word of `child` becomes the start of the parent's email address.
struct Applicant {
    const char* child;
    const char* gender;
    const char* klass;
    const char* born;
    const char* parent;
    const char* status;
    const char* payment;
};

// Statuses in the order of the review a cycle goes through; several of each where the office is busiest.
const Applicant kOpenCycle[] = {
    {"Amarachi Nwosu", "female", "JSS 1", "2014-03-11", "Mrs. Ngozi Nwosu", "submitted", "paid"},
    {"Babatunde Alabi", "male", "JSS 1", "2013-11-02", "Mr. Kunle Alabi", "submitted", "pending"},
    {"Chiamaka Eze", "female", "Primary 1", "2020-06-19", "Mr. Obinna Eze", "under_review", "paid"},
    {"Daniel Okoro", "male", "SSS 1", "2011-01-27", "Mrs. Grace Okoro", "under_review", "paid"},
    {"Esther Adebayo", "female", "JSS 1", "2014-08-05", "Mr. Femi Adebayo", "approved", "paid"},
    {"Farouk Sani", "male", "Primary 1", "2020-02-14", "Alhaji Musa Sani", "approved", "paid"},
    {"Grace Uchenna", "female", "SSS 1", "2010-12-30", "Mrs. Ifeoma Uchenna", "rejected", "paid"},
    {"Hassan Bello", "male", "JSS 1", "2013-09-21", "Mr. Ibrahim Bello", "waitlisted", "paid"},
    {"Ijeoma Obi", "female", "Nursery 1", "2022-04-08", "Mrs. Chioma Obi", "submitted", "unpaid"},
    {"Joshua Akande", "male", "JSS 1", "2014-05-17", "Mr. Segun Akande", "waitlisted", "pending"},
    {"Kemi Oladipo", "female", "Primary 1", "2020-10-01", "Mrs. Bola Oladipo", "approved", "paid"},
    {"Lanre Fashola", "male", "SSS 1", "2011-07-09", "Mr. Tayo Fashola", "rejected", "pending"},
};

// A finished cycle holds no application still waiting for a decision: no row here is "submitted"
// or "under_review".
const Applicant kClosedCycle[] = {
    {"Musa Danjuma", "male", "JSS 1", "2012-10-10", "Mr. Yakubu Danjuma", "approved", "paid"},
    {"Nneka Ibe", "female", "Primary 1", "2019-03-03", "Mrs. Ada Ibe", "rejected", "paid"},
    {"Olumide Ajayi", "male", "SSS 1", "2010-06-15", "Mrs. Funke Ajayi", "waitlisted", "paid"},
};

// Stores one admission document for each row in the half-open range from `first` to `last`, linked
// to its cycle through `applicationId`. The cycle must therefore be added first, since its id is
// needed here.
void addApplicants(DemoSchool& demo, const QString& cycleId, const QString& prefix, const Applicant* first,
                   const Applicant* last) {
    // Counts from 1 within each call and drives the values that vary by row. Row 3 of the open
    // cycle gets tracking id ZA-ADM-2627-0003, street number 13, a phone ending in 1003 and no
    // previous school; row 4 gets an empty parent object, so no email. A row put in the middle of
    // a table shifts all of these for the rows after it. As the count restarts, each cycle needs
    // its own prefix to keep tracking ids distinct.
    int number = 0;
    for (const Applicant* a = first; a != last; ++a) {
        ++number;
        const QString child = QString::fromLatin1(a->child);
        const QString parent = QString::fromLatin1(a->parent);
        QJsonObject doc{
            {QStringLiteral("applicationId"), cycleId},
            {QStringLiteral("trackingId"),
             prefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("childFullName"), child},
            {QStringLiteral("child"),
             QJsonObject{
                 {QStringLiteral("gender"), QLatin1String(a->gender)},
                 {QStringLiteral("classToBeEnrolled"), QLatin1String(a->klass)},
                 {QStringLiteral("dateOfBirth"), QLatin1String(a->born) + QStringLiteral("T00:00:00.000Z")},
                 {QStringLiteral("previousSchool"),
                  number % 3 == 0 ? QString() : QStringLiteral("Bright Stars Academy, Ikeja")},
                 {QStringLiteral("address"),
                  QStringLiteral("%1 Adeola Odeku Street, Victoria Island, Lagos").arg(10 + number)}}},
            {QStringLiteral("parentFullName"), parent},
            {QStringLiteral("parentFullPhoneNumber"), QStringLiteral("+234 803 555 %1").arg(1000 + number)},
            {QStringLiteral("parent"),
             number % 4 == 0
                 ? QJsonObject()
                 : QJsonObject{{QStringLiteral("email"), child.section(QLatin1Char(' '), -1).toLower() +
                                                             QStringLiteral(".family@example.com")}}},
            {QStringLiteral("paymentStatus"), QLatin1String(a->payment)},
            {QStringLiteral("applicationStatus"), QLatin1String(a->status)}};
        // Only decided applications carry `reviewNotes`; for submitted, under_review and
        // waitlisted ones the key is left out altogether rather than stored empty.
        const QString status = QString::fromLatin1(a->status);
        if (status == QLatin1String("approved"))
            doc.insert(QStringLiteral("reviewNotes"), QStringLiteral("Application approved after review"));
        else if (status == QLatin1String("rejected"))
            doc.insert(QStringLiteral("reviewNotes"),
                       QStringLiteral("The entrance assessment score was below the required mark."));
        demo.add(collections::Admissions, doc);
    }
}

} // namespace

// Reads `demo.session` and `demo.adminOfficer`, so both must be filled in before this runs. Each
// cycle that takes applicants is added before them, because they refer to its id.
void seedDemoAdmissions(DemoSchool& demo) {
    // Adds one cycle and returns its `_id`. Start and end are bare dates that become midnight UTC,
    // so "2026-11-02" is stored as 2026-11-02T00:00:00.000Z.
    const auto cycle = [&demo](const char* title, const char* description, double fee, const char* start,
                               const char* end, int cap, const char* status) {
        QJsonObject doc{
            {QStringLiteral("title"), QLatin1String(title)},
            {QStringLiteral("description"), QLatin1String(description)},
            {QStringLiteral("sessionId"), demo.session},
            {QStringLiteral("applicationFee"), fee},
            {QStringLiteral("startDate"), QLatin1String(start) + QStringLiteral("T00:00:00.000Z")},
            {QStringLiteral("endDate"), QLatin1String(end) + QStringLiteral("T00:00:00.000Z")},
            {QStringLiteral("status"), QLatin1String(status)},
            {QStringLiteral("createdById"), demo.adminOfficer}};
        // A cap of 0 means no limit is recorded: the key is omitted. A fee of 0, by contrast, is
        // stored as it is.
        if (cap > 0)
            doc.insert(QStringLiteral("maxApplications"), cap);
        return str(demo.add(collections::Applications, doc), "_id");
    };
    // The 12 applicants added below stay well under this cycle's cap of 50.
    const QString open = cycle("2026/2027 General Admissions",
                               "Entry into Nursery 1, Primary 1, JSS 1 and SSS 1 for the next session.",
                               15000, "2026-11-02", "2027-03-31", 50, "open");
    addApplicants(demo, open, QStringLiteral("ZA-ADM-2627-"), std::begin(kOpenCycle), std::end(kOpenCycle));
    const QString closed = cycle("2025/2026 Mid-Session Transfers", "Transfers into existing classes.", 10000,
                                 "2025-12-01", "2026-01-31", 0, "closed");
    addApplicants(demo, closed, QStringLiteral("ZA-TRF-2526-"), std::begin(kClosedCycle),
                  std::end(kClosedCycle));
    // The returned id is dropped because a draft cycle gets no applicants.
    cycle("2026/2027 Scholarship Entrance", "Merit scholarship candidates; opens after the board's approval.",
          0, "2027-01-10", "2027-02-28", 20, "draft");
}

} // namespace zentrova::service
