#include "shell/dashboard/dashboard_screen.h"

#include "core/app_services.h"
#include "core/school_store.h"
#include "shell/dashboard/chart_card.h"
#include "shell/dashboard/dashboard_model.h"
#include "shell/dashboard/glance_report.h"
#include "shell/dashboard/shortcut_button.h"
#include "shell/dashboard/summary_card.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/icon_spin.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/eliding_label.h"
#include "shell/workspace/fresh_style.h"
#include "shell/workspace/pulse_dot.h"
#include "shell/workspace/screen_registry.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The selectors go by object names and dynamic properties. Those set in this file, such as
// zentrovaDashboardPendingChip and classRow, must keep the same spelling in both places, or the
// rule silently stops matching.
const StyleRules kStyle(
    QStringLiteral("#zentrovaDashboardLastUpdated, #zentrovaDashboardLastSynced { font-size: @fs-caption@px;"
                   " font-weight: 500; }"
                   "#zentrovaDashboardPendingChip { background: @surface@; border: 1px solid @waiting@; }"
                   "QFrame[summaryCard=\"true\"][clickable=\"true\"]:hover { border-color: @accent@; }"
                   "QFrame[summaryCard=\"true\"]:focus { border: 2px solid @accent@; }"
                   "QPushButton[shortcut=\"true\"] { text-align: left; padding: 0; min-height: 56px;"
                   " border-radius: 10px; }"
                   "QPushButton[shortcut=\"true\"]:focus { padding: 0; }"
                   "#zentrovaDashboardViewClasses { color: @accent@; padding: 0 8px; min-height: 28px; }"
                   "QFrame[classRow=\"true\"] { background: transparent; border: none; }"));

// A progress bar takes whole numbers only. A thousand steps let it show tenths of a percent, so
// 33.3 percent becomes 333.
constexpr int kBarSteps = 1000;
// Widths of the screen at which the layout changes.
constexpr int kFourColumns = 1040;
constexpr int kTwoColumns = 600;
// All three limits are inclusive and are compared with the visible width less both page margins.
// Between 900 and 1039 the two panels stand side by side while the cards are still in two columns.
constexpr int kSideBySide = 900;

// Plain text is set explicitly because a QLabel otherwise guesses the format, and a school name or
// class code that looks like markup would be rendered instead of shown. An empty style class
// leaves the label unstyled, for callers that set a font or object name themselves.
QLabel* plainLabel(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    if (!styleClass.isEmpty())
        setFreshStyleClass(l, styleClass);
    return l;
}

// A panel in the theme's banner colours of its meaning.
QFrame* tonePanel(const char* name, Tone tone, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    setFreshStyleClass(f, QStringLiteral("banner"));
    setFreshStyleProperty(f, "tone", toneName(tone));
    return f;
}

} // namespace

DashboardScreen::DashboardScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , m_model(new DashboardModel(services, this)) {
    setObjectName(QStringLiteral("zentrovaDashboard"));
    setAccessibleName(QStringLiteral("School Dashboard"));

    m_error = new ErrorBanner(this);
    m_loading = new LoadingState(dashboard::loadingText(), this);
    m_loading->setMinimumHeight(240);

    m_figures = new QWidget(this);
    auto* figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(metrics::cardGap);
    m_cardGrid = new QGridLayout;
    m_cardGrid->setSpacing(metrics::cardGap);
    for (int i = 0; i < 4; ++i) {
        auto* card = new SummaryCard(m_figures);
        const int index = i;
        connect(card, &SummaryCard::activated, this, [this, index] {
            const DashboardView v = m_model->view();
            if (index < v.cards.size())
                m_model->openTab(v.cards[index].tabId);
        });
        m_cards.append(card);
    }
    figures->addLayout(m_cardGrid);
    m_panels = new QBoxLayout(QBoxLayout::LeftToRight);
    m_panels->setSpacing(metrics::cardGap);
    m_panels->addWidget(buildDistribution(), 2);
    m_panels->addWidget(buildQuickOperations(), 1);
    figures->addLayout(m_panels);
    figures->addWidget(buildCharts());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::pageMargin, metrics::pageMargin, metrics::pageMargin,
                               metrics::pageMargin);
    layout->setSpacing(metrics::cardGap);
    layout->addWidget(buildGreeting());
    layout->addWidget(buildConnection());
    layout->addWidget(m_error);
    layout->addWidget(m_loading);
    layout->addWidget(m_figures);
    layout->addStretch(1);

    connect(m_model, &DashboardModel::changed, this, &DashboardScreen::render);
    relayout();
    render();
    m_model->load();
}

