#include "core/writes/finance.h"

#include "core/writes/endpoints.h"

#include <QJsonObject>

namespace zentrova::writes {

namespace {

QJsonObject expenseJson(const Expense& b) {
    return {{QStringLiteral("session"), b.session},
            {QStringLiteral("section"), b.section},
            {QStringLiteral("term"), b.term},
            {QStringLiteral("amountSpent"), b.amountSpent},
            {QStringLiteral("reason"), b.reason}};
}

MutationDescriptor ofExpense(Write write, const QString& expenseId, QJsonValue payload) {
    MutationDescriptor d = describe(write, std::move(payload), {expenseId});
    d.entityId = expenseId;
    return d;
}

} // namespace

MutationDescriptor createFeeSchedule(const FeeSchedule& b) {
    return describe(Write::CreateFeeSchedule, QJsonObject{{QStringLiteral("session"), b.session},
                                                          {QStringLiteral("term"), b.term},
                                                          {QStringLiteral("section"), b.section},
                                                          {QStringLiteral("amount"), b.amount},
                                                          {QStringLiteral("lateFees"), b.lateFees},
                                                          {QStringLiteral("openDate"), b.openDate},
                                                          {QStringLiteral("closeDate"), b.closeDate}});
}

MutationDescriptor recordExpense(const Expense& body) {
    return describe(Write::RecordExpense, expenseJson(body));
}

MutationDescriptor editExpense(const QString& expenseId, const Expense& body) {
    return ofExpense(Write::EditExpense, expenseId, expenseJson(body));
}

MutationDescriptor approveExpense(const QString& expenseId, const QString& note) {
    return ofExpense(Write::ApproveExpense, expenseId,
                     note.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("note"), note}});
}

MutationDescriptor rejectExpense(const QString& expenseId, const QString& note) {
    return ofExpense(Write::RejectExpense, expenseId, QJsonObject{{QStringLiteral("note"), note}});
}

} // namespace zentrova::writes
