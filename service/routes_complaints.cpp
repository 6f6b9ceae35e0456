// The complaints desk.
#include "collections.h"
#include "embeds.h"
#include "routes.h"
#include "server.h"

namespace zentrova::service {

namespace {

Reply listComplaints(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> complaints;
    for (QJsonObject complaint : call.all(collections::Complaints)) {
        // The sender's record replaces the id under the same senderId key. If no object comes back
        // the stored id stays, so readers must expect either form. The loop variable is a copy,
        // which is what gets edited.
        const QJsonValue sender = embeds.person(complaint.value(QLatin1String("senderId")).toString());
        if (sender.isObject())
            complaint.insert(QStringLiteral("senderId"), sender);
        complaints.append(complaint);
    }
    return listReply(complaints, call);
}

} // namespace

void registerComplaintRoutes(Server& server) {
    server.get(QStringLiteral("/complain/school"), listComplaints);
}

} // namespace zentrova::service
