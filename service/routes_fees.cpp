// Fee schedules and payment transactions.
#include "collections.h"
#include "embeds.h"
#include "routes.h"
#include "server.h"

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

QJsonObject schedule(QJsonObject doc, Embeds& embeds) {
    doc.insert(QStringLiteral("session"), embeds.session(str(doc, "sessionId")));
    doc.insert(QStringLiteral("term"), embeds.term(str(doc, "termId")));
    doc.insert(QStringLiteral("section"), embeds.section(str(doc, "sectionId")));
    for (const char* key : {"sessionId", "termId", "sectionId", "createdById"})
        doc.remove(QLatin1String(key));
    return doc;
}

QJsonObject payment(QJsonObject doc, Embeds& embeds) {
    const QJsonObject* student = embeds.record(collections::Students, str(doc, "studentId"));
    if (student) {
        QJsonObject payer{{QStringLiteral("_id"), str(*student, "_id")}};
        for (const char* key : {"firstName", "middleName", "lastName", "registrationNumber"})
            payer.insert(QLatin1String(key), student->value(QLatin1String(key)));
        payer.insert(QStringLiteral("class"), embeds.classArm(str(*student, "classId")));
        doc.insert(QStringLiteral("studentId"), payer);
    }
    const QJsonObject* fees = embeds.record(collections::SchoolFees, str(doc, "schoolFeesId"));
    if (fees) {
        QJsonObject shown = schedule(*fees, embeds);
        doc.insert(QStringLiteral("schoolFeesId"), shown);
    }
    if (const QJsonObject* recorder = embeds.record(collections::Staff, str(doc, "recordedById")))
        doc.insert(QStringLiteral("recordedBy"),
                   QJsonObject{{QStringLiteral("firstName"), recorder->value(QLatin1String("firstName"))},
                               {QStringLiteral("surname"), recorder->value(QLatin1String("surname"))}});
    doc.remove(QStringLiteral("recordedById"));
    return doc;
}

Reply listSchedules(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> schedules;
    for (const QJsonObject& doc : call.all(collections::SchoolFees))
        schedules.append(schedule(doc, embeds));
    return listReply(schedules, call, QStringLiteral("schoolFeess"));
}

Reply listPayments(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> payments;
    for (const QJsonObject& doc : call.all(collections::Payments))
        payments.append(payment(doc, embeds));
    return listReply(payments, call);
}

} // namespace

void registerFeeRoutes(Server& server) {
    server.get(QStringLiteral("/schoolfees"), listSchedules);
    server.get(QStringLiteral("/payment/get-all-school-fees-transaction"), listPayments);
}

} // namespace zentrova::service
