// The expenses ledger.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "routes.h"
#include "server.h"

namespace zentrova::service {

namespace {

// Missing, null and non-string values all read as an empty string, so an expense not yet decided
// gives empty approver and rejecter ids.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Gives only the id and the two name fields, so the rest of the staff record stays out of the
// ledger. An id with no staff record becomes null.
QJsonValue staffBrief(Embeds& embeds, const QString& id) {
    const QJsonObject* staff = embeds.record(collections::Staff, id);
    if (!staff)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("firstName"), staff->value(QLatin1String("firstName"))},
                       {QStringLiteral("surname"), staff->value(QLatin1String("surname"))}};
}

// Turns a stored expense into its reply form. The document is taken by value, so the caller's copy
// keeps its ids.
QJsonObject present(QJsonObject doc, Embeds& embeds) {
    doc.insert(QStringLiteral("session"), embeds.session(str(doc, "sessionId")));
    doc.insert(QStringLiteral("term"), embeds.term(str(doc, "termId")));
    doc.insert(QStringLiteral("section"), embeds.section(str(doc, "sectionId")));
    doc.insert(QStringLiteral("createdBy"), staffBrief(embeds, str(doc, "createdById")));
    doc.insert(QStringLiteral("approvedBy"), staffBrief(embeds, str(doc, "approvedById")));
    doc.insert(QStringLiteral("rejectedBy"), staffBrief(embeds, str(doc, "rejectedById")));
    // The raw ids go only after the lookups above have read them; removing them earlier would
    // leave those lookups with empty ids.
    for (const char* key :
         {"sessionId", "termId", "sectionId", "createdById", "approvedById", "rejectedById"})
        doc.remove(QLatin1String(key));
    return doc;
}

// The common ending of create, edit and decision: all three answer with the full expense in the
// form the list uses. created picks the kind of reply.
Reply show(Call& call, const QJsonObject& doc, const QString& message, bool created = false) {
    Embeds embeds(call);
    return created ? Reply::created(present(doc, embeds), message) : Reply::ok(present(doc, embeds), message);
}

// The expense body of a create or an edit.
QString readExpense(Call& call, QJsonObject* fields) {
    // An empty result means the body was accepted; otherwise it is the refusal text. On a refusal
    // fields may be partly filled, and both callers then return without using it.
    const QJsonObject& body = call.body();
    const std::pair<const char*, const QString*> refs[] = {{"session", &collections::Sessions},
                                                           {"term", &collections::Terms},
                                                           {"section", &collections::Sections}};
    // All three references are required and must exist, on an edit as well as on a create.
    for (const auto& [key, collection] : refs) {
        const QString id = text(body, QLatin1String(key));
        if (id.isEmpty())
            return QStringLiteral("%1 is required.").arg(QLatin1String(key));
        if (!call.find(*collection, id))
            return QStringLiteral("The %1 was not found.").arg(QLatin1String(key));
        // The body says "session" but the record stores "sessionId", the key that present reads;
        // term and section follow the same pattern.
        fields->insert(QLatin1String(key) + QStringLiteral("Id"), id);
    }
    const std::optional<double> amount = number(body, QStringLiteral("amountSpent"));
    // A value that can't be read as a number is refused along with zero and negative amounts,
    // while 0.5 passes.
    if (!amount || *amount <= 0)
        return QStringLiteral("amountSpent must be a number above 0.");
    fields->insert(QStringLiteral("amountSpent"), *amount);
    const QString reason = text(body, QStringLiteral("reason"));
    if (reason.isEmpty())
        return QStringLiteral("reason is required.");
    fields->insert(QStringLiteral("reason"), reason);
    return {};
}

// Each stored expense is presented before listReply takes over, which is given the name "expenses"
// for the list.
Reply listExpenses(Call& call) {
    Embeds embeds(call);
    QList<QJsonObject> expenses;
    for (const QJsonObject& doc : call.all(collections::Expenses))
        expenses.append(present(doc, embeds));
    return listReply(expenses, call, QStringLiteral("expenses"));
}

