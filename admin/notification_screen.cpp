#include "admin/notification_screen.h"

#include "admin/notification_dialogs.h"
#include "core/app_services.h"
#include "core/writes/notifications.h"
#include "shell/kit/choices.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/card.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zentrova {

namespace {

enum Column { DotColumn, NoticeColumn, AudienceColumn, DateColumn, FromColumn };

QString fromLine(const Notice& n) {
    QString line = QStringLiteral("From: ") + notices::sender(n);
    if (!n.className.isEmpty())
        line += QStringLiteral(" \u2022 Class: ") + n.className;
    if (!n.fileUrl.isEmpty())
        line += QStringLiteral("\n Attachment included");
    return line;
}

} // namespace

NotificationScreen::NotificationScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new NotificationModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("bell"), notifications::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaNotifications"));
    setAccessibleName(notifications::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(notifications::subtitle());
    m_frame->setPendingStrip(
        new PendingStrip(services, writes::noticeChanges(), QStringLiteral("notices"), m_frame));
    m_markAll = m_frame->addAction(QStringLiteral("Mark all read"), QStringLiteral("check"),
                                   QStringLiteral("notificationsMarkAll"));
    m_publish = m_frame->addAction(QStringLiteral("New Announcement"), QStringLiteral("plus"),
                                   QStringLiteral("notificationsPublish"), true);
    m_frame->addRefresh(QStringLiteral("Refresh"), QStringLiteral("notificationsRefresh"));
    connect(m_frame, &kit::ScreenFrame::refreshRequested, m_model, [this] { m_model->load(true); });
    connect(m_markAll, &QPushButton::clicked, m_model, &NotificationModel::markAllRead);
    connect(m_publish, &QPushButton::clicked, m_model, &NotificationModel::openPublish);
    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(notifications::loadingText());
    m_frame->setEmpty(QStringLiteral("No notifications"),
                      QStringLiteral("Nothing matches the view and filters."), QStringLiteral("bell"));
    m_frame->noticeBanner()->setClosable(true);
    connect(m_frame->noticeBanner(), &Banner::closeRequested, m_model, &NotificationModel::dismissResult);

    Table::Spec spec;
    spec.key = [](const Notice& n) {
        return n.id;
    };
    spec.name = [](const Notice& n) {
        return n.header;
    };
    spec.cell = [](const Notice& n, int column, int role) -> QVariant {
        const bool read = n.read;
        if (role == kit::TableModel::ToneRole) {
            if (column == DotColumn)
                return int(read ? Tone::Neutral : Tone::Info);
            if (column == AudienceColumn)
                return int(n.isActive() ? Tone::Info : Tone::Neutral);
        }
        if (role == Qt::FontRole && column == NoticeColumn && !read) {
            QFont bold = Theme::font(TextRole::Body);
            bold.setBold(true);
            return bold;
        }
        // Reading a notice changes its tooltip too, so that the repaint takes the new weight.
        if (role == Qt::ToolTipRole && column == NoticeColumn)
            return read ? n.header : QStringLiteral("Unread: ") + n.header;
        if (role == Qt::AccessibleTextRole && column == DotColumn)
            return read ? QStringLiteral("Read") : QStringLiteral("Unread");
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        switch (column) {
        case DotColumn:
            return QStringLiteral("\u25CF");
        case NoticeColumn:
            return n.header + u'\n' + n.message;
        case AudienceColumn:
            return n.isActive() ? notices::badge(n.type)
                                : notices::badge(n.type) + QStringLiteral(" \u00B7 Turned off");
        case DateColumn:
            return notices::localDate(n.createdAt);
        case FromColumn:
            return fromLine(n);
        default:
            return {};
        }
    };
    m_rows = new Table({{QString(), 36, kit::TableColumn::Kind::Chip},
                        {QStringLiteral("Notice"), 260},
                        {QStringLiteral("Audience"), 150, kit::TableColumn::Kind::Chip},
                        {QStringLiteral("Date"), 90},
                        {QStringLiteral("From"), 180}},
                       spec, this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("notificationsTable"));
    m_table->setAccessibleName(QStringLiteral("Notifications"));
    m_frame->setContent(m_table);
    const auto open = [this](const QModelIndex& index) {
        if (index.isValid())
            m_model->openNotice(m_rows->keyAt(index.row()));
    };
    connect(m_table, &QAbstractItemView::clicked, this, open);
    connect(m_table, &QAbstractItemView::activated, this, open);

    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &NotificationModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &NotificationModel::setPageSize);

    m_dialogs = new NotificationDialogs(*m_model, this);
    connect(m_model, &NotificationModel::changed, this, &NotificationScreen::render);
    render();
    m_model->load();
}

