#include "finance/expense_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/list_pages.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/finance.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/money_field.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

using Dialog = ExpenseModel::Dialog;
using Form = ExpenseModel::Form;

writes::Expense expenseBody(const Form& f) {
    return {f.sessionId, f.sectionId, f.termId, expenses::typedAmount(f.amount).value_or(0),
            f.reason.trimmed()};
}

// "₦45,500.75 — Borehole pump"
QString expenseSummary(const Form& f) {
    return expenses::amountText(expenses::typedAmount(f.amount).value_or(0)) + QStringLiteral(" \u2014 ") +
           f.reason.trimmed();
}

// Every page of the body's `expenses`, else none.
QCoro::Task<kit::Fetched<QList<Expense>>> expenseList(ApiClient* api, PageProgressFn progress) {
    QCoro::Task<WholeList> call =
        readWholeList(api, requests::expenses(), QString::fromLatin1("expenses"), std::move(progress));
    const WholeList whole = co_await call;
    co_return kit::Fetched<QList<Expense>>{expenses::expensesFrom(whole.items),
                                           lists::originOf(whole.response), false, lists::coverageOf(whole)};
}

// Passing fields leave no entry, which is why submit() can take an empty hash to mean a valid
// form.
void need(QHash<QString, QString>& p, bool ok, const char* field, const char* problem) {
    if (!ok)
        p.insert(QLatin1String(field), QString::fromLatin1(problem));
}

} // namespace

ExpenseModel::ExpenseModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return load(true); });
}

QCoro::Task<> ExpenseModel::load(bool silent) {
    QCoro::Task<> list = loadExpenses(silent);
    QCoro::Task<> pickers = loadPickers({&m_state.sessions, &m_state.terms, &m_state.sections},
                                        [this] { applyStartingValues(); });
    co_await list;
    co_await pickers;
}

QCoro::Task<> ExpenseModel::loadExpenses(bool silent) {
    if (!silent)
        m_state.expenses.loading = true;
    m_state.expenses.error.clear();
    commit();
    return fetch<QList<Expense>>(QStringLiteral("expenses"),
                                 expenseList(&services().api(), progressInto(&m_state.expenses.progress)),
                                 kit::MessagePolicy::load(QStringLiteral("Failed to load expenses.")),
                                 [this](kit::Loaded<QList<Expense>> r) {
                                     kit::take(m_state.expenses, std::move(r));
                                     // The details follow the reloaded record.
                                     if (m_state.details) {
                                         if (const Expense* e = expense(m_state.details->id))
                                             m_state.details = *e;
                                     }
                                 });
}

// Fills blanks only, so a choice made before a list arrives survives, as do the choices kept from
// the last recorded expense. The edit form is left out, since openEdit() fills it from the
// expense.
void ExpenseModel::applyStartingValues() {
    Form& f = m_state.recordForm;
    if (f.sessionId.isEmpty() && !m_state.sessions.isEmpty())
        f.sessionId = m_state.sessions.first().id;
    if (f.termId.isEmpty() && !m_state.terms.isEmpty())
        f.termId = m_state.terms.first().id;
    if (f.sectionId.isEmpty() && !m_state.sections.isEmpty())
        f.sectionId = m_state.sections.first().id;
}

// Compares names, not ids, because the section filter itself works by name. Empty names are
// skipped; filtered() reads an empty section as no restriction.
QStringList ExpenseModel::sectionNames() const {
    QStringList names;
    for (const SectionRecord& s : m_state.sections) {
        if (!s.name.isEmpty() && !names.contains(s.name))
            names << s.name;
    }
    return names;
}

QString ExpenseModel::statusFilter() const {
    const QString status = m_state.expenses.filter(QLatin1String(kStatus));
    return status.isEmpty() ? QString::fromLatin1(expenses::kAllStatuses) : status;
}

QString ExpenseModel::sectionFilter() const {
    const QString section = m_state.expenses.filter(QLatin1String(kSection));
    return section.isEmpty() ? QString::fromLatin1(expenses::kAllSections) : section;
}

QString ExpenseModel::filterSummary() const {
    QStringList parts;
    const QString& search = m_state.expenses.search;
    if (!search.isEmpty())
        parts << QStringLiteral("Search: \u201C%1\u201D").arg(search);
    if (statusFilter() != QLatin1String(expenses::kAllStatuses))
        parts << QStringLiteral("Status: %1").arg(expenses::statusWord(statusFilter()));
    if (sectionFilter() != QLatin1String(expenses::kAllSections))
        parts << QStringLiteral("Section: %1").arg(sectionFilter());
    return parts.isEmpty() ? QStringLiteral("All expenses") : parts.join(QStringLiteral(" \u00B7 "));
}

QString ExpenseModel::activeSessionText() const {
    return expenses::activeSessionText(services().school().state().currentSession);
}

