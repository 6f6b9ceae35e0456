#include "finance/expense_screen.h"

#include "core/app_services.h"
#include "core/school_store.h"
#include "finance/expense_dialogs.h"
#include "shell/dashboard/dashboard_model.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/choices.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace zentrova {

namespace {

// Column positions, counted from 0, must follow the order of the header list given to Table in the
// constructor. ActionsColumn is 6, the seventh header; moving a header without moving its name
// here would put values under the wrong heading.
enum Column { DateColumn, DetailsColumn, SectionColumn, AmountColumn, StatusColumn, ByColumn, ActionsColumn };

// These keys tie rowActions() to the actionTriggered handler, which compares against them to pick
// the dialog to open. The visible labels can change freely; the keys must stay distinct.
const QString kEdit = QStringLiteral("edit");
const QString kDetails = QStringLiteral("details");

// Any status other than the two named ones, an empty one included, falls through to Bad.
Tone statusTone(const QString& status) {
    if (status == QLatin1String("approved"))
        return Tone::Good;
    if (status == QLatin1String("pending"))
        return Tone::Waiting;
    return Tone::Bad;
}

// The badge's mark before the word: a check, a clock, a cross.
QString statusBadge(const QString& status) {
    // Picks the mark with the same fallback as statusTone(), so mark and colour agree: an
    // unrecognised status gets the cross along with the Bad tone.
    const QString mark = status == QLatin1String("approved")  ? QStringLiteral("\u2713")
                         : status == QLatin1String("pending") ? QStringLiteral("\u25F7")
                                                              : QStringLiteral("\u2715");
    return mark + u' ' + expenses::statusWord(status);
}

// Answers the table for one cell and one role. The special roles are handled first, and what is
// left is text shared by display and accessibility; an empty QVariant means there is nothing to
// offer.
QVariant cell(const Expense& e, int column, int role) {
    if (role == kit::TableModel::ToneRole && column == StatusColumn)
        return int(statusTone(e.status));
    // Has to come before the switch, which would return the badge with its mark. Assistive tools
    // get the bare status word instead.
    if (role == Qt::AccessibleTextRole && column == StatusColumn)
        return expenses::statusWord(e.status);
    // An expense without a note fails this test and reaches the role check below, which returns
    // nothing, so no empty tooltip appears.
    if (role == Qt::ToolTipRole && column == DetailsColumn && !e.note.isEmpty())
        return e.note;
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case DateColumn:
        return expenses::datePart(e.createdAt);
    case DetailsColumn:
        // Both values go in through a single arg() call, which replaces the markers in one pass. A
        // reason that itself contains "%2" is therefore printed as typed, where chained calls
        // would put the creator's name into it.
        return QStringLiteral("%1\nReq by: %2").arg(e.reason, e.createdBy);
    case SectionColumn:
        return QStringLiteral("%1\n%2").arg(expenses::orDash(e.sectionName),
                                            expenses::orDash(termLabel(e.term)));
    case AmountColumn:
        return expenses::amountText(e.amount);
    case StatusColumn:
        return statusBadge(e.status);
    case ByColumn:
        return expenses::decidedBy(e);
    // ActionsColumn ends up here: it has no text, and its buttons come from rowActions().
    default:
        return {};
    }
}

QList<kit::RowAction> rowActions(const Expense& e) {
    if (!e.isEditable())
        return {{kDetails, QStringLiteral("Details")}};
    return {{kEdit, QStringLiteral("Edit Expense")}, {kDetails, QStringLiteral("Details")}};
}

// The selectors depend on names set elsewhere: the expenseStatus property from buildFilterBar()
// and the expensesPrint object name given to the print action. The 28px right padding leaves room
// for the menu arrow, which sits 10px from the edge.
const StyleRules kStyle(QStringLiteral("QPushButton[expenseStatus=\"true\"] { min-width: 84px; }"
                                       "QPushButton#expensesPrint { padding-right: 28px; }"
                                       "QPushButton#expensesPrint::menu-indicator { subcontrol-origin: "
                                       "padding; subcontrol-position: center right;"
                                       " right: 10px; }"));

} // namespace

