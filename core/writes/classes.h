#pragma once

#include "core/queued_mutation.h"

#include <QList>
#include <QString>

namespace zentrova::writes {

struct NewClass {
    QString sectionId;
    QString code;     // the level, "JSS 1"
    QString subclass; // the arm's name; empty: a class with a single arm, sent without one
};
// One arm of a bulk create, its section by name.
struct ClassRow {
    QString section;
    QString code;
    QString subclass;
};
struct ClassEdit {
    QString section; // the section's name
    QString code;
    QString subclass; // sent even when empty, so that an arm can lose its name
};
struct FormMaster {
    QString classId;
    QString teacherId;
    QString termId;
    QString sessionId;
};

MutationDescriptor createClass(const NewClass& body);
MutationDescriptor createClasses(const QList<ClassRow>& rows);
MutationDescriptor editClass(const QString& armId, const ClassEdit& body);
MutationDescriptor deleteClass(const QString& armId);
MutationDescriptor assignFormMaster(const FormMaster& body);

} // namespace zentrova::writes