QString ExpenseModel::activeTermText() const {
    return expenses::activeTermText(services().school().state().currentTerm);
}

LedgerContent ExpenseModel::ledgerContent() const {
    LedgerContent c;
    const std::optional<QJsonObject>& school = services().school().state().school;
    if (school)
        c.schoolName = school->value(QLatin1String("schoolName")).toString();
    c.figures = figures();
    c.activeSession = activeSessionText();
    c.activeTerm = activeTermText();
    c.filters = filterSummary();
    // The printed figures carry the same warning as the screen's.
    if (m_state.expenses.coverage.partial)
        c.filters += QStringLiteral(" \u00B7 ") + kit::partialText(m_state.expenses.coverage);
    c.rows = filteredExpenses();
    c.printedOn = QDate::currentDate().toString(Qt::ISODate);
    return c;
}

// Leaves recordForm as it is: a draft from a dialog closed without saving comes back, along with
// the session, term and section chosen before.
void ExpenseModel::openRecord() {
    m_state.dialog.show(Dialog::Record);
    commit();
}

QString ExpenseModel::staffId() const {
    const std::optional<QJsonObject>& user = services().auth().state().user;
    return user ? user->value(QLatin1String("_id")).toString() : QString();
}

void ExpenseModel::openEdit(const QString& expenseId) {
    const Expense* e = expense(expenseId);
    if (!e || !e->isEditable())
        return;
    m_state.editingId = e->id;
    m_state.editForm = {e->reason, expenses::amountInput(e->amount), e->sectionId, e->sessionId, e->termId};
    m_state.dialog.show(Dialog::Edit);
    commit();
}

void ExpenseModel::closeDialog(Dialog dialog) {
    if (m_state.dialog.close(dialog))
        commit();
}

namespace {

// Each form field whose value changed loses its problem.
void take(kit::DialogState<Dialog>& dialog, Form& kept, const Form& next) {
    using M = ExpenseModel;
    dialog.take(kept, next, kit::field(&Form::reason, M::kReasonField),
                kit::field(&Form::amount, M::kAmountField), kit::field(&Form::sectionId, M::kSectionField),
                kit::field(&Form::sessionId, M::kSessionField), kit::field(&Form::termId, M::kTermField));
}

} // namespace

void ExpenseModel::setRecordForm(const Form& form) {
    take(m_state.dialog, m_state.recordForm, form);
    commit();
}

void ExpenseModel::setEditForm(const Form& form) {
    take(m_state.dialog, m_state.editForm, form);
    commit();
}

QHash<QString, QString> ExpenseModel::formProblems(const Form& f) const {
    QHash<QString, QString> p;
    need(p, !f.reason.trimmed().isEmpty(), kReasonField, "Enter the purpose of the expense.");
    const money::Reading amount = money::read(f.amount);
    if (const QString problem = money::problemText(amount); !problem.isEmpty())
        p.insert(QLatin1String(kAmountField), problem);
    else
        need(p, amount.isAmount() && amount.value >= 1, kAmountField, "Enter an amount of at least 1.");
    need(p, !f.sectionId.isEmpty(), kSectionField, "Choose a section.");
    need(p, !f.sessionId.isEmpty(), kSessionField, "Choose a session.");
    need(p, !f.termId.isEmpty(), kTermField, "Choose a term.");
    return p;
}

QCoro::Task<bool> ExpenseModel::submitRecord() {
    return submit(Dialog::Record, m_state.recordForm, QString());
}

QCoro::Task<bool> ExpenseModel::submitEdit() {
    return submit(Dialog::Edit, m_state.editForm, m_state.editingId);
}

