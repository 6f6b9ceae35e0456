#include "admin/activity_screen.h"

#include "core/app_services.h"
#include "shell/kit/choices.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

QLabel* text(const QString& words, QWidget* parent, const char* styleClass = nullptr) {
    auto* l = new QLabel(words, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (styleClass)
        Theme::setStyleClass(l, QString::fromLatin1(styleClass));
    return l;
}

// The theme has tones, not every named colour: finance green, the rest by meaning.
Tone badgeTone(const QString& colour) {
    if (colour == QLatin1String("green"))
        return Tone::Good;
    if (colour == QLatin1String("grey"))
        return Tone::Neutral;
    return Tone::Info;
}

bool sameIds(const QList<Activity>& a, const QList<Activity>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id)
            return false;
    }
    return true;
}

QWidget* entryRow(const Activity& a, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("activityEntry"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, metrics::space2, 0, metrics::space2);
    l->setSpacing(metrics::space3);
    const activity::Badge badge = activity::badgeOf(a.module);
    auto* chip = new StatusChip(badge.label, badgeTone(badge.colour), row);
    chip->setObjectName(QStringLiteral("activityModule"));
    l->addWidget(chip, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    QLabel* action = text(a.action, row);
    Theme::setStyleClass(action, QStringLiteral("strong"));
    words->addWidget(action);
    words->addWidget(text(a.details, row));
    QLabel* who = text(activity::userText(a) + QStringLiteral("  \u2022  ") +
                           a.createdAt.toLocalTime().toString(QStringLiteral("HH:mm")),
                       row, "muted");
    who->setObjectName(QStringLiteral("activityUser"));
    words->addWidget(who);
    l->addLayout(words, 1);
    auto* status = new StatusChip(a.status.toUpper(),
                                  a.status == QLatin1String("success") ? Tone::Good : Tone::Bad, row);
    l->addWidget(status, 0, Qt::AlignTop);
    row->setAccessibleName(a.action + QStringLiteral(": ") + a.details);
    return row;
}

} // namespace

ActivityScreen::ActivityScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new ActivityModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("shield"), QStringLiteral("School Audit & Activity Logs"),
                                   this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaActivityLog"));
    setAccessibleName(QStringLiteral("Activity Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setSubtitle(
        QStringLiteral("Chronological security audit trail of staff actions and system events"));
    m_frame->addRefresh(QStringLiteral("Refresh Audit"), QStringLiteral("activityRefresh"));
    connect(m_frame->refreshButton(), &QPushButton::clicked, m_model, [this] { m_model->load(); });

    auto* bar = new Card;
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space2);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("activitySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search actions or staff name..."));
    m_search->setAccessibleName(QStringLiteral("Search activities"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &ActivityModel::setSearch);
    m_module = new QComboBox(bar);
    m_module->setObjectName(QStringLiteral("activityModuleFilter"));
    m_module->setAccessibleName(QStringLiteral("Module"));
    QList<choices::Entry> modules{{QStringLiteral("All Modules"), QStringLiteral("all")}};
    for (const QString& m : activity::modules())
        modules.append({activity::moduleLabel(m), m});
    choices::setEntries(m_module, QString(), modules);
    connect(m_module, &QComboBox::activated, this,
            [this](int i) { m_model->setModule(m_module->itemData(i).toString()); });
    m_status = new QComboBox(bar);
    m_status->setObjectName(QStringLiteral("activityStatusFilter"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    choices::setEntries(m_status, QString(),
                        {{QStringLiteral("All Statuses"), QStringLiteral("all")},
                         {QStringLiteral("Successful"), QStringLiteral("success")},
                         {QStringLiteral("Failed"), QStringLiteral("failed")}});
    connect(m_status, &QComboBox::activated, this,
            [this](int i) { m_model->setStatus(m_status->itemData(i).toString()); });
    m_count = text({}, bar, "muted");
    m_count->setObjectName(QStringLiteral("activityCount"));
    m_count->setWordWrap(false);
    row->addWidget(m_search, 1);
    row->addWidget(m_module);
    row->addWidget(m_status);
    row->addWidget(m_count);
    bar->body()->addLayout(row);
    m_frame->addBar(bar);
    m_frame->setLoadingText(QStringLiteral("Loading activity logs\u2026"));
    m_frame->setEmpty(QStringLiteral("No activities match your criteria"),
                      QStringLiteral("Try resetting search query or module filters"),
                      QStringLiteral("shield"));
    m_groups = new QWidget;
    m_groupsLayout = new QVBoxLayout(m_groups);
    m_groupsLayout->setContentsMargins(0, 0, 0, 0);
    m_groupsLayout->setSpacing(metrics::cardGap);
    m_frame->setContent(m_groups);
    Pagination* pager = m_frame->addPager();
    pager->setPageSizeChoice(true, {10, 20, 50});
    connect(pager, &Pagination::pageChanged, m_model, &ActivityModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &ActivityModel::setPageSize);
    connect(m_model, &ActivityModel::changed, this, &ActivityScreen::render);
    render();
    m_model->load();
}

void ActivityScreen::render() {
    const ActivityModel::State& s = m_model->state();
    m_frame->setOrigin(s.activities.origin);
    m_frame->setError(s.activities.error);
    m_frame->setRefreshing(s.activities.loading);
    m_frame->refreshButton()->setEnabled(!s.activities.loading);
    kit::setTextIfChanged(m_search, s.search);
    choices::select(m_module, s.module);
    choices::select(m_status, s.status);
    m_count->setText(activity::countText(s.total));
    const QList<Activity> shown = m_model->shown();
    if (!m_drawnOnce || !sameIds(m_drawn, shown)) {
        m_drawnOnce = true;
        m_drawn = shown;
        while (QLayoutItem* item = m_groupsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const activity::Group& g : activity::byDay(shown, QDate::currentDate())) {
            auto* card = new Card(g.title, m_groups);
            card->setObjectName(QStringLiteral("activityGroup"));
            for (const Activity& a : g.entries)
                card->addWidget(entryRow(a, card));
            m_groupsLayout->addWidget(card);
        }
    }
    m_frame->pager()->setState(s.page, int(s.total), s.pageSize);
    m_frame->showState(s.activities.loading && s.activities.items.isEmpty() ? kit::ScreenFrame::Shown::Loading
                       : shown.isEmpty()                                    ? kit::ScreenFrame::Shown::Empty
                                         : kit::ScreenFrame::Shown::Content);
}

} // namespace zentrova
