/*
 * Builds the stores, API clients and background services in dependency order and connects them.
 * Constructors take references to what already exists; links that would form a cycle, such as the
 * session store needing the API client and the client needing the session store, are set
 * afterwards through setters and callbacks. The constructor must therefore finish before start()
 * loads the cache and restores the session.
 */
#include "core/app_services.h"

#include "core/app_config.h"
#include "core/auth_store.h"
#include "core/connectivity_monitor.h"
#include "core/local_settings.h"
#include "core/mutation_queue.h"
#include "core/mutation_store.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/secure_storage.h"
#include "core/system_network_status.h"
#include "core/workspace_store.h"

#include <QDir>

namespace zentrova {

namespace {

// An empty folder gives an empty file name instead of a path relative to the working directory,
// which keeps the memory-only mode off the disk.
QString fileIn(const QString& dir, const char* name) {
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QString::fromLatin1(name));
}

} // namespace

AppServicesOptions AppServicesOptions::fromConfig(const AppConfig& config) {
    AppServicesOptions options;
    options.baseUrl = config.apiBaseUrl;
    options.dataDir = config.dataDir;
    return options;
}

AppServices::AppServices(AppServicesOptions options, HttpTransport& transport, HostCommands& commands,
                         QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    if (!m_options.dataDir.isEmpty())
        QDir().mkpath(m_options.dataDir);
    m_settings = std::make_unique<LocalSettings>(fileIn(m_options.dataDir, kSettingsFile));
    m_cache = std::make_unique<OfflineCache>(fileIn(m_options.dataDir, kOfflineCacheFile), *m_settings);
    m_secure = std::make_unique<SecureStorage>(commands, *m_settings);
    const std::optional<bool> initialOffline = m_options.initialOffline;
    // The option is copied into the callback, so the callback does not depend on this object. A
    // given value, even false, wins over the system's hint.
    m_school = std::make_unique<SchoolStore>(*m_settings, [initialOffline] {
        return initialOffline ? *initialOffline : SchoolStore::systemReportsOffline();
    });
    m_auth = std::make_unique<AuthStore>(*m_secure, *m_cache, *m_school);
    // Started before the clients are built so that the credential reads run while the remaining
    // constructors do their work; initAuth() collects the results.
    if (m_options.prefetchSession)
        m_auth->prefetchStoredSession();
    m_refresh = std::make_unique<ApiClient>(ApiClient::Kind::Refresh, m_options.baseUrl, transport,
                                            m_options.refreshTimeoutMs);
    m_api = std::make_unique<ApiClient>(ApiClient::Kind::Api, m_options.baseUrl, transport,
                                        m_options.apiTimeoutMs);

    // The API client reaches the session, school record, cache and refresh client through this
    // context, so it can be set once those four exist.
    m_api->setContext({m_auth.get(), m_school.get(), m_cache.get(), m_refresh.get()});
    m_school->setApiClient(m_api.get());
    m_auth->setApiClient(m_api.get());

    const QString queueFile = fileIn(m_options.dataDir, MutationStore::kFileName);
    m_queue = std::make_unique<MutationQueue>(queueFile, m_settings.get());
    m_queue->setApiClient(m_api.get());
    m_queue->setOwnerSource([this] { return m_auth->owner(); });
    m_auth->setServiceBinding(m_settings.get(), m_options.baseUrl);
    // The session store knows the queue just through these callbacks: one replays it before
    // sign-out, one drops an owner's writes and one counts them.
    m_auth->setQueueHooks(
        {[this] { return m_queue->replayOnce(*m_api); },
         [this](const std::optional<MutationOwner>& owner) { return m_queue->clearQueueOf(owner); },
         [this](const std::optional<MutationOwner>& owner) {
             return m_queue->unsentCountOf(owner);
         }});
    // A status object given in the options stays the caller's and must outlive this object;
    // otherwise one is created and owned here.
    m_network = m_options.networkStatus;
    if (!m_network) {
        m_ownNetwork = std::make_unique<SystemNetworkStatus>();
        m_network = m_ownNetwork.get();
    }
    m_sync = std::make_unique<SyncService>(*m_auth, *m_school, *m_queue, *m_api, *m_refresh,
                                           m_options.syncTimings);
    m_monitor = std::make_unique<ConnectivityMonitor>(*m_sync, *m_auth, *m_school, *m_queue, *m_network);
    // With nobody signed in the callback yields an empty profile, so the access rule has a record
    // to work on.
    m_workspace = std::make_unique<WorkspaceStore>(
        *m_settings, [this] { return m_auth->state().user.value_or(QJsonObject()); });
    connect(m_auth.get(), &AuthStore::changed, m_workspace.get(), &WorkspaceStore::refreshAccess);
}

// Defined here because the unique_ptr members need the complete types, which the header just
// forward-declares. Members are destroyed in reverse order of declaration, so the monitor and sync
// service go before the stores they refer to.
AppServices::~AppServices() = default;

QCoro::Task<> AppServices::start() {
    co_await m_cache->loadCache();
    co_await m_auth->initAuth();
}

} // namespace zentrova
