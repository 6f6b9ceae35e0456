#pragma once

#include "shell/dashboard/dashboard_charts.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class AppServices;

// What the dashboard shows, read from the stores at one moment.
struct DashboardInputs {
    QJsonObject user; // the signed-in profile; empty when nobody is signed in
    std::optional<QString> schoolName;
    std::optional<QString> currentSession;
    std::optional<QString> currentTerm;
    std::optional<QString> lastSyncTime;
    bool isOfflineMode = false;
    bool changesInMemoryOnly = false; // the queue could not be kept on disk
    bool isDashboardLoading = false;
    std::optional<QString> dashboardLoadError;
    QJsonObject overview;
    std::optional<QString> overviewCachedAt; // answered from the offline cache, cached then
    int queuedCount = 0;                     // every queued mutation, whatever its status
    QString baseUrl;
    bool syncing = false; // the screen's own "Sync Now" flag
};

// The six school-wide figures; a missing one counts as 0.
struct DashboardSummary {
    qint64 totalStudents = 0;
    qint64 activeStudents = 0;
    qint64 totalStaffs = 0;
    qint64 activeStaffs = 0;
    double totalFeesGenerated = 0;
    double totalExpenses = 0;
};

struct SummaryCardView {
    QString title;
    QString figure;
    QString beside; // empty: nothing beside the figure
    QString footer;
    QString tabId;
    QString icon;
    bool opens = false; // the tab is open to the user
};

struct ClassRowView {
    QString classCode;
    QString countText;  // "{n} students"
    double percent = 0; // 0..100 of the bar
};

struct ShortcutView {
    QString title;
    QString text;
    QString tabId;
    QString icon;
};

// Every text and figure of the dashboard, as plain values.
struct DashboardView {
    QString greeting;   // "Welcome back, {name}"
    QString roleBadge;  // in capitals
    QString schoolLine; // "{school} • Academic Session: {session} ({term})"
    QString syncButtonText;
    bool syncEnabled = true;

    bool offline = false;
    QString apiHost;
    QString offlineTextBefore; // the sentence before the host name
    QString pendingChip;       // offline only; empty when nothing is queued
    QString lastSyncedLine;    // offline, next to the chip
    QString onlineBaseUrl;     // online: the full base address
    QString lastUpdatedLine;   // online

    QString errorText; // empty: no error panel
    bool showLoadingPanel = false;

    QList<SummaryCardView> cards;
    QList<ClassRowView> classRows;
    bool showViewClasses = false;
    QList<ShortcutView> shortcuts;
    QString pendingSyncText; // "{n} Pending Sync"

    // The charts: gender split, fees and expenses by term, top students of the term.
    QList<ChartData> charts;
    bool chartsFromCache = false;
    QString chartsCachedAt; // ISO 8601
};

namespace dashboard {

inline constexpr int kMaxClassRows = 6;

QString greeting(const QJsonObject& user);
QString roleBadge(const QJsonObject& user);
QString schoolLine(const std::optional<QString>& schoolName, const std::optional<QString>& session,
                   const std::optional<QString>& term);
// Empty for an empty queue.
QString pendingChipText(int queued);
QString pendingSyncText(int queued);
QString lastSyncedLine(const std::optional<QString>& lastSyncTime);
QString lastUpdatedLine(const std::optional<QString>& lastSyncTime);

QString offlineHeading();
QString offlineTextBefore(); // the sentence before the host name
// The same when the queue lives in memory only: it must not promise that changes are stored.
QString offlineTextBeforeInMemory();
QString offlineTextAfter(); // after it
QString onlineText();       // before the base address
QString loadingText();
QString emptyDistributionTitle();
QString emptyDistributionText();
QString glanceTitle(); // "School at a glance"

DashboardSummary summaryOf(const QJsonObject& overview);
QList<SummaryCardView> summaryCards(const DashboardSummary& summary, const QJsonObject& user);
// The first six class entries in the order received, each bar against the total (or 1 when it is 0).
QList<ClassRowView> classRows(const QJsonObject& overview);
// The quick operations whose tab is open to the user.
QList<ShortcutView> shortcuts(const QJsonObject& user);

DashboardView view(const DashboardInputs& inputs);

} // namespace dashboard

// The dashboard's state and actions. Its own state is the "Sync Now" flag; everything else comes from the
// stores, and `changed` fires whenever any of them changes.
class DashboardModel : public QObject {
    Q_OBJECT
public:
    struct State {
        bool syncing = false;
    };

    explicit DashboardModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    DashboardInputs inputs() const;
    DashboardView view() const { return dashboard::view(inputs()); }
    AppServices& services() const { return m_services; }

    // The overview load, run when the screen opens.
    QCoro::Task<> load();
    // Replays the queue, syncs down, then reloads the overview, strictly in turn. False when refused
    // because a sequence is already running.
    QCoro::Task<bool> syncNow();
    // Opens a card's or shortcut's tab when it is open to the user.
    void openTab(const QString& tabId);

signals:
    void changed();

private:
    void setSyncing(bool syncing);

    AppServices& m_services;
    State m_state;
};

} // namespace zentrova
