/*
 * Covers the workspace with a dimmed overlay and offers a searchable list of entries that open a
 * tab or start a sync. The store holds the open flag: whatever closes the palette just clears it
 * there, and followStore then hides the widget and hands the focus back. Data runs from the search
 * text and the store's profile through refilter into m_matches, and from there through rebuildRows
 * into one button per match. m_selected indexes both m_matches and m_rows, so the two lists must
 * keep the same order. No layout places the panel; relayout computes its rectangle.
 */
#include "shell/workspace/command_palette.h"

#include "core/workspace_store.h"
#include "shell/theme.h"
#include "shell/widgets/icon_label.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zentrova {

namespace {

constexpr int kRowHeight = 48;
// 48 * 7 + 16 = 352 pixels. A longer list scrolls inside the panel instead of making it taller.
constexpr int kMaxListHeight = kRowHeight * 7 + 16;

// The single arg() call fills both %1 places, so min-height and max-height follow kRowHeight, the
// same number relayout counts with.
const StyleRules
    kStyle(QStringLiteral(
               "#paletteCard { background: @surface@; border: 1px solid @border@; border-radius: 12px; }"
               "#paletteHead { border-bottom: 1px solid @border@; }"
               "#paletteFoot { border-top: 1px solid @border@; background: @surface-muted@;"
               " border-bottom-left-radius: 11px; border-bottom-right-radius: 11px; }"
               "#paletteSearch, #paletteSearch:focus, #paletteSearch:hover { border: none; background:"
               " transparent; padding: 0 4px; min-height: 40px; font-size: @fs-body-large@px; }"
               "QPushButton[paletteRow=\"true\"] { background: transparent; border: none; border-radius:"
               " 8px; padding: 0; min-height: %1px; max-height: %1px; text-align:"
               " left; }"
               "QPushButton[paletteRow=\"true\"]:hover { background: @surface-muted@; }"
               "QPushButton[paletteRow=\"true\"][selected=\"true\"] { background: @accent-soft@; }"
               "QLabel[paletteIcon=\"true\"] { background: @accent-soft@; border-radius: 8px; }"
               "QPushButton[paletteRow=\"true\"][selected=\"true\"] QLabel[paletteIcon=\"true\"] {"
               " background: @surface@; }"
               "QLabel[paletteTitle=\"true\"] { color: @text@; font-weight: 500; }"
               "QLabel[paletteCategory=\"true\"] { color: @text-muted@; background: @surface-muted@;"
               " border-radius: 9px; padding: 1px 8px; font-size: @fs-caption@px; font-weight: 500; }"
               "QLabel[paletteJump=\"true\"] { color: @text-muted@; font-size: @fs-caption@px; font-weight:"
               " 500; }")
               .arg(kRowHeight));

} // namespace

