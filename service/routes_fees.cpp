// Fee schedules and payment transactions.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QDate>

namespace zentrova::service {

namespace {

// A missing key or a value that is not a string gives an empty string, so the comparisons below
// treat an absent field and an empty one alike.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Takes the record by value, so the caller's copy keeps its ids while this one swaps them for
// embedded objects. The list, the create reply and the schedule nested in a payment all get their
// shape here.
QJsonObject schedule(QJsonObject doc, Embeds& embeds) {
    doc.insert(QStringLiteral("session"), embeds.session(str(doc, "sessionId")));
    doc.insert(QStringLiteral("term"), embeds.term(str(doc, "termId")));
    doc.insert(QStringLiteral("section"), embeds.section(str(doc, "sectionId")));
    // The ids may go only now, after the embeds above have read them; removed earlier, str() would
    // hand over empty ids. createdById is dropped with nothing in its place.
    for (const char* key : {"sessionId", "termId", "sectionId", "createdById"})
        doc.remove(QLatin1String(key));
    return doc;
}

// studentId and schoolFeesId keep their names but change type: an object when the record is found,
// the plain id text when it is not. A reader of the reply has to accept both forms.
QJsonObject payment(QJsonObject doc, Embeds& embeds) {
    const QJsonObject* student = embeds.record(collections::Students, str(doc, "studentId"));
    if (student) {
        QJsonObject payer{{QStringLiteral("_id"), str(*student, "_id")}};
        // Only these fields of the student are copied, so the rest of the record stays out of the
        // reply. A field the student lacks is left out, because QJsonObject does not store an
        // undefined value.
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
    // recordedBy appears only when the staff record is found, and carries just the two names. The
    // raw id is removed in either case.
    if (const QJsonObject* recorder = embeds.record(collections::Staff, str(doc, "recordedById")))
        doc.insert(QStringLiteral("recordedBy"),
                   QJsonObject{{QStringLiteral("firstName"), recorder->value(QLatin1String("firstName"))},
                               {QStringLiteral("surname"), recorder->value(QLatin1String("surname"))}});
    doc.remove(QStringLiteral("recordedById"));
    return doc;
}

// Fee schedules and payments are the leadership's and the bursar's, as are the screens that show them.
std::optional<Reply> refusedOutsideFinance(const Call& call) {
    return roles::refuseUnless(call, roles::finance(),
                               QStringLiteral("You do not have permission to manage school fees."));
}

Reply listSchedules(Call& call) {
    if (const auto refused = refusedOutsideFinance(call))
        return *refused;
    Embeds embeds(call);
    QList<QJsonObject> schedules;
    for (const QJsonObject& doc : call.all(collections::SchoolFees))
        schedules.append(schedule(doc, embeds));
    return listReply(schedules, call, QStringLiteral("schoolFeess"));
}

Reply listPayments(Call& call) {
    if (const auto refused = refusedOutsideFinance(call))
        return *refused;
    Embeds embeds(call);
    QList<QJsonObject> payments;
    for (const QJsonObject& doc : call.all(collections::Payments))
        payments.append(payment(doc, embeds));
    return listReply(payments, call);
}

// The schedule body of a create: ids that exist, a fee above 0, a late penalty of 0 or more, and a
// payment window that does not end before it opens.
QString readSchedule(Call& call, QJsonObject* fields) {
    // Returns the refusal text, or an empty string on success. Values are inserted as they pass,
    // so after a refusal the fields may be half filled and the caller must not store them.
    const QJsonObject& body = call.body();
    // Pairs each body member with the collection its id must exist in. The stored key is the
    // member plus "Id": "session" in the body becomes "sessionId", the key that schedule() and the
    // duplicate check read.
    const std::pair<const char*, const QString*> refs[] = {{"session", &collections::Sessions},
                                                           {"term", &collections::Terms},
                                                           {"section", &collections::Sections}};
    for (const auto& [key, collection] : refs) {
        const QString id = text(body, QLatin1String(key));
        if (id.isEmpty())
            return QStringLiteral("%1 is required.").arg(QLatin1String(key));
        if (!call.find(*collection, id))
            return QStringLiteral("The %1 was not found.").arg(QLatin1String(key));
        fields->insert(QLatin1String(key) + QStringLiteral("Id"), id);
    }
    const std::optional<double> amount = number(body, QStringLiteral("amount"));
    // The empty optional is tested first, since dereferencing it would be undefined. Zero is
    // refused here, whereas a late fee of 0 passes below.
    if (!amount || *amount <= 0)
        return QStringLiteral("amount must be a number above 0.");
    fields->insert(QStringLiteral("amount"), *amount);
    // An absent lateFees is stored as 0. One that is present but unreadable or negative is refused
    // instead of falling back to that default.
    double lateFees = 0;
    if (body.contains(QLatin1String("lateFees"))) {
        const std::optional<double> late = number(body, QStringLiteral("lateFees"));
        if (!late || *late < 0)
            return QStringLiteral("lateFees must be a number of 0 or more.");
        lateFees = *late;
    }
    fields->insert(QStringLiteral("lateFees"), lateFees);
    const QString open = text(body, QStringLiteral("openDate"));
    const QString close = text(body, QStringLiteral("closeDate"));
    // Both formats are checked before the comparison, because unreadable text would parse to an
    // invalid QDate whose order means nothing.
    if (!isDate(open) || !isDate(close))
        return QStringLiteral("openDate and closeDate must be dates (YYYY-MM-DD).");
    // Equal days pass, so a window may open and close on the same day.
    if (QDate::fromString(close, Qt::ISODate) < QDate::fromString(open, Qt::ISODate))
        return QStringLiteral("The due date cannot be before the opening date.");
    // The bare day gets a fixed midnight UTC suffix, so both stored dates have the same text form.
    fields->insert(QStringLiteral("openDate"), open + QStringLiteral("T00:00:00.000Z"));
    fields->insert(QStringLiteral("closeDate"), close + QStringLiteral("T00:00:00.000Z"));
    return {};
}

Reply createSchedule(Call& call) {
    if (const auto refused = refusedOutsideFinance(call))
        return *refused;
    QJsonObject fields;
    if (const QString refusal = readSchedule(call, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    for (const QJsonObject& doc : call.all(collections::SchoolFees)) {
        if (str(doc, "sessionId") == str(fields, "sessionId") &&
            str(doc, "termId") == str(fields, "termId") && str(doc, "sectionId") == str(fields, "sectionId"))
            return Reply::refuse(
                409, QStringLiteral("A fee schedule already exists for this section, session and term."));
    }
    fields.insert(QStringLiteral("status"), QStringLiteral("active"));
    fields.insert(QStringLiteral("createdById"), call.staffId());
    Embeds embeds(call);
    return Reply::created(schedule(call.insert(collections::SchoolFees, fields), embeds),
                          QStringLiteral("School fees schedule created successfully."));
}

Reply receipt(Call& call) {
    if (const auto refused = refusedOutsideFinance(call))
        return *refused;
    const std::optional<QJsonObject> doc = call.find(collections::Payments, call.param(QStringLiteral("id")));
    if (!doc)
        return Reply::refuse(404, QStringLiteral("Payment not found."));
    if (str(*doc, "status") != QLatin1String("successful"))
        return Reply::refuse(400, QStringLiteral("A receipt is only issued for a successful payment."));
    Embeds embeds(call);
    QJsonObject school;
    if (const std::optional<QJsonObject> record = call.find(collections::Schools, call.schoolId())) {
        for (const char* key : {"schoolName", "motto", "address", "phoneNumber", "email", "logo"}) {
            if (record->contains(QLatin1String(key)))
                school.insert(QLatin1String(key), record->value(QLatin1String(key)));
        }
    }
    return Reply::ok(QJsonObject{{QStringLiteral("transaction"), payment(*doc, embeds)},
                                 {QStringLiteral("school"), school}});
}

// Paystack is never called: the outcome of a reference comes from the scripted table the seed fills. A
// reference that verifies marks its pending payment successful; a declined one marks it cancelled.
Reply verifyPaystack(Call& call) {
    if (const auto refused = refusedOutsideFinance(call))
        return *refused;
    const QString reference = call.query(QStringLiteral("reference")).trimmed();
    if (reference.isEmpty())
        return Reply::refuse(400, QStringLiteral("reference is required."));
    std::optional<QJsonObject> scripted;
    for (const QJsonObject& doc : call.all(collections::PaystackReferences)) {
        if (str(doc, "reference") == reference)
            scripted = doc;
    }
    if (!scripted)
        return Reply::refuse(404, QStringLiteral("Transaction reference not found."));
    const bool success = str(*scripted, "outcome") == QLatin1String("success");
    for (const QJsonObject& doc : call.all(collections::Payments)) {
        if (str(doc, "reference") != reference || str(doc, "status") != QLatin1String("pending"))
            continue;
        call.update(collections::Payments, str(doc, "_id"),
                    {{QStringLiteral("status"),
                      success ? QStringLiteral("successful") : QStringLiteral("cancelled")}});
    }
    const QJsonObject data{
        {QStringLiteral("reference"), reference},
        {QStringLiteral("amount"), scripted->value(QLatin1String("amount"))},
        {QStringLiteral("status"), success ? QStringLiteral("success") : QStringLiteral("failed")},
        {QStringLiteral("gateway_response"), scripted->value(QLatin1String("gatewayResponse"))}};
    const QString message =
        success ? QStringLiteral("Payment verified successfully.")
                : QStringLiteral("Payment was not successful: %1").arg(str(*scripted, "gatewayResponse"));
    Reply reply = Reply::ok(data, message);
    reply.with(QStringLiteral("success"), success);
    return reply;
}

} // namespace

// The ":id" in the receipt path has to match the name receipt() passes to call.param(); renaming
// one means renaming the other.
void registerFeeRoutes(Server& server) {
    server.get(QStringLiteral("/schoolfees"), listSchedules);
    server.post(QStringLiteral("/schoolfees/create"), createSchedule);
    server.get(QStringLiteral("/payment/get-all-school-fees-transaction"), listPayments);
    server.get(QStringLiteral("/payment/receipt/:id"), receipt);
    server.get(QStringLiteral("/payment/verify-paystack-payment"), verifyPaystack);
}

} // namespace zentrova::service
