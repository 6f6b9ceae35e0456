#include "finance/fees_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/formatting.h"
#include "core/json_util.h"
#include "core/list_pages.h"
#include "core/records/fields.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/finance.h"
#include "shell/kit/money_field.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zentrova {

namespace {

using Dialog = FeesModel::Dialog;

// Pairs the parsed rows with the origin of the response. A coroutine of its own, so that fetch()
// is given one task that covers both the request and the parsing.
QCoro::Task<kit::Fetched<QList<FeeSchedule>>> schedulesCall(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::schoolFees());
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<FeeSchedule>>{
        fees::schedulesFrom(records::topLevelList(response.data, QString::fromLatin1("schoolFeess"))),
        lists::originOf(response)};
}

// Every page of the envelope's data.
QCoro::Task<kit::Fetched<QList<FeeTransaction>>> transactionsCall(ApiClient* api, PageProgressFn progress) {
    QCoro::Task<WholeList> call =
        readWholeList(api, requests::feeTransactions(), QString(), std::move(progress));
    const WholeList whole = co_await call;
    co_return kit::Fetched<QList<FeeTransaction>>{fees::transactionsFrom(whole.items),
                                                  lists::originOf(whole.response), false,
                                                  lists::coverageOf(whole)};
}

// `reference` is taken by value because a coroutine keeps its parameters in its own frame; a
// reference to the caller's string could dangle after the first suspension. The origin stays
// default-constructed, as VerifyOutcome is passed on without one.
QCoro::Task<kit::Fetched<VerifyOutcome>> verifyCall(ApiClient* api, QString reference) {
    QCoro::Task<VerifyOutcome> call = verification::verify(api, std::move(reference));
    VerifyOutcome outcome = co_await call;
    co_return kit::Fetched<VerifyOutcome>{std::move(outcome), {}};
}

QCoro::Task<kit::Fetched<QJsonValue>> receiptCall(ApiClient* api, QString id) {
    QCoro::Task<ApiResponse> call = api->request(requests::feeReceipt(id));
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QJsonValue>{json::unwrap(response.data), lists::originOf(response)};
}

// An already finished task, for methods that return a task without being coroutines themselves:
// refresh and submitVerify use it when there is nothing to do.
QCoro::Task<> nothing() {
    co_return;
}

template <typename Record> bool has(const QList<Record>& list, const QString& id) {
    return !id.isEmpty() &&
           std::any_of(list.cbegin(), list.cend(), [&id](const Record& r) { return r.id == id; });
}

} // namespace

FeesModel::FeesModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return refresh(); });
}

QCoro::Task<> FeesModel::load() {
    m_state.periodsLoading = true;
    QCoro::Task<> schedules = loadSchedules(false);
    QCoro::Task<> transactions = loadTransactions(false);
    QCoro::Task<> pickers = after(loadPickers(), [this] { m_state.periodsLoading = false; });
    co_await schedules;
    co_await transactions;
    co_await pickers;
}

// Not a coroutine itself: the flag, the cleared error and the commit happen at once, then fetch's
// task is returned. A silent load leaves `loading` alone, so showsLoading does not hide rows that
// are already on screen.
QCoro::Task<> FeesModel::loadSchedules(bool silent) {
    if (!silent)
        m_state.schedules.loading = true;
    m_state.schedules.error.clear();
    commit();
    return fetch<QList<FeeSchedule>>(
        QStringLiteral("schedules"), schedulesCall(&services().api()),
        kit::MessagePolicy::load(fees::loadFailureText()),
        [this](kit::Loaded<QList<FeeSchedule>> r) { kit::take(m_state.schedules, std::move(r)); });
}

QCoro::Task<> FeesModel::loadTransactions(bool silent) {
    if (!silent)
        m_state.transactions.loading = true;
    m_state.transactions.error.clear();
    commit();
    return fetch<QList<FeeTransaction>>(
        QStringLiteral("transactions"),
        transactionsCall(&services().api(), progressInto(&m_state.transactions.progress)),
        kit::MessagePolicy::load(fees::loadFailureText()),
        [this](kit::Loaded<QList<FeeTransaction>> r) { kit::take(m_state.transactions, std::move(r)); });
}