// m_list starts without a parent; the scroll area takes ownership of it in setWidget below.
CommandPalette::CommandPalette(WorkspaceStore& store, std::function<void()> syncAll, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_syncAll(std::move(syncAll))
    , m_panel(new QFrame(this))
    , m_search(new QLineEdit(m_panel))
    , m_close(new QPushButton(m_panel))
    , m_scroll(new QScrollArea(m_panel))
    , m_list(new QWidget)
    , m_empty(new QLabel(QStringLiteral("No matching pages or commands found."), m_list)) {
    setObjectName(QStringLiteral("zentrovaCommandPalette"));
    setAccessibleName(QStringLiteral("Command palette"));
    // An explicit hide keeps the overlay from appearing together with its parent. followStore
    // shows it once the store says so.
    hide();

    m_panel->setObjectName(QStringLiteral("paletteCard"));
    m_panel->setAccessibleName(QStringLiteral("Command palette"));

    // Head: search icon, the field, the close button.
    auto* head = new QWidget(m_panel);
    head->setObjectName(QStringLiteral("paletteHead"));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(metrics::space4, metrics::space2, metrics::space3, metrics::space2);
    headRow->setSpacing(metrics::space2);
    headRow->addWidget(new IconLabel(
        QStringLiteral("search"), 18, [](const ThemeTokens& t) { return t.textMuted; }, head));
    m_search->setObjectName(QStringLiteral("paletteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Type a command or search page..."));
    m_search->setAccessibleName(QStringLiteral("Search pages and commands"));
    m_search->setClearButtonEnabled(false);
    // The filter sees the arrow, Enter and Escape keys before the line edit does, so the list can
    // be driven while the focus stays in the field.
    m_search->installEventFilter(this);
    headRow->addWidget(m_search, 1);
    Theme::setStyleClass(m_close, QStringLiteral("icon"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setIconSize(QSize(metrics::iconSmall, metrics::iconSmall));
    headRow->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, [this] { m_store.setCommandPaletteOpen(false); });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // A new query starts again at the best match. refilter by itself resets the selection just
        // when it falls outside the new list.
        m_selected = 0;
        refilter();
    });

    // The entries.
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(metrics::space2, metrics::space2, metrics::space2, metrics::space2);
    m_listLayout->setSpacing(2);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(96);
    Theme::setStyleClass(m_empty, QStringLiteral("muted"));
    // The empty label and the stretch must remain the last two items of this layout: rebuildRows
    // inserts new rows at count() - 2, directly before them.
    m_listLayout->addWidget(m_empty);
    m_listLayout->addStretch();
    Theme::setStyleClass(m_scroll, QStringLiteral("plain"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_list);

    // Foot: the two hints.
    auto* foot = new QWidget(m_panel);
    foot->setObjectName(QStringLiteral("paletteFoot"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(metrics::space4, metrics::space2, metrics::space4, metrics::space2);
    auto* navigateHint = new QLabel(QStringLiteral("Navigate with mouse or keyboard"), foot);
    auto* escHint = new QLabel(QStringLiteral("ESC to close"), foot);
    for (QLabel* l : {navigateHint, escHint})
        Theme::setStyleClass(l, QStringLiteral("caption"));
    footRow->addWidget(navigateHint);
    footRow->addStretch();
    footRow->addWidget(escHint);

    auto* panelLayout = new QVBoxLayout(m_panel);
    // One pixel on each side keeps the children off the card's border. relayout adds the matching
    // 2 pixels to the panel's height.
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    // relayout asks items 0 and 2 of this layout for the head and foot heights, so the order head,
    // list, foot matters there too.
    panelLayout->addWidget(head);
    panelLayout->addWidget(m_scroll, 1);
    panelLayout->addWidget(foot);

    // A child widget doesn't follow its parent's size by itself; eventFilter watches for the
    // parent's resize and calls relayout.
    if (parent)
        parent->installEventFilter(this);
    connect(&m_store, &WorkspaceStore::changed, this, &CommandPalette::followStore);
    connect(Theme::instance(), &Theme::changed, this, [this] {
        refreshLook();
        // Rows are kept as long as their ids stay the same. A non-empty match list never equals
        // the cleared ids, so the rows are made anew under the new theme, at once when open or
        // else at the next opening.
        m_rowIds.clear();
        rebuildRows();
    });
    refreshLook();
    refilter();
    followStore();
}

QRect CommandPalette::panelGeometry() const {
    return m_panel->geometry();
}

// Runs on each store change, not just when the open flag flips. It compares the flag with the
// widget's real visibility, and returns when they already agree.
void CommandPalette::followStore() {
    const bool open = m_store.state().isCommandPaletteOpen;
    // The profile may have changed while the palette was closed.
    refilter();
    if (open == isVisible())
        return;
    if (open) {
        // Must be read before the search field takes the focus below, or closing would hand the
        // focus back to the palette's own field.
        m_previousFocus = QApplication::focusWidget();
        rebuildRows();
        // rebuildRows lays out just while the palette is visible, so the geometry is set here,
        // before show(), to have the first paint in the right place.
        relayout();
        show();
        raise();
        m_search->setFocus(Qt::PopupFocusReason);
        // The earlier query is still in the field; the cursor goes to its end without selecting
        // it, so typing extends the query.
        m_search->end(false);
    } else {
        hide();
        // m_previousFocus is a QPointer and turns null if that widget was destroyed meanwhile. A
        // widget that is no longer visible doesn't get the focus back either.
        if (m_previousFocus && m_previousFocus->isVisible())
            m_previousFocus->setFocus(Qt::PopupFocusReason);
        m_previousFocus = nullptr;
    }
}

// Recomputes the matches and keeps the selection where it is if that index still exists. With 3
// matches left, a selection of 5 becomes 0, while 2 stays.
void CommandPalette::refilter() {
    m_matches = nav::paletteMatches(m_store.profile(), m_search->text());
    if (m_selected >= m_matches.size())
        m_selected = 0;
    rebuildRows();
}

void CommandPalette::rebuildRows() {
    // Rows are widgets: they are built when the palette opens, not with the workspace.
    if (!m_store.state().isCommandPaletteOpen && !isVisible())
        return;
    QStringList ids;
    for (const PaletteEntry& e : m_matches)
        ids.append(e.id);
    // Store changes often leave the matches as they were. Comparing the ids, including their
    // order, then keeps the existing buttons and just refreshes the selection and the layout.
    if (ids != m_rowIds) {
        m_rowIds = ids;
        for (QPushButton* row : std::as_const(m_rows)) {
            m_listLayout->removeWidget(row);
            // This can run inside the clicked signal of one of these rows, since run changes the
            // store. Deleting the row directly would destroy the sender during its own signal, so
            // it is hidden now and deleted by the event loop later.
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        for (qsizetype i = 0; i < m_matches.size(); ++i) {
            const PaletteEntry& e = m_matches[i];
            auto* row = new QPushButton(m_list);
            row->setProperty("paletteRow", true);
            row->setProperty("paletteEntry", e.id);
            row->setObjectName(QStringLiteral("palette-") + e.id);
            row->setAccessibleName(e.title);
            row->setAccessibleDescription(e.category);
            // Clicking a row must not pull the focus out of the search field, where the list's
            // keys are handled.
            row->setFocusPolicy(Qt::NoFocus);
            row->setCursor(Qt::PointingHandCursor);
            row->setFixedHeight(kRowHeight); // the stylesheet says the same once the row is polished
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(metrics::space3, 0, metrics::space3, 0);
            layout->setSpacing(metrics::space3);
            auto* icon = new IconLabel(
                e.icon, metrics::iconSmall + 2, [](const ThemeTokens& t) { return t.accent; }, row);
            icon->setFixedSize(32, 32);
            icon->setProperty("paletteIcon", true);
            auto* title = new QLabel(e.title, row);
            title->setProperty("paletteTitle", true);
            auto* category = new QLabel(e.category, row);
            category->setProperty("paletteCategory", true);
            auto* jump = new QLabel(QStringLiteral("Jump ↵"), row);
            jump->setProperty("paletteJump", true);
            // Without this the icon and labels would be the mouse's target instead of the button
            // around them, which has to get the hover and the click.
            for (QWidget* w : std::initializer_list<QWidget*>{icon, title, category, jump})
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(icon);
            layout->addWidget(title, 1);
            layout->addWidget(category, 0, Qt::AlignVCenter);
            layout->addWidget(jump, 0, Qt::AlignVCenter);
            const int index = int(i);
            // The row remembers its position, not a copy of the entry, and looks it up when
            // clicked. The bounds check covers a list that has become shorter since.
            connect(row, &QPushButton::clicked, this, [this, index] {
                if (index < m_matches.size())
                    run(m_matches[index]);
            });
            // With just the label and the stretch present, count() is 2 and the first row lands at
            // 0; the next one finds 3 and lands at 1. Rows thus keep the order of m_matches.
            m_listLayout->insertWidget(m_listLayout->count() - 2, row);
            row->show(); // at once, so that the list's size counts it before the next paint
            m_rows.append(row);
        }
    }
    m_empty->setVisible(m_matches.isEmpty());
    refreshSelection();
    if (isVisible())
        relayout();
}

void CommandPalette::refreshSelection() {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool selected = i == m_selected;
        // A new row has no "selected" property, and an invalid value reads as false. The validity
        // check makes sure that it is still set once; after that, only rows whose state changes
        // are styled again.
        if (m_rows[i]->property("selected").toBool() != selected ||
            !m_rows[i]->property("selected").isValid())
            Theme::setStyleProperty(m_rows[i], "selected", selected);
    }
    if (isVisible() && m_selected >= 0 && m_selected < m_rows.size()) {
        m_list->layout()->activate(); // rows just added have no place yet
        m_scroll->ensureWidgetVisible(m_rows[m_selected], 0, 0);
    }
}

// Clamps instead of wrapping around. With 5 matches, Down on index 4 asks for 5 and stays at 4; Up
// on index 0 asks for -1 and stays at 0.
void CommandPalette::setSelectedIndex(int index) {
    if (m_matches.isEmpty())
        return;
    m_selected = std::clamp(index, 0, int(m_matches.size()) - 1);
    refreshSelection();
}

// With no matches m_selected is 0 and the size is 0, so Enter does nothing.
void CommandPalette::runSelected() {
    if (m_selected >= 0 && m_selected < m_matches.size())
        run(m_matches[m_selected]);
}

// `entry` may refer to an element of m_matches, which refilter replaces when the store reports a
// change. A sync closes the palette before it starts; other entries open their tab first and close
// afterwards.
void CommandPalette::run(const PaletteEntry& entry) {
    const PaletteEntry e = entry; // the list may be rebuilt by what follows
    if (e.kind == PaletteEntry::Kind::Sync) {
        m_store.setCommandPaletteOpen(false);
        // Calling an empty std::function would throw, so a palette built without a callback just
        // closes.
        if (m_syncAll)
            m_syncAll();
        return;
    }
    m_store.openTab(e.tabId, {e.tabTitle, {}});
    m_store.setCommandPaletteOpen(false);
}

void CommandPalette::relayout() {
    if (QWidget* p = parentWidget())
        setGeometry(p->rect());
    // Takes the available width, held between 320 and 640: 500 stays 500, 900 gives 640, and 250
    // gives 320.
    const int width = std::min(kPanelWidth, std::max(320, this->width() - 2 * metrics::space5));
    // Worked out from the fixed row height: rows added a moment ago are not polished or laid out yet.
    const QMargins margins = m_listLayout->contentsMargins();
    // Three rows need 3 * 48 + 2 * 2 = 148 pixels plus the margins. Ten need 498 and are cut to
    // kMaxListHeight. Without rows the empty label's minimum height counts instead.
    const int rows = int(m_matches.size());
    const int content =
        rows == 0 ? m_empty->minimumHeight() : rows * kRowHeight + (rows - 1) * m_listLayout->spacing();
    const int listHeight = std::min(kMaxListHeight, content + margins.top() + margins.bottom());
    const int headHeight = m_panel->layout()->itemAt(0)->sizeHint().height();
    const int footHeight = m_panel->layout()->itemAt(2)->sizeHint().height();
    // On an overlay 1000 pixels high the panel may take 800 and starts at 120. The top is fixed by
    // the overlay, not by the panel's height, so the search field doesn't move while the list
    // grows or shrinks.
    const int maxHeight = std::max(200, int(height() * 0.8));
    const int height = std::min(maxHeight, headHeight + listHeight + footHeight + 2);
    const int top = std::max(metrics::space5, int(this->height() * 0.12));
    const QRect panel((this->width() - width) / 2, top, width, height);
    if (panel == m_panel->geometry())
        return;
    // The shadow reaches past the panel, where moving the panel repaints nothing: repaint the old
    // and the new shadow, or a shrinking list leaves its earlier outline behind.
    update(shadowRect(m_panel->geometry()) | shadowRect(panel));
    m_panel->setGeometry(panel);
}

QRect CommandPalette::shadowRect(const QRect& panel) {
    // One pixel more for the antialiased edge.
    const int reach = kShadowSpread + 1;
    // With a reach of 13 and an offset of 8 the rectangle grows by 13 to the left and right, 5
    // upwards and 21 downwards. It must cover what paintEvent draws.
    return panel.adjusted(-reach, -reach + kShadowOffset, reach, reach + kShadowOffset);
}

void CommandPalette::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), t.scrim);
    // A soft shadow under the panel: 0 8 24 in the shadow colour, built from a few widening rings.
    const QRectF panel = QRectF(m_panel->geometry()).translated(0, kShadowOffset);
    QColor shadow = t.shadow;
    const int steps = 12;
    // Goes from the widest ring to the narrowest. At i = 12 the ring reaches 12 pixels past the
    // panel with a factor of 0.22 / 12; at i = 1 it reaches 1 pixel with the full 0.22. The rings
    // overlap, so the shadow darkens towards the panel. The corner radius grows with the reach to
    // keep the curves parallel.
    for (int i = steps; i >= 1; --i) {
        const qreal spread = 2.0 * kShadowSpread * i / steps;
        shadow.setAlphaF(t.shadow.alphaF() * 0.22 * (1.0 - qreal(i - 1) / steps));
        QPainterPath path;
        path.addRoundedRect(panel.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                            metrics::radiusCard + spread / 2, metrics::radiusCard + spread / 2);
        p.fillPath(path, shadow);
    }
}

