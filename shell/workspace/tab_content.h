#pragma once

#include "shell/workspace/screen_registry.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zentrova {

class WorkspaceStore;

// Shows the screen of the active tab. Only that screen exists: switching to a tab of another screen
// discards the old one and builds the new one afresh; tabs sharing a screen keep it. A tab that is not
// open to the signed-in user shows the dashboard.
class TabContent : public QWidget {
    Q_OBJECT
public:
    TabContent(WorkspaceStore& store, ScreenRegistry registry, QWidget* parent = nullptr, bool held = false);

    QWidget* currentScreen() const { return m_screen; }
    QString currentScreenKey() const { return m_key; }
    // The tab whose screen is shown (the dashboard when the active tab is not open to the user).
    QString shownTabId() const { return m_tabId; }
    QString shownTitle() const;

    // While held, no screen is built (the workspace is made ahead of a session that is not confirmed yet, and
    // a screen would start loading); releasing builds the active tab's screen.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }

    // The shown screen's action-strip actions, and running one.
    QStringList availableScreenActions() const;
    void runScreenAction(const QString& name);

signals:
    // A different screen is shown, or the shown one switched tabs.
    void screenChanged();

private:
    void sync();

    WorkspaceStore& m_store;
    ScreenRegistry m_registry;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_screen;
    bool m_held = false;
    QString m_key;
    QString m_tabId;
    QJsonObject m_params;
};

} // namespace zentrova
