#pragma once

#include "core/queued_mutation.h"

#include <QString>

namespace zentrova::writes {

// Texts are sent trimmed.
struct NewTicket {
    QString channel; // `school-to-admin` (platform support) or `staff-to-school`
    QString subject;
    QString message;
};

MutationDescriptor fileTicket(const NewTicket& body);
MutationDescriptor replyToTicket(const QString& ticketId, const QString& message);
MutationDescriptor resolveTicket(const QString& ticketId);

// The queued writes of the complaints desk.
ChangeFilter ticketChanges();

} // namespace zentrova::writes