void CommandPalette::mousePressEvent(QMouseEvent* event) {
    // Presses inside the panel that no child took arrive here too: only the backdrop closes.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        m_store.setCommandPaletteOpen(false);
    // Accepting the press stops it from travelling on to the parent widget beneath the overlay.
    event->accept();
}

// Handles Escape when the focus is on the close button, which passes the key up to its parents. In
// the search field eventFilter takes it first.
void CommandPalette::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_store.setCommandPaletteOpen(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    // While hidden there is nothing to do, as followStore lays out on opening. The event isn't
    // consumed, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        relayout();
    } else if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            setSelectedIndex(m_selected + 1);
            // Returning true keeps the key from the line edit; keys that reach the default branch
            // go on to it as normal typing.
            return true;
        case Qt::Key_Up:
            setSelectedIndex(m_selected - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runSelected();
            return true;
        case Qt::Key_Escape:
            m_store.setCommandPaletteOpen(false);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// With two stops, forward and backward lead to the same widget, so the direction is ignored.
// Returning true tells Qt that the focus has been moved, which keeps it from looking further in
// the workspace.
bool CommandPalette::focusNextPrevChild(bool) {
    // Tab stays inside the palette: the search field and the close button.
    QWidget* next = m_search->hasFocus() ? static_cast<QWidget*>(m_close) : m_search;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

// The icon is made with a fixed colour, so it has to be made again after a theme change.
void CommandPalette::refreshLook() {
    const ThemeTokens& t = Theme::tokens();
    m_close->setIcon(Theme::icon(QStringLiteral("x"), t.textMuted));
}

} // namespace zentrova