ExpenseScreen::ExpenseScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new ExpenseModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("wallet"), expenses::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaExpenses"));
    setAccessibleName(expenses::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(expenses::subtitle());
    m_frame->setPendingStrip(new PendingStrip(services, ChangeFilter{QStringLiteral("expenses"), {}},
                                              QStringLiteral("expenses"), m_frame));
    m_print = m_frame->addAction(QStringLiteral("Print Ledger"), QStringLiteral("printer"),
                                 QStringLiteral("expensesPrint"));
    m_new = m_frame->addAction(QStringLiteral("New Expense"), QStringLiteral("plus"),
                               QStringLiteral("expensesNew"), true);
    auto* printMenu = new QMenu(m_print);
    printMenu->setObjectName(QStringLiteral("expensesPrintMenu"));
    printMenu->addAction(QStringLiteral("Print\u2026"), this, &ExpenseScreen::printLedger);
    printMenu->addAction(QStringLiteral("Print Preview\u2026"), this, &ExpenseScreen::previewLedger);
    printMenu->addAction(QStringLiteral("Save as PDF\u2026"), this, &ExpenseScreen::saveLedgerPdf);
    // Once a menu is set, pressing the button opens it, so the three ways of printing are reached
    // through the menu entries and the button needs no clicked connection.
    m_print->setMenu(printMenu);
    connect(m_new, &QPushButton::clicked, m_model, &ExpenseModel::openRecord);

    // Both builders fill members that render() uses: m_cards from the first, the search field,
    // status buttons and section box from the second.
    m_frame->addBar(buildFigures());
    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(expenses::loadingText());
    m_frame->setEmpty(expenses::emptyTitle(), expenses::emptyText(), QStringLiteral("wallet"));

    Table::Spec spec;
    // The expense id identifies a row from here on: the action handler receives it as key and
    // passes it to the model, so sorting or paging cannot make an action hit another expense.
    spec.key = [](const Expense& e) {
        return e.id;
    };
    spec.name = [](const Expense& e) {
        return e.reason;
    };
    spec.cell = cell;
    spec.actions = rowActions;
    m_rows = new Table({{QStringLiteral("Date"), 90},
                        {QStringLiteral("Expense Details"), 200},
                        {QStringLiteral("Section / Term"), 120},
                        {QStringLiteral("Amount"), 110, kit::TableColumn::Kind::Number},
                        {QStringLiteral("Status"), 100, kit::TableColumn::Kind::Chip},
                        {QStringLiteral("Approved/Rejected By"), 140},
                        {QStringLiteral("Actions"), 190, kit::TableColumn::Kind::Actions}},
                       spec, this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("expensesTable"));
    m_table->setAccessibleName(QStringLiteral("Expenses"));
    m_frame->setContent(m_table);
    connect(m_rows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                // An action key that matches neither constant is ignored.
                if (action == kEdit)
                    m_model->openEdit(key);
                else if (action == kDetails)
                    m_model->openDetails(key);
            });
    // A click elsewhere on the row opens its details.
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The actions column is left out because its clicks are reported through actionTriggered;
        // otherwise pressing Edit would ask for the details dialog too.
        if (index.isValid() && index.column() != ActionsColumn)
            m_model->openDetails(m_rows->keyAt(index.row()));
    });

    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &ExpenseModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &ExpenseModel::setPageSize);

    // Created before changed is connected, because render() ends by calling into m_dialogs.
    m_dialogs = new ExpenseDialogs(*m_model, this);
    connect(m_model, &ExpenseModel::changed, this, &ExpenseScreen::render);
    // The active period comes with the sync-down.
    connect(&services.school(), &SchoolStore::changed, this, &ExpenseScreen::render);
    // Draws the initial state at once, so the screen is filled in before the load brings any data.
    render();
    m_model->load();
}

QWidget* ExpenseScreen::buildFigures() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("expensesFigures"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space4);
    // The count of 4 must match the views array and the loop in render(), which pairs cards and
    // views by index. Equal stretch gives the cards equal shares of the width.
    for (int i = 0; i < 4; ++i) {
        auto* card = new SummaryCard(row);
        m_cards << card;
        l->addWidget(card, 1);
    }
    return row;
}

