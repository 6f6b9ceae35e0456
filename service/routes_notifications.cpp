// The notice board.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <algorithm>
#include <variant>

namespace zentrova::service {

namespace {

const QString kClassBroadcast = QStringLiteral("teacher-to-students");

// A leader by the staff type itself (leadership is never delegated).
bool isLeader(const QJsonObject& staff) {
    return roles::leadership().contains(roles::of(staff));
}

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Leaders publish to the whole school, its students or its staff, and class broadcasts; a teacher only
// class broadcasts. The other audience keys are the platform's own.
bool mayPublish(const QJsonObject& staff, const QString& type) {
    static const QStringList leaderTypes{QStringLiteral("school-to-both"),
                                         QStringLiteral("school-to-students"),
                                         QStringLiteral("school-to-teachers"), kClassBroadcast};
    if (isLeader(staff))
        return leaderTypes.contains(type);
    return type == kClassBroadcast && roles::of(staff) == QLatin1String("teacher");
}

bool mayManage(const QJsonObject& staff, const QString& type) {
    if (isLeader(staff))
        return type != QLatin1String("admin-to-schools");
    return type == kClassBroadcast && roles::of(staff) == QLatin1String("teacher");
}

QJsonObject present(QJsonObject notice, Embeds& embeds) {
    const QString classId = str(notice, "targetClassId");
    if (const QJsonObject* classDoc = embeds.record(collections::Classes, classId)) {
        QJsonObject target = embeds.classArm(classId).toObject();
        target.insert(QStringLiteral("className"), classLabel(*classDoc));
        notice.insert(QStringLiteral("targetClass"), target);
    } else if (!classId.isEmpty()) {
        notice.insert(QStringLiteral("targetClass"), classId);
    }
    notice.remove(QStringLiteral("targetClassId"));
    notice.remove(QStringLiteral("createdById"));
    return notice;
}

Reply listNotifications(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> notices;
    for (const QJsonObject& notice : call.all(collections::Notifications))
        notices.append(present(notice, embeds));
    // Newest first, as the board reads.
    std::stable_sort(notices.begin(), notices.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return str(a, "createdAt") > str(b, "createdAt");
    });
    return listReply(notices, call, QStringLiteral("notifications"));
}

Reply publish(Call& call) {
    const QJsonObject& body = call.body();
    const QString type = text(body, QStringLiteral("notificationType"));
    if (type.isEmpty())
        return Reply::refuse(400, QStringLiteral("notificationType is required."));
    if (!mayPublish(call.staff(), type))
        return Reply::refuse(403, QStringLiteral("You are not allowed to publish this kind of notice."));
    const QString header = text(body, QStringLiteral("header"));
    const QString message = text(body, QStringLiteral("message"));
    if (header.isEmpty() || message.isEmpty())
        return Reply::refuse(400, QStringLiteral("header and message are required."));
    QJsonObject doc{{QStringLiteral("header"), header},
                    {QStringLiteral("message"), message},
                    {QStringLiteral("notificationType"), type},
                    {QStringLiteral("from"), staffName(call.staff())},
                    {QStringLiteral("status"), QStringLiteral("active")},
                    {QStringLiteral("createdById"), call.staffId()}};
    if (type == kClassBroadcast) {
        const QString classId = text(body, QStringLiteral("targetClass"));
        if (classId.isEmpty())
            return Reply::refuse(400, QStringLiteral("A target class is required for class broadcasts."));
        if (!call.find(collections::Classes, classId))
            return Reply::refuse(404, QStringLiteral("The target class was not found."));
        doc.insert(QStringLiteral("targetClassId"), classId);
    }
    if (const QString file = text(body, QStringLiteral("file")); !file.isEmpty())
        doc.insert(QStringLiteral("fileUrl"), file);
    Embeds embeds(call);
    return Reply::created(present(call.insert(collections::Notifications, doc), embeds),
                          QStringLiteral("Notification published successfully."));
}

// The notice of the path when the caller may manage it, else the refusal.
std::variant<QJsonObject, Reply> manageable(Call& call) {
    const std::optional<QJsonObject> notice =
        call.find(collections::Notifications, call.param(QStringLiteral("id")));
    if (!notice)
        return Reply::refuse(404, QStringLiteral("Notification not found."));
    if (!mayManage(call.staff(), str(*notice, "notificationType")))
        return Reply::refuse(403, QStringLiteral("You are not allowed to change this notice."));
    return *notice;
}

Reply changed(Call& call, const QJsonObject& changes, const QString& message) {
    Embeds embeds(call);
    return Reply::ok(
        present(*call.update(collections::Notifications, call.param(QStringLiteral("id")), changes), embeds),
        message);
}

Reply edit(Call& call) {
    auto found = manageable(call);
    if (Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const QString header = text(call.body(), QStringLiteral("header"));
    const QString message = text(call.body(), QStringLiteral("message"));
    if (header.isEmpty() || message.isEmpty())
        return Reply::refuse(400, QStringLiteral("header and message are required."));
    return changed(call, {{QStringLiteral("header"), header}, {QStringLiteral("message"), message}},
                   QStringLiteral("Notification updated successfully."));
}

Reply switchStatus(Call& call) {
    auto found = manageable(call);
    if (Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const QString status = call.query(QStringLiteral("status"));
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("status must be active or inactive."));
    return changed(call, {{QStringLiteral("status"), status}},
                   QStringLiteral("Notification status updated."));
}

Reply remove(Call& call) {
    auto found = manageable(call);
    if (Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const QString id = call.param(QStringLiteral("id"));
    call.remove(collections::Notifications, id);
    return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                     QStringLiteral("Notification deleted successfully."));
}

} // namespace

void registerNotificationRoutes(Server& server) {
    server.get(QStringLiteral("/notification"), listNotifications);
    server.post(QStringLiteral("/notification"), publish);
    server.put(QStringLiteral("/notification/:id"), edit);
    server.patch(QStringLiteral("/notification/:id"), switchStatus);
    server.del(QStringLiteral("/notification/:id"), remove);
}

} // namespace zentrova::service
