#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zentrova {

class LocalSettings;

// The open tabs, the active tab, the sidebar's state and the command palette's visibility. The tabs and the
// sidebar state persist across restarts (and across users: signing out leaves them as they are).
class WorkspaceStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "zentrova-desktop-store";

    struct Tab {
        QString id;
        QString title;
        std::optional<QJsonObject> params; // set only when the tab is first opened
        bool closable = true;
        bool operator==(const Tab&) const = default;
    };

    struct State {
        QString activeTabId = QStringLiteral("dashboard");
        QList<Tab> openTabs = {dashboardTab()};
        bool isSidebarExpanded = true;
        bool isCommandPaletteOpen = false;
    };

    struct OpenTabOptions {
        QString title; // empty: the default title of the id
        std::optional<QJsonObject> params;
        // An open tab takes this title and these params instead of keeping its own (a score sheet chosen
        // while another one, or the results list, is shown in that tab).
        bool replace = false;
    };

    // The signed-in profile (empty when nobody is signed in); the access rule is applied to it.
    using ProfileProvider = std::function<QJsonObject()>;

    WorkspaceStore(LocalSettings& settings, ProfileProvider profile, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    QJsonObject profile() const;
    const Tab* tab(const QString& id) const;
    const Tab* activeTab() const { return tab(m_state.activeTabId); }

    void openTab(const QString& id);
    void openTab(const QString& id, const OpenTabOptions& options);
    // Opens (or focuses) the tab, then asks its screen to run one of its named actions ("add-student").
    // Not persisted: a restart never repeats it.
    void openTabAndRun(const QString& id, const QString& action);
    void closeTab(const QString& id);
    void setActiveTab(const QString& id);
    void toggleSidebar();
    void setSidebarExpanded(bool expanded);
    void toggleCommandPalette();
    void setCommandPaletteOpen(bool open);

    // The profile changed (sign-in, sign-out, new permissions): views re-apply the access rule.
    void refreshAccess();

    static Tab dashboardTab();
    static QJsonObject toJson(const State& state);
    // Stored fields laid over `base`; a field of the wrong type is skipped, tabs are made consistent.
    static State fromJson(const QJsonObject& stored, State base);

signals:
    void changed();
    // After openTabAndRun has made `tabId` the active tab.
    void screenActionRequested(const QString& tabId, const QString& action);

private:
    void commit(bool persist);

    LocalSettings& m_settings;
    ProfileProvider m_profile;
    State m_state;
};

} // namespace zentrova