void DashboardScreen::registerIn(ScreenRegistry& registry, AppServices& services) {
    // The factory keeps this pointer and may run much later, so the services must live as long as
    // the registry can create screens. The created screen belongs to the parent given in the
    // context.
    AppServices* s = &services;
    registry.add(QStringLiteral("dashboard"),
                 [s](const ScreenContext& context) { return new DashboardScreen(*s, context.parent); });
}

QWidget* DashboardScreen::buildGreeting() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("zentrovaDashboardGreeting"));
    // A very long name is cut rather than pushing the page wider than the window.
    m_greeting = new ElidingLabel(card);
    setFreshStyleClass(m_greeting, QStringLiteral("page-title"));
    m_role = new StatusChip(QString(), Tone::Info, card);
    m_schoolLine = plainLabel(QStringLiteral("muted"), card);
    m_schoolLine->setWordWrap(true);
    m_syncNow = new QPushButton(card);
    m_syncNow->setObjectName(QStringLiteral("zentrovaDashboardSync"));
    setFreshStyleClass(m_syncNow, QStringLiteral("primary"));
    m_syncNow->setCursor(Qt::PointingHandCursor);
    m_syncSpin = new IconSpin(m_syncNow, QStringLiteral("refresh-cw"), metrics::iconSmall,
                              [](const ThemeTokens& t) { return t.onAccent; });
    // The result is not needed: a click during a running sequence is refused by the model, and the
    // button is disabled then anyway.
    connect(m_syncNow, &QPushButton::clicked, this, [this] { m_model->syncNow(); });

    auto* title = new QHBoxLayout;
    title->setSpacing(metrics::space3);
    // Without a stretch of its own the greeting takes just the width it needs, and the stretch
    // behind the chip keeps the badge next to the name instead of at the far edge.
    title->addWidget(m_greeting, 0);
    title->addWidget(m_role, 0, Qt::AlignVCenter);
    title->addStretch();
    auto* words = new QVBoxLayout;
    words->setSpacing(metrics::space1);
    words->addLayout(title);
    words->addWidget(m_schoolLine);
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space4);
    row->addLayout(words, 1);
    row->addWidget(m_syncNow, 0, Qt::AlignVCenter);
    card->body()->addLayout(row);
    return card;
}

