#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <any>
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

    // Work a tab's screen holds that is not saved yet. A screen exists only while its tab is active, so the
    // screen keeps its work here (`draft`, whatever the screen needs to show it again) and takes it back
    // when it is built again. Held in memory only, for the signed-in user, until the tab is closed, its
    // content replaced, or the user agrees to discard it.
    struct UnsavedWork {
        QString question; // "Discard the unsaved scores of Mathematics JSS 1 Gold?"
        std::any draft;
    };
    // Asks one question before unsaved work is discarded; true when the user agrees (Cancel is the default).
    using DiscardConfirmation = std::function<QCoro::Task<bool>(QString question)>;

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

    // The profile changed (sign-in, sign-out, new permissions): views re-apply the access rule. Unsaved
    // work of another user is dropped.
    void refreshAccess();

    // Closing a tab with unsaved work, or replacing its content (openTab with `replace` and other params),
    // asks through the confirmation first and does nothing when the user declines. Without a confirmation
    // (no window) the work is discarded.
    void setUnsavedWork(const QString& tabId, QString question, std::any draft);
    void clearUnsavedWork(const QString& tabId);
    const UnsavedWork* unsavedWork(const QString& tabId) const;
    bool hasUnsavedWork() const { return !m_unsaved.isEmpty(); }
    void setDiscardConfirmation(DiscardConfirmation confirm) { m_confirm = std::move(confirm); }
    // Before signing out or quitting: one question per tab with unsaved work (its tab shown), in tab order,
    // stopping at the first Cancel. True when everything may go; the work itself goes with the session.
    QCoro::Task<bool> confirmDiscardAll();

    static Tab dashboardTab();
    static QJsonObject toJson(const State& state);
    // Stored fields laid over `base`; a field of the wrong type is skipped, tabs are made consistent.
    static State fromJson(const QJsonObject& stored, State base);

signals:
    void changed();
    // A tab's unsaved work was set, replaced or dropped.
    void unsavedWorkChanged(const QString& tabId);
    // After openTabAndRun has made `tabId` the active tab.
    void screenActionRequested(const QString& tabId, const QString& action);

private:
    void commit(bool persist);
    void closeNow(const QString& id);
    void replaceNow(const QString& id, const OpenTabOptions& options);
    QCoro::Task<> askThen(QString tabId, std::function<void()> then);
    QString owner() const;

    LocalSettings& m_settings;
    ProfileProvider m_profile;
    State m_state;
    QHash<QString, UnsavedWork> m_unsaved;
    QString m_unsavedOwner; // the staff id the unsaved work belongs to
    DiscardConfirmation m_confirm;
    QSet<QString> m_asking; // tabs whose question is open: a second close or replace waits for it
};

} // namespace zentrova
