#include "core/writes/admissions.h"

#include "core/writes/endpoints.h"

#include <QJsonObject>

namespace zentrova::writes {

namespace {

MutationDescriptor ofCycle(Write write, const QString& cycleId) {
    MutationDescriptor d = describe(write, QJsonValue::Undefined, {cycleId});
    d.entityId = cycleId;
    return d;
}

} // namespace

MutationDescriptor openAdmissions(const NewAdmissionCycle& b) {
    QJsonObject body{{QStringLiteral("title"), b.title},
                     {QStringLiteral("description"), b.description},
                     {QStringLiteral("sessionId"), b.sessionId},
                     {QStringLiteral("applicationFee"), b.applicationFee},
                     {QStringLiteral("startDate"), b.startDate},
                     {QStringLiteral("endDate"), b.endDate},
                     {QStringLiteral("status"), QStringLiteral("open")}};
    if (b.maxApplications)
        body.insert(QStringLiteral("maxApplications"), *b.maxApplications);
    return describe(Write::OpenAdmissions, body);
}

MutationDescriptor closeAdmissions(const QString& cycleId) {
    return ofCycle(Write::CloseAdmissions, cycleId);
}

MutationDescriptor reopenAdmissions(const QString& cycleId) {
    return ofCycle(Write::ReopenAdmissions, cycleId);
}

MutationDescriptor setApplicationStatus(const QString& applicationId, const ApplicationReview& b) {
    MutationDescriptor d = describe(Write::SetApplicationStatus,
                                    QJsonObject{{QStringLiteral("applicationStatus"), b.applicationStatus},
                                                {QStringLiteral("reviewNotes"), b.reviewNotes}},
                                    {applicationId});
    d.entityId = applicationId;
    return d;
}

ChangeFilter admissionChanges() {
    return ChangeFilter{QStringLiteral("general"),
                        {QStringLiteral("/application"), QStringLiteral("/admission")}};
}

} // namespace zentrova::writes
