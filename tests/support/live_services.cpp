/*
 * Starts a client against a running service and signs it in, turning a failed login into a warning
 * and false. The given base URL replaces any in the options, while the other settings are filled
 * in only when unset.
 */
#include "support/live_services.h"

#include "core/auth_store.h"
#include "core/offline_cache.h"
#include "support/await_task.h"

#include <QtDebug>

namespace zentrova::test {

LiveServices::LiveServices(const QString& baseUrl, AppServicesOptions options) {
    options.baseUrl = baseUrl;
    if (options.dataDir.isEmpty())
        options.dataDir = m_dir.path();
    if (!options.initialOffline)
        options.initialOffline = false;
    if (!options.networkStatus)
        options.networkStatus = &m_network;
    m_services = std::make_unique<AppServices>(options, m_transport, m_commands);
    awaitTask(m_services->start());
}

// Flushes while the folder and transport still exist; members are destroyed after this body,
// m_services first.
LiveServices::~LiveServices() {
    if (m_services)
        awaitTask(m_services->offlineCache().flush());
}

bool LiveServices::signIn(const DemoAccount& account) {
    try {
        awaitTask(m_services->auth().login(account.email, account.password));
    } catch (const std::exception& e) {
        qWarning() << "sign-in failed:" << e.what();
        return false;
    }
    return true;
}

} // namespace zentrova::test
