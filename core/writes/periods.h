#pragma once

#include "core/queued_mutation.h"

#include <QString>

namespace zentrova::writes {

// Dates are the texts the service is sent (ISO 8601).
struct NewSession {
    QString session; // "2031/2032"
    QString openDate;
    QString closeDate;
};
struct NewTerm {
    QString term;    // "1st"
    QString session; // the session's title
    QString openDate;
    QString closeDate;
};
struct NewSection {
    QString name;
};

MutationDescriptor createSession(const NewSession& body);
MutationDescriptor activateSession(const QString& sessionId); // the status goes in the query
MutationDescriptor createTerm(const NewTerm& body);
MutationDescriptor activateTerm(const QString& termId);
MutationDescriptor createSection(const NewSection& body);

// The queued writes of sessions, terms and sections.
ChangeFilter periodChanges();

} // namespace zentrova::writes
