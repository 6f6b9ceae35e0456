// The notice board.
#include "collections.h"
#include "embeds.h"
#include "records.h"
#include "routes.h"
#include "server.h"

namespace zentrova::service {

namespace {

Reply listNotifications(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> notices;
    // Taken by value because the loop reshapes each notice before listing it.
    for (QJsonObject notice : call.all(collections::Notifications)) {
        const QString classId = notice.value(QLatin1String("targetClassId")).toString();
        // A notice whose id matches no class gets no targetClass at all, and the raw id is still
        // removed below, so the reply then shows no target.
        if (const QJsonObject* classDoc = embeds.record(collections::Classes, classId)) {
            QJsonObject target = embeds.classArm(classId).toObject();
            // The label is added to the embedded class arm rather than replacing it.
            target.insert(QStringLiteral("className"), classLabel(*classDoc));
            notice.insert(QStringLiteral("targetClass"), target);
        }
        notice.remove(QStringLiteral("targetClassId"));
        notice.remove(QStringLiteral("createdById"));
        notices.append(notice);
    }
    return listReply(notices, call, QStringLiteral("notifications"));
}

} // namespace

void registerNotificationRoutes(Server& server) {
    server.get(QStringLiteral("/notification"), listNotifications);
}

} // namespace zentrova::service
