#include "shell/workspace/tab_content.h"

#include "core/navigation.h"
#include "core/workspace_store.h"
#include "shell/workspace/screen_actions.h"
#include "shell/workspace/screen_placeholder.h"

#include <QVBoxLayout>

namespace zentrova {

namespace {

QString iconFor(const QString& tabId) {
    if (const NavEntry* e = nav::navigationEntry(tabId))
        return e->icon;
    return tabId == QLatin1String("assessment") ? QStringLiteral("clipboard-list") : QStringLiteral("inbox");
}

} // namespace

TabContent::TabContent(WorkspaceStore& store, ScreenRegistry registry, QWidget* parent, bool held)
    : QWidget(parent)
    , m_store(store)
    , m_registry(std::move(registry))
    , m_layout(new QVBoxLayout(this)) {
    m_held = held;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_store, &WorkspaceStore::changed, this, &TabContent::sync);
    connect(&m_store, &WorkspaceStore::screenActionRequested, this,
            [this](const QString& tabId, const QString& action) {
                if (tabId == m_tabId)
                    runScreenAction(action);
            });
    sync();
}

QString TabContent::shownTitle() const {
    // The caption of the tab when it is the one shown, else the screen's default title.
    if (m_tabId == m_store.state().activeTabId) {
        if (const WorkspaceStore::Tab* t = m_store.tab(m_tabId))
            return t->title;
    }
    return nav::defaultTabTitle(m_tabId);
}

QStringList TabContent::availableScreenActions() const {
    const auto* actions = dynamic_cast<const ScreenActions*>(m_screen.data());
    return actions ? actions->availableScreenActions() : QStringList();
}

void TabContent::runScreenAction(const QString& name) {
    auto* actions = dynamic_cast<ScreenActions*>(m_screen.data());
    // Asks the screen again at the moment of running, so a name it no longer offers is ignored.
    if (actions && actions->availableScreenActions().contains(name))
        actions->runScreenAction(name);
}

void TabContent::setHeld(bool held) {
    if (m_held == held)
        return;
    m_held = held;
    if (!held)
        sync();
}

void TabContent::sync() {
    if (m_held)
        return;
    const auto& state = m_store.state();
    const QString tabId = nav::contentTabFor(m_store.profile(), state.activeTabId);
    const WorkspaceStore::Tab* tab = m_store.tab(tabId);
    const QJsonObject params = tab && tab->params ? *tab->params : QJsonObject();
    const QString key = nav::screenKeyForTab(tabId, params);

    if (m_screen && key == m_key) {
        if (tabId == m_tabId && params == m_params)
            return;
        m_tabId = tabId;
        m_params = params;
        if (auto* placeholder = qobject_cast<ScreenPlaceholder*>(m_screen.data()))
            placeholder->setScreenTitle(shownTitle(), iconFor(tabId));
        else if (auto* actions = dynamic_cast<ScreenActions*>(m_screen.data()))
            actions->showTab(tabId, params);
        emit screenChanged();
        return;
    }

    if (m_screen) {
        // The old screen may be inside one of its own handlers (a shortcut that opened this tab).
        QWidget* old = m_screen;
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_key = key;
    m_tabId = tabId;
    m_params = params;
    QPointer<TabContent> self(this);
    const auto actionsChanged = [self] {
        if (self)
            emit self->screenChanged();
    };
    QWidget* screen = m_registry.create(key, ScreenContext{&m_store, tabId, params, this, actionsChanged});
    if (!screen)
        screen = new ScreenPlaceholder(shownTitle(), iconFor(tabId));
    if (screen->parentWidget() != this)
        screen->setParent(this);
    m_screen = screen;
    m_layout->addWidget(screen);
    screen->show();
    emit screenChanged();
}

} // namespace zentrova
