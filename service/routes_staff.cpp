// The staff directory.
#include "collections.h"
#include "embeds.h"
#include "records.h"
#include "routes.h"
#include "server.h"

namespace zentrova::service {

namespace {

Reply listStaff(Call& call) {
    const QString role = call.query(QStringLiteral("staffType")).toLower();
    const QString status = call.query(QStringLiteral("status")).toLower();
    Embeds embeds(call);
    QList<QJsonObject> staff;
    for (const QJsonObject& member : call.all(collections::Staff)) {
        if (!role.isEmpty() && member.value(QLatin1String("staffType")).toString().toLower() != role)
            continue;
        if (!status.isEmpty() && member.value(QLatin1String("status")).toString() != status)
            continue;
        staff.append(staffRecord(member, embeds));
    }
    return listReply(staff, call, QStringLiteral("staffMembers"));
}

Reply me(Call& call) {
    Embeds embeds(call);
    const QJsonObject record = staffRecord(call.staff(), embeds);
    return Reply::ok(record).with(QStringLiteral("staffMember"), record);
}

} // namespace

void registerStaffRoutes(Server& server) {
    server.get(QStringLiteral("/staff"), listStaff);
    server.get(QStringLiteral("/staff/me"), me);
}

} // namespace zentrova::service
