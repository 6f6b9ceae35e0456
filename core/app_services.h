#pragma once

#include "core/api_client.h"
#include "core/sync_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zentrova {

class AuthStore;
class ConnectivityMonitor;
class MutationQueue;
class NetworkStatus;
class HostCommands;
class HttpTransport;
class LocalSettings;
class OfflineCache;
class SchoolStore;
class SecureStorage;
class WorkspaceStore;
struct AppConfig;

struct AppServicesOptions {
    QString baseUrl; // e.g. https://host/api/v1
    QString dataDir; // empty: nothing is written to disk
    int apiTimeoutMs = ApiClient::kApiTimeoutMs;
    int refreshTimeoutMs = ApiClient::kRefreshTimeoutMs;
    std::optional<bool> initialOffline;     // unset: the operating system's network hint
    SyncTimings syncTimings;                // monitor period, sync interval, probe time-out, prefetch batch
    NetworkStatus* networkStatus = nullptr; // not owned; unset: the operating system's (QNetworkInformation)
    // Start reading the stored session from the credential store as soon as the stores exist, so that its
    // round trips overlap the rest of start-up (the program does; tests that write items first do not).
    bool prefetchSession = false;

    static AppServicesOptions fromConfig(const AppConfig& config);
};

// Owns the process-wide services and wires them together. main() builds one; tests build their own
// with a temporary data folder, a scripted transport and in-memory credential commands.
class AppServices : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSettingsFile = "zentrova-settings.sqlite";
    static constexpr const char* kOfflineCacheFile = "zentrova-offline.sqlite";

    AppServices(AppServicesOptions options, HttpTransport& transport, HostCommands& commands,
                QObject* parent = nullptr);
    ~AppServices() override;

    const AppServicesOptions& options() const { return m_options; }
    LocalSettings& settings() { return *m_settings; }
    OfflineCache& offlineCache() { return *m_cache; }
    SecureStorage& secureStorage() { return *m_secure; }
    SchoolStore& school() { return *m_school; }
    AuthStore& auth() { return *m_auth; }
    ApiClient& api() { return *m_api; }
    ApiClient& refreshClient() { return *m_refresh; }
    MutationQueue& queue() { return *m_queue; }
    SyncService& sync() { return *m_sync; }
    NetworkStatus& networkStatus() { return *m_network; }
    // Started once by the interface root.
    ConnectivityMonitor& monitor() { return *m_monitor; }
    // Open tabs, sidebar and palette state; applies the access rule to the signed-in profile.
    WorkspaceStore& workspace() { return *m_workspace; }

    // Start-up: the offline cache is loaded first, then the session is restored.
    QCoro::Task<> start();

private:
    AppServicesOptions m_options;
    std::unique_ptr<LocalSettings> m_settings;
    std::unique_ptr<OfflineCache> m_cache;
    std::unique_ptr<SecureStorage> m_secure;
    std::unique_ptr<SchoolStore> m_school;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<ApiClient> m_refresh;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<MutationQueue> m_queue;
    std::unique_ptr<NetworkStatus> m_ownNetwork;
    NetworkStatus* m_network = nullptr;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<ConnectivityMonitor> m_monitor;
    std::unique_ptr<WorkspaceStore> m_workspace;
};

} // namespace zentrova