QCoro::Task<bool> ExpenseModel::submit(Dialog dialog, Form form, QString expenseId) {
    if ((dialog == Dialog::Edit && expenseId.isEmpty()) ||
        !readyToSend(m_state.dialog, dialog, formProblems(form), m_state.saving))
        co_return false;
    MutationDescriptor descriptor = dialog == Dialog::Record ? recordWrite(form) : editWrite(expenseId, form);
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(descriptor), kit::MessagePolicy::write(expenses::failureText(dialog)), &m_state.saving},
        [this, dialog](const kit::WriteResult& r) { afterWrite(dialog, r); },
        [this] { return loadExpenses(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// A refusal leaves the dialog open with everything typed, so the user can correct it and submit
// again. Any other result, which includes a queued write, closes it.
void ExpenseModel::afterWrite(Dialog dialog, const kit::WriteResult& result) {
    if (result.refused()) {
        m_state.dialog.error = result.error;
        return;
    }
    m_state.dialog.close(dialog);
    if (dialog == Dialog::Record) {
        // The choices stay for the next entry.
        m_state.recordForm.reason.clear();
        m_state.recordForm.amount.clear();
    } else {
        // With the id gone, submitEdit() returns false until openEdit() sets a new one.
        m_state.editingId.clear();
    }
}

// Keeps a copy of the expense, so a reload that replaces the list can't leave the dialog with a
// dangling pointer. The note is emptied so that words typed for one expense are not sent with the
// decision on another.
void ExpenseModel::openDetails(const QString& expenseId) {
    const Expense* e = expense(expenseId);
    if (!e)
        return;
    m_state.details = *e;
    m_state.decisionNote.clear();
    commit();
}

void ExpenseModel::closeDetails() {
    clearState(m_state.details);
}

void ExpenseModel::editFromDetails() {
    if (!m_state.details || !m_state.details->isEditable())
        return;
    const QString id = m_state.details->id;
    m_state.details.reset();
    openEdit(id);
}

void ExpenseModel::setDecisionNote(const QString& note) {
    if (m_state.decisionNote == note)
        return;
    m_state.decisionNote = note;
    commit();
}

QCoro::Task<bool> ExpenseModel::approve() {
    return decide(true);
}

QCoro::Task<bool> ExpenseModel::reject() {
    return decide(false);
}

QCoro::Task<bool> ExpenseModel::decide(bool approving) {
    if (!m_state.details || !mayDecide(*m_state.details) || m_state.saving)
        co_return false;
    const QString id = m_state.details->id;
    if (!approving && m_state.decisionNote.trimmed().isEmpty()) {
        m_state.alert = expenses::rejectionNoteRequiredText();
        commit();
        co_return false;
    }
    MutationDescriptor descriptor =
        approving ? approveWrite(id, m_state.decisionNote) : rejectWrite(id, m_state.decisionNote);
    const QString failure = approving ? QString::fromLatin1("Could not approve expense.")
                                      : QString::fromLatin1("Could not reject expense.");
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(descriptor), kit::MessagePolicy::write(failure), &m_state.saving},
        [this](const kit::WriteResult& r) { afterDecision(r); }, [this] { return loadExpenses(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// The refusal goes to the alert because the details are not one of the DialogState dialogs and so
// have no error line there. Details and note are kept for another try; on success both are
// cleared.
void ExpenseModel::afterDecision(const kit::WriteResult& result) {
    if (result.refused()) {
        m_state.alert = result.error;
        return;
    }
    m_state.details.reset();
    m_state.decisionNote.clear();
}

void ExpenseModel::dismissAlert() {
    clearState(m_state.alert);
}

MutationDescriptor ExpenseModel::recordWrite(const Form& form) {
    MutationDescriptor d = writes::recordExpense(expenseBody(form));
    d.summary = expenseSummary(form);
    return d;
}

MutationDescriptor ExpenseModel::editWrite(const QString& expenseId, const Form& form) {
    MutationDescriptor d = writes::editExpense(expenseId, expenseBody(form));
    d.summary = expenseSummary(form);
    return d;
}

MutationDescriptor ExpenseModel::approveWrite(const QString& expenseId, const QString& note) {
    return writes::approveExpense(expenseId, note.trimmed());
}

MutationDescriptor ExpenseModel::rejectWrite(const QString& expenseId, const QString& note) {
    return writes::rejectExpense(expenseId, note.trimmed());
}

namespace expenses {

QString title() {
    return QStringLiteral("School Expenses");
}

QString subtitle() {
    return QStringLiteral(
        "Monitor operational expenditure, maintenance funds, and administrative disbursements.");
}

QString loadingText() {
    return QStringLiteral("Loading expense records\u2026");
}

QString emptyTitle() {
    return QStringLiteral("No expense records found");
}

QString emptyText() {
    return QStringLiteral("Adjust your filter or click \"New Expense\" to record expenditure.");
}

QString searchPlaceholder() {
    return QStringLiteral("Search by expense reason, requester or notes...");
}

QString failureText(ExpenseModel::Dialog dialog) {
    return dialog == ExpenseModel::Dialog::Record ? QStringLiteral("Could not record expense.")
                                                  : QStringLiteral("Could not update expense.");
}

QString rejectionNoteRequiredText() {
    return QStringLiteral("A rejection note is required.");
}

QString ownExpenseText() {
    return QStringLiteral("You recorded this expense, so another member of staff approves or rejects it.");
}

std::optional<double> typedAmount(const QString& text) {
    const money::Reading r = money::read(text);
    return r.isAmount() ? std::optional<double>(r.value) : std::nullopt;
}

// Fifteen significant digits hide binary rounding noise, so a stored 0.30000000000000004 shows as
// "0.3", and the format adds no trailing zeros. Very large amounts come out with an exponent,
// which typedAmount() can read.
QString amountInput(double amount) {
    return QString::number(amount, 'g', 15);
}

} // namespace expenses

} // namespace zentrova
