#include "finance/fees_screen.h"

#include "core/app_services.h"
#include "core/formatting.h"
#include "core/school_store.h"
#include "finance/fees_dialogs.h"
#include "finance/payment_print.h"
#include "finance/receipt_document.h"
#include "shell/kit/choices.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/print/print_dialog.h"
#include "shell/print/print_service.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using View = FeesModel::View;

// These keys link a row's button to its handler: the `actions` functions in buildTables() hand
// them out, and the actionTriggered handlers compare against them.
const QString kReceiptAction = QStringLiteral("receipt");
const QString kDetailsAction = QStringLiteral("details");

// The comparison is exact and case-sensitive. A status other than these two, an empty one
// included, falls through to Bad.
Tone transactionTone(const QString& status) {
    if (status == QLatin1String("successful"))
        return Tone::Good;
    if (status == QLatin1String("pending"))
        return Tone::Waiting;
    return Tone::Bad;
}

// Answers one cell for one role. The column numbers follow the header list given to
// TransactionTable in buildTables(), so moving a column there means renumbering the cases here,
// and the 5 in the tone test too.
QVariant transactionCell(const FeeTransaction& t, int column, int role) {
    if (role == kit::TableModel::ToneRole)
        return column == 5 ? QVariant(int(transactionTone(t.status))) : QVariant();
    // The tooltip gets the same text as the cell. Other roles return an invalid QVariant, which
    // Qt's views read as "nothing set".
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case 0:
        return t.reference;
    case 1:
        return t.studentName;
    case 2:
        return fees::pair(t.section, t.term);
    case 3:
        return formatNaira(t.amount);
    case 4:
        return t.date;
    case 5:
        // The tick depends on isSuccessful() and the chip's tone on transactionTone(). If the
        // wording of the success status changes, both have to follow.
        return t.isSuccessful() ? QStringLiteral("\u2713 ") + fees::capitalised(t.status)
                                : fees::capitalised(t.status);
    // Reached by column 6, the Receipt column: its content comes from the `actions` function of
    // the table's Spec, not from here.
    default:
        return {};
    }
}

// Counterpart of transactionCell() for schedules, with the same tie between column numbers and the
// header list in buildTables(). A schedule that is not active gets a neutral tone rather than a
// bad one.
QVariant scheduleCell(const FeeSchedule& s, int column, int role) {
    if (role == kit::TableModel::ToneRole)
        return column == 5 ? QVariant(int(s.isActive() ? Tone::Good : Tone::Neutral)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case 0:
        return s.section;
    case 1:
        return fees::pair(s.session, s.term);
    case 2:
        return formatNaira(s.amount);
    case 3:
        return formatNaira(s.lateFees);
    case 4:
        return s.closeDate;
    case 5:
        return fees::capitalised(s.status);
    default:
        return {};
    }
}

} // namespace

FeesScreen::FeesScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new FeesModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("credit-card"), fees::title(), this)) {
    Q_UNUSED(tabId); // both tabs open on the transactions view
    setObjectName(QStringLiteral("zentrovaFees"));
    setAccessibleName(fees::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(fees::subtitle());
    // The strip is given a filter for "fees" changes, and the wording "fee schedules" to go with
    // it.
    m_frame->setPendingStrip(new PendingStrip(services, ChangeFilter{QStringLiteral("fees"), {}},
                                              QStringLiteral("fee schedules"), m_frame));
    m_verify = m_frame->addAction(QStringLiteral("Verify Payment"), QStringLiteral("shield-check"),
                                  QStringLiteral("feesVerify"));
    m_create = m_frame->addAction(QStringLiteral("Create Fee Schedule"), QStringLiteral("plus"),
                                  QStringLiteral("feesCreate"), true);
    m_frame->addRefresh(QStringLiteral("Refresh fees data"), QStringLiteral("feesRefresh"));
    connect(m_verify, &QPushButton::clicked, m_model, &FeesModel::openVerify);
    connect(m_create, &QPushButton::clicked, m_model, &FeesModel::openCreate);
    connect(m_frame, &kit::ScreenFrame::refreshRequested, this, [this] { m_model->refresh(); });

    m_frame->addBar(buildFigures());
    m_frame->addBar(buildViewButtons());
    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(fees::loadingText());
    buildTables();
    // One pager serves both views. Its signals carry just a number, so each handler checks which
    // view is open and passes the number to that view's own paging state; transactions and
    // schedules thus keep separate pages and page sizes.
    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, this, [this](int page) {
        if (m_model->state().view == View::Transactions)
            m_model->setTransactionPage(page);
        else
            m_model->setSchedulePage(page);
    });
    connect(pager, &Pagination::pageSizeChanged, this, [this](int size) {
        if (m_model->state().view == View::Transactions)
            m_model->setTransactionPageSize(size);
        else
            m_model->setSchedulePageSize(size);
    });

    // Has to exist before the first render(), which ends by calling m_dialogs->render().
    m_dialogs = new FeesDialogs(*m_model, this);
    connect(m_dialogs, &FeesDialogs::printRequested, this, &FeesScreen::printReceipt);
    connect(m_dialogs, &FeesDialogs::savePdfRequested, this, &FeesScreen::saveReceiptPdf);
    connect(m_dialogs, &FeesDialogs::previewRequested, this, &FeesScreen::previewReceipt);
    connect(m_model, &FeesModel::changed, this, &FeesScreen::render);
    // render() shows the current session and term from the school store, so a change there needs a
    // repaint even when no fees data has changed.
    connect(&services.school(), &SchoolStore::changed, this, &FeesScreen::render);
    // Paints the initial state first, then loads. The changed signal is already connected at this
    // point, so a change reported during load() reaches render(), even if it is emitted before
    // load() returns.
    render();
    m_model->load();
}

