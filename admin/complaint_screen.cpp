#include "admin/complaint_screen.h"

#include "admin/complaint_dialogs.h"
#include "admin/notification_records.h"
#include "core/app_services.h"
#include "core/writes/complaints.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/pagination.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zentrova {

namespace {

enum Column { SubjectColumn, SenderColumn, CategoryColumn, DateColumn, StatusColumn, ActionColumn };

const QString kThread = QStringLiteral("thread");

QVariant cell(const Complaint& c, int column, int role) {
    if (role == kit::TableModel::ToneRole && column == StatusColumn)
        return int(c.isResolved() ? Tone::Good : Tone::Waiting);
    if (role == Qt::AccessibleTextRole && column == StatusColumn)
        return complaints::statusWord(c.status);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case SubjectColumn:
        return c.subject + u'\n' + c.message;
    case SenderColumn:
        return complaints::sender(c) + u'\n' + c.senderRole;
    case CategoryColumn:
        return complaints::category(c.type);
    case DateColumn:
        return notices::localDate(c.createdAt);
    case StatusColumn:
        return (c.isResolved() ? QStringLiteral("\u2713 ") : QStringLiteral("\u25F7 ")) +
               complaints::statusWord(c.status);
    default:
        return {};
    }
}

} // namespace

ComplaintScreen::ComplaintScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new ComplaintModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("alert-circle"), complaintdesk::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaComplaints"));
    setAccessibleName(complaintdesk::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(complaintdesk::subtitle());
    m_frame->setPendingStrip(
        new PendingStrip(services, writes::ticketChanges(), QStringLiteral("tickets"), m_frame));
    m_file = m_frame->addAction(QStringLiteral("File Support Ticket"), QStringLiteral("plus"),
                                QStringLiteral("complaintsFile"), true);
    m_frame->addRefresh(QStringLiteral("Refresh tickets"), QStringLiteral("complaintsRefresh"));
    connect(m_frame, &kit::ScreenFrame::refreshRequested, m_model, [this] { m_model->load(true); });
    connect(m_file, &QPushButton::clicked, m_model, &ComplaintModel::openTicket);
    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(complaintdesk::loadingText());
    m_frame->setEmpty(complaintdesk::emptyText(), QString(), QStringLiteral("alert-circle"));

    Table::Spec spec;
    spec.key = [](const Complaint& c) {
        return c.id;
    };
    spec.name = [](const Complaint& c) {
        return c.subject;
    };
    spec.cell = cell;
    spec.actions = [](const Complaint& c) {
        return QList<kit::RowAction>{{kThread, QStringLiteral("Thread (%1)").arg(c.replies.size())}};
    };
    m_rows = new Table({{QStringLiteral("Subject & Description"), 240},
                        {QStringLiteral("Sender"), 150},
                        {QStringLiteral("Category"), 120},
                        {QStringLiteral("Date"), 90},
                        {QStringLiteral("Status"), 100, kit::TableColumn::Kind::Chip},
                        {QStringLiteral("Action"), 120, kit::TableColumn::Kind::Actions}},
                       spec, this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("complaintsTable"));
    m_table->setAccessibleName(QStringLiteral("Complaints"));
    m_frame->setContent(m_table);
    connect(m_rows, &kit::TableModel::actionTriggered, this,
            [this](const QString&, const QString& key) { m_model->openThread(key); });

    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &ComplaintModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &ComplaintModel::setPageSize);

    m_dialogs = new ComplaintDialogs(*m_model, this);
    connect(m_model, &ComplaintModel::changed, this, &ComplaintScreen::render);
    render();
    m_model->load();
}

QWidget* ComplaintScreen::buildFilterBar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("complaintsFilters"));
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space2);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("complaintsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search subject or complainant..."));
    m_search->setAccessibleName(QStringLiteral("Search complaints"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &ComplaintModel::setSearch);
    row->addWidget(m_search, 1);
    for (const char* status : {"all", "pending", "resolved"}) {
        QPushButton* b = kit::viewButton(bar, QStringLiteral("complaintsStatus_") + QLatin1String(status));
        b->setProperty("statusValue", QString::fromLatin1(status));
        connect(b, &QPushButton::clicked, this,
                [this, b] { m_model->setStatusFilter(b->property("statusValue").toString()); });
        m_statusButtons << b;
        row->addWidget(b);
    }
    bar->body()->addLayout(row);
    return bar;
}

void ComplaintScreen::render() {
    const ComplaintModel::State& s = m_model->state();
    m_frame->setRefreshing(s.complaints.loading);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.complaints.error);
    m_frame->setCount(complaintdesk::openTicketsText(complaints::openCount(s.complaints.items)),
                      Tone::Waiting);
    kit::setTextIfChanged(m_search, s.complaints.search);
    for (QPushButton* b : std::as_const(m_statusButtons)) {
        const QString value = b->property("statusValue").toString();
        kit::showViewButton(b, complaints::statusWord(value), value == m_model->statusFilter());
    }
    const QList<Complaint> shown = s.complaints.visible();
    m_frame->pager()->setState(s.complaints.pager.page, int(shown.size()), s.complaints.pager.pageSize);
    if (s.complaints.loading) {
        m_frame->showState(kit::ScreenFrame::Shown::Loading);
    } else if (shown.isEmpty()) {
        m_rows->setRows({});
        m_frame->showState(kit::ScreenFrame::Shown::Empty);
    } else {
        m_rows->setRows(s.complaints.pager.slice(shown));
        m_frame->showState(kit::ScreenFrame::Shown::Content);
    }
    m_dialogs->render();
}

} // namespace zentrova
