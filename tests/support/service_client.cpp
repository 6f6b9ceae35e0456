/*
 * Runs the client's AppServices against a service process for tests. Construction wires the
 * services to the transport, fake commands and fake network status and waits for start(); signIn()
 * and replayQueue() then block on the tasks they begin.
 */
#include "support/service_client.h"

#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "support/await_task.h"

#include <QtDebug>

namespace zentrova::test {

ServiceClient::ServiceClient(const QString& baseUrl, int apiTimeoutMs) {
    AppServicesOptions options;
    options.baseUrl = baseUrl;
    options.dataDir = m_dir.path();
    options.apiTimeoutMs = apiTimeoutMs;
    options.initialOffline = false;
    options.networkStatus = &m_network;
    options.syncTimings.probeTimeoutMs = 2000;
    m_services = std::make_unique<AppServices>(options, m_transport, m_commands);
    awaitTask(m_services->start());
}

// m_services is declared last and so destroyed first, while m_network, which it received by
// pointer, still exists.
ServiceClient::~ServiceClient() = default;

bool ServiceClient::signIn(const DemoAccount& account) {
    try {
        awaitTask(m_services->auth().login(account.email, account.password));
    } catch (const std::exception& e) {
        qWarning() << "sign-in failed:" << e.what();
        return false;
    }
    return true;
}

std::unique_ptr<ServiceClient> startSignedIn(ServiceProcess& service, const QString& account) {
    if (!service.start({QStringLiteral("--seed"), QStringLiteral("demo")}))
        return nullptr;
    auto client = std::make_unique<ServiceClient>(service.baseUrl());
    if (!client->signIn(service.account(account)))
        return nullptr;
    return client;
}

void ServiceClient::replayQueue() {
    MutationQueue& queue = m_services->queue();
    // Five rounds bound the loop. A round without a success ends it early, since the writes still
    // pending would otherwise be tried again unchanged.
    for (int round = 0; round < 5 && queue.getPendingCount() > 0; ++round) {
        const ReplayCounts counts = awaitTask(queue.processQueue(m_services->api()));
        if (counts.success == 0)
            break;
    }
}

} // namespace zentrova::test
