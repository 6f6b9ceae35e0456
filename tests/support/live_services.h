#pragma once

#include "core/app_services.h"
#include "host/network_transport.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QTemporaryDir>

#include <memory>

namespace zentrova::test {

// A client as the program builds it, talking to a running substitute service through the real HTTP
// transport: AppServices on a temporary data folder, in-memory credential commands and a network status the
// test drives.
class LiveServices {
public:
    explicit LiveServices(const QString& baseUrl, AppServicesOptions options = {});
    ~LiveServices();

    AppServices& services() { return *m_services; }
    FakeNetworkStatus& network() { return m_network; }
    NetworkTransport& transport() { return m_transport; }
    QString dataDir() const { return m_dir.path(); }

    // Signs in with a printed demo account; false (with a warning) when the service refused.
    bool signIn(const DemoAccount& account);

private:
    QTemporaryDir m_dir;
    NetworkTransport m_transport;
    FakeHostCommands m_commands;
    FakeNetworkStatus m_network;
    std::unique_ptr<AppServices> m_services;
};

} // namespace zentrova::test
