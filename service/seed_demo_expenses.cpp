// Demo expenses of the later terms, in every state, from several requesters.
#include "collections.h"
#include "demo_school.h"

#include <QDate>

namespace zentrova::service {

// Turns each row of the table into one expense document. The session, terms, sections and staff
// ids in `demo` must be set beforehand.
void seedDemoExpenses(DemoSchool& demo) {
    struct Spec {
        const char* reason;
        double amount;
        int term;
        int section;
        const char* status;
        const char* note;
        // Day 95 counted from 8 September 2025 gives a `createdAt` of 2025-12-12T09:30:00.000Z.
        int day; // days after the session's start
    };
    const Spec specs[] = {
        {"Generator servicing and oil change", 45000, 1, 0, "approved", "Paid to the usual technician.", 95},
        {"Chalk, markers and dusters", 18750.5, 1, 1, "approved", "", 97},
        {"Inter-house sports canopies", 132000, 1, 2, "pending", "", 101},
        {"Borehole pump replacement", 310000, 1, 3, "rejected", "Get a second quotation first.", 104},
        {"Internet subscription for the computer lab", 60000, 1, 3, "pending", "", 110},
        {"First aid box refills", 22500, 2, 0, "pending", "", 190},
        {"WAEC registration logistics", 87000, 2, 3, "approved", "Covered by the examinations budget.", 192},
        {"Painting of the nursery block", 275000, 2, 0, "rejected", "Not this term.", 196},
    };
    // Requesters take turns by row number modulo 3: rows 0, 3 and 6 go to the finance officer, 1,
    // 4 and 7 to the admin officer, 2 and 5 to the principal. Reordering the table changes who
    // asked for what.
    const QStringList requesters{demo.financeOfficer, demo.adminOfficer, demo.principal};
    int i = 0;
    for (const Spec& spec : specs) {
        // An index past the end falls back to the first term. The fallback is evaluated on every
        // pass, so the list must not be empty; the same holds for sections below.
        const QString term = demo.terms.value(spec.term, demo.terms.first());
        QJsonObject doc{
            {QStringLiteral("reason"), QLatin1String(spec.reason)},
            {QStringLiteral("amountSpent"), spec.amount},
            {QStringLiteral("sessionId"), demo.session},
            {QStringLiteral("termId"), term},
            {QStringLiteral("sectionId"), demo.sections.value(spec.section, demo.sections.first())},
            {QStringLiteral("status"), QLatin1String(spec.status)},
            {QStringLiteral("createdById"), requesters.at(i++ % requesters.size())},
            {QStringLiteral("createdAt"),
             QDate(2025, 9, 8).addDays(spec.day).toString(Qt::ISODate) + QStringLiteral("T09:30:00.000Z")}};
        // Tests the first character, so a row without a note uses "" and never a null pointer.
        if (*spec.note)
            doc.insert(QStringLiteral("note"), QLatin1String(spec.note));
        // Approval and rejection are recorded under separate keys with different staff; a pending
        // expense gets neither.
        if (QLatin1String(spec.status) == QLatin1String("approved"))
            doc.insert(QStringLiteral("approvedById"), demo.director);
        if (QLatin1String(spec.status) == QLatin1String("rejected"))
            doc.insert(QStringLiteral("rejectedById"), demo.principal);
        demo.add(collections::Expenses, doc);
    }
}

} // namespace zentrova::service
