#pragma once

#include "core/queued_mutation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zentrova::writes {

struct NewStaff {
    QString firstName;
    QString surname;
    QString otherName;
    QString email;
    QString phoneNumber;
    QString gender;
    QString staffType;
    QString staffId;
    QStringList permissions; // delegated officer roles; empty: not sent
};
// Delegated permissions are never part of an edit: it leaves them as they are.
struct StaffEdit {
    QString firstName;
    QString surname;
    QString otherName;
    QString staffId;
    QString phoneNumber;
    QString email;
    QString gender;
    QString staffType;
};
// One row of a bulk import.
struct StaffRow {
    QString firstName;
    QString surname;
    QString staffId;
    QString gender;
    QString phoneNumber;
    QString email;
    QString staffType;
    QStringList permissions; // empty: not sent
};

MutationDescriptor createStaff(const NewStaff& body);
MutationDescriptor createStaffMembers(const QList<StaffRow>& rows);
MutationDescriptor editStaff(const QString& staffId, const StaffEdit& body);
MutationDescriptor setStaffStatus(const QString& staffId, const QString& status); // "active", "inactive"
// Never queued: new sign-in details are handed over at once or not at all.
MutationDescriptor resetStaffPassword(const QString& staffId);

// Whether a write's path is one of the staff endpoints.
bool isStaffPath(const QString& path);
// The queued writes of the staff directory.
ChangeFilter staffChanges();

} // namespace zentrova::writes