Reply createExpense(Call& call) {
    QJsonObject fields;
    if (const QString refusal = readExpense(call, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    // Status and creator are set by the server. readExpense copies neither from the body, so a new
    // expense can't arrive already approved.
    fields.insert(QStringLiteral("status"), QStringLiteral("pending"));
    fields.insert(QStringLiteral("createdById"), call.staffId());
    return show(call, call.insert(collections::Expenses, fields),
                QStringLiteral("Expense recorded successfully."), true);
}

Reply updateExpense(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> expense = call.find(collections::Expenses, id);
    if (!expense)
        return Reply::refuse(404, QStringLiteral("Expense not found."));
    // A decision is taken on the amount and reason it saw.
    if (str(*expense, "status") != QLatin1String("pending"))
        return Reply::refuse(400, QStringLiteral("Only a pending expense can be edited."));
    QJsonObject fields;
    if (const QString refusal = readExpense(call, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    return show(call, *call.update(collections::Expenses, id, fields),
                QStringLiteral("Expense updated successfully."));
}

Reply decide(Call& call, bool approve) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> expense = call.find(collections::Expenses, id);
    if (!expense)
        return Reply::refuse(404, QStringLiteral("Expense not found."));
    if (str(*expense, "createdById") == call.staffId())
        return Reply::refuse(403, QStringLiteral("You cannot approve or reject an expense you recorded."));
    if (str(*expense, "status") != QLatin1String("pending"))
        return Reply::refuse(
            400, QStringLiteral("Only a pending expense can be %1.").arg(approve ? "approved" : "rejected"));
    const QString note = text(call.body(), QStringLiteral("note"));
    if (!approve && note.isEmpty())
        return Reply::refuse(400, QStringLiteral("A note is required to reject an expense."));
    QJsonObject changes{
        {QStringLiteral("status"), approve ? QStringLiteral("approved") : QStringLiteral("rejected")},
        {approve ? QStringLiteral("approvedById") : QStringLiteral("rejectedById"), call.staffId()}};
    if (!note.isEmpty())
        changes.insert(QStringLiteral("note"), note);
    return show(call, *call.update(collections::Expenses, id, changes),
                approve ? QStringLiteral("Expense approved.") : QStringLiteral("Expense rejected."));
}

Reply deleteExpense(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    // The result of remove itself tells whether the expense existed, so no separate lookup comes
    // first.
    if (!call.remove(collections::Expenses, id))
        return Reply::refuse(404, QStringLiteral("Expense not found."));
    return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                     QStringLiteral("Expense deleted successfully."));
}

// The ledger is the leadership's and the bursar's: the roles the expenses screen is offered to, or the
// finance officer's role held as a delegated permission.
bool mayManageExpenses(const QJsonObject& staff) {
    // This flag grants access whatever the staff type or permissions say.
    if (staff.value(QLatin1String("isUniversalDirector")).toBool())
        return true;
    static const QStringList roles{QStringLiteral("director"), QStringLiteral("principal"),
                                   QStringLiteral("head-master"), QStringLiteral("head-mistress"),
                                   QStringLiteral("finance-officer")};
    // The staff type is lowercased first, so "Principal" matches; the hyphens are part of the
    // names, so "head master" does not.
    if (roles.contains(str(staff, "staffType").toLower()))
        return true;
    // Of the delegated permissions only "finance-officer" counts here. The other roles in the list
    // above give access as a staff type, not as a permission.
    for (const QJsonValue& p : staff.value(QLatin1String("permissions")).toArray()) {
        if (p.toString().toLower() == QLatin1String("finance-officer"))
            return true;
    }
    return false;
}

// Wraps a handler so that the role check runs before it: a refused caller gets 403 whether or not
// the expense exists. The handler is captured by value because the returned function is called
// long after this one has ended.
Handler guarded(Handler handler) {
    return [handler](Call& call) -> Reply {
        if (!mayManageExpenses(call.staff()))
            return Reply::refuse(403, QStringLiteral("You do not have permission to manage expenses."));
        return handler(call);
    };
}

} // namespace

// Each route is wrapped by hand, as the handlers themselves make no role check. A new expense
// route passed without guarded would skip it.
void registerExpenseRoutes(Server& server) {
    server.get(QStringLiteral("/expenses"), guarded(listExpenses));
    server.post(QStringLiteral("/expenses"), guarded(createExpense));
    server.put(QStringLiteral("/expenses/:id"), guarded(updateExpense));
    // A handler receives only the call, so small lambdas supply the approve flag that decide
    // needs.
    server.patch(QStringLiteral("/expenses/approve/:id"),
                 guarded([](Call& call) { return decide(call, true); }));
    server.patch(QStringLiteral("/expenses/reject/:id"),
                 guarded([](Call& call) { return decide(call, false); }));
    server.del(QStringLiteral("/expenses/:id"), guarded(deleteExpense));
}

} // namespace zentrova::service
