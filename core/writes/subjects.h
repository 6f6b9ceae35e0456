#pragma once

#include "core/queued_mutation.h"

#include <QList>
#include <QString>

#include <optional>

namespace zentrova::writes {

struct SubjectBody {
    QString subjectName;
    std::optional<QString> subjectCode; // none: not sent
    QString section;                    // the section's name
};
struct SubjectAssignment {
    QString classCode; // the arm's code
    QString subjectName;
    QString teacherEmail;
    QString session; // _id
    QString term;    // _id
};

MutationDescriptor createSubject(const SubjectBody& body);
MutationDescriptor createSubjects(const QList<SubjectBody>& rows);
MutationDescriptor editSubject(const QString& subjectId, const SubjectBody& body);
MutationDescriptor setSubjectStatus(const QString& subjectId, const QString& status); // "active", "inactive"
MutationDescriptor assignSubject(const SubjectAssignment& body);

// The queued writes of subjects and their assignments.
ChangeFilter subjectChanges();

} // namespace zentrova::writes