QWidget* ExpenseScreen::buildFilterBar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("expensesFilters"));
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("expensesSearch"));
    m_search->setPlaceholderText(expenses::searchPlaceholder());
    m_search->setAccessibleName(QStringLiteral("Search expenses"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    // textChanged also fires for text set by code, so render() writes this field through
    // setTextIfChanged to avoid sending the same search back to the model.
    connect(m_search, &QLineEdit::textChanged, m_model, &ExpenseModel::setSearch);

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space2);
    row->addWidget(m_search, 1);
    row->addSpacing(metrics::space2);
    // Each string serves three ends: the label through statusWord(), the object name and the
    // filter value. For "pending" the button is named expensesStatus_pending and passes "pending"
    // to setStatusFilter().
    for (const char* status : {"all", "approved", "pending", "rejected"}) {
        auto* b = new QPushButton(expenses::statusWord(QString::fromLatin1(status)), bar);
        b->setObjectName(QStringLiteral("expensesStatus_") + QLatin1String(status));
        b->setCheckable(true);
        b->setProperty("expenseStatus", true);
        b->setProperty("statusValue", QString::fromLatin1(status));
        // clicked is emitted for presses but not for setChecked(), so the checked look can be
        // refreshed from the state without triggering the filter again.
        connect(b, &QPushButton::clicked, this,
                [this, b] { m_model->setStatusFilter(b->property("statusValue").toString()); });
        m_statusButtons << b;
        row->addWidget(b);
    }
    row->addSpacing(metrics::space2);
    m_sectionFilter = new QComboBox(bar);
    m_sectionFilter->setObjectName(QStringLiteral("expensesSectionFilter"));
    m_sectionFilter->setAccessibleName(QStringLiteral("Section"));
    m_sectionFilter->setMinimumWidth(170);
    // activated reports only a choice made by the person. Refilling or selecting entries from
    // render() does not emit it, so a redraw cannot change the filter.
    connect(m_sectionFilter, &QComboBox::activated, this,
            [this](int i) { m_model->setSectionFilter(m_sectionFilter->itemData(i).toString()); });
    row->addWidget(m_sectionFilter);
    bar->body()->addLayout(row);
    return bar;
}

void ExpenseScreen::render() {
    const ExpenseModel::State& s = m_model->state();
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.expenses.error);
    m_frame->setCoverage(s.expenses.coverage);
    m_frame->setProgress(s.expenses.progress);

    const expenses::Figures f = m_model->figures();
    const SummaryCardView views[] = {{QStringLiteral("Total Recorded"),
                                      expenses::amountText(f.total),
                                      {},
                                      expenses::entriesText(f.count),
                                      {},
                                      QStringLiteral("wallet"),
                                      false},
                                     {QStringLiteral("Approved Outflow"),
                                      expenses::amountText(f.approved),
                                      {},
                                      QStringLiteral("Disbursed and accounted for"),
                                      {},
                                      QStringLiteral("circle-check"),
                                      false},
                                     {QStringLiteral("Pending Approvals"),
                                      expenses::amountText(f.pending),
                                      {},
                                      expenses::pendingCountText(f.pendingCount),
                                      {},
                                      QStringLiteral("clock"),
                                      false},
                                     {QStringLiteral("Active Period"),
                                      m_model->activeSessionText(),
                                      {},
                                      m_model->activeTermText(),
                                      {},
                                      QStringLiteral("calendar"),
                                      false}};
    for (int i = 0; i < 4; ++i)
        m_cards[i]->setView(views[i]);

    kit::setTextIfChanged(m_search, s.expenses.search);
    for (QPushButton* b : std::as_const(m_statusButtons))
        kit::showViewButton(b, b->text(), b->property("statusValue").toString() == m_model->statusFilter());
    QList<choices::Entry> sections{
        {QString::fromLatin1(expenses::kAllSections), QString::fromLatin1(expenses::kAllSections)}};
    for (const QString& name : m_model->sectionNames())
        sections.append({name, name});
    choices::setEntries(m_sectionFilter, QString(), sections);
    choices::select(m_sectionFilter, m_model->sectionFilter());

    const QList<Expense> shown = m_model->filteredExpenses();
    m_frame->pager()->setState(s.expenses.pager.page, int(shown.size()), s.expenses.pager.pageSize);
    if (s.expenses.loading) {
        m_frame->showState(kit::ScreenFrame::Shown::Loading);
    } else if (shown.isEmpty()) {
        m_rows->setRows({});
        m_frame->showState(kit::ScreenFrame::Shown::Empty);
    } else {
        m_rows->setRows(s.expenses.pager.slice(shown));
        m_frame->showState(kit::ScreenFrame::Shown::Content);
    }
    m_dialogs->render();
}

// The ledger is built afresh from the model on each call, here and in the two methods below, so it
// follows the filters in force at that moment.
void ExpenseScreen::printLedger() {
    printDocument(this, ledger::document(m_model->ledgerContent()), ledger::title());
}

void ExpenseScreen::previewLedger() {
    previewDocument(this, ledger::document(m_model->ledgerContent()), ledger::title());
}

void ExpenseScreen::saveLedgerPdf() {
    saveDocumentAsPdf(this, ledger::document(m_model->ledgerContent()), ledger::fileName(), ledger::title());
}

} // namespace zentrova
