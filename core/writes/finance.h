#pragma once

#include "core/queued_mutation.h"

#include <QString>

namespace zentrova::writes {

struct FeeSchedule {
    QString session; // ids
    QString term;
    QString section;
    double amount = 0;
    double lateFees = 0;
    QString openDate; // ISO 8601 dates
    QString closeDate;
};
struct Expense {
    QString session; // ids
    QString section;
    QString term;
    double amountSpent = 0;
    QString reason;
};

MutationDescriptor createFeeSchedule(const FeeSchedule& body);
MutationDescriptor recordExpense(const Expense& body);
MutationDescriptor editExpense(const QString& expenseId, const Expense& body);
// An empty note is not sent on an approval; a rejection always carries its note.
MutationDescriptor approveExpense(const QString& expenseId, const QString& note);
MutationDescriptor rejectExpense(const QString& expenseId, const QString& note);

} // namespace zentrova::writes
