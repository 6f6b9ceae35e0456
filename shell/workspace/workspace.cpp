#include "shell/workspace/workspace.h"

#include "shell/workspace/header.h"
#include "shell/workspace/screen_actions.h"

#include "core/workspace_store.h"
#include "shell/theme.h"
#include "shell/workspace/command_palette.h"
#include "shell/workspace/sidebar.h"
#include "shell/workspace/tab_bar.h"
#include "shell/workspace/tab_content.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace zentrova {

namespace {

// The second selector reaches through the scroll area's viewport to the content widget inside it.
const StyleRules kStyle(
    QStringLiteral("#zentrovaWorkspace { background: @bg@; }"
                   "#zentrovaContentArea, #zentrovaContentArea > QWidget > QWidget { background: @bg@; }"));

// Asks before a tab's unsaved work is discarded; Cancel is the default (Enter or Escape keeps the work).
QCoro::Task<bool> askToDiscard(QPointer<QWidget> parent, QString question) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Unsaved changes"), question,
                                QMessageBox::Discard | QMessageBox::Cancel, parent);
    box->setObjectName(QStringLiteral("discardUnsavedQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    const int result = co_await qCoro(box, &QMessageBox::finished);
    co_return result == QMessageBox::Discard;
}

} // namespace

Workspace::Workspace(WorkspaceStore& store, ScreenRegistry registry, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("zentrovaWorkspace"));
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_sidebar = new Sidebar(store, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("zentrovaContentArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Built in its final place: a styled subtree that is moved to another parent is styled all over again.
    m_content = new TabContent(store, std::move(registry), m_scroll->viewport(), hooks.holdScreens);
    m_scroll->setWidget(m_content);

    TabContent* content = m_content;
    m_tabBar =
        new TabBar(store,
                   TabBar::Hooks{hooks.syncDown, [content] { return content->availableScreenActions(); },
                                 [content](const QString& name) { content->runScreenAction(name); },
                                 [content] {
                                     return content->shownTitle();
                                 }},
                   this);
    connect(m_content, &TabContent::screenChanged, m_tabBar, &TabBar::refreshActions);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_tabBar);
    right->addWidget(m_scroll, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_sidebar);
    body->addLayout(right, 1);

    m_layout->addLayout(body, 1); // the header goes above, the footer below

    m_palette = new CommandPalette(store, std::move(hooks.syncAll), this);

    auto* closeTab = new QAction(QStringLiteral("Close Tab"), this);
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!keys.contains(k))
            keys.append(k);
    }
    closeTab->setShortcuts(keys);
    closeTab->setShortcutContext(Qt::WindowShortcut);
    connect(closeTab, &QAction::triggered, this, [this] {
        if (!m_store.state().isCommandPaletteOpen)
            m_store.closeTab(m_store.state().activeTabId);
    });
    addAction(closeTab);

    m_storeAlive = &m_store;
    QPointer<QWidget> self(this);
    m_store.setDiscardConfirmation(
        [self](QString question) { return askToDiscard(self, std::move(question)); });

    qApp->installEventFilter(this);
}

Workspace::~Workspace() {
    if (m_storeAlive)
        m_storeAlive->setDiscardConfirmation({});
    qApp->removeEventFilter(this);
}

// Replaces and deletes the previous header; null just removes it. The layout makes the new one a
// child of the workspace.
void Workspace::setHeader(QWidget* header) {
    delete m_header;
    m_header = header;
    if (header)
        m_layout->insertWidget(0, header);
    // "+ Fee Payment" opens the fees tab (the header's own handler, which runs first), then its action.
    if (auto* h = qobject_cast<Header*>(header)) {
        // Qt calls slots in the order they were connected, so the header must have connected its
        // own handler before it is passed in. Otherwise the action would go to the screen shown
        // before the fees tab opened.
        TabContent* content = m_content;
        connect(h->addFeePaymentButton(), &QPushButton::clicked, content,
                [content] { content->runScreenAction(QString::fromLatin1(screen_action::kRecordPayment)); });
    }
    // A newly added sibling is stacked above the older ones and would cover the palette.
    m_palette->raise();
}

void Workspace::setFooter(QWidget* footer) {
    delete m_footer;
    m_footer = footer;
    if (footer)
        m_layout->addWidget(footer);
    m_palette->raise();
}

bool Workspace::isPaletteShortcut(const QKeyEvent& event) {
    // On macOS Qt reports Cmd as the control modifier.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Shift and keypad are masked out, so Ctrl+Shift+K counts too, while Ctrl+Alt+K does not.
    return event.key() == Qt::Key_K && mods == Qt::ControlModifier;
}

bool Workspace::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // An application filter also sees events for objects that are not widgets, which must be ruled
    // out before the cast.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && isVisible() &&
        watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys typed in another window, such as a dialog, are left alone. The top-level window
        // itself is accepted because it receives the keys when none of its children has focus.
        if (target->window() == window() && (target == this || isAncestorOf(target) || target == window())) {
            if (isPaletteShortcut(*key)) {
                // Claim the key ahead of any window shortcut, then take the press before the focused field
                // sees it (Ctrl+K would delete to the end of its line).
                if (type == QEvent::ShortcutOverride) {
                    // Accepting the override makes Qt deliver the key as an ordinary press, which
                    // comes back through this filter.
                    event->accept();
                    return true;
                }
                // Holding the keys down would flip the palette open and shut; repeats are
                // swallowed without toggling.
                if (!key->isAutoRepeat())
                    m_store.toggleCommandPalette();
                return true;
            }
            // With the palette closed, Escape goes on to the focused widget.
            if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape &&
                m_store.state().isCommandPaletteOpen) {
                m_store.setCommandPaletteOpen(false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> Workspace::tabStops() const {
    // Parts are built, rebuilt and handed in at different times, so the window's focus chain mixes
    // them; keep each part's own order and put the parts in the order the layout reads.
    const QList<QWidget*> parts{
        m_header, m_sidebar, m_tabBar->tabRow()->parentWidget(), m_tabBar->actionStrip(), m_scroll, m_footer};
    QList<QList<QWidget*>> byPart(parts.size());
    QWidget* top = window();
    // The focus chain is a ring, so the walk ends when it is back at the window.
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        // Skips what Tab could not land on; a widget with a focus proxy passes focus on to
        // another.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(top) || w->focusProxy())
            continue;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Header and footer may be null. The first matching part takes the widget, so it is
            // listed once, and widgets outside the parts, such as the palette's, are left out.
            if (parts[i] && (parts[i] == w || parts[i]->isAncestorOf(w))) {
                byPart[i].append(w);
                break;
            }
        }
    }
    QList<QWidget*> stops;
    for (const QList<QWidget*>& part : byPart)
        stops += part;
    return stops;
}

bool Workspace::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = tabStops();
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    // Focus outside the listed stops, in the palette for instance, moves by Qt's own order.
    if (at < 0 || stops.isEmpty())
        return QWidget::focusNextPrevChild(next);
    // Adding the size keeps the step back from going negative: with 5 stops, back from 0 gives (0
    // - 1 + 5) % 5 = 4, and forward from 4 gives 10 % 5 = 0.
    const qsizetype to = (at + (next ? 1 : -1) + stops.size()) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Workspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_palette->setGeometry(rect());
}

} // namespace zentrova