// Creates the three figure cards with empty values. The order of the titles is the order of
// m_figures, which render() fills by index: 0 revenue, 1 transactions, 2 schedules.
QWidget* FeesScreen::buildFigures() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("feesFigures"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::cardGap);
    const QStringList titles{QStringLiteral("Total Revenue Collected"),
                             QStringLiteral("Transactions Recorded"),
                             QStringLiteral("Active Billing Schedules")};
    for (const QString& title : titles) {
        auto* card = new Card(bar);
        auto* name = new QLabel(title, card);
        Theme::setStyleClass(name, QStringLiteral("label"));
        auto* figure = new QLabel(card);
        // QLabel otherwise detects rich text by itself, and a value that looks like markup would
        // be formatted instead of shown as it is.
        figure->setTextFormat(Qt::PlainText);
        Theme::setStyleClass(figure, QStringLiteral("figure"));
        figure->setAccessibleName(title);
        name->setBuddy(figure);
        card->addWidget(name);
        card->addWidget(figure);
        row->addWidget(card, 1);
        m_figures.append(figure);
    }
    return bar;
}

QWidget* FeesScreen::buildViewButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    // Buttons are appended in this order because they are looked up by position: viewButton() uses
    // int(view) as the index, and render() takes 0 for transactions and 1 for schedules. Their
    // text is set in render(), as it includes the item counts.
    for (View view : {View::Transactions, View::Schedules}) {
        QPushButton* b =
            kit::viewButton(bar, view == View::Transactions ? QStringLiteral("feesView-transactions")
                                                            : QStringLiteral("feesView-schedules"));
        // `view` is captured by value; the loop variable is gone by the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, view] { m_model->setView(view); });
        row->addWidget(b);
        m_viewButtons.append(b);
    }
    row->addStretch(1);
    return bar;
}

