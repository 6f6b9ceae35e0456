#pragma once

#include "core/api_client.h"
#include "core/app_services.h"
#include "support/await_task.h"
#include "support/fake_host_commands.h"
#include "support/scripted_transport.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zentrova::test {

// AppServices over a scripted transport, in-memory credential commands and a temporary data folder.
// restart() builds a new AppServices on the same folder and credential items, like a new process.
class CoreHarness {
public:
    static constexpr const char* kBaseUrl = "https://api.test/api/v1";

    explicit CoreHarness(AppServicesOptions options = {});

    AppServices& services() { return *m_services; }
    ApiClient& api() { return m_services->api(); }
    ScriptedTransport& transport() { return m_transport; }
    FakeHostCommands& commands() { return m_commands; }
    QString dataDir() const { return m_dir.path(); }

    void restart();
    void restart(AppServicesOptions options);

    // Signs in through a scripted /staff/login; the answer carries noOfCa so that no settings load starts.
    void signIn(const QString& access = QStringLiteral("old-access"),
                const QString& refresh = QStringLiteral("refresh-1"));

private:
    AppServicesOptions withDefaults(AppServicesOptions options) const;

    QTemporaryDir m_dir;
    FakeHostCommands m_commands;
    ScriptedTransport m_transport;
    AppServicesOptions m_options;
    std::unique_ptr<AppServices> m_services;
};

// The ApiError a task raised, or none when it succeeded.
template <typename T> std::optional<ApiError> failureOf(QCoro::Task<T>&& task) {
    try {
        awaitTask(std::move(task));
    } catch (const ApiError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace zentrova::test
