/*
 * Builds the services under test over fakes the harness owns, and can rebuild them to imitate a
 * restart. Construction and both restarts end in the same path: flush and drop the old services,
 * fill in unset options, then build and start the new ones. Folder, transport and credential
 * commands outlive each rebuild, so what was stored there carries over.
 */
#include "support/core_harness.h"

#include "core/auth_store.h"
#include "core/offline_cache.h"

#include <QJsonArray>

namespace zentrova::test {

CoreHarness::CoreHarness(AppServicesOptions options) {
    restart(std::move(options));
}

AppServicesOptions CoreHarness::withDefaults(AppServicesOptions options) const {
    if (options.baseUrl.isEmpty())
        options.baseUrl = QString::fromLatin1(kBaseUrl);
    if (options.dataDir.isEmpty())
        options.dataDir = m_dir.path();
    // Only an unset value becomes false; a caller's true is kept, so a test can start offline.
    if (!options.initialOffline)
        options.initialOffline = false;
    return options;
}

void CoreHarness::restart() {
    restart(m_options);
}

void CoreHarness::restart(AppServicesOptions options) {
    // Flush before the old services go, so the next ones find the cache's pending writes on disk.
    // The first call comes from the constructor and has nothing to flush.
    if (m_services)
        awaitTask(m_services->offlineCache().flush());
    m_services.reset();
    m_options = withDefaults(std::move(options));
    m_services = std::make_unique<AppServices>(m_options, m_transport, m_commands);
    awaitTask(m_services->start());
}

void CoreHarness::signIn(const QString& access, const QString& refresh) {
    const QJsonObject staff{{QStringLiteral("_id"), QStringLiteral("staff-1")},
                            {QStringLiteral("name"), QStringLiteral("Ada Obi")},
                            {QStringLiteral("staffType"), QStringLiteral("director")},
                            {QStringLiteral("features"), QJsonArray{QStringLiteral("RESULT_MANAGEMENT")}}};
    // The answer must be queued before login, which is awaited to its end below.
    m_transport.enqueue(
        "POST", QStringLiteral("/staff/login"),
        ScriptedAnswer::json(
            200, QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("token"), access},
                                                                  {QStringLiteral("refresh_token"), refresh},
                                                                  {QStringLiteral("noOfCa"), 2},
                                                                  {QStringLiteral("staffMember"), staff}}}}));
    awaitTask(m_services->auth().login(QStringLiteral("ada@school.test"), QStringLiteral("pw")));
    m_transport.clearRecords();
}

} // namespace zentrova::test
