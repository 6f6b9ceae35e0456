#pragma once

#include "core/queued_mutation.h"
#include "core/records/periods.h"
#include "finance/expense_records.h"
#include "finance/ledger_document.h"
#include "shell/kit/list_state.h"
#include "shell/kit/list_view.h"
#include "shell/kit/screen_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

// The expenses screen: the ledger with its four figures, search, status and section filters and pager; the
// record and edit dialogs, the details with approval and rejection, and what the printed ledger holds.
class ExpenseModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Record, Edit };

    struct Form {
        QString reason;
        QString amount; // as typed
        QString sectionId;
        QString sessionId;
        QString termId;
    };

    static constexpr const char* kStatus = "status";
    static constexpr const char* kSection = "section";

    struct State {
        kit::ListView<Expense> expenses{[](const Expense& e) { return e.id; },
                                        [](const Expense& e, const kit::ListView<Expense>& v) {
                                            return expenses::keeps(e, v.search,
                                                                   v.filter(QLatin1String(kStatus)),
                                                                   v.filter(QLatin1String(kSection)));
                                        }};
        QList<SessionRecord> sessions;
        QList<TermRecord> terms;
        QList<SectionRecord> sections;

        kit::DialogState<Dialog> dialog;
        Form recordForm;
        Form editForm;
        QString editingId;
        std::optional<Expense> details; // the expense in the details dialog
        QString decisionNote;
        bool saving = false; // every write of the screen
        QString alert;       // a refused decision, or the missing rejection note
    };

    static constexpr const char* kReasonField = "reason";
    static constexpr const char* kAmountField = "amount";
    static constexpr const char* kSectionField = "section";
    static constexpr const char* kSessionField = "session";
    static constexpr const char* kTermField = "term";

    explicit ExpenseModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Opening: the expenses, and at once the sessions, terms and sections.
    QCoro::Task<> load(bool silent = false);
    // `silent` keeps the list on screen (no loading placeholder).
    QCoro::Task<> loadExpenses(bool silent = false);

    void setSearch(const QString& search) { changeIf(m_state.expenses.setSearch(search)); }
    void setStatusFilter(const QString& status) {
        changeIf(m_state.expenses.setFilter(QLatin1String(kStatus), status));
    }
    void setSectionFilter(const QString& sectionName) {
        changeIf(m_state.expenses.setFilter(QLatin1String(kSection), sectionName));
    }
    void setPage(int page) { changeIf(m_state.expenses.setPage(page)); }
    void setPageSize(int pageSize) { changeIf(m_state.expenses.setPageSize(pageSize)); }
    // The filters as chosen: "all" / "All Sections" when none narrows the list.
    QString statusFilter() const;
    QString sectionFilter() const;

    expenses::Figures figures() const { return expenses::figuresOf(m_state.expenses.items); }
    // Every expense the filters keep, all pages, in the service's order.
    QList<Expense> filteredExpenses() const { return m_state.expenses.visible(); }
    QList<Expense> pageExpenses() const { return m_state.expenses.page(); }
    // The section names of the filter, each once, in list order.
    QStringList sectionNames() const;
    const Expense* expense(const QString& id) const { return m_state.expenses.find(id); }
    // "Search: "lab" · Status: Pending · Section: Primary"; "All expenses" when nothing narrows the list.
    QString filterSummary() const;
    // The printed ledger: the figures, the filters and every expense they keep.
    LedgerContent ledgerContent() const;
    QString activeSessionText() const;
    QString activeTermText() const;

    // The signed-in staff member's id; their own expenses are decided by someone else.
    QString staffId() const;
    // Whether the details offer approve and reject: a pending expense someone else recorded.
    bool mayDecide(const Expense& e) const { return e.mayBeDecidedBy(staffId()); }

    void openRecord();
    // Only a pending expense opens for editing.
    void openEdit(const QString& expenseId);
    void closeDialog(Dialog dialog);
    void setRecordForm(const Form& form);
    void setEditForm(const Form& form);
    // True when the write was sent or queued.
    QCoro::Task<bool> submitRecord();
    QCoro::Task<bool> submitEdit();

    void openDetails(const QString& expenseId);
    void closeDetails();
    // "Edit" in the details: the edit dialog for that expense instead.
    void editFromDetails();
    void setDecisionNote(const QString& note);
    QCoro::Task<bool> approve();
    QCoro::Task<bool> reject();
    void dismissAlert();

    QHash<QString, QString> formProblems(const Form& form) const;

    static MutationDescriptor recordWrite(const Form& form);
    static MutationDescriptor editWrite(const QString& expenseId, const Form& form);
    static MutationDescriptor approveWrite(const QString& expenseId, const QString& note);
    // The trimmed note; reject() never sends a blank one.
    static MutationDescriptor rejectWrite(const QString& expenseId, const QString& note);

private:
    void applyStartingValues();
    QCoro::Task<bool> submit(Dialog dialog, Form form, QString expenseId);
    QCoro::Task<bool> decide(bool approving);
    void afterWrite(Dialog dialog, const kit::WriteResult& result);
    void afterDecision(const kit::WriteResult& result);

    State m_state;
};

namespace expenses {

QString title();
QString subtitle();
QString loadingText();
QString emptyTitle();
QString emptyText();
QString searchPlaceholder();
QString failureText(ExpenseModel::Dialog dialog); // "Could not record expense." ...
QString rejectionNoteRequiredText();
// Under a pending expense the signed-in person recorded, in place of approve and reject.
QString ownExpenseText();
// The amount as typed, read by money::read; nullopt when it is refused or empty.
std::optional<double> typedAmount(const QString& text);
// The amount of an expense as the edit form shows it: 1500 -> "1500", 12.5 -> "12.5".
QString amountInput(double amount);

} // namespace expenses

} // namespace zentrova
