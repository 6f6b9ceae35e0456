#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "core/secure_storage.h"

#include <functional>
#include <optional>

#include "core/queued_mutation.h"

namespace zentrova {

class ApiClient;
class LocalSettings;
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
        // Why the sign-in screen is shown instead of the session (expired, keyring unusable, ...).
        std::optional<QString> notice;
        // The session could not be kept in the credential store: said once after sign-in.
        std::optional<QString> sessionNotKept;
    };

    // The offline write queue, reached through hooks so that this store does not own it.
    // `replay` must not be a capturing coroutine lambda: call a member coroutine from a plain lambda.
    struct QueueHooks {
        std::function<QCoro::Task<>()> replay;
        // Discards the writes of the given owner; false when the queue file refused.
        std::function<bool(const std::optional<MutationOwner>&)> clear;
        // Writes of the given owner not sent yet.
        std::function<int(const std::optional<MutationOwner>&)> unsentCount;
    };
    // Asked before a sign-out drops unsent changes; true to sign out anyway.
    using SignOutConfirmation = std::function<QCoro::Task<bool>(int unsent)>;

    static QString keyringUnavailableText();
    static QString sessionExpiredText();
    static QString serviceChangedText();
    static QString sessionNotKeptText();
    static QString queueNotClearedText();
    static QString signOutQuestion(int unsent);
    // Settings key of the base URL the stored session was issued for.
    static constexpr const char* kSessionServiceKey = "zentrova-session-service";

    AuthStore(SecureStorage& secure, OfflineCache& cache, SchoolStore& school, QObject* parent = nullptr);

    void setApiClient(ApiClient* client) { m_api = client; }
    void setQueueHooks(QueueHooks hooks) { m_queue = std::move(hooks); }
    void setSignOutConfirmation(SignOutConfirmation confirm) { m_confirm = std::move(confirm); }
    // Where the service the session is for is recorded; a stored session for another one is not restored.
    void setServiceBinding(LocalSettings* settings, QString baseUrl);
    const State& state() const { return m_state; }

    // Changes whenever a session starts or ends: work started under one generation that finishes under
    // another must change nothing.
    quint64 sessionGeneration() const { return m_generation; }
    // The signed-in person as the owner of the writes they queue; empty when nobody is signed in.
    std::optional<MutationOwner> owner() const;

    // Restores the session from the credential store; never raises.
    QCoro::Task<> initAuth();
    // Starts reading the stored session now, so that the credential store's round trips overlap whatever
    // comes before initAuth (the offline cache loading); initAuth then takes these reads.
    void prefetchStoredSession();
    // Signs in; returns the unwrapped sign-in payload or raises the API client's failure.
    QCoro::Task<QJsonValue> login(QString email, QString password);
    // The offline demo session: never contacts the service.
    QCoro::Task<> demoLogin();
    // Replays the queue when online (after a replay that is running), asks before dropping changes that
    // could not be sent, then wipes every local trace of the session; never raises. False when the person
    // chose to stay signed in.
    QCoro::Task<bool> logout();
    // The service refused to renew the session: it ends, but the queued writes stay for their owner.
    QCoro::Task<> expireSession();
    void clearSessionNotKept();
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
    QCoro::Task<bool> storeSession(QString access, QString refresh, QJsonObject profile);
    QCoro::Task<> endSession(bool keepQueue);
    void beginSession();
    bool boundToAnotherService() const;
    QCoro::Task<> backgroundSettings(bool logFailure);

    struct StoredReads {
        QCoro::Task<SecureRead> access;
        QCoro::Task<SecureRead> refresh;
        QCoro::Task<SecureRead> profile;
    };
    StoredReads readStoredSession();

    SecureStorage& m_secure;
    OfflineCache& m_cache;
    SchoolStore& m_school;
    ApiClient* m_api = nullptr;
    QueueHooks m_queue;
    SignOutConfirmation m_confirm;
    LocalSettings* m_bindingSettings = nullptr;
    QString m_baseUrl;
    quint64 m_generation = 0;
    State m_state;
    std::optional<StoredReads> m_prefetched;
};

} // namespace zentrova
