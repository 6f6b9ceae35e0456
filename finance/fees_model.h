#pragma once

#include "core/records/periods.h"
#include "finance/fees_records.h"
#include "finance/payment_verification.h"
#include "shell/kit/list_state.h"
#include "shell/kit/list_view.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

// The school-fees screen (tabs `schoolfees` and `payments`): the transactions and the fee schedules with
// their figures, search, status filter and pagers; schedule creation through the queue, reference
// verification and the receipt.
class FeesModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class View { Transactions, Schedules };
    enum class Dialog { Create, Details, Verify, Receipt };

    struct CreateForm {
        QString sectionId;
        QString sessionId;
        QString termId;
        QString amount;   // as typed, read by money::read
        QString lateFees; // as typed; empty counts as 0, anything unreadable is refused
        QDate openDate;
        QDate closeDate;
    };

    static constexpr const char* kStatus = "status";

    struct State {
        kit::ListView<FeeSchedule> schedules{[](const FeeSchedule& f) { return f.id; }, nullptr};
        kit::ListView<FeeTransaction> transactions{
            [](const FeeTransaction& t) { return t.id; },
            [](const FeeTransaction& t, const kit::ListView<FeeTransaction>& v) {
                return fees::keeps(t, v.search, v.filter(QLatin1String(kStatus)));
            }};
        QList<SessionRecord> sessions;
        QList<TermRecord> terms;
        QList<SectionRecord> sections;
        bool periodsLoading = false; // the opening's session, term and section lists
        bool refreshing = false;

        View view = View::Transactions;

        kit::DialogState<Dialog> dialog;
        CreateForm createForm;
        bool saving = false;
        std::optional<FeeSchedule> details;

        QString verifyReference;
        bool verifying = false;
        // Always the answer for the trimmed reference shown, asked in this opening of the dialog.
        std::optional<VerifyOutcome> verifyOutcome;

        ReceiptView receipt;
        bool receiptLoading = false;
        bool receiptSavedCopy = false; // the receipt could not be completed from the service
    };

    static constexpr const char* kSectionField = "section";
    static constexpr const char* kSessionField = "session";
    static constexpr const char* kTermField = "term";
    static constexpr const char* kAmountField = "amount";
    static constexpr const char* kLateFeesField = "lateFees";
    static constexpr const char* kOpenField = "openDate";
    static constexpr const char* kCloseField = "closeDate";
    static constexpr const char* kReferenceField = "reference";

    explicit FeesModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Opening: schedules, transactions and the pickers' lists together.
    QCoro::Task<> load();
    QCoro::Task<> loadSchedules(bool silent = false);
    QCoro::Task<> loadTransactions(bool silent = false);
    QCoro::Task<> loadPickers();
    // The refresh button: the banner cleared, every list loaded again without the loading view.
    QCoro::Task<> refresh();

    // The loading view: until the schedules, the transactions and the opening's session, term and section
    // lists have ended, or the schedules or transactions have failed.
    bool showsLoading() const;
    // The banner's text: the first failed list's.
    QString errorText() const;

    void setView(View view);
    void setSearch(const QString& search) { changeIf(m_state.transactions.setSearch(search)); }
    void setStatusFilter(const QString& status) {
        changeIf(m_state.transactions.setFilter(QLatin1String(kStatus), status));
    }
    void setTransactionPage(int page) { changeIf(m_state.transactions.setPage(page)); }
    void setTransactionPageSize(int size) { changeIf(m_state.transactions.setPageSize(size)); }
    void setSchedulePage(int page) { changeIf(m_state.schedules.setPage(page)); }
    void setSchedulePageSize(int size) { changeIf(m_state.schedules.setPageSize(size)); }
    // The status chosen; "all" when none narrows the list.
    QString statusFilter() const;

    QList<FeeTransaction> filteredTransactions() const { return m_state.transactions.visible(); }
    QList<FeeTransaction> pageTransactions() const { return m_state.transactions.page(); }
    QList<FeeSchedule> pageSchedules() const { return m_state.schedules.page(); }

    void openCreate();
    void setCreateForm(const CreateForm& form);
    QHash<QString, QString> createProblems(const CreateForm& form) const;
    // True when the schedule was sent or queued. A fee of 0 sends nothing and says nothing; an amount that
    // does not read as one is refused under its field.
    QCoro::Task<bool> submitCreate();
    static MutationDescriptor createWrite(const CreateForm& form);

    void openDetails(const QString& scheduleId);

    // Opens on an empty reference, no outcome and the button free, whatever an earlier opening asked.
    void openVerify();
    void setVerifyReference(const QString& reference);
    // The outcome is shown only while the dialog that asked is open and shows the reference it answers; a
    // service that answered still has the transactions read again.
    QCoro::Task<> submitVerify();

    void openReceipt(const QString& transactionId);

    void closeDialog(Dialog dialog);

private:
    void applyStartingValues();

    void resetVerify();

    State m_state;
    int m_verifyOpening = 0; // each opening and closing of the verification dialog; older answers are dropped
};

namespace fees {

QString title();
QString subtitle();
QString loadingText();
QString loadFailureText();
QString createFailureText();
QString searchPlaceholder();
// "{session} • {term}" with "—" for the missing one; empty when neither is known.
QString periodText(const QString& session, const QString& term);
QString transactionsViewText(qsizetype count);
QString schedulesViewText(qsizetype count);
// The status filter's entries: text and value.
QList<QPair<QString, QString>> statusChoices();
// The typed amount as money::read reads it; 0 for an empty text or one it refuses.
double amountValue(const QString& text);

} // namespace fees

} // namespace zentrova