QCoro::Task<> FeesModel::loadPickers() {
    return ScreenModel::loadPickers({&m_state.sessions, &m_state.terms, &m_state.sections},
                                    [this] { applyStartingValues(); });
}

QCoro::Task<> FeesModel::refresh() {
    // A second press during a running refresh gets a finished task and starts no further requests.
    if (m_state.refreshing)
        return nothing();
    m_state.refreshing = true;
    m_state.schedules.error.clear();
    m_state.transactions.error.clear();
    commit();
    // Captures nothing on purpose: the closure dies when refresh returns, while the coroutine may
    // still be suspended. The tasks come in by value and so live in the coroutine's frame.
    auto all = [](QCoro::Task<> a, QCoro::Task<> b, QCoro::Task<> c) -> QCoro::Task<> {
        co_await a;
        co_await b;
        co_await c;
    };
    // The three loads are started as arguments, before `all` awaits any of them. `refreshing`
    // falls back only when the last one has ended, which allows the next refresh.
    return after(all(loadSchedules(true), loadTransactions(true), loadPickers()),
                 [this] { m_state.refreshing = false; });
}

bool FeesModel::showsLoading() const {
    const State& s = m_state;
    if (!s.schedules.error.isEmpty() || !s.transactions.error.isEmpty())
        return false;
    return s.schedules.loading || s.transactions.loading || s.periodsLoading;
}

QString FeesModel::errorText() const {
    return m_state.schedules.error.isEmpty() ? m_state.transactions.error : m_state.schedules.error;
}

// Preselects the first entry of each list for the create form. Only empty fields are filled, so a
// choice already made survives a refresh, and repeated calls do no harm. An empty list leaves its
// field empty, which createProblems then reports.
void FeesModel::applyStartingValues() {
    CreateForm& f = m_state.createForm;
    if (f.sessionId.isEmpty() && !m_state.sessions.isEmpty())
        f.sessionId = m_state.sessions.first().id;
    if (f.termId.isEmpty() && !m_state.terms.isEmpty())
        f.termId = m_state.terms.first().id;
    if (f.sectionId.isEmpty() && !m_state.sections.isEmpty())
        f.sectionId = m_state.sections.first().id;
}

void FeesModel::setView(View view) {
    if (m_state.view == view)
        return;
    m_state.view = view;
    commit();
}

QString FeesModel::statusFilter() const {
    const QString status = m_state.transactions.filter(QLatin1String(kStatus));
    return status.isEmpty() ? QString::fromLatin1(fees::kAllStatuses) : status;
}

void FeesModel::openCreate() {
    m_state.dialog.show(Dialog::Create);
    commit();
}

void FeesModel::setCreateForm(const CreateForm& f) {
    using F = CreateForm;
    m_state.dialog.take(m_state.createForm, f, kit::field(&F::sectionId, kSectionField),
                        kit::field(&F::sessionId, kSessionField), kit::field(&F::termId, kTermField),
                        kit::field(&F::amount, kAmountField), kit::field(&F::lateFees, kLateFeesField),
                        kit::field(&F::openDate, kOpenField), kit::field(&F::closeDate, kCloseField));
    commit();
}

QHash<QString, QString> FeesModel::createProblems(const CreateForm& f) const {
    QHash<QString, QString> p;
    const auto need = [&p](bool ok, const char* field, const char* problem) {
        if (!ok)
            p.insert(QLatin1String(field), QString::fromLatin1(problem));
    };
    need(!f.sectionId.isEmpty(), kSectionField, "Choose a section.");
    need(!f.sessionId.isEmpty(), kSessionField, "Choose a session.");
    need(!f.termId.isEmpty(), kTermField, "Choose a term.");
    need(!f.amount.trimmed().isEmpty(), kAmountField, "Enter the fee amount.");
    // An amount that does not read as one is never sent as 0.
    for (const auto& [typed, field] :
         {std::pair{&f.amount, kAmountField}, std::pair{&f.lateFees, kLateFeesField}}) {
        if (const QString problem = money::problemText(money::read(*typed)); !problem.isEmpty())
            p.insert(QLatin1String(field), problem);
    }
    need(f.openDate.isValid(), kOpenField, "Choose the opening date.");
    need(f.closeDate.isValid(), kCloseField, "Choose the due date.");
    return p;
}

