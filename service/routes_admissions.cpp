// Admission cycles (the online application portals) and the applications that arrive in them.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "routes.h"
#include "server.h"

#include <QDate>
#include <QHash>

#include <cmath>

namespace zentrova::service {

namespace {

// A field that is missing or holds something other than a string reads as the empty string, so
// callers can compare the result directly without testing for presence first.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// The list both validates a new status and supplies the wording of the refusal in
// setApplicationStatus, so a value added here is accepted and advertised together. Matching is
// exact, including case.
const QStringList kApplicationStatuses{QStringLiteral("submitted"), QStringLiteral("under_review"),
                                       QStringLiteral("approved"), QStringLiteral("rejected"),
                                       QStringLiteral("waitlisted")};

// Who may run the intake: the administration roles and the examination officer, as the client's navigation
// offers the screen. The portal's parents never reach these paths.
std::optional<Reply> refuseOutsiders(const Call& call) {
    // Entries must stay lower case, because the staff type is lowered before it is looked up.
    static const QStringList allowed{QStringLiteral("director"),      QStringLiteral("principal"),
                                     QStringLiteral("head-master"),   QStringLiteral("head-mistress"),
                                     QStringLiteral("admin-officer"), QStringLiteral("exam-officer")};
    const QJsonObject& staff = call.staff();
    // The flag is enough by itself, whatever the staff type says; a missing flag reads as false
    // and leaves the decision to the list.
    if (staff.value(QLatin1String("isUniversalDirector")).toBool() ||
        allowed.contains(str(staff, "staffType").toLower()))
        return std::nullopt;
    return Reply::refuse(403, QStringLiteral("You are not allowed to manage admissions."));
}

// Applications received so far, per cycle.
QHash<QString, int> applicationCounts(const Call& call) {
    QHash<QString, int> counts;
    // Mind the naming: the Applications collection holds the cycles, while the Admissions
    // collection holds what applicants sent in. The applicationId of an Admissions document is
    // therefore the _id of its cycle, and that is the key counted here.
    for (const QJsonObject& doc : call.all(collections::Admissions))
        ++counts[str(doc, "applicationId")];
    return counts;
}

// Works on its own copy of the document, so the additions shape the reply and leave the caller's
// document alone. The sessionId key changes type on the way out: it becomes the embedded session
// object, or stays the plain id when no object can be produced for it.
QJsonObject presentCycle(QJsonObject doc, Embeds& embeds, const QHash<QString, int>& counts) {
    const QString session = str(doc, "sessionId");
    const QJsonValue embedded = embeds.session(session);
    doc.insert(QStringLiteral("sessionId"), embedded.isObject() ? embedded : QJsonValue(session));
    // The count is worked out for each reply instead of being kept on the cycle, so it cannot
    // drift from the applications held. A cycle nobody has applied to is absent from the hash and
    // gets 0.
    doc.insert(QStringLiteral("currentApplications"), counts.value(str(doc, "_id")));
    return doc;
}

// Gives the create, close and reopen replies the same shape as an entry of the list. The counts of
// all cycles are gathered even though one is shown, so this suits single cycles and not loops.
Reply showCycle(Call& call, const QJsonObject& doc, const QString& message, bool created = false) {
    Embeds embeds(call);
    const QJsonObject shown = presentCycle(doc, embeds, applicationCounts(call));
    return created ? Reply::created(shown, message) : Reply::ok(shown, message);
}

Reply listCycles(Call& call) {
    if (std::optional<Reply> refusal = refuseOutsiders(call))
        return *refusal;
    // The embeds and counts are prepared once, ahead of the loop, so the applications are scanned
    // a single time however many cycles there are.
    Embeds embeds(call);
    const QHash<QString, int> counts = applicationCounts(call);
    QList<QJsonObject> cycles;
    for (const QJsonObject& doc : call.all(collections::Applications))
        cycles.append(presentCycle(doc, embeds, counts));
    return listReply(cycles, call);
}

// The body of a new cycle; a refusal text, empty when acceptable.
QString readCycle(Call& call, QJsonObject* fields) {
    // Checks run in order and the first failure returns, so after a refusal the output object may
    // already hold some fields; createCycle then drops it without storing anything.
    const QJsonObject& body = call.body();
    for (const char* key : {"title", "description"}) {
        const QString value = text(body, QLatin1String(key));
        if (value.isEmpty())
            return QStringLiteral("%1 is required.").arg(QLatin1String(key));
        fields->insert(QLatin1String(key), value);
    }
    const QString session = text(body, QStringLiteral("sessionId"));
    if (session.isEmpty())
        return QStringLiteral("sessionId is required.");
    // Looked up before the id is accepted, so a cycle cannot be created for a session that does
    // not exist.
    if (!call.find(collections::Sessions, session))
        return QStringLiteral("The session was not found.");
    fields->insert(QStringLiteral("sessionId"), session);
    // Leaving the fee out means 0, but a fee that is sent and cannot be read as a number is
    // refused instead of quietly becoming free.
    double fee = 0;
    if (body.contains(QLatin1String("applicationFee"))) {
        const std::optional<double> given = number(body, QStringLiteral("applicationFee"));
        // The sign test would not stop NaN, which compares false with everything, or positive
        // infinity, hence the separate test for a finite value.
        if (!given || !std::isfinite(*given) || *given < 0)
            return QStringLiteral("applicationFee must be a number of 0 or more.");
        fee = *given;
    }
    fields->insert(QStringLiteral("applicationFee"), fee);
    const QString start = text(body, QStringLiteral("startDate"));
    const QString end = text(body, QStringLiteral("endDate"));
    // Has to come before the comparison and the suffixing below, which both take well-formed days
    // for granted.
    if (!isDate(start) || !isDate(end))
        return QStringLiteral("startDate and endDate must be dates (YYYY-MM-DD).");
    // Equal days pass, so a portal may open and close on the same date.
    if (QDate::fromString(end, Qt::ISODate) < QDate::fromString(start, Qt::ISODate))
        return QStringLiteral("The portal cannot close before it opens.");
    // Days are stored as midnight UTC timestamps: 2030-01-10 becomes 2030-01-10T00:00:00.000Z. The
    // end date is likewise the first instant of its day.
    fields->insert(QStringLiteral("startDate"), start + QStringLiteral("T00:00:00.000Z"));
    fields->insert(QStringLiteral("endDate"), end + QStringLiteral("T00:00:00.000Z"));
    // Without a cap the key is left out of the document altogether, unlike the fee, which is
    // written even when it is 0.
    if (body.contains(QLatin1String("maxApplications"))) {
        const std::optional<double> cap = number(body, QStringLiteral("maxApplications"));
        // The upper bound keeps the conversion to int in range and also stops infinity. The floor
        // comparison rejects fractions such as 2.5, and NaN too, since NaN never equals itself.
        if (!cap || *cap < 1 || std::floor(*cap) != *cap || *cap > 1e6)
            return QStringLiteral("maxApplications must be a whole number of 1 or more.");
        fields->insert(QStringLiteral("maxApplications"), int(*cap));
    }
    // A new cycle cannot start out closed; that status is only written by setCycleOpen. An omitted
    // status gives a draft.
    const QString status = text(body, QStringLiteral("status"));
    if (!status.isEmpty() && status != QLatin1String("open") && status != QLatin1String("draft"))
        return QStringLiteral("status must be open or draft.");
    fields->insert(QStringLiteral("status"), status.isEmpty() ? QStringLiteral("draft") : status);
    return {};
}

Reply createCycle(Call& call) {
    if (std::optional<Reply> refusal = refuseOutsiders(call))
        return *refusal;
    QJsonObject fields;
    if (const QString refusal = readCycle(call, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    // Taken from the signed-in staff member and not from the body, so a client cannot name someone
    // else as creator.
    fields.insert(QStringLiteral("createdById"), call.staffId());
    return showCycle(call, call.insert(collections::Applications, fields),
                     QStringLiteral("Admission cycle created."), true);
}

Reply setCycleOpen(Call& call, bool open) {
    if (std::optional<Reply> refusal = refuseOutsiders(call))
        return *refusal;
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> cycle = call.find(collections::Applications, id);
    if (!cycle)
        return Reply::refuse(404, QStringLiteral("Admission cycle not found."));
    // Everything other than "open" counts as not open, drafts included. Reopening therefore also
    // opens a draft for the first time, while closing a draft is refused.
    const bool isOpen = str(*cycle, "status") == QLatin1String("open");
    if (open == isOpen)
        return Reply::refuse(400, open ? QStringLiteral("The cycle is already open.")
                                       : QStringLiteral("Only an open cycle can be closed."));
    const QJsonObject changes{
        {QStringLiteral("status"), open ? QStringLiteral("open") : QStringLiteral("closed")}};
    return showCycle(call, *call.update(collections::Applications, id, changes),
                     open ? QStringLiteral("Admission cycle reopened.")
                          : QStringLiteral("Admission cycle closed."));
}

Reply listApplications(Call& call) {
    if (std::optional<Reply> refusal = refuseOutsiders(call))
        return *refusal;
    const QString cycle = call.query(QStringLiteral("applicationId"));
    QList<QJsonObject> applications;
    for (const QJsonObject& doc : call.all(collections::Admissions)) {
        // With no cycle in the query the filter is off and the applications of all cycles are
        // listed.
        if (cycle.isEmpty() || str(doc, "applicationId") == cycle)
            applications.append(doc);
    }
    return listReply(applications, call);
}

Reply setApplicationStatus(Call& call) {
    if (std::optional<Reply> refusal = refuseOutsiders(call))
        return *refusal;
    const QString id = call.param(QStringLiteral("id"));
    // The id is checked before the body, so an unknown application gives 404 even when the status
    // sent is invalid as well.
    if (!call.find(collections::Admissions, id))
        return Reply::refuse(404, QStringLiteral("Application not found."));
    const QString status = text(call.body(), QStringLiteral("applicationStatus"));
    if (!kApplicationStatuses.contains(status))
        return Reply::refuse(400, QStringLiteral("applicationStatus must be one of %1.")
                                      .arg(kApplicationStatuses.join(QStringLiteral(", "))));
    const QString notes = text(call.body(), QStringLiteral("reviewNotes"));
    // A parent is owed the reason for a refusal.
    if (status == QLatin1String("rejected") && notes.isEmpty())
        return Reply::refuse(400, QStringLiteral("A reason is required to decline an application."));
    // The previous status is not consulted: a listed value may follow any other, and each change,
    // even back to "submitted", is stamped with the current reviewer and time.
    QJsonObject changes{{QStringLiteral("applicationStatus"), status},
                        {QStringLiteral("reviewedById"), call.staffId()},
                        {QStringLiteral("reviewedAt"), nowIso()}};
    if (!notes.isEmpty())
        changes.insert(QStringLiteral("reviewNotes"), notes);
    return Reply::ok(*call.update(collections::Admissions, id, changes),
                     QStringLiteral("Application status updated."));
}

} // namespace

// Paths under /application act on cycles and those under /admission on the applications received.
// Close and reopen share one handler, with the direction fixed by the lambda.
void registerAdmissionRoutes(Server& server) {
    server.get(QStringLiteral("/application"), listCycles);
    server.post(QStringLiteral("/application"), createCycle);
    server.patch(QStringLiteral("/application/:id/close"),
                 [](Call& call) { return setCycleOpen(call, false); });
    server.patch(QStringLiteral("/application/:id/reopen"),
                 [](Call& call) { return setCycleOpen(call, true); });
    server.get(QStringLiteral("/admission"), listApplications);
    server.patch(QStringLiteral("/admission/:id/status"), setApplicationStatus);
}

} // namespace zentrova::service