QWidget* FeesScreen::buildFilterBar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("feesFilters"));
    // Kept so that render() can hide the whole bar on the schedules view, where neither the search
    // nor the status filter is applied.
    m_filters = bar;
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("feesSearch"));
    m_search->setPlaceholderText(fees::searchPlaceholder());
    m_search->setAccessibleName(QStringLiteral("Search transactions"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    // textChanged fires for changes made by code as well as for typing. Text that render() writes
    // into the field therefore comes back to setSearch(), and setTextIfChanged() there keeps an
    // unchanged search from starting that round again.
    connect(m_search, &QLineEdit::textChanged, m_model, &FeesModel::setSearch);

    auto* label = new QLabel(QStringLiteral("Status:"), bar);
    Theme::setStyleClass(label, QStringLiteral("label"));
    m_status = new QComboBox(bar);
    m_status->setObjectName(QStringLiteral("feesStatusFilter"));
    m_status->setMinimumWidth(180);
    m_status->setAccessibleName(QStringLiteral("Status"));
    label->setBuddy(m_status);
    QList<choices::Entry> entries;
    for (const auto& [text, value] : fees::statusChoices())
        entries.append({text, value});
    choices::setEntries(m_status, QString(), entries);
    // `activated` is emitted when the person picks an entry, not when code changes the index, so
    // the selection made in render() does not come back as a new filter. The model receives the
    // entry's stored value, not its visible text.
    connect(m_status, &QComboBox::activated, this,
            [this](int i) { m_model->setStatusFilter(m_status->itemData(i).toString()); });

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(m_search, 1);
    row->addSpacing(metrics::space2);
    row->addWidget(label);
    row->addWidget(m_status);
    bar->body()->addLayout(row);
    return bar;
}

// Describes each table through a Spec of functions (key, name, cell text, row actions), creates
// the row model and its table, and puts both tables in one stack. Rows are not set here; render()
// supplies them.
void FeesScreen::buildTables() {
    TransactionTable::Spec t;
    // The key is what actionTriggered later hands back, so it has to be the id that openReceipt()
    // looks for and not the visible reference.
    t.key = [](const FeeTransaction& r) {
        return r.id;
    };
    t.name = [](const FeeTransaction& r) {
        return r.reference;
    };
    t.cell = transactionCell;
    // Just successful payments offer a receipt. For the others the list is empty and the row has
    // no button.
    t.actions = [](const FeeTransaction& r) {
        return r.isSuccessful() ? QList<kit::RowAction>{{kReceiptAction, QStringLiteral("Receipt")}}
                                : QList<kit::RowAction>{};
    };
    // Seven columns, numbered from 0 in this order; transactionCell() relies on it. The second
    // value of each entry is the column's width.
    m_transactionRows =
        new TransactionTable({{QStringLiteral("Reference"), 150},
                              {QStringLiteral("Student Name"), 160},
                              {QStringLiteral("Section / Term"), 170},
                              {QStringLiteral("Amount"), 100, kit::TableColumn::Kind::Number},
                              {QStringLiteral("Date"), 96},
                              {QStringLiteral("Status"), 110, kit::TableColumn::Kind::Chip},
                              {QStringLiteral("Receipt"), 100, kit::TableColumn::Kind::Actions}},
                             t, this);
    m_transactionTable = new kit::RecordTable(m_transactionRows);
    m_transactionTable->setObjectName(QStringLiteral("feesTransactions"));
    m_transactionTable->setAccessibleName(QStringLiteral("Payment transactions"));
    connect(m_transactionRows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                if (action == kReceiptAction)
                    m_model->openReceipt(key);
            });

    ScheduleTable::Spec s;
    s.key = [](const FeeSchedule& r) {
        return r.id;
    };
    // A schedule has no reference of its own, so its name is put together from the section,
    // session and term.
    s.name = [](const FeeSchedule& r) {
        return r.section + QLatin1Char(' ') + fees::pair(r.session, r.term);
    };
    s.cell = scheduleCell;
    // The parameter is unnamed because the action does not depend on the row: active and inactive
    // schedules alike offer their details.
    s.actions = [](const FeeSchedule&) {
        return QList<kit::RowAction>{{kDetailsAction, QStringLiteral("View Details")}};
    };
    m_scheduleRows = new ScheduleTable({{QStringLiteral("Section"), 150},
                                        {QStringLiteral("Session & Term"), 180},
                                        {QStringLiteral("Standard Fee"), 110, kit::TableColumn::Kind::Number},
                                        {QStringLiteral("Late Penalty"), 100, kit::TableColumn::Kind::Number},
                                        {QStringLiteral("Due Date"), 96},
                                        {QStringLiteral("Status"), 90, kit::TableColumn::Kind::Chip},
                                        {QStringLiteral("Action"), 130, kit::TableColumn::Kind::Actions}},
                                       s, this);
    m_scheduleTable = new kit::RecordTable(m_scheduleRows);
    m_scheduleTable->setObjectName(QStringLiteral("feesSchedules"));
    m_scheduleTable->setAccessibleName(QStringLiteral("Fee schedules"));
    connect(m_scheduleRows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                if (action == kDetailsAction)
                    m_model->openDetails(key);
            });

    // Both tables stay alive in the stack and render() picks the visible one, so switching views
    // does not rebuild them.
    m_views = new PageStack;
    m_views->addWidget(m_transactionTable);
    m_views->addWidget(m_scheduleTable);
    m_frame->setContent(m_views);
}