// Both panels are built up front and render() shows exactly one of them. The stack has no margins
// or spacing, so the hidden panel leaves no gap.
QWidget* DashboardScreen::buildConnection() {
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_offline = tonePanel("zentrovaDashboardOffline", Tone::Waiting, holder);
    m_offline->setAccessibleName(dashboard::offlineHeading());
    auto* warn = new IconLabel(
        QStringLiteral("triangle-alert"), metrics::iconMedium,
        [](const ThemeTokens& t) { return t.waiting.text; }, m_offline);
    m_offlineHeading = plainLabel(QString(), m_offline);
    m_offlineHeading->setText(dashboard::offlineHeading());
    QFont heading = Theme::font(TextRole::Body);
    heading.setWeight(QFont::DemiBold);
    m_offlineHeading->setFont(heading);
    m_offlineText = new QLabel(m_offline);
    // Rich text is needed for the fixed-width host name in the middle of the sentence. Every value
    // put into this label must therefore be escaped, as render() does.
    m_offlineText->setTextFormat(Qt::RichText);
    m_offlineText->setWordWrap(true);
    // Chip and sync time sit in a widget of their own because a layout cannot be hidden; render()
    // hides the row when nothing is queued.
    m_offlineQueueRow = new QWidget(m_offline);
    m_pendingChip = new StatusChip(QString(), Tone::Waiting, m_offlineQueueRow);
    // On the amber panel an amber chip would vanish: this one is drawn on the card colour.
    m_pendingChip->setObjectName(QStringLiteral("zentrovaDashboardPendingChip"));
    m_lastSynced = plainLabel(QString(), m_offlineQueueRow);
    m_lastSynced->setObjectName(QStringLiteral("zentrovaDashboardLastSynced"));
    auto* queueRow = new QHBoxLayout(m_offlineQueueRow);
    queueRow->setContentsMargins(0, metrics::space1, 0, 0);
    queueRow->setSpacing(metrics::space3);
    queueRow->addWidget(m_pendingChip);
    queueRow->addWidget(m_lastSynced);
    queueRow->addStretch();
    auto* offWords = new QVBoxLayout;
    offWords->setSpacing(metrics::space1);
    offWords->addWidget(m_offlineHeading);
    offWords->addWidget(m_offlineText);
    offWords->addWidget(m_offlineQueueRow);
    auto* offRow = new QHBoxLayout(m_offline);
    offRow->setContentsMargins(metrics::space4, metrics::space4, metrics::space4, metrics::space4);
    offRow->setSpacing(metrics::space3);
    offRow->addWidget(warn, 0, Qt::AlignTop);
    offRow->addLayout(offWords, 1);

    m_online = tonePanel("zentrovaDashboardOnline", Tone::Good, holder);
    m_onlineDot = new PulseDot([](const ThemeTokens& t) { return t.good.text; }, 8, m_online);
    m_onlineText = plainLabel(QString(), m_online);
    m_onlineText->setWordWrap(true);
    // Lets the user select and copy the server address.
    m_onlineText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lastUpdated = plainLabel(QString(), m_online);
    m_lastUpdated->setObjectName(QStringLiteral("zentrovaDashboardLastUpdated"));
    auto* onRow = new QHBoxLayout(m_online);
    onRow->setContentsMargins(metrics::space4, metrics::space3, metrics::space4, metrics::space3);
    onRow->setSpacing(metrics::space3);
    onRow->addWidget(m_onlineDot);
    onRow->addWidget(m_onlineText, 1);
    onRow->addWidget(m_lastUpdated);

    stack->addWidget(m_offline);
    stack->addWidget(m_online);
    return holder;
}

// Needs m_figures, which becomes the card's parent. Only the frame is built here; the rows come
// and go in renderClassRows().
QWidget* DashboardScreen::buildDistribution() {
    m_distribution = new Card(m_figures);
    m_distribution->setObjectName(QStringLiteral("zentrovaDashboardDistribution"));
    auto* title = plainLabel(QStringLiteral("card-title"), m_distribution);
    title->setText(QStringLiteral("Student Distribution By Class"));
    auto* subtitle = plainLabel(QStringLiteral("caption"), m_distribution);
    subtitle->setText(QStringLiteral("Enrollment counts per class & stream"));
    m_viewClasses = new QPushButton(QStringLiteral("View Classes \u2192"), m_distribution);
    m_viewClasses->setObjectName(QStringLiteral("zentrovaDashboardViewClasses"));
    setFreshStyleClass(m_viewClasses, QStringLiteral("ghost"));
    m_viewClasses->setCursor(Qt::PointingHandCursor);
    connect(m_viewClasses, &QPushButton::clicked, this,
            [this] { m_model->openTab(QStringLiteral("classes")); });

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(title);
    words->addWidget(subtitle);
    auto* head = new QHBoxLayout;
    head->addLayout(words, 1);
    head->addWidget(m_viewClasses, 0, Qt::AlignTop);
    m_distribution->body()->addLayout(head);

    // Starts empty and sits above the empty-state widget, so rows added later appear directly
    // under the heading.
    m_classLayout = new QVBoxLayout;
    m_classLayout->setSpacing(metrics::space3);
    m_distribution->body()->addLayout(m_classLayout);

    m_emptyDistribution = new QWidget(m_distribution);
    auto* empty = new QVBoxLayout(m_emptyDistribution);
    empty->setContentsMargins(0, metrics::space5, 0, metrics::space5);
    empty->setSpacing(metrics::space1);
    auto* emptyIcon = new IconLabel(
        QStringLiteral("chart-column"), 28, [](const ThemeTokens& t) { return t.textMuted; },
        m_emptyDistribution);
    auto* emptyTitle = plainLabel(QString(), m_emptyDistribution);
    emptyTitle->setText(dashboard::emptyDistributionTitle());
    emptyTitle->setAlignment(Qt::AlignCenter);
    QFont f = Theme::font(TextRole::Body);
    f.setWeight(QFont::Medium);
    emptyTitle->setFont(f);
    auto* emptyText = plainLabel(QStringLiteral("caption"), m_emptyDistribution);
    emptyText->setText(dashboard::emptyDistributionText());
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    empty->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    empty->addSpacing(metrics::space1);
    empty->addWidget(emptyTitle);
    empty->addWidget(emptyText);
    m_distribution->body()->addWidget(m_emptyDistribution);
    // The card can be stretched to the height of its neighbour; the spare room then goes below the
    // rows instead of between them.
    m_distribution->body()->addStretch(1);
    return m_distribution;
}