QWidget* NotificationScreen::buildFilterBar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("notificationsFilters"));
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space2);
    m_all = kit::viewButton(bar, QStringLiteral("notificationsViewAll"));
    m_unread = kit::viewButton(bar, QStringLiteral("notificationsViewUnread"));
    connect(m_all, &QPushButton::clicked, m_model, [this] { m_model->setUnreadOnly(false); });
    connect(m_unread, &QPushButton::clicked, m_model, [this] { m_model->setUnreadOnly(true); });
    row->addWidget(m_all);
    row->addWidget(m_unread);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("notificationsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search notifications..."));
    m_search->setAccessibleName(QStringLiteral("Search notifications"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &NotificationModel::setSearch);
    row->addWidget(m_search, 1);
    auto* label = new QLabel(QStringLiteral("Audience:"), bar);
    m_audience = new QComboBox(bar);
    m_audience->setObjectName(QStringLiteral("notificationsAudience"));
    m_audience->setAccessibleName(QStringLiteral("Audience"));
    label->setBuddy(m_audience);
    QList<choices::Entry> entries{
        {QStringLiteral("All Audiences"), QString::fromLatin1(notices::kAllAudiences)}};
    for (const QString& type : notices::filterTypes())
        entries.append({notices::filterLabel(type), type});
    choices::setEntries(m_audience, QString(), entries);
    connect(m_audience, &QComboBox::activated, this,
            [this](int i) { m_model->setAudience(m_audience->itemData(i).toString()); });
    row->addWidget(label);
    row->addWidget(m_audience);
    bar->body()->addLayout(row);
    return bar;
}

void NotificationScreen::render() {
    const NotificationModel::State& s = m_model->state();
    const int unread = m_model->unreadCount();
    m_frame->setRefreshing(s.notices.loading);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(s.result);
    m_frame->setError(s.notices.error);
    m_frame->setCoverage(s.notices.coverage);
    m_frame->setCount(unread > 0 ? QStringLiteral("%1 New").arg(unread) : QString());
    m_markAll->setVisible(unread > 0);
    m_publish->setVisible(notices::mayPublish(m_model->role()));
    kit::showViewButton(m_all, QStringLiteral("All (%1)").arg(s.notices.items.size()), !s.unreadOnly);
    kit::showViewButton(m_unread, QStringLiteral("Unread (%1)").arg(unread), s.unreadOnly);
    kit::setTextIfChanged(m_search, s.notices.search);
    choices::select(m_audience, s.audience);

    const QList<Notice> shown = m_model->visible();
    m_frame->pager()->setState(s.notices.pager.page, int(shown.size()), s.notices.pager.pageSize);
    if (s.notices.loading) {
        m_frame->showState(kit::ScreenFrame::Shown::Loading);
    } else if (shown.isEmpty()) {
        m_rows->setRows({});
        m_frame->showState(kit::ScreenFrame::Shown::Empty);
    } else {
        m_rows->setRows(s.notices.pager.slice(shown));
        m_frame->showState(kit::ScreenFrame::Shown::Content);
    }
    m_dialogs->render();
}

} // namespace zentrova
