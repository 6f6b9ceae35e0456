#pragma once

#include "core/queued_mutation.h"

#include <QString>

#include <optional>

namespace zentrova::writes {

// A cycle is opened when it is made.
struct NewAdmissionCycle {
    QString title;
    QString description;
    QString sessionId;
    double applicationFee = 0;
    QString startDate; // ISO 8601 dates
    QString endDate;
    std::optional<double> maxApplications; // none: no cap, not sent
};
struct ApplicationReview {
    QString applicationStatus;
    QString reviewNotes;
};

MutationDescriptor openAdmissions(const NewAdmissionCycle& body);
MutationDescriptor closeAdmissions(const QString& cycleId);
MutationDescriptor reopenAdmissions(const QString& cycleId);
MutationDescriptor setApplicationStatus(const QString& applicationId, const ApplicationReview& body);

// The queued writes of admission cycles and applications.
ChangeFilter admissionChanges();

} // namespace zentrova::writes
