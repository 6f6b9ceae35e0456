#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

class ApiClient;
class LocalSettings;

// The school the signed-in user works in, as far as more than one screen needs it, plus the client-wide
// offline flag. Persists itself after every change and is laid over the stored copy at start.
class SchoolStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "zentrova-school-store";

    struct State {
        std::optional<QJsonObject> school;
        QJsonObject dashboardOverview = initialDashboardOverview();
        std::optional<QString> currentSession;
        std::optional<QString> currentTerm;
        QJsonArray classes;
        std::optional<QString> lastSyncTime;
        bool isOfflineMode = false;
        int noOfCa = 2;
        std::optional<QJsonObject> schoolSettings;
        std::optional<QJsonArray> examSettings;
        bool isDashboardLoading = false;
        std::optional<QString> dashboardLoadError;
        // When the overview shown was answered from the offline cache: the time it was cached (not
        // persisted).
        std::optional<QString> dashboardCachedAt;
    };

    // initialOffline: whether the operating system reports no network at start.
    SchoolStore(LocalSettings& settings, bool initialOffline, QObject* parent = nullptr);
    // As above, asking the operating system's hint only when there is no stored state to restore (loading
    // the system's network backend takes milliseconds at start).
    SchoolStore(LocalSettings& settings, const std::function<bool()>& initialOffline,
                QObject* parent = nullptr);

    void setApiClient(ApiClient* client) { m_api = client; }
    const State& state() const { return m_state; }

    void setSchool(std::optional<QJsonObject> school);
    void setDashboardOverview(QJsonObject overview);
    void setAcademicPeriod(std::optional<QString> session, std::optional<QString> term);
    void setClasses(QJsonArray classes);
    void setLastSyncTime(std::optional<QString> time);
    void setOfflineMode(bool offline);
    void setNoOfCa(const QJsonValue& value);

    // Loads /school-settings (else /exam-settings); returns the resulting noOfCa. Never raises.
    QCoro::Task<int> fetchSettings();
    // Loads the dashboard figures; a failure is kept in dashboardLoadError. Never raises.
    QCoro::Task<> fetchDashboardOverview();
    void incrementStudentCount(bool active = true);
    // `count` students at once, stored once.
    void addStudentCount(int count, bool active = true);

    // Removes the persisted copy and stops persisting until resumePersistence (the next sign-in); the values
    // in memory stay until next replaced.
    void removePersisted();
    void resumePersistence();

    // 3 for a value that equals 3 as a number, else 2.
    static int noOfCaRule(const QJsonValue& value);
    static QJsonObject initialDashboardOverview();
    // The OS network hint: true only when a backend reports the network as disconnected.
    static bool systemReportsOffline();

    static QJsonObject toJson(const State& state);
    // Stored fields laid over `base`; fields of the wrong type are skipped.
    static State fromJson(const QJsonObject& stored, State base);

signals:
    void changed();

private:
    bool m_persist = true;
    void commit();

    LocalSettings& m_settings;
    ApiClient* m_api = nullptr;
    State m_state;
};

} // namespace zentrova
