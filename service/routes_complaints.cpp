// The complaints desk.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// The school's managers answer and close tickets; anyone else only answers their own.
bool manages(const QJsonObject& staff) {
    return roles::holds(staff, roles::administration());
}

QJsonObject present(QJsonObject complaint, Embeds& embeds) {
    const QJsonValue sender = embeds.person(str(complaint, "senderId"));
    if (sender.isObject())
        complaint.insert(QStringLiteral("senderId"), sender);
    if (!complaint.value(QLatin1String("replies")).isArray())
        complaint.insert(QStringLiteral("replies"), QJsonArray());
    return complaint;
}

Reply listComplaints(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> complaints;
    for (const QJsonObject& complaint : call.all(collections::Complaints))
        complaints.append(present(complaint, embeds));
    std::stable_sort(complaints.begin(), complaints.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return str(a, "createdAt") > str(b, "createdAt");
    });
    return listReply(complaints, call);
}

Handler file(QString channel) {
    return [channel](Call& call) -> Reply {
        const QString subject = text(call.body(), QStringLiteral("subject"));
        const QString message = text(call.body(), QStringLiteral("message"));
        if (subject.isEmpty() || message.isEmpty())
            return Reply::refuse(400, QStringLiteral("subject and message are required."));
        const QJsonObject doc{{QStringLiteral("subject"), subject},
                              {QStringLiteral("message"), message},
                              {QStringLiteral("complainType"), channel},
                              {QStringLiteral("status"), QStringLiteral("pending")},
                              {QStringLiteral("senderId"), call.staffId()},
                              {QStringLiteral("replies"), QJsonArray()}};
        Embeds embeds(call);
        return Reply::created(present(call.insert(collections::Complaints, doc), embeds),
                              QStringLiteral("Complaint submitted successfully."));
    };
}

Reply reply(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> complaint = call.find(collections::Complaints, id);
    if (!complaint)
        return Reply::refuse(404, QStringLiteral("Complaint not found."));
    const bool manager = manages(call.staff());
    if (!manager && str(*complaint, "senderId") != call.staffId())
        return Reply::refuse(403,
                             QStringLiteral("Only the school's administration can reply to this ticket."));
    const QString message = text(call.body(), QStringLiteral("message"));
    if (message.isEmpty())
        return Reply::refuse(400, QStringLiteral("message is required."));
    QJsonArray replies = complaint->value(QLatin1String("replies")).toArray();
    replies.append(QJsonObject{{QStringLiteral("message"), message},
                               {QStringLiteral("createdAt"), nowIso()},
                               {QStringLiteral("senderModel"),
                                manager ? QStringLiteral("School Administration") : QStringLiteral("Staff")},
                               {QStringLiteral("senderId"), call.staffId()}});
    Embeds embeds(call);
    const QJsonObject updated =
        present(*call.update(collections::Complaints, id, {{QStringLiteral("replies"), replies}}), embeds);
    return Reply::ok(updated, QStringLiteral("Reply posted.")).with(QStringLiteral("complaint"), updated);
}

Reply resolve(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    if (!call.find(collections::Complaints, id))
        return Reply::refuse(404, QStringLiteral("Complaint not found."));
    Embeds embeds(call);
    const QJsonObject updated = present(
        *call.update(collections::Complaints, id, {{QStringLiteral("status"), QStringLiteral("resolved")}}),
        embeds);
    return Reply::ok(updated, QStringLiteral("Complaint resolved."))
        .with(QStringLiteral("complaint"), updated);
}

} // namespace

void registerComplaintRoutes(Server& server) {
    server.get(QStringLiteral("/complain/school"), listComplaints);
    server.post(QStringLiteral("/complain/school-to-admin"), file(QStringLiteral("school-to-admin")));
    server.post(QStringLiteral("/complain/staff-to-school"), file(QStringLiteral("staff-to-school")));
    server.post(QStringLiteral("/complain/school/:id/reply"), reply);
    server.patch(QStringLiteral("/complain/school/:id/resolve"),
                 roles::only(roles::administration(),
                             QStringLiteral("Only the school's administration can resolve a ticket."),
                             resolve));
}

} // namespace zentrova::service
