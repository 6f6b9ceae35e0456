/*
 * Builds a column of logo, scrolling entry list and footer, and keeps it in step with the
 * workspace store. Clicks call the store (openTab, toggleSidebar) and leave the widgets alone; the
 * store's changed signal runs render, which rebuilds the entries if their ids differ, marks the
 * active one, and redoes the width-dependent parts when the expanded state has flipped.
 * refreshLook redraws the logo after such a flip or a theme change.
 */
#include "shell/workspace/sidebar.h"

#include "core/navigation.h"
#include "core/workspace_store.h"
#include "shell/theme.h"
#include "shell/workspace/sidebar_button.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The selectors match object names set in the constructor; a name changed in one place only would
// silently lose its rule.
const StyleRules kStyle(QStringLiteral(
    "#zentrovaSidebar { background: @surface@; border: none; border-right: 1px solid @border@; }"
    "#zentrovaSidebarFooter { border-top: 1px solid @border@; }"
    "#zentrovaSidebar QScrollBar:vertical { width: 6px; margin: 2px 0; }"));

constexpr int kLogoHeight = 32;
constexpr int kMarkSize = 36;
constexpr int kSideMargin = 12;

} // namespace

Sidebar::Sidebar(WorkspaceStore& store, QWidget* parent)
    : QFrame(parent)
    , m_store(store)
    , m_logo(new QLabel(this))
    , m_caption(new QLabel(QStringLiteral("Zentrova Desktop"), this))
    , m_footer(new QWidget(this))
    , m_scroll(nullptr)
    , m_toggle(
          new SidebarButton(QStringLiteral("Collapse Sidebar"), QStringLiteral("chevron-left"), m_footer)) {
    setObjectName(QStringLiteral("zentrovaSidebar"));
    setAccessibleName(QStringLiteral("Navigation"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    m_logo->setAccessibleName(QStringLiteral("Zentrova"));
    m_logo->setFixedHeight(64);
    m_logo->setContentsMargins(kSideMargin + 4, 0, kSideMargin, 0);

    auto* entries = new QWidget;
    m_entryLayout = new QVBoxLayout(entries);
    m_entryLayout->setContentsMargins(kSideMargin, metrics::space1, kSideMargin, metrics::space2);
    m_entryLayout->setSpacing(2);
    // The stretch stays the last item and pushes the entries to the top; rebuildEntries inserts in
    // front of it.
    m_entryLayout->addStretch();
    auto* scroll = m_scroll = new QScrollArea(this);
    Theme::setStyleClass(scroll, QStringLiteral("plain"));
    // Lets the list follow the viewport's width, so the entries widen and narrow with the sidebar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the parentless list widget. The list already has its
    // layout here, as QScrollArea expects.
    scroll->setWidget(entries);

    Theme::setStyleClass(m_caption, QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_toggle->setShowsMarker(false);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { m_store.toggleSidebar(); });
    m_footer->setObjectName(QStringLiteral("zentrovaSidebarFooter"));
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(kSideMargin, metrics::space2, kSideMargin, metrics::space3);
    footer->setSpacing(metrics::space1);
    footer->addWidget(m_caption);
    footer->addWidget(m_toggle);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 1, 0); // the right border
    layout->setSpacing(0);
    layout->addWidget(m_logo);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_footer);

    connect(&m_store, &WorkspaceStore::changed, this, &Sidebar::render);
    connect(Theme::instance(), &Theme::changed, this, &Sidebar::refreshLook);
    // With the opposite of the store's state in m_expanded, render sees a flip; otherwise it would
    // return before setting the width, scroll bar policy, toggle and logo.
    m_expanded = !m_store.state().isSidebarExpanded; // force the first layout pass
    render();                                        // also draws the logo
}

// Calls made while hidden are dropped; showEvent makes up for them.
void Sidebar::revealActive() {
    // Entries just built or resized have their places only once the layout has run.
    if (!isVisible())
        return;
    if (QWidget* list = m_scroll->widget())
        list->layout()->activate();
    for (SidebarButton* b : std::as_const(m_buttons)) {
        if (b->isActive())
            m_scroll->ensureWidgetVisible(b, 0, metrics::space2);
    }
}

void Sidebar::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    revealActive();
}

