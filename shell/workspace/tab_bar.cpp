/*
 * Draws the row of open tabs and, below it, a strip of action buttons for the content on show.
 * Clicks on tabs only call the WorkspaceStore, whose changed signal leads back to render(), so the
 * store stays the single source of what is open and active. render() builds the tab widgets, then
 * updates their texts and active marks, then builds the strip; both builders compare a signature
 * first and keep the widgets when nothing they show has changed. m_tabFrames and m_captions run
 * parallel to the store's openTabs, and the code that indexes them depends on that order.
 * m_followActive decides whether the row keeps scrolling to the active tab, and m_holdingWidth
 * whether it keeps its width after a close by mouse.
 */
#include "shell/workspace/tab_bar.h"

#include "core/navigation.h"
#include "core/workspace_store.h"
#include "shell/theme.h"
#include "shell/workspace/screen_actions.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zentrova {

namespace {

// The rules pick widgets by dynamic properties such as tabItem and active, so the names set in the
// code below must match these selectors. A focused caption swaps 2px of padding for its 2px border
// (10 to 8 on the right, 14 to 12 on the left), which keeps its text from moving when focus
// arrives.
const StyleRules kStyle(QStringLiteral(
    "#zentrovaTabBar { background: @surface@; }"
    "#zentrovaTabRow { background: @surface@; border-bottom: 1px solid @border@; }"
    "QFrame[tabItem=\"true\"] { background: transparent; border: none; border-bottom: 2px solid"
    " transparent; border-top-left-radius: 8px; border-top-right-radius: 8px; }"
    "QFrame[tabItem=\"true\"]:hover { background: @surface-muted@; }"
    "QFrame[tabItem=\"true\"][active=\"true\"] { background: @accent-soft@; border-bottom-color:"
    " @accent@; }"
    "QPushButton[tabCaption=\"true\"] { background: transparent; border: none; border-radius:"
    " 6px; color: @text-muted@; padding: 0 10px 0 14px; min-height: 30px; text-align: left; }"
    "QPushButton[tabCaption=\"true\"]:hover { color: @text@; background: transparent; }"
    "QPushButton[tabCaption=\"true\"]:focus { border: 2px solid @accent@; padding: 0 8px 0 12px; }"
    "QPushButton[tabCaption=\"true\"][active=\"true\"] { color: @accent@; }"
    "QPushButton[tabClose=\"true\"] { background: transparent; border: none; border-radius: 11px;"
    " padding: 0; min-height: 22px; min-width: 22px; }"
    "QPushButton[tabClose=\"true\"]:hover { background: @border@; }"
    "QPushButton[tabClose=\"true\"]:focus { border: 2px solid @accent@; }"
    "QToolButton[tabScroll=\"true\"] { background: transparent; border: none; border-radius: 6px;"
    " min-width: 24px; min-height: 28px; }"
    "QToolButton[tabScroll=\"true\"]:hover { background: @surface-muted@; }"
    "QToolButton[tabScroll=\"true\"]:focus { border: 2px solid @accent@; }"
    "QToolButton[tabScroll=\"true\"]::menu-indicator { image: none; width: 0; }"
    "#zentrovaActionStrip { background: @surface@; border-bottom: 1px solid @border@; }"
    "QPushButton[stripButton=\"true\"] { min-height: 28px; padding: 0 12px; font-size:"
    " @fs-label@px; }"
    "QPushButton[stripButton=\"true\"]:focus { min-height: 26px; padding: 0 11px; }"));

constexpr int kTabHeight = 40;
// Marks strip buttons that open a tab; a shortcut to the students tab carries the stripAction
// "open:students".
constexpr const char* kOpenPrefix = "open:";

// The active caption is heavier and therefore wider, so a text must be measured with the same font
// it is shown in.
QFont captionFont(bool active) {
    QFont f = Theme::font(TextRole::Body);
    f.setWeight(active ? QFont::DemiBold : QFont::Medium);
    return f;
}

constexpr int kStripIcon = 14;
constexpr int kIconGap = 6;

// The style leaves almost no room between a button's icon and its text: draw the gap into the icon.
QIcon paddedIcon(const QIcon& icon, qreal dpr) {
    // Builds a canvas wider than the icon, with the spare room on the right left transparent. At a
    // pixel ratio of 2, the 20 by 14 canvas is 40 by 28 real pixels, and the icon fills the left
    // 28.
    QIcon out;
    // The disabled look is painted from the source icon too, instead of being left to Qt to derive
    // from the padded picture.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap canvas(QSize(kStripIcon + kIconGap, kStripIcon) * dpr);
        // Must be set before the painter starts, so that the rectangle below counts in logical
        // units.
        canvas.setDevicePixelRatio(dpr);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        icon.paint(&p, QRect(0, 0, kStripIcon, kStripIcon), Qt::AlignCenter, mode);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        out.addPixmap(canvas, mode);
    }
    return out;
}