// Checks the form, sends it and closes the dialog on success. Problems found here are stored in
// the dialog and nothing is sent. `saving` is handed to write() by address and tested at the top,
// which keeps a second submit out while one is running.
QCoro::Task<bool> FeesModel::submitCreate() {
    if (m_state.saving || !m_state.dialog.isOpen(Dialog::Create))
        co_return false;
    QHash<QString, QString> problems = createProblems(m_state.createForm);
    if (!problems.isEmpty()) {
        m_state.dialog.problems = std::move(problems);
        commit();
        co_return false;
    }
    // A fee of 0 (or one that reads as no number) sends nothing and says nothing.
    if (fees::amountValue(m_state.createForm.amount) == 0)
        co_return false;
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = this->write(
        {createWrite(m_state.createForm), kit::MessagePolicy::write(fees::createFailureText()),
         &m_state.saving},
        [this](const kit::WriteResult& r) {
            // A refused write leaves the dialog open with the form as typed, so the user can
            // correct it and send it again.
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Create);
            // Only the two amounts are emptied. Section, session, term and dates stay, ready for
            // the next schedule of the same period.
            m_state.createForm.amount.clear();
            m_state.createForm.lateFees.clear();
        },
        [this] { return loadSchedules(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

MutationDescriptor FeesModel::createWrite(const CreateForm& f) {
    MutationDescriptor d = writes::createFeeSchedule(
        {f.sessionId, f.termId, f.sectionId, fees::amountValue(f.amount), fees::amountValue(f.lateFees),
         f.openDate.toString(Qt::ISODate), f.closeDate.toString(Qt::ISODate)});
    d.summary = formatNaira(fees::amountValue(f.amount)) + QStringLiteral(", due ") +
                f.closeDate.toString(QStringLiteral("d MMM yyyy"));
    return d;
}

void FeesModel::openDetails(const QString& scheduleId) {
    for (const FeeSchedule& s : m_state.schedules.items) {
        if (s.id == scheduleId) {
            // A copy, so the open dialog keeps its contents when a reload replaces the list. An id
            // that is not in the list opens nothing.
            m_state.details = s;
            m_state.dialog.show(Dialog::Details);
            commit();
            return;
        }
    }
}

void FeesModel::resetVerify() {
    ++m_verifyOpening;
    m_state.verifyReference.clear();
    m_state.verifyOutcome.reset();
    m_state.verifying = false;
}

void FeesModel::openVerify() {
    resetVerify();
    m_state.dialog.show(Dialog::Verify);
    commit();
}

void FeesModel::setVerifyReference(const QString& reference) {
    m_state.dialog.edited(reference != m_state.verifyReference, kReferenceField);
    m_state.verifyReference = reference;
    if (m_state.verifyOutcome && m_state.verifyOutcome->reference != reference.trimmed())
        m_state.verifyOutcome.reset();
    commit();
}

QCoro::Task<> FeesModel::submitVerify() {
    const QString reference = m_state.verifyReference.trimmed();
    if (m_state.verifying || reference.isEmpty() || !m_state.dialog.isOpen(Dialog::Verify))
        return nothing();
    m_state.verifying = true;
    m_state.verifyOutcome.reset();
    commit();
    const int opening = m_verifyOpening;
    auto answered = std::make_shared<bool>(false);
    QCoro::Task<> verifying = fetch<VerifyOutcome>(
        QStringLiteral("verify"), verifyCall(&services().api(), reference), kit::MessagePolicy{},
        [this, opening, reference, answered](kit::Loaded<VerifyOutcome> r) {
            *answered = r.value && r.value->answered;
            if (opening != m_verifyOpening)
                return; // the dialog was closed since: its button and outcome are another opening's
            m_state.verifying = false;
            if (r.value && r.value->reference == reference && m_state.verifyReference.trimmed() == reference)
                m_state.verifyOutcome = *r.value;
        });
    // A service that answered may have confirmed the payment: the transactions are read again.
    return followedBy(std::move(verifying), [this, answered]() -> QCoro::Task<> {
        if (*answered)
            return loadTransactions(true);
        return nothing();
    });
}

// Shows the receipt in two steps: at once from the row, then completed by the service's answer.
// Only a loaded, successful transaction has a receipt; for any other id nothing opens.
void FeesModel::openReceipt(const QString& transactionId) {
    const auto& rows = m_state.transactions.items;
    const auto it = std::find_if(rows.cbegin(), rows.cend(),
                                 [&transactionId](const FeeTransaction& t) { return t.id == transactionId; });
    if (it == rows.cend() || !it->isSuccessful())
        return;
    const QJsonObject profile = services().auth().state().user.value_or(QJsonObject());
    m_state.receipt = fees::receiptFromRow(*it, profile);
    m_state.receiptLoading = true;
    m_state.receiptSavedCopy = false;
    m_state.dialog.show(Dialog::Receipt);
    commit();
    // The callback completes this copy and not m_state.receipt, so its fallback values come from
    // the row it was started for, whatever the state holds by then.
    const ReceiptView row = m_state.receipt;
    // The task is not awaited: a QCoro task runs on after its handle is dropped, and the dialog is
    // already showing the row's data.
    fetch<QJsonValue>(QStringLiteral("receipt"), receiptCall(&services().api(), transactionId),
                      kit::MessagePolicy{}, [this, row](kit::Loaded<QJsonValue> r) {
                          m_state.receiptLoading = false;
                          // Without an answer the receipt built from the row stays on display and
                          // is marked as a saved copy. An answer that came from the cache is used
                          // but marked in the same way.
                          if (!r.value) {
                              m_state.receiptSavedCopy = true;
                              return;
                          }
                          m_state.receipt = fees::completeReceipt(row, *r.value);
                          m_state.receiptSavedCopy = r.origin.fromCache;
                      });
}

void FeesModel::closeDialog(Dialog dialog) {
    if (!m_state.dialog.close(dialog))
        return;
    if (dialog == Dialog::Verify) {
        resetVerify();
    } else if (dialog == Dialog::Details) {
        m_state.details.reset();
    }
    commit();
}

namespace fees {

QString title() {
    return QStringLiteral("School Fees & Collections");
}

QString subtitle() {
    return QStringLiteral("Paystack collections, billing schedules, and reference verification");
}

QString loadingText() {
    return QStringLiteral("Loading school fees data\u2026");
}

QString loadFailureText() {
    return QStringLiteral("Failed to load school fees data.");
}

QString createFailureText() {
    return QStringLiteral("Could not create fee schedule.");
}

QString searchPlaceholder() {
    return QStringLiteral("Search reference or student...");
}

// An empty term gets the dash directly and skips termLabel. A session "2024/2025" without a term
// gives "2024/2025 • —".
QString periodText(const QString& session, const QString& term) {
    if (session.isEmpty() && term.isEmpty())
        return {};
    const QString dash = QString::fromUtf8(kDash);
    return pair(session.isEmpty() ? dash : session, term.isEmpty() ? dash : termLabel(term));
}

QString transactionsViewText(qsizetype count) {
    return QStringLiteral("Payment Transactions & Collections (%1)").arg(count);
}

QString schedulesViewText(qsizetype count) {
    return QStringLiteral("Fee Billing Schedules (%1)").arg(count);
}

// The first value must stay kAllStatuses: it is the starting filter in State and the value that
// fees::filtered takes as no restriction. The others are compared with a row's status, ignoring
// case.
QList<QPair<QString, QString>> statusChoices() {
    return {{QStringLiteral("All Statuses"), QString::fromLatin1(kAllStatuses)},
            {QStringLiteral("Successful"), QStringLiteral("successful")},
            {QStringLiteral("Pending"), QStringLiteral("pending")},
            {QStringLiteral("Cancelled"), QStringLiteral("cancelled")}};
}

double amountValue(const QString& text) {
    const money::Reading r = money::read(text);
    return r.isAmount() ? r.value : 0;
}

} // namespace fees

} // namespace zentrova
