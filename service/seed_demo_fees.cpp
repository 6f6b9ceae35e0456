// Payments waiting for their Paystack verification, and the scripted outcome of every online reference:
// the substitute service never reaches Paystack.
#include "collections.h"
#include "demo_school.h"

#include <QJsonObject>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

void script(DemoSchool& demo, const QString& reference, double amount, bool success) {
    demo.add(collections::PaystackReferences,
             {{QStringLiteral("reference"), reference},
              {QStringLiteral("amount"), amount},
              {QStringLiteral("outcome"), success ? QStringLiteral("success") : QStringLiteral("failed")},
              {QStringLiteral("gatewayResponse"),
               success ? QStringLiteral("Successful") : QStringLiteral("Declined by the card issuer")}});
}

} // namespace

void seedDemoFees(DemoSchool& demo) {
    // The first-term schedule of each section.
    QHash<QString, QJsonObject> firstTerm;
    for (const QJsonObject& fees : demo.db.all(collections::SchoolFees, demo.school)) {
        if (str(fees, "termId") == demo.terms.first() && str(fees, "sessionId") == demo.session)
            firstTerm.insert(str(fees, "sectionId"), fees);
    }
    // Every online payment the seed recorded has an outcome: cancelled ones were declined.
    for (const QJsonObject& payment : demo.db.all(collections::Payments, demo.school)) {
        if (str(payment, "source") == QLatin1String("online"))
            script(demo, str(payment, "reference"), payment.value(QLatin1String("amount")).toDouble(),
                   str(payment, "status") != QLatin1String("cancelled"));
    }

    struct Waiting {
        const char* reference;
        bool online;
        const char* status;
        bool verifies; // the scripted outcome of an online one
    };
    const Waiting waiting[] = {
        {"ZDA-PSK-DEMO-OK", true, "pending", true},
        {"ZDA-PSK-DEMO-DECLINED", true, "pending", false},
        {"ZDA-PSK-DEMO-FAILED", true, "cancelled", false},
        {"ZDA-BNK-DEMO-BOUNCED", false, "cancelled", false},
    };
    qsizetype next = 0;
    for (const Waiting& w : waiting) {
        // Students in turn, from the end of the roll so that they differ from the random payers' mostly.
        const QJsonObject* student = nullptr;
        while (next < demo.students.size() && !student) {
            const QJsonObject& candidate = demo.students.at(demo.students.size() - 1 - next++);
            if (str(candidate, "status") == QLatin1String("active") &&
                firstTerm.contains(str(candidate, "sectionId")))
                student = &candidate;
        }
        if (!student)
            return;
        const QJsonObject& fees = firstTerm.value(str(*student, "sectionId"));
        const double amount = fees.value(QLatin1String("amount")).toDouble();
        QJsonObject payment{
            {QStringLiteral("reference"), QString::fromLatin1(w.reference)},
            {QStringLiteral("studentId"), str(*student, "_id")},
            {QStringLiteral("schoolFeesId"), str(fees, "_id")},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("status"), QString::fromLatin1(w.status)},
            {QStringLiteral("method"),
             w.online ? QStringLiteral("paystack") : QStringLiteral("bank-transfer")},
            {QStringLiteral("source"), w.online ? QStringLiteral("online") : QStringLiteral("offline")},
            {QStringLiteral("createdAt"), QStringLiteral("2025-10-14T09:30:00.000Z")}};
        if (!w.online) {
            payment.insert(QStringLiteral("tellerReference"), QStringLiteral("TLR400912"));
            payment.insert(QStringLiteral("recordedById"), demo.financeOfficer);
            payment.insert(QStringLiteral("note"), QStringLiteral("Cheque returned unpaid."));
        }
        demo.add(collections::Payments, payment);
        if (w.online)
            script(demo, QString::fromLatin1(w.reference), amount, w.verifies);
    }
}

} // namespace zentrova::service
