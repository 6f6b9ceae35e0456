#pragma once

#include "core/queued_mutation.h"

#include <QString>

namespace zentrova::writes {

// Header and message are sent trimmed.
struct NewNotice {
    QString header;
    QString message;
    QString notificationType;
    QString targetClass; // a class broadcast's class id; sent only for `teacher-to-students`
    QString file;        // the attachment's URL, when there is one
};
struct NoticeText {
    QString header;
    QString message;
};

MutationDescriptor publishNotice(const NewNotice& body);
MutationDescriptor editNotice(const QString& noticeId, const NoticeText& body);
// Queued without a body, the status in the query; while connected it is sent with an empty object
// (noticeStatusSent).
MutationDescriptor setNoticeStatus(const QString& noticeId, const QString& status);
ApiRequest noticeStatusSent(const MutationDescriptor& queued, const QString& status);
MutationDescriptor deleteNotice(const QString& noticeId);

// The queued writes of the notice board.
ChangeFilter noticeChanges();

} // namespace zentrova::writes