QWidget* DashboardScreen::buildQuickOperations() {
    m_quick = new Card(m_figures);
    m_quick->setObjectName(QStringLiteral("zentrovaDashboardQuick"));
    auto* title = plainLabel(QStringLiteral("card-title"), m_quick);
    title->setText(QStringLiteral("Quick Operations"));
    auto* tag = new StatusChip(QStringLiteral("Desktop Tools"), Tone::Info, m_quick);
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(tag);
    m_quick->body()->addLayout(head);

    // Filled by renderShortcuts(), since the buttons depend on which tabs the user may open.
    m_shortcutLayout = new QVBoxLayout;
    m_shortcutLayout->setSpacing(metrics::space2);
    m_quick->body()->addLayout(m_shortcutLayout);
    m_quick->body()->addStretch(1);

    auto* rule = new QFrame(m_quick);
    setFreshStyleClass(rule, QStringLiteral("rule"));
    m_quick->body()->addWidget(rule);
    auto* foot = new QHBoxLayout;
    auto* label = plainLabel(QStringLiteral("label"), m_quick);
    label->setText(QStringLiteral("Offline Actions:"));
    m_pendingSync = new StatusChip(QString(), Tone::Neutral, m_quick);
    foot->addWidget(label);
    foot->addStretch();
    foot->addWidget(m_pendingSync);
    m_quick->body()->addLayout(foot);
    return m_quick;
}

