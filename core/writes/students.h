#pragma once

#include "core/queued_mutation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::writes {

// The arm a student is placed in, with its section when the arm names one (empty: not sent).
struct Placement {
    QString classId;
    QString sectionId;
};
struct NewStudent {
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender;
    QString registrationNumber;
    QString address;
    QString city;
    QString state;
    QString nextOfKinFullname;
    QString nextOfKinPhoneNumber;
    QString nextOfKinRelationship;
    std::optional<QString> email; // none: not sent
    std::optional<QString> nextOfKinEmail;
    Placement placement;
};
struct StudentEdit {
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender;
    QString nextOfKinFullname;
    QString nextOfKinPhoneNumber;
    QString nextOfKinRelationship;
    std::optional<Placement> placement; // none: the student stays where they are
};
// One row of a bulk enrolment.
struct StudentRow {
    QString firstName;
    QString lastName;
    QString middleName;
    QString gender;
    QString registrationNumber;
    QString address;
    QString city;
    QString state;
    QString classCode; // the matched arm's code, else the class text as written
    QString classId;   // the matched arm; empty: not sent
    std::optional<QString> sectionName;
    std::optional<QString> email;
    std::optional<QString> nextOfKinEmail;
    QString nextOfKinFullname;
    QString nextOfKinPhoneNumber;
    QString nextOfKinRelationship;
};
struct Promotion {
    QString fromClassId;
    QString toClassId;
    QStringList excludedStudents; // sent in this order
    QString sessionId;            // empty: not sent
};

MutationDescriptor createStudent(const NewStudent& body);
MutationDescriptor createStudents(const QList<StudentRow>& rows); // the body is the list itself
MutationDescriptor editStudent(const QString& studentId, const StudentEdit& body);
MutationDescriptor setStudentStatus(const QString& studentId, const QString& status);
// Never queued: new sign-in details are handed over at once or not at all.
MutationDescriptor resetStudentPassword(const QString& studentId);
MutationDescriptor promoteStudents(const Promotion& body);
MutationDescriptor graduateStudents(const QStringList& studentIds);

// Whether a write's path is one of the student endpoints.
bool isStudentPath(const QString& path);

} // namespace zentrova::writes
