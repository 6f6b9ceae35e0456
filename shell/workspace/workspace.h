#pragma once

#include "shell/workspace/screen_registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class CommandPalette;
class Sidebar;
class TabBar;
class TabContent;
class WorkspaceStore;

// The signed-in frame: a header slot across the top, the sidebar on the left, the tab bar above the
// scrolling screen area on the right, a footer slot across the bottom, and the command palette over all.
// Ctrl+K (Cmd+K on macOS) toggles the palette while the workspace is shown; Escape closes it.
class Workspace : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> syncDown; // the tab bar's "Refresh Overview" / "Refresh Page"
        std::function<void()>
            syncAll; // the palette's "Sync All School Data Now": replay the queue, then sync down
        bool holdScreens = false; // made ahead of the session: no screen until tabContent()->setHeld(false)
    };

    Workspace(WorkspaceStore& store, ScreenRegistry registry, Hooks hooks, QWidget* parent = nullptr);
    ~Workspace() override;

    // The workspace takes ownership; a previous header or footer is deleted.
    void setHeader(QWidget* header);
    void setFooter(QWidget* footer);
    QWidget* header() const { return m_header; }
    QWidget* footer() const { return m_footer; }

    Sidebar* sidebar() const { return m_sidebar; }
    TabBar* tabBar() const { return m_tabBar; }
    TabContent* tabContent() const { return m_content; }
    CommandPalette* commandPalette() const { return m_palette; }
    QScrollArea* contentArea() const { return m_scroll; }

    // Ctrl/Cmd + K in either case, without Alt.
    static bool isPaletteShortcut(const QKeyEvent& event);

    // Everything Tab visits, in reading order: header, sidebar, tabs, action strip, screen, footer.
    QList<QWidget*> tabStops() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WorkspaceStore& m_store;
    QPointer<WorkspaceStore> m_storeAlive; // the services may go before the window at exit
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    Sidebar* m_sidebar;
    TabBar* m_tabBar;
    TabContent* m_content;
    QScrollArea* m_scroll;
    CommandPalette* m_palette;
};

} // namespace zentrova