QWidget* DashboardScreen::buildCharts() {
    auto* holder = new QWidget(m_figures);
    holder->setObjectName(QStringLiteral("zentrovaDashboardCharts"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(metrics::space3);
    auto* title = plainLabel(QStringLiteral("card-title"), holder);
    title->setText(dashboard::glanceTitle());
    m_printReport = new QPushButton(QStringLiteral("Print Report"), holder);
    m_printReport->setObjectName(QStringLiteral("zentrovaDashboardPrintReport"));
    m_printReport->setIcon(Theme::icon(QStringLiteral("printer"), Theme::tokens().text));
    m_saveReport = new QPushButton(QStringLiteral("Save as PDF"), holder);
    m_saveReport->setObjectName(QStringLiteral("zentrovaDashboardSaveReport"));
    m_saveReport->setIcon(Theme::icon(QStringLiteral("download"), Theme::tokens().text));
    connect(m_printReport, &QPushButton::clicked, this,
            [this] { printDocument(this, report(), dashboard::glanceTitle()); });
    connect(m_saveReport, &QPushButton::clicked, this, [this] {
        saveDocumentAsPdf(this, report(), QStringLiteral("School at a glance"), dashboard::glanceTitle());
    });
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(m_printReport);
    head->addWidget(m_saveReport);
    column->addLayout(head);
    m_chartsOffline = new OfflineNotice(holder);
    m_chartsOffline->setNotice(false);
    column->addWidget(m_chartsOffline);
    m_chartGrid = new QGridLayout;
    m_chartGrid->setSpacing(metrics::cardGap);
    const DashboardView v = m_model->view();
    for (const ChartData& chart : v.charts)
        m_charts.append(new ChartCard(chart, holder));
    column->addLayout(m_chartGrid);
    return holder;
}

PrintDocument DashboardScreen::report() const {
    const DashboardView v = m_model->view();
    const std::optional<QJsonObject>& school = m_model->services().school().state().school;
    QString name = school ? school->value(QLatin1String("schoolName")).toString() : QString();
    if (name.isEmpty())
        name = QStringLiteral("Zentrova Institution");
    return dashboard::glanceReport(v, name, QDate::currentDate());
}

bool DashboardScreen::syncSpinning() const {
    return m_syncSpin->isSpinning();
}

void DashboardScreen::render() {
    const DashboardView v = m_model->view();
    m_greeting->setFullText(v.greeting);
    m_role->setText(v.roleBadge);
    m_schoolLine->setText(v.schoolLine);
    m_syncNow->setText(QLatin1Char(' ') + v.syncButtonText);
    m_syncNow->setAccessibleName(v.syncButtonText);
    m_syncNow->setEnabled(v.syncEnabled);
    m_syncSpin->setSpinning(!v.syncEnabled);

    setShown(m_offline, v.offline);
    setShown(m_online, !v.offline);
    if (v.offline) {
        const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        m_offlineText->setText(
            QStringLiteral("%1 <span style=\"font-family: '%2'; font-weight: 600;\">%3</span> %4")
                .arg(v.offlineTextBefore.toHtmlEscaped(), mono.toHtmlEscaped(), v.apiHost.toHtmlEscaped(),
                     dashboard::offlineTextAfter().toHtmlEscaped()));
        m_offlineText->setAccessibleName(v.offlineTextBefore + u' ' + v.apiHost + u' ' +
                                         dashboard::offlineTextAfter());
        setShown(m_offlineQueueRow, !v.pendingChip.isEmpty());
        m_pendingChip->setText(v.pendingChip);
        m_lastSynced->setText(v.lastSyncedLine);
    } else {
        m_onlineText->setText(dashboard::onlineText() + u' ' + v.onlineBaseUrl);
        m_lastUpdated->setText(v.lastUpdatedLine);
    }
    m_onlineDot->setPulsing(!v.offline);

    m_error->setMessage(v.errorText);
    setShown(m_loading, v.showLoadingPanel);
    setShown(m_figures, !v.showLoadingPanel);

    for (qsizetype i = 0; i < m_cards.size() && i < v.cards.size(); ++i)
        m_cards[i]->setView(v.cards[i]);
    renderClassRows(v);
    setShown(m_viewClasses, v.showViewClasses);
    renderShortcuts(v);
    for (qsizetype i = 0; i < m_charts.size() && i < v.charts.size(); ++i)
        m_charts[i]->setChart(v.charts[i]);
    m_chartsOffline->setNotice(v.chartsFromCache, QDateTime::fromString(v.chartsCachedAt, Qt::ISODateWithMs));
    m_pendingSync->setText(v.pendingSyncText);
    m_pendingSync->setTone(v.pendingSyncText.startsWith(u'0') ? Tone::Neutral : Tone::Waiting);
}

void DashboardScreen::renderClassRows(const DashboardView& v) {
    // Rows are rebuilt only when the count changes; texts and bars are updated in place.
    while (m_classRows.size() > v.classRows.size()) {
        // Taken from the end, so the remaining rows keep their index. The row leaves the list and
        // the layout before deleteLater(), which destroys it only once control is back in the
        // event loop.
        QFrame* row = m_classRows.takeLast();
        m_classLayout->removeWidget(row);
        row->deleteLater();
    }
    while (m_classRows.size() < v.classRows.size()) {
        auto* row = new QFrame(m_distribution);
        row->setProperty("classRow", true);
        auto* code = plainLabel(QString(), row);
        // The update loop below finds the parts of a row by the names classCode, count and bar and
        // uses the result unchecked, so a renamed part would lead to a null pointer there.
        code->setObjectName(QStringLiteral("classCode"));
        QFont f = Theme::font(TextRole::Body);
        f.setWeight(QFont::Medium);
        code->setFont(f);
        auto* count = plainLabel(QStringLiteral("muted"), row);
        count->setObjectName(QStringLiteral("count"));
        auto* bar = new QProgressBar(row);
        bar->setObjectName(QStringLiteral("bar"));
        bar->setRange(0, kBarSteps);
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        auto* words = new QHBoxLayout;
        words->addWidget(code, 1);
        words->addWidget(count);
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addLayout(words);
        layout->addWidget(bar);
        m_classLayout->addWidget(row);
        m_classRows.append(row);
    }
    // The two loops above have made both lists equally long, so one index is valid for both.
    for (qsizetype i = 0; i < v.classRows.size(); ++i) {
        const ClassRowView& r = v.classRows[i];
        QFrame* row = m_classRows[i];
        row->findChild<QLabel*>(QStringLiteral("classCode"))->setText(r.classCode);
        row->findChild<QLabel*>(QStringLiteral("count"))->setText(r.countText);
        auto* bar = row->findChild<QProgressBar*>(QStringLiteral("bar"));
        // Converts percent to bar steps: 25 gives 250, and 33.33 gives 333 after rounding.
        bar->setValue(qRound(r.percent * kBarSteps / 100.0));
        bar->setAccessibleName(r.classCode + QStringLiteral(": ") + r.countText);
        bar->setAccessibleDescription(QStringLiteral("%1 % of all students").arg(qRound(r.percent)));
    }
    setShown(m_emptyDistribution, v.classRows.isEmpty());
}

void DashboardScreen::renderShortcuts(const DashboardView& v) {
    QStringList ids;
    for (const ShortcutView& s : v.shortcuts)
        ids << s.tabId;
    // Most changes leave the set of shortcuts alone, and rebuilding the buttons each time would
    // take the keyboard focus from them. The order counts as well as the content. Titles and icons
    // are not compared, as they are fixed for a given tab.
    if (ids == m_shortcutIds)
        return;
    m_shortcutIds = ids;
    for (ShortcutButton* b : std::as_const(m_shortcuts)) {
        m_shortcutLayout->removeWidget(b);
        // Hidden at once because deleteLater() acts later; until then the old button would still
        // be painted over or under the new ones.
        b->hide();
        b->deleteLater();
    }
    m_shortcuts.clear();
    for (const ShortcutView& s : v.shortcuts) {
        auto* b = new ShortcutButton(s.icon, s.title, s.text, m_quick);
        // Copied for the handler, because s belongs to a view that is gone by the time of a click.
        const QString tabId = s.tabId;
        connect(b, &QPushButton::clicked, this, [this, tabId] { m_model->openTab(tabId); });
        m_shortcutLayout->addWidget(b);
        m_shortcuts.append(b);
    }
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void DashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Inside a scrolling area the screen is never narrower than its own minimum, so the columns follow the
    // visible width of the area instead.
    QWidget* viewport = nullptr;
    // Goes outward from the direct parent and stops at the first scrolling area, so with nested
    // areas the innermost one counts. Searching on each show rather than in the constructor also
    // covers a screen that was given another parent in the meantime.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            viewport = area->viewport();
            break;
        }
    }
    // Without this test every show would install the filter again. The old viewport is released
    // first, so its resizes no longer cause a layout here.
    if (viewport != m_viewport) {
        if (m_viewport)
            m_viewport->removeEventFilter(this);
        m_viewport = viewport;
        if (m_viewport)
            m_viewport->installEventFilter(this);
    }
    // The width may have changed while the screen was hidden, or another viewport may now supply
    // it.
    relayout();
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed. The base class decides the result, so the viewport still handles
    // its own resize.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void DashboardScreen::relayout() {
    const int w = (m_viewport ? m_viewport->width() : width()) - 2 * metrics::pageMargin;
    const int columns = w >= kFourColumns ? 4 : w >= kTwoColumns ? 2 : 1;
    if (columns != m_columns) {
        m_columns = columns;
        for (SummaryCard* c : std::as_const(m_cards))
            m_cardGrid->removeWidget(c);
        for (int c = 0; c < 4; ++c)
            m_cardGrid->setColumnStretch(c, c < columns ? 1 : 0);
        for (qsizetype i = 0; i < m_cards.size(); ++i)
            m_cardGrid->addWidget(m_cards[i], int(i) / columns, int(i) % columns);
    }
    const int chartColumns = w >= kFourColumns ? 3 : 1;
    if (chartColumns != m_chartColumns) {
        m_chartColumns = chartColumns;
        for (ChartCard* c : std::as_const(m_charts))
            m_chartGrid->removeWidget(c);
        for (int c = 0; c < 3; ++c)
            m_chartGrid->setColumnStretch(c, c < chartColumns ? 1 : 0);
        for (qsizetype i = 0; i < m_charts.size(); ++i)
            m_chartGrid->addWidget(m_charts[i], int(i) / chartColumns, int(i) % chartColumns);
    }
    const bool wide = w >= kSideBySide;
    if (wide != m_wide) {
        m_wide = wide;
        m_panels->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_panels->setStretch(0, wide ? 2 : 0);
        m_panels->setStretch(1, wide ? 1 : 0);
    }
}

} // namespace zentrova