// Widgets may be mid-signal (a click that changed the store): hide now, delete once control returns.
void retire(QWidget* w) {
    // Taking the parent away also removes the widget from its layout at once, so the old widgets
    // take no room beside the new ones while they wait for deletion.
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

} // namespace

// m_tabRow starts without a parent because setWidget() below hands it to the scroll area, which
// then owns it.
TabBar::TabBar(WorkspaceStore& store, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_hooks(std::move(hooks))
    , m_scroll(new QScrollArea(this))
    , m_left(new QToolButton(this))
    , m_right(new QToolButton(this))
    , m_allTabs(new QToolButton(this))
    , m_allTabsMenu(new QMenu(this))
    , m_tabRow(new QWidget)
    , m_strip(new QWidget(this)) {
    setObjectName(QStringLiteral("zentrovaTabBar"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_tabRow->setObjectName(QStringLiteral("zentrovaTabList"));
    m_tabLayout = new QHBoxLayout(m_tabRow);
    m_tabLayout->setContentsMargins(metrics::space3, 6, metrics::space3, 0);
    m_tabLayout->setSpacing(2);
    // This stretch stays the last item and pushes the tabs to the left; new frames go in at
    // count() - 1, just before it.
    m_tabLayout->addStretch();
    Theme::setStyleClass(m_scroll, QStringLiteral("plain"));
    m_scroll->setAccessibleName(QStringLiteral("Open tabs"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Many tabs scroll sideways with the wheel; a scroll bar would cover the captions.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel and leave events arrive at the viewport, not at the scroll area itself; eventFilter()
    // handles both.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setWidget(m_tabRow);
    // The extra 6 is the row's top margin, so a tab of 40 fits exactly in 46.
    m_scroll->setFixedHeight(kTabHeight + 6);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    // Arrows for the mouse when the tabs overflow (the keyboard reaches every caption with Tab), and a
    // menu of every open tab for both.
    for (QToolButton* b : {m_left, m_right, m_allTabs}) {
        b->setProperty("tabScroll", true);
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(metrics::iconSmall, metrics::iconSmall));
    }
    for (auto [b, name] : {std::pair{m_left, "Scroll tabs left"}, std::pair{m_right, "Scroll tabs right"}}) {
        b->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow down repeats clicked, so the row keeps scrolling.
        b->setAutoRepeat(true);
        b->setToolTip(QString::fromLatin1(name));
        b->setAccessibleName(QString::fromLatin1(name));
    }
    m_left->setObjectName(QStringLiteral("tabScrollLeft"));
    m_right->setObjectName(QStringLiteral("tabScrollRight"));
    m_allTabs->setObjectName(QStringLiteral("allTabs"));
    m_allTabs->setToolTip(QStringLiteral("All open tabs"));
    m_allTabs->setAccessibleName(QStringLiteral("All open tabs"));
    m_allTabs->setPopupMode(QToolButton::InstantPopup);
    m_allTabs->setMenu(m_allTabsMenu);
    m_allTabsMenu->setTitle(QStringLiteral("All open tabs"));
    // The menu is filled each time it opens, so it needs no update when tabs change.
    connect(m_allTabsMenu, &QMenu::aboutToShow, this, &TabBar::fillAllTabsMenu);
    // Following has to stop first, or the next change of the scroll range would pull the row back
    // to the active tab. One click moves by half the widest caption, and the scroll bar itself
    // stops at its ends.
    const auto scrollBy = [this](int direction) {
        m_followActive = false;
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() + direction * kMaxCaptionWidth / 2);
    };
    connect(m_left, &QToolButton::clicked, this, [scrollBy] { scrollBy(-1); });
    connect(m_right, &QToolButton::clicked, this, [scrollBy] { scrollBy(1); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TabBar::refreshOverflow);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        refreshOverflow();
        // The row takes its new width (captions polished, tabs added) only after a render: keep the
        // newly active tab in view then too, until the user scrolls or closes a tab.
        if (m_followActive)
            revealActive();
    });
    auto* tabLine = new QWidget(this);
    tabLine->setObjectName(QStringLiteral("zentrovaTabRow"));
    tabLine->setAttribute(Qt::WA_StyledBackground);
    auto* tabLineLayout = new QHBoxLayout(tabLine);
    tabLineLayout->setContentsMargins(0, 0, metrics::space2, 0);
    tabLineLayout->setSpacing(2);
    // Only the scroll area stretches; the arrows and the menu button keep their size at the right
    // end.
    tabLineLayout->addWidget(m_scroll, 1);
    tabLineLayout->addWidget(m_left);
    tabLineLayout->addWidget(m_right);
    tabLineLayout->addWidget(m_allTabs);

    m_strip->setObjectName(QStringLiteral("zentrovaActionStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setAccessibleName(QStringLiteral("Tab actions"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(metrics::space4, metrics::space2, metrics::space4, metrics::space2);
    m_stripLayout->setSpacing(metrics::space2);
    // As in the tab row, buttons are inserted before this stretch.
    m_stripLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabLine);
    layout->addWidget(m_strip);

    connect(&m_store, &WorkspaceStore::changed, this, &TabBar::render);
    // Icons are drawn with theme colours when their widgets are built, so the signatures are
    // emptied to make render() build everything anew. refreshOverflow() does the same for the
    // arrows, which render() does not touch.
    connect(Theme::instance(), &Theme::changed, this, [this] {
        m_tabSignature.clear();
        m_stripSignature.clear();
        render();
        refreshOverflow();
    });
    // The connections above report later changes only, so the first state is drawn by hand.
    render();
    refreshOverflow();
}

// A narrower bar can push the active tab out of sight, so it is brought back even when the user
// had scrolled away from it.
void TabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshOverflow();
    revealActive();
}

// The arrows are shown only when the row is wider than its view, which is when the scroll range is
// above 0. At either end the arrow pointing further that way is disabled. The icons are fetched
// again on each call so that they take the current theme's colour.
void TabBar::refreshOverflow() {
    const ThemeTokens& t = Theme::tokens();
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    const bool overflow = bar->maximum() > 0;
    m_left->setVisible(overflow);
    m_right->setVisible(overflow);
    m_left->setEnabled(bar->value() > bar->minimum());
    m_right->setEnabled(bar->value() < bar->maximum());
    m_left->setIcon(Theme::icon(QStringLiteral("chevron-left"), t.textMuted));
    m_right->setIcon(Theme::icon(QStringLiteral("chevron-right"), t.textMuted));
    m_allTabs->setIcon(Theme::icon(QStringLiteral("chevron-down"), t.textMuted));
}

// The entries belong to the menu, so clear() deletes the old ones together with their connections.
void TabBar::fillAllTabsMenu() {
    m_allTabsMenu->clear();
    const auto& state = m_store.state();
    for (const WorkspaceStore::Tab& tab : state.openTabs) {
        // A doubled ampersand is shown as one; a single one would mark a shortcut key and vanish
        // from the title.
        QAction* a = m_allTabsMenu->addAction(QString(tab.title).replace(u'&', QStringLiteral("&&")));
        a->setCheckable(true);
        a->setChecked(tab.id == state.activeTabId);
        a->setData(tab.id);
        // A copy is needed: tab refers to the store's list, which may have changed by the time the
        // entry is chosen.
        const QString id = tab.id;
        connect(a, &QAction::triggered, this, [this, id] { m_store.setActiveTab(id); });
    }
}

// Finds the active tab by the id on its caption and scrolls to the whole frame, so the close
// button comes into view too. Does nothing when no caption carries that id.
void TabBar::revealActive() {
    const QString active = m_store.state().activeTabId;
    for (qsizetype i = 0; i < m_captions.size(); ++i) {
        if (m_captions[i]->property("tabId").toString() != active)
            continue;
        // Frames just built have their places only once the row's layout has run.
        m_tabRow->layout()->activate();
        m_scroll->ensureWidgetVisible(m_tabFrames[i], metrics::space3, 0);
    }
}

// The width has to be fixed before the tab is closed, since closing can rebuild the row and the
// old width would be lost.
void TabBar::closeByPointer(const QString& id) {
    // Keep the row as wide as it is while the pointer stays on it, so nothing scrolls and the next
    // tab's × slides in under the pointer; the row settles once the pointer leaves.
    m_tabRow->setMinimumWidth(m_tabRow->width());
    m_holdingWidth = true;
    m_store.closeTab(id);
}

// Runs on every leave of the view, so the flag limits it to the leave after a close by mouse. A
// minimum of 0 lets the layout set the width again.
void TabBar::releaseHeldWidth() {
    if (!m_holdingWidth)
        return;
    m_holdingWidth = false;
    m_tabRow->setMinimumWidth(0);
}

// Serves two kinds of watched object: the close buttons, told apart by their property, and the
// scroll area's viewport.
bool TabBar::eventFilter(QObject* watched, QEvent* event) {
    // The press comes before the button's clicked signal, so the mark is ready when the handler
    // reads it. A click raised without any press leaves it unset and counts as not by pointer.
    // Returning false lets the button handle the press as usual.
    if (watched->property("tabClose").toBool()) {
        // Whether the × is being clicked or pressed from the keyboard.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            watched->setProperty("pressedByPointer", event->type() == QEvent::MouseButtonPress);
        return false;
    }
    if (watched == m_scroll->viewport() && event->type() == QEvent::Leave) {
        releaseHeldWidth();
    } else if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        // An ordinary wheel reports 120 for one notch, so a notch moves the row by 60 pixels;
        // turning it up moves towards the first tab. A sideways delta is preferred when there is
        // one. The event ends here, so the scroll area does not act on it a second time.
        auto* wheel = static_cast<QWheelEvent*>(event);
        m_followActive = false;
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The limit is a width in pixels, not a number of characters, so the same title may be cut in the
// heavier active font and fit in the other.
QString TabBar::captionText(const QString& title, const QFont& font) {
    return QFontMetrics(font).elidedText(title, Qt::ElideRight, kMaxCaptionWidth);
}

// m_closers skips tabs that cannot be closed, so its positions do not match m_captions and the id
// has to be compared. Gives null for such a tab.
QPushButton* TabBar::closeButton(const QString& tabId) const {
    for (QPushButton* b : m_closers) {
        if (b->property("tabId").toString() == tabId)
            return b;
    }
    return nullptr;
}

// For when the answers of the hooks change without a change in the store; the tab row is not
// touched.
void TabBar::refreshActions() {
    rebuildStrip();
}

// The order matters: refreshTabStates() pairs captions with open tabs by position, which holds
// only after rebuildTabs() has caught up with the store. It also sets the captions' text and font,
// which new captions still lack.
void TabBar::render() {
    rebuildTabs();
    refreshTabStates();
    rebuildStrip();
}

// Replaces all the tab widgets when an id, a title or the order differs. The active tab is not
// part of the signature, so switching tabs keeps the widgets and only refreshTabStates() has work
// to do.
void TabBar::rebuildTabs() {
    QStringList signature;
    for (const WorkspaceStore::Tab& t : m_store.state().openTabs)
        signature << t.id << t.title;
    if (signature == m_tabSignature)
        return;
    m_tabSignature = signature;
    // Where the keyboard was in the row: it comes back to the same tab, or to the one that took the
    // place of a closed tab. Parked meanwhile, so losing the old widgets does not send focus elsewhere.
    QString focusTab;
    bool focusOnClose = false;
    // Stays at -1 when the focus is outside the row, and then nothing is given focus at the end.
    qsizetype focusIndex = -1;
    if (QWidget* f = QApplication::focusWidget(); f && m_tabRow->isAncestorOf(f)) {
        focusTab = f->property("tabId").toString();
        focusOnClose = f->property("tabClose").toBool();
        for (qsizetype i = 0; i < m_tabFrames.size(); ++i) {
            if (m_tabFrames[i]->isAncestorOf(f))
                focusIndex = i;
        }
        // The area's NoFocus policy only keeps Tab and mouse clicks out; focus set by code still
        // works.
        m_scroll->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* w : std::as_const(m_tabFrames))
        retire(w);
    m_tabFrames.clear();
    m_captions.clear();
    m_closers.clear();

    const ThemeTokens& tokens = Theme::tokens();
    for (const WorkspaceStore::Tab& t : m_store.state().openTabs) {
        auto* frame = new QFrame;
        frame->setProperty("tabItem", true);
        frame->setFixedHeight(kTabHeight);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, t.closable ? 6 : 0, 0);
        row->setSpacing(0);

        auto* caption = new QPushButton(frame);
        caption->setProperty("tabCaption", true);
        caption->setProperty("tabId", t.id);
        caption->setObjectName(QStringLiteral("tab-") + t.id);
        caption->setCursor(Qt::PointingHandCursor);
        caption->setAccessibleName(t.title);
        // The handlers keep their own copy of the id, because t refers to the store's list, which
        // a click may change.
        const QString id = t.id;
        connect(caption, &QPushButton::clicked, this, [this, id] { m_store.setActiveTab(id); });
        row->addWidget(caption);

        if (t.closable) {
            auto* close = new QPushButton(frame);
            close->setProperty("tabClose", true);
            close->setProperty("tabId", t.id);
            close->setIcon(Theme::icon(QStringLiteral("x"), tokens.textMuted));
            close->setIconSize(QSize(14, 14));
            close->setFixedSize(22, 22);
            close->setCursor(Qt::PointingHandCursor);
            close->setFocusPolicy(Qt::TabFocus); // a click closes without pulling focus into the row
            close->setToolTip(QStringLiteral("Close tab"));
            close->setAccessibleName(QStringLiteral("Close ") + t.title);
            // Closing never activates the tab first.
            close->installEventFilter(this);
            // A close by mouse holds the row's width, while a close from the keyboard lets it
            // shrink at once. Following is turned off so that the narrower row does not jump; if
            // the closed tab was the active one, refreshTabStates() sees the new active id and
            // turns it on again.
            connect(close, &QPushButton::clicked, this, [this, id, close] {
                m_followActive = false;
                if (close->property("pressedByPointer").toBool())
                    closeByPointer(id);
                else
                    m_store.closeTab(id);
            });
            row->addWidget(close);
            m_closers.append(close);
        }
        // Going in just before the stretch keeps the frames in the order of the store.
        m_tabLayout->insertWidget(m_tabLayout->count() - 1, frame);
        frame->show();
        m_tabFrames.append(frame);
        m_captions.append(caption);
    }
    if (focusIndex < 0)
        return;
    QPushButton* target = nullptr;
    for (QPushButton* c : std::as_const(m_captions)) {
        if (c->property("tabId").toString() == focusTab)
            target = c;
    }
    // The old position now belongs to the next tab. With A, B and C open, closing B at index 1
    // gives C, now at 1; closing C at index 2 is limited to 1 and gives B.
    if (!target && !m_captions.isEmpty()) // the focused tab was closed: its successor, or the last
        target = m_captions[std::min(focusIndex, m_captions.size() - 1)];
    // Focus that was on a close button goes to the close button of the new target, so several tabs
    // can be closed in a row from the keyboard. A target that has none gets the focus on its
    // caption.
    if (target && focusOnClose) {
        if (QPushButton* close = closeButton(target->property("tabId").toString()))
            target = close;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

// Brings the existing widgets up to date without creating any, so it can run on each change of the
// store.
void TabBar::refreshTabStates() {
    const auto& state = m_store.state();
    for (qsizetype i = 0; i < m_captions.size() && i < state.openTabs.size(); ++i) {
        const WorkspaceStore::Tab& t = state.openTabs[i];
        const bool active = t.id == state.activeTabId;
        QPushButton* caption = m_captions[i];
        // The font is chosen first because the heavier weight changes how much of the title fits.
        const QFont f = captionFont(active);
        caption->setFont(f);
        const QString text = captionText(t.title, f);
        // "&" would be taken as a mnemonic marker ("Results & Exams").
        caption->setText(QString(text).replace(u'&', QStringLiteral("&&")));
        // The full title is offered only when the caption was cut short.
        caption->setToolTip(text == t.title ? QString() : t.title);
        // A new caption has no active value, and that reads as false. Without the isValid() test
        // an inactive tab would never have the property set. The frame and the caption each have
        // their own active rule, so both are marked.
        if (caption->property("active").toBool() != active || !caption->property("active").isValid()) {
            Theme::setStyleProperty(caption, "active", active);
            Theme::setStyleProperty(m_tabFrames[i], "active", active);
        }
    }
    // Only a change of the active tab scrolls; closing another tab leaves the row where it is.
    if (state.activeTabId != m_revealedTab) {
        // Remembering the id lets later renders, such as one for a new title, leave the scroll
        // position alone. The row may not have its final width yet, so m_followActive repeats the
        // reveal when the scroll range changes.
        m_revealedTab = state.activeTabId;
        m_followActive = true;
        revealActive();
    }
}

// Calls add buttons from left to right. Each button goes on two lists: m_stripWidgets, which holds
// all that must be retired at the next rebuild, and m_actions, which holds buttons only.
QPushButton* TabBar::addStripButton(const QString& text, const QString& icon, const QString& action) {
    auto* b = new QPushButton(text, m_strip);
    b->setProperty("stripAction", action);
    b->setProperty("stripButton", true);
    b->setIcon(paddedIcon(Theme::icon(icon, Theme::tokens().textMuted), devicePixelRatioF()));
    // The size includes the transparent gap; with the bare icon size the padded picture would be
    // scaled down.
    b->setIconSize(QSize(kStripIcon + kIconGap, kStripIcon));
    b->setCursor(Qt::PointingHandCursor);
    m_stripLayout->insertWidget(m_stripLayout->count() - 1, b);
    b->show();
    m_stripWidgets.append(b);
    m_actions.append(b);
    return b;
}

// Chooses the buttons by the content on show and builds them only when something they depend on
// has changed.
void TabBar::rebuildStrip() {
    const QJsonObject profile = m_store.profile();
    // The content can differ from the active tab's own id for a given user, so the strip goes by
    // what the navigation resolves.
    const QString shown = nav::contentTabFor(profile, m_store.state().activeTabId);
    // A hook may be unset, and calling an empty function object throws, so each is tested before
    // use.
    const QStringList offered = m_hooks.screenActions ? m_hooks.screenActions() : QStringList();
    const QString screenTitle = m_hooks.screenTitle ? m_hooks.screenTitle() : nav::defaultTabTitle(shown);

    enum class Kind { Dashboard, Students, Fees, Other };
    Kind kind = Kind::Other;
    if (shown == QLatin1String("dashboard"))
        kind = Kind::Dashboard;
    else if (shown == QLatin1String("students"))
        kind = Kind::Students;
    else if (shown == QLatin1String("schoolfees") || shown == QLatin1String("payments"))
        kind = Kind::Fees;

    // Must hold everything the strip's look depends on, or a change would go unseen: the kind, the
    // title used in tooltips, whether syncing is possible, and the offered actions. The students
    // screen with the title "Students" and a sync hook starts as "1", "Students", "1".
    QStringList signature{QString::number(int(kind)), screenTitle, QString::number(bool(m_hooks.syncDown))};
    signature += offered;
    if (kind == Kind::Dashboard) {
        // The same ids as the shortcuts built below; a new shortcut needs its id here too, or a
        // change in the user's access would not redraw the strip.
        for (const char* id : {"students", "schoolfees", "classes"})
            signature << QString::number(nav::isTabOpenTo(profile, QString::fromLatin1(id)));
    }
    if (signature == m_stripSignature)
        return;
    m_stripSignature = signature;
    for (QWidget* w : std::as_const(m_stripWidgets))
        retire(w);
    m_stripWidgets.clear();
    m_actions.clear();

    // The handler reads the hook when clicked and tests it again, instead of relying on how it
    // stood when the button was built.
    const auto addSync = [this](const QString& text) {
        QPushButton* b = addStripButton(text, QStringLiteral("refresh-cw"), QStringLiteral("sync-down"));
        b->setEnabled(bool(m_hooks.syncDown));
        connect(b, &QPushButton::clicked, this, [this] {
            if (m_hooks.syncDown)
                m_hooks.syncDown();
        });
    };
    // Capturing profile by reference works because this helper runs only inside rebuildStrip().
    // The click handler outlives it and so keeps its own copy of the tab id.
    const auto addOpen = [this, &profile](const QString& text, const QString& icon, const QString& tabId) {
        // Shortcuts appear only when the tab they open is open to the user.
        if (!nav::isTabOpenTo(profile, tabId))
            return;
        QPushButton* b = addStripButton(text, icon, QString::fromLatin1(kOpenPrefix) + tabId);
        connect(b, &QPushButton::clicked, this, [this, tabId] { m_store.openTab(tabId); });
    };
    // Unlike a shortcut, an action the screen does not offer stays visible but disabled, with a
    // tooltip giving the reason. The names must equal those the screenActions hook returns, since
    // they are compared as plain text.
    const auto addScreenAction = [this, &offered, &screenTitle](const QString& text, const QString& icon,
                                                                const char* action) {
        const QString name = QString::fromLatin1(action);
        QPushButton* b = addStripButton(text, icon, name);
        const bool available = offered.contains(name);
        b->setEnabled(available);
        if (!available)
            b->setToolTip(QStringLiteral("Comes with the %1 screen in a later release.").arg(screenTitle));
        connect(b, &QPushButton::clicked, this, [this, name] {
            if (m_hooks.runScreenAction)
                m_hooks.runScreenAction(name);
        });
    };

    switch (kind) {
    case Kind::Dashboard: {
        // The label is put in before the buttons, so it stands leftmost. It joins m_stripWidgets
        // so that it is retired with them, but not m_actions, as it cannot be clicked.
        auto* label = new QLabel(QStringLiteral("Actions:"), m_strip);
        Theme::setStyleClass(label, QStringLiteral("label"));
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, label);
        label->show();
        m_stripWidgets.append(label);
        addSync(QStringLiteral("Refresh Overview"));
        addOpen(QStringLiteral("Enroll Student"), QStringLiteral("user-plus"), QStringLiteral("students"));
        addOpen(QStringLiteral("Collect Fees"), QStringLiteral("credit-card"), QStringLiteral("schoolfees"));
        addOpen(QStringLiteral("Manage Classes"), QStringLiteral("school"), QStringLiteral("classes"));
        break;
    }
    case Kind::Students:
        addScreenAction(QStringLiteral("Add Single Student"), QStringLiteral("user-plus"),
                        screen_action::kAddStudent);
        addScreenAction(QStringLiteral("Import Excel"), QStringLiteral("file-spreadsheet"),
                        screen_action::kImportStudents);
        addScreenAction(QStringLiteral("Export CSV"), QStringLiteral("file-down"),
                        screen_action::kExportStudents);
        break;
    case Kind::Fees:
        addScreenAction(QStringLiteral("Record Fee Payment"), QStringLiteral("hand-coins"),
                        screen_action::kRecordPayment);
        addScreenAction(QStringLiteral("Print Transactions"), QStringLiteral("printer"),
                        screen_action::kPrintTransactions);
        break;
    // Any content without buttons of its own still gets a refresh.
    case Kind::Other:
        addSync(QStringLiteral("Refresh Page"));
        break;
    }
}

} // namespace zentrova
