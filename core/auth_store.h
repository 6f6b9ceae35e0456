#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

class ApiClient;
class OfflineCache;
class SchoolStore;
class SecureStorage;

// Who is signed in: the staff profile, the tokens, and the flags that pick the top-level screen.
// Only the three secure items survive a restart.
class AuthStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAccessTokenItem = "zentrova_access_token";
    static constexpr const char* kRefreshTokenItem = "zentrova_refresh_token";
    static constexpr const char* kProfileItem = "zentrova_staff_member";

    struct State {
        std::optional<QJsonObject> user;
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
        bool isAuthenticated = false;
        bool isAuthReady = false;
        bool isLoading = false;
        std::optional<QString> error;
    };

    // The offline write queue, reached through hooks so that this store does not own it.
    // `replay` must not be a capturing coroutine lambda: call a member coroutine from a plain lambda.
    struct QueueHooks {
        std::function<QCoro::Task<>()> replay;
        std::function<void()> clear;
    };

    AuthStore(SecureStorage& secure, OfflineCache& cache, SchoolStore& school, QObject* parent = nullptr);

    void setApiClient(ApiClient* client) { m_api = client; }
    void setQueueHooks(QueueHooks hooks) { m_queue = std::move(hooks); }
    const State& state() const { return m_state; }

    // Restores the session from the credential store; never raises.
    QCoro::Task<> initAuth();
    // Starts reading the stored session now, so that the credential store's round trips overlap whatever
    // comes before initAuth (the offline cache loading); initAuth then takes these reads.
    void prefetchStoredSession();
    // Signs in; returns the unwrapped sign-in payload or raises the API client's failure.
    QCoro::Task<QJsonValue> login(QString email, QString password);
    // The offline demo session: never contacts the service.
    QCoro::Task<> demoLogin();
    // Replays the queue when online, then wipes every local trace of the session; never raises.
    QCoro::Task<> logout();
    // Raises the API client's failure; on success the profile no longer demands a new password.
    QCoro::Task<> completePasswordUpdate(QString currentPassword, QString newPassword);
    QCoro::Task<> setTokens(QString accessToken, QString refreshToken);
    void clearError();

    bool hasFeature(const QString& feature) const;
    bool hasRole(const QStringList& roles) const;
    bool hasRole(const QString& role) const { return hasRole(QStringList{role}); }

    // The display name: `name`, else the non-empty name parts joined by one space, else the e-mail,
    // else "Staff Member".
    static QString displayName(const QJsonObject& staff);
    // The signed-in profile from the sign-in payload P and its staff record S.
    static QJsonObject buildProfile(const QJsonObject& payload, const QJsonObject& staff);
    // The first present noOfCa of the sign-in payload, or null.
    static QJsonValue resolveNoOfCa(const QJsonObject& payload, const QJsonObject& staff);
    static QJsonObject demoProfile();
    static constexpr const char* kDemoAccessToken = "demo-offline-access-token";
    static constexpr const char* kDemoRefreshToken = "demo-offline-refresh-token";

signals:
    void changed();

private:
    QCoro::Task<> storeSession(QString access, QString refresh, QJsonObject profile);
    QCoro::Task<> backgroundSettings(bool logFailure);

    struct StoredReads {
        QCoro::Task<std::optional<QString>> access;
        QCoro::Task<std::optional<QString>> refresh;
        QCoro::Task<std::optional<QString>> profile;
    };
    StoredReads readStoredSession();

    SecureStorage& m_secure;
    OfflineCache& m_cache;
    SchoolStore& m_school;
    ApiClient* m_api = nullptr;
    QueueHooks m_queue;
    State m_state;
    std::optional<StoredReads> m_prefetched;
};

} // namespace zentrova
