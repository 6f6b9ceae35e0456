#include "core/writes/periods.h"

#include "core/writes/endpoints.h"

#include <QJsonObject>

namespace zentrova::writes {

namespace {

MutationDescriptor activation(Write write, const QString& id) {
    MutationDescriptor d = describe(write, QJsonValue::Undefined, {id}, QStringLiteral("status=active"));
    d.entityId = id;
    return d;
}

} // namespace

MutationDescriptor createSession(const NewSession& body) {
    return describe(Write::CreateSession, QJsonObject{{QStringLiteral("session"), body.session},
                                                      {QStringLiteral("openDate"), body.openDate},
                                                      {QStringLiteral("closeDate"), body.closeDate}});
}

MutationDescriptor activateSession(const QString& sessionId) {
    return activation(Write::ActivateSession, sessionId);
}

MutationDescriptor createTerm(const NewTerm& body) {
    return describe(Write::CreateTerm, QJsonObject{{QStringLiteral("term"), body.term},
                                                   {QStringLiteral("session"), body.session},
                                                   {QStringLiteral("openDate"), body.openDate},
                                                   {QStringLiteral("closeDate"), body.closeDate}});
}

MutationDescriptor activateTerm(const QString& termId) {
    return activation(Write::ActivateTerm, termId);
}

MutationDescriptor createSection(const NewSection& body) {
    return describe(Write::CreateSection, QJsonObject{{QStringLiteral("name"), body.name}});
}

ChangeFilter periodChanges() {
    return ChangeFilter{{},
                        {QStringLiteral("/session"), QStringLiteral("/term"), QStringLiteral("/section")}};
}

} // namespace zentrova::writes