// A lower window can push the active entry out of the viewport, so it is revealed again.
void Sidebar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    revealActive();
}

void Sidebar::render() {
    // Has to come first: the loop below must set the state of the new buttons, not of those about
    // to be deleted.
    rebuildEntries();
    const auto& state = m_store.state();
    const bool expandedChanged = m_expanded != state.isSidebarExpanded;
    m_expanded = state.isSidebarExpanded;
    for (SidebarButton* b : m_buttons) {
        b->setExpanded(m_expanded);
        // If the active tab has no entry of its own, no button is marked.
        b->setActive(b->property("navEntry").toString() == state.activeTabId);
    }
    // Other store changes do not scroll, so the list stays where the user left it.
    if (state.activeTabId != m_shownActive || expandedChanged) {
        m_shownActive = state.activeTabId;
        revealActive();
    }
    if (!expandedChanged)
        return;
    setFixedWidth(m_expanded ? metrics::sidebarWidth : metrics::sidebarCollapsedWidth);
    m_caption->setVisible(m_expanded);
    // The 72 px rail has no room for a scroll bar beside the icons; the wheel still scrolls it.
    m_scroll->setVerticalScrollBarPolicy(m_expanded ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_toggle->setExpanded(m_expanded);
    m_toggle->setLabel(m_expanded ? QStringLiteral("Collapse Sidebar") : QStringLiteral("Expand Sidebar"));
    m_toggle->setIconName(m_expanded ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"));
    // Collapsed, the toggle shows only its chevron: keep its name reachable as a tooltip.
    m_toggle->setToolTip(m_toggle->text());
    refreshLook();
}

void Sidebar::rebuildEntries() {
    const QList<NavEntry> visible = nav::sidebarEntries(m_store.profile());
    QStringList ids;
    for (const NavEntry& e : visible)
        ids.append(e.id);
    // Compares ids and their order. Equal lists keep their buttons, and with them the keyboard
    // focus and hover state.
    if (ids == m_entryIds)
        return;
    m_entryIds = ids;
    // A click on an entry may lead here (the profile changed): let the clicked button finish first.
    for (SidebarButton* b : std::as_const(m_buttons)) {
        // deleteLater acts only once control is back in the event loop, so the old button leaves
        // the layout and the screen now, before its replacements arrive.
        m_entryLayout->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    m_buttons.clear();
    for (const NavEntry& e : visible) {
        auto* b = new SidebarButton(e.label, e.icon);
        b->setProperty("navEntry", e.id);
        b->setObjectName(QStringLiteral("sidebar-") + e.id);
        b->setExpanded(m_expanded);
        // Copies for the click handler, which outlives the local list that e refers to.
        const QString id = e.id;
        const QString label = e.label;
        connect(b, &QAbstractButton::clicked, this, [this, id, label] { m_store.openTab(id, {label, {}}); });
        // count() - 1 is the stretch's index. The old buttons have left the layout, so the first
        // entry sees count 1 and goes to 0, the second sees 2 and goes to 1, which keeps the
        // order.
        m_entryLayout->insertWidget(m_entryLayout->count() - 1, b);
        // A layout skips hidden widgets, and a new child of a visible parent starts hidden. Shown
        // at once, the button already counts when revealActive runs the layout.
        b->show();
        m_buttons.append(b);
    }
}

void Sidebar::refreshLook() {
    const ThemeTokens& t = Theme::tokens();

    const qreal dpr = devicePixelRatioF();
    if (m_expanded) {
        // The wordmark for light backgrounds; on the dark surface the one drawn for dark backgrounds.
        const QString logo =
            t.dark ? QStringLiteral(":/logos/logo-dark.svg") : QStringLiteral(":/logos/logo-light.svg");
        m_logo->setPixmap(Theme::svgPixmap(logo, kLogoHeight, dpr));
        m_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_logo->setContentsMargins(kSideMargin + 4, 0, kSideMargin, 0);
    } else {
        m_logo->setPixmap(Theme::svgPixmap(QStringLiteral(":/logos/logo-mark.svg"), kMarkSize, dpr));
        m_logo->setAlignment(Qt::AlignCenter);
        // With the expanded margins, 16 left and 12 right, the centred mark would sit 2 px too far
        // right.
        m_logo->setContentsMargins(0, 0, 0, 0);
    }
}

} // namespace zentrova
