#pragma once

#include "core/app_services.h"
#include "host/network_transport.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QTemporaryDir>

#include <memory>

namespace zentrova::test {

// The client's services talking to a running substitute service through the real HTTP transport, with
// their own temporary data folder and in-memory credential items.
class ServiceClient {
public:
    explicit ServiceClient(const QString& baseUrl, int apiTimeoutMs = 5000);
    ~ServiceClient();

    AppServices& services() { return *m_services; }
    // Signs in with a printed demo account; false (with a warning) when it fails.
    bool signIn(const DemoAccount& account);
    // Replays the queue until nothing but refused writes is left or a replay makes no progress.
    void replayQueue();

private:
    QTemporaryDir m_dir;
    NetworkTransport m_transport;
    FakeHostCommands m_commands;
    FakeNetworkStatus m_network;
    std::unique_ptr<AppServices> m_services;
};

// Starts the service on its demo data and gives a client signed in with `account` (an e-mail address or a
// role); none (with a warning) when either failed.
std::unique_ptr<ServiceClient> startSignedIn(ServiceProcess& service,
                                             const QString& account = QStringLiteral("director"));

} // namespace zentrova::test