void FeesScreen::render() {
    const FeesModel::State& s = m_model->state();
    const bool transactionsView = s.view == View::Transactions;
    const SchoolStore::State& school = m_model->services().school().state();
    m_frame->setCount(
        fees::periodText(school.currentSession.value_or(QString()), school.currentTerm.value_or(QString())));
    m_frame->setRefreshing(s.refreshing || s.schedules.loading || s.transactions.loading);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(m_model->errorText());
    // The figures and the list are over the transactions: said when they may be only the first part.
    m_frame->setCoverage(s.transactions.coverage);
    m_frame->setProgress(s.transactions.progress);
    m_create->setVisible(!transactionsView);

    m_figures[0]->setText(fees::revenueText(s.transactions.items));
    m_figures[1]->setText(fees::paymentsText(s.transactions.items.size()));
    m_figures[2]->setText(fees::schedulesText(s.schedules.items.size()));
    // A button reads "&" as a shortcut mark: doubled, it shows.
    kit::showViewButton(
        m_viewButtons[0],
        fees::transactionsViewText(s.transactions.items.size()).replace(u'&', QStringLiteral("&&")),
        transactionsView);
    kit::showViewButton(m_viewButtons[1], fees::schedulesViewText(s.schedules.items.size()),
                        !transactionsView);
    m_filters->setVisible(transactionsView);
    kit::setTextIfChanged(m_search, s.transactions.search);
    choices::select(m_status, m_model->statusFilter());

    Pagination* pager = m_frame->pager();
    bool empty = false;
    if (transactionsView) {
        const QList<FeeTransaction> rows = m_model->filteredTransactions();
        pager->setState(s.transactions.pager.page, int(rows.size()), s.transactions.pager.pageSize);
        m_transactionRows->setRows(s.transactions.pager.slice(rows));
        empty = s.transactions.items.isEmpty();
        m_frame->setEmpty(QStringLiteral("No payment transactions yet"), QString(),
                          QStringLiteral("receipt"));
        m_views->setCurrentWidget(m_transactionTable);
    } else {
        pager->setState(s.schedules.pager.page, int(s.schedules.items.size()), s.schedules.pager.pageSize);
        m_scheduleRows->setRows(m_model->pageSchedules());
        empty = s.schedules.items.isEmpty();
        m_frame->setEmpty(QStringLiteral("No fee schedules yet"),
                          QStringLiteral("Create a billing schedule for a section/term/session."),
                          QStringLiteral("calendar-range"));
        m_views->setCurrentWidget(m_scheduleTable);
    }
    m_frame->showState(m_model->showsLoading() ? kit::ScreenFrame::Shown::Loading
                       : empty                 ? kit::ScreenFrame::Shown::Empty
                                               : kit::ScreenFrame::Shown::Content);
    m_dialogs->render();
}

void FeesScreen::printReceipt() {
    const ReceiptView& r = m_model->state().receipt;
    printThroughService(this, receipt::document(r), receipt::documentTitle(r));
}

void FeesScreen::saveReceiptPdf() {
    const ReceiptView& r = m_model->state().receipt;
    // A payment with the reference PAY-7 gives "Receipt-PAY-7" here, separate from the document
    // title in the last argument.
    saveDocumentAsPdf(this, receipt::document(r), QStringLiteral("Receipt-") + r.reference,
                      receipt::documentTitle(r));
}

void FeesScreen::previewReceipt() {
    const ReceiptView& r = m_model->state().receipt;
    previewDocument(this, receipt::document(r), receipt::documentTitle(r));
}

// The rows are those of the current page, while the revenue and payment count cover the full
// loaded list. With several pages the printed rows therefore need not add up to the printed
// revenue.
void FeesScreen::printTransactions() {
    const FeesModel::State& s = m_model->state();
    printDocument(this,
                  payments::listDocument(m_model->pageTransactions(), fees::revenueText(s.transactions.items),
                                         fees::paymentsText(s.transactions.items.size())),
                  QStringLiteral("Payment Transactions"));
}

// Also acts on a screen that is already open: if schedules are showing, it goes back to
// transactions. The model's signal, not this method, updates the widgets.
void FeesScreen::showTab(const QString& tabId, const QJsonObject& params) {
    Q_UNUSED(tabId);
    Q_UNUSED(params);
    m_model->setView(View::Transactions);
}

// Names offered here need a matching branch in runScreenAction(), which ignores a name it does not
// know.
QStringList FeesScreen::availableScreenActions() const {
    return {QString::fromLatin1(screen_action::kRecordPayment),
            QString::fromLatin1(screen_action::kPrintTransactions)};
}

void FeesScreen::runScreenAction(const QString& name) {
    // Payments are taken by Paystack or recorded on the service; recording one here means confirming its
    // reference with the service.
    if (name == QLatin1String(screen_action::kRecordPayment))
        m_model->openVerify();
    else if (name == QLatin1String(screen_action::kPrintTransactions))
        printTransactions();
}

} // namespace zentrova
