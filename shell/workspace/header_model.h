#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class AppServices;

// What the header shows, read from the stores at one moment.
struct HeaderInputs {
    QJsonObject user;                  // the signed-in profile; empty when nobody is signed in
    std::optional<QJsonObject> school; // the school context's school record
    std::optional<QString> currentSession;
    std::optional<QString> currentTerm;
    std::optional<QString> lastSyncTime;
    bool isOfflineMode = false;
    int queuedCount = 0; // every queued mutation, whatever its status
    QString baseUrl;
    bool manualSyncing = false;
};

struct HeaderView {
    QString schoolName;
    QString periodLine; // empty: no second line
    bool showAddStudent = false;
    bool showAddFeePayment = false;

    bool offline = false;
    QString connectionText;
    QString connectionTooltip;
    QString queuePill; // offline with a non-empty queue only

    QString syncTooltip;
    bool syncEnabled = true;
    bool syncSpinning = false;
    bool syncDot = false; // the queue holds mutations

    QString initials;
    QString menuName;
    QString menuEmail;
    QString menuRole;
};

namespace header {

// The profile's school name when its `school` is a record with one, else the school context's, else
// "Zentrova School".
QString schoolName(const QJsonObject& user, const std::optional<QJsonObject>& school);
// "{session} • {term}"; empty when neither is known.
QString periodLine(const std::optional<QString>& session, const std::optional<QString>& term);
QString searchPlaceholder();
// The palette's key: "⌘K" on macOS, "Ctrl K" elsewhere.
QString searchShortcutHint();
QString connectionTooltip(bool offline, const QString& baseUrl);
QString syncTooltip(const QString& baseUrl, const std::optional<QString>& lastSyncTime);
// The first two characters of the name in capitals; without a name, those of the product name.
QString initials(const QJsonObject& user);
QString menuName(const QJsonObject& user);
QString menuRole(const QJsonObject& user);

HeaderView view(const HeaderInputs& inputs);

} // namespace header

// The header's state and actions. Its own state is the manual-sync mark; `changed` also fires whenever a
// store the header reads changes.
class HeaderModel : public QObject {
    Q_OBJECT
public:
    struct State {
        bool manualSyncing = false;
    };

    explicit HeaderModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    HeaderInputs inputs() const;
    HeaderView view() const { return header::view(inputs()); }

    // Replays the queue, then syncs down. False when refused because a manual sync is already running.
    QCoro::Task<bool> manualSync();
    QCoro::Task<> signOut();

    void openDashboard();
    void openPalette();
    void openAddStudent();
    void openAddFeePayment();
    void openNotifications();
    void openSettings();

signals:
    void changed();

private:
    void setManualSyncing(bool syncing);

    AppServices& m_services;
    State m_state;
};

} // namespace zentrova
