#include "core/writes/complaints.h"

#include "core/writes/endpoints.h"

#include <QJsonObject>

namespace zentrova::writes {

MutationDescriptor fileTicket(const NewTicket& body) {
    const bool platform = body.channel == QLatin1String("school-to-admin");
    MutationDescriptor d =
        describe(platform ? Write::FileTicketToPlatform : Write::FileTicketToSchool,
                 QJsonObject{{QStringLiteral("subject"), body.subject.trimmed()},
                             {QStringLiteral("message"), body.message.trimmed()},
                             {QStringLiteral("complainType"), platform ? QStringLiteral("school-to-admin")
                                                                       : QStringLiteral("staff-to-school")}});
    d.summary = body.subject.trimmed();
    return d;
}

MutationDescriptor replyToTicket(const QString& ticketId, const QString& message) {
    MutationDescriptor d = describe(Write::ReplyToTicket,
                                    QJsonObject{{QStringLiteral("message"), message.trimmed()}}, {ticketId});
    d.entityId = ticketId;
    return d;
}

MutationDescriptor resolveTicket(const QString& ticketId) {
    MutationDescriptor d = describe(Write::ResolveTicket, QJsonValue::Undefined, {ticketId});
    d.entityId = ticketId;
    return d;
}

ChangeFilter ticketChanges() {
    return ChangeFilter{{}, {QStringLiteral("/complain")}};
}

} // namespace zentrova::writes
