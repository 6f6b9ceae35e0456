#include "core/writes/notifications.h"

#include "core/writes/endpoints.h"

#include <QJsonObject>

namespace zentrova::writes {

MutationDescriptor publishNotice(const NewNotice& body) {
    QJsonObject payload{{QStringLiteral("header"), body.header.trimmed()},
                        {QStringLiteral("message"), body.message.trimmed()},
                        {QStringLiteral("notificationType"), body.notificationType}};
    if (body.notificationType == QLatin1String("teacher-to-students"))
        payload.insert(QStringLiteral("targetClass"), body.targetClass);
    if (!body.file.isEmpty())
        payload.insert(QStringLiteral("file"), body.file);
    MutationDescriptor d = describe(Write::PublishNotice, payload);
    d.summary = body.header.trimmed();
    return d;
}

MutationDescriptor editNotice(const QString& noticeId, const NoticeText& body) {
    MutationDescriptor d = describe(Write::EditNotice,
                                    QJsonObject{{QStringLiteral("header"), body.header.trimmed()},
                                                {QStringLiteral("message"), body.message.trimmed()}},
                                    {noticeId});
    d.entityId = noticeId;
    d.summary = body.header.trimmed();
    return d;
}

MutationDescriptor setNoticeStatus(const QString& noticeId, const QString& status) {
    MutationDescriptor d = describe(Write::SetNoticeStatus, QJsonValue::Undefined, {noticeId},
                                    QStringLiteral("status=") + status);
    d.entityId = noticeId;
    return d;
}

ApiRequest noticeStatusSent(const MutationDescriptor& queued, const QString& status) {
    return sentAs(queued, {{QStringLiteral("status"), status}}, QJsonObject());
}

MutationDescriptor deleteNotice(const QString& noticeId) {
    MutationDescriptor d = describe(Write::DeleteNotice, QJsonValue::Undefined, {noticeId});
    d.entityId = noticeId;
    return d;
}

ChangeFilter noticeChanges() {
    return ChangeFilter{{}, {QStringLiteral("/notification")}};
}

} // namespace zentrova::writes
