// Start-up and resident memory of the program restoring a session. Prints "name value" lines:
//   startup.bare_qt_window.ms                   process start to first paint of a bare Qt window (median)
//   startup.restore_to_workspace.ms             process start to the first paint of the dashboard, with a
//                                               session in the credential store and 10,000 cached entries
//   startup.restore_to_workspace.ratio_vs_bare_qt   the two medians divided, measured in the same run
//   startup.bare_qt_window_with_session_read.*  the bare window shown only after the stored session's three
//                                               items were read from the credential store (median, and as a
//                                               ratio to the bare window): the floor for any restore
//   startup.restore_to_workspace.at.<step>_ms   when the program reached each step, from its main():
//                                               services_built, interface_built, cache_loaded,
//                                               session_restored (the workspace is built after it),
//                                               dashboard_painted
//   memory.bare_qt_window_rss.mb                resident memory of the bare window after its first paint
//   memory.workspace_500_students_rss.mb        resident memory with the school fees and results tabs opened
//                                               and then the students directory showing 500 students (the
//                                               service holds more; the screen loads 500)
//   memory.workspace_500_students.ratio_vs_bare_qt   the same against the bare window's
//   startup.first_paint.ms                      process start to the splash's first paint (median)
//   startup.first_paint.ratio_vs_bare_qt        the same against the bare window, in the same run
//
// The program side is this binary with --child: the program's own start-up (runProgram), plus a probe that
// reports the dashboard's first paint. The session is written to the real OS credential store, so the
// benchmark runs only with a throw-away keyring (scripts/bench gives one; HOME must be a temporary folder).
// The substitute service, when found (--service <path>, ZENTROVA_SERVICE_BIN, or beside this program),
// supplies a real demo school; without it an offline demo session is restored. Options: --runs <n> (default
// 7). With ZENTROVA_BENCH_MEMORY_WRAPPER set (e.g. "heaptrack"), the memory run is started through it, for
// a heap profile of the workspace with its screens.
#include "bench/bench_support.h"
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/secure_storage.h"
#include "core/sync_service.h"
#include "core/workspace_store.h"
#include "host/keychain_commands.h"
#include "host/network_transport.h"
#include "host/program/program.h"
#include "shell/dashboard/dashboard_screen.h"
#include "shell/root/app_root.h"
#include "shell/root/splash_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kCachedEntries = 10000;
constexpr int kChildTimeoutMs = 60000;
// Opened one after the other; the last one is shown when the memory is read.
const QStringList kOtherTabs{QStringLiteral("schoolfees"), QStringLiteral("results"),
                             QStringLiteral("students")};
constexpr int kStudents = 500;

using bench::print;

void note(const QString& text) {
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(text));
}

using bench::residentKb;

using bench::median;

// ---- the program side (--child) ----

// Reports the first paint of the dashboard; with `openTabs`, then opens three more tabs one after the other,
// lets each paint, and reports the resident memory.
// Also reports, as "phase <name> <ms>" lines timed from main(), when the interface reached each step.
class PaintProbe : public QObject {
public:
    PaintProbe(bool openTabs, bool splashOnly)
        : m_openTabs(openTabs)
        , m_splashOnly(splashOnly) {
        clock.start();
    }
    QPointer<AppServices> services;
    QElapsedTimer clock;

    void phase(const char* name) {
        std::printf("phase %s %.3f\n", name, clock.nsecsElapsed() / 1e6);
        std::fflush(stdout);
    }
    // The session restored: connected before the interface root, which builds the workspace on the same
    // signal, so that the step is timed before that build.
    void followSession() {
        connect(&services->auth(), &AuthStore::changed, this, [this] {
            if (!m_authReady && services && services->auth().state().isAuthReady) {
                m_authReady = true;
                phase("session_restored");
            }
        });
    }
    // The offline cache in memory.
    void followRoot(AppRoot* root) {
        connect(&root->model(), &AppRootModel::changed, this, [this, root] {
            if (!m_cacheLoaded && root->model().state().cacheLoaded) {
                m_cacheLoaded = true;
                phase("cache_loaded");
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_splashOnly) {
            if (!m_painted && event->type() == QEvent::Paint &&
                (qobject_cast<SplashScreen*>(watched) ||
                 watched->objectName() == QLatin1String("splashPlaceholder"))) {
                m_painted = true;
                QTimer::singleShot(0, this, [] {
                    std::printf("painted\n");
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
            return false;
        }
        if (!m_painted && event->type() == QEvent::Paint && qobject_cast<DashboardScreen*>(watched)) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] { painted(); });
        }
        return false;
    }

private:
    void painted() {
        phase("dashboard_painted");
        std::printf("painted\n");
        std::fflush(stdout);
        if (!m_openTabs || !services) {
            QCoreApplication::quit();
            return;
        }
        openNext(0);
    }
    void openNext(int index) {
        if (index >= kOtherTabs.size() || !services) {
            std::printf("rss %ld\n", residentKb());
            std::fflush(stdout);
            QCoreApplication::quit();
            return;
        }
        services->workspace().openTab(kOtherTabs.at(index));
        // Give the new screen time to build, load and paint.
        QTimer::singleShot(index + 1 == kOtherTabs.size() ? 2500 : 700, this,
                           [this, index] { openNext(index + 1); });
    }

    bool m_openTabs;
    bool m_splashOnly;
    bool m_painted = false;
    bool m_cacheLoaded = false;
    bool m_authReady = false;
};

int runChild(int argc, char** argv, bool openTabs, bool splashOnly) {
    PaintProbe probe(openTabs, splashOnly);
    ProgramHooks hooks;
    hooks.servicesBuilt = [&probe](AppServices& services) {
        probe.phase("services_built");
        probe.services = &services;
        probe.followSession();
    };
    hooks.applicationBuilt = [&probe](QApplication& app) {
        app.installEventFilter(&probe);
    };
    hooks.rootBuilt = [&probe](AppRoot& root) {
        probe.followRoot(&root);
        probe.phase("interface_built");
    };
    return runProgram(argc, argv, std::move(hooks));
}

// ---- the measuring side ----

using bench::serviceProgram;

using bench::Service;

// About 2 KB of JSON, shaped like a page of a list answer.
QJsonValue listPage(int n) {
    QJsonArray students;
    for (int i = 0; i < 8; ++i) {
        students.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("st-%1-%2").arg(n).arg(i)},
                        {QStringLiteral("firstName"), QStringLiteral("Adaeze")},
                        {QStringLiteral("surname"), QStringLiteral("Okonkwo-Bello")},
                        {QStringLiteral("className"), QStringLiteral("JSS 2 Gold")},
                        {QStringLiteral("registrationNumber"), QStringLiteral("ZS/2024/%1").arg(n * 10 + i)},
                        {QStringLiteral("status"), QStringLiteral("active")}});
    }
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("students"), students}}},
                       {QStringLiteral("total"), 8}};
}

// Empty when the service took them; never throws (QCoro::waitFor would wait for ever).
QCoro::Task<QString> addStudents(ApiClient& api, QJsonArray rows) {
    try {
        co_await api.post(QStringLiteral("/student/bulk-create"), rows);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// Signs in (or starts the offline demo session) on a fresh data folder, syncs down when the service is
// there, and fills the offline cache to kCachedEntries. False when the credential store kept nothing.
bool prepare(const QString& dataDir, const QString& baseUrl, const Service* service) {
    AppServicesOptions options;
    options.baseUrl = baseUrl;
    options.dataDir = dataDir;
    NetworkTransport transport;
    KeychainCommands commands;
    {
        AppServices services(options, transport, commands);
        QCoro::waitFor(services.start());
        try {
            if (service) {
                QCoro::waitFor(services.auth().login(service->email, service->password));
                QCoro::waitFor(services.sync().syncDown());
                // Enough students that the directory loads its full 500, in the school's first class arm.
                const QJsonArray arms = services.school().state().classes;
                const QJsonObject arm = arms.isEmpty() ? QJsonObject() : arms.first().toObject();
                const QString armId =
                    arm.value(QStringLiteral("_id")).toString(arm.value(QStringLiteral("id")).toString());
                QJsonArray rows;
                for (int i = 0; i < kStudents; ++i)
                    rows.append(QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Chiamaka")},
                                            {QStringLiteral("lastName"), QStringLiteral("Okafor-%1").arg(i)},
                                            {QStringLiteral("gender"), QStringLiteral("female")},
                                            {QStringLiteral("registrationNumber"),
                                             QStringLiteral("ZB/2025/%1").arg(i, 4, 10, QLatin1Char('0'))},
                                            {QStringLiteral("class"), armId}});
                if (const QString error = QCoro::waitFor(addStudents(services.api(), rows)); !error.isEmpty())
                    note(QStringLiteral("adding students failed: %1").arg(error));
                QCoro::waitFor(services.sync().syncDown());
            } else {
                QCoro::waitFor(services.auth().demoLogin());
            }
        } catch (const std::exception& e) {
            note(QStringLiteral("sign-in failed: %1").arg(QString::fromUtf8(e.what())));
            return false;
        }
        OfflineCache& cache = services.offlineCache();
        for (int n = 0; cache.size() < kCachedEntries; ++n)
            cache.putCached(QStringLiteral("/student:{\"limit\":20,\"page\":%1}").arg(n + 2), listPage(n),
                            QStringLiteral("/student"));
        QCoro::waitFor(cache.flush());
    }
    // What the program will find: a fresh set of services must restore the session.
    AppServices check(options, transport, commands);
    QCoro::waitFor(check.start());
    return check.auth().state().isAuthenticated && check.offlineCache().size() >= kCachedEntries;
}

void forgetSession(const QString& dataDir) {
    AppServicesOptions options;
    options.dataDir = dataDir;
    NetworkTransport transport;
    KeychainCommands commands;
    AppServices services(options, transport, commands);
    for (const char* item :
         {AuthStore::kAccessTokenItem, AuthStore::kRefreshTokenItem, AuthStore::kProfileItem})
        QCoro::waitFor(services.secureStorage().secureDelete(QString::fromLatin1(item)));
}

struct ChildRun {
    double paintedMs = -1;
    long rssKb = -1;
    QMap<QString, double> phases; // ms from the child's main()
};

// Starts a child and reads its report: the time from start to its "painted" line, and its "rss" line.
ChildRun runChild(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    ChildRun run;
    QElapsedTimer clock;
    clock.start();
    child.start(program, args);
    // The bare window and the memory run also report their resident memory after the paint.
    const bool wantRss =
        args.contains(QStringLiteral("--tabs")) || !program.endsWith(QLatin1String("bench_startup"));
    QByteArray pending;
    while (clock.elapsed() < kChildTimeoutMs && (run.paintedMs < 0 || (wantRss && run.rssKb < 0))) {
        if (!child.waitForReadyRead(500) && child.state() == QProcess::NotRunning)
            break;
        pending += child.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QByteArray line = pending.left(nl).trimmed();
            if (line == "painted" && run.paintedMs < 0)
                run.paintedMs = clock.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss "))
                run.rssKb = line.mid(4).toLong();
            else if (const QList<QByteArray> parts = line.split(' ');
                     parts.size() == 3 && parts[0] == "phase")
                run.phases.insert(QString::fromLatin1(parts[1]), parts[2].toDouble());
        }
    }
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    return run;
}

int measure(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = std::max(1, runsAt >= 0 ? args.value(runsAt + 1).toInt() : 7);

    // The session goes into the real credential store: only ever a throw-away one.
    if (!QDir::homePath().startsWith(QDir::tempPath()) ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        note(QStringLiteral(
            "skipped: needs a temporary HOME with its own keyring (run it through scripts/bench)"));
        return 0;
    }
    const QString bare = QDir(app.applicationDirPath()).filePath(QStringLiteral("bench_bare_window"));
    const QString bareWithSession =
        QDir(app.applicationDirPath()).filePath(QStringLiteral("bench_bare_window_keychain"));
    if (!QFileInfo(bare).isExecutable()) {
        note(QStringLiteral("skipped: %1 is missing").arg(bare));
        return 0;
    }

    QTemporaryDir dir;
    const QString dataDir = QDir(dir.path()).filePath(QStringLiteral("data"));
    std::unique_ptr<Service> service;
    if (const QString program = serviceProgram(args); !program.isEmpty()) {
        service = std::make_unique<Service>();
        if (!service->start(program, QDir(dir.path()).filePath(QStringLiteral("service.sqlite")))) {
            note(QStringLiteral("the service did not start; restoring the offline demo session instead"));
            service.reset();
        }
    } else {
        note(QStringLiteral("no service found; restoring the offline demo session"));
    }
    // Without a service the address is a closed loopback port: requests fail at once, as offline.
    const QString root = service ? service->rootUrl : QStringLiteral("http://127.0.0.1:9");
    const QString baseUrl = root + QStringLiteral("/api/v1");
    if (!prepare(dataDir, baseUrl, service.get())) {
        note(QStringLiteral("skipped: the credential store did not keep the session"));
        forgetSession(dataDir);
        return 0;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZENTROVA_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("ZENTROVA_API_BASE_URL"), baseUrl);
    env.insert(QStringLiteral("ZENTROVA_UPDATE_FEED_URL"), root + QStringLiteral("/updates/latest.json"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> bareMs;
    std::vector<double> bareWithSessionMs;
    std::vector<double> workspaceMs;
    QMap<QString, std::vector<double>> phases;
    long bareRss = -1;
    for (int i = 0; i < runs; ++i) {
        // Alternate, so that both see the same machine load.
        const ChildRun b = runChild(bare, {QStringLiteral("--child")}, env);
        const ChildRun w = runChild(app.applicationFilePath(), {QStringLiteral("--child")}, env);
        if (QFileInfo(bareWithSession).isExecutable()) {
            if (const ChildRun k = runChild(bareWithSession, {QStringLiteral("--child")}, env);
                k.paintedMs >= 0)
                bareWithSessionMs.push_back(k.paintedMs);
        }
        if (b.paintedMs < 0 || w.paintedMs < 0) {
            note(QStringLiteral("run %1: a child did not report its first paint").arg(i + 1));
            continue;
        }
        bareMs.push_back(b.paintedMs);
        workspaceMs.push_back(w.paintedMs);
        for (auto it = w.phases.cbegin(); it != w.phases.cend(); ++it)
            phases[it.key()].push_back(it.value());
        bareRss = std::max(bareRss, b.rssKb);
    }
    std::vector<double> splashMs;
    for (int i = 0; i < runs; ++i) {
        const ChildRun b = runChild(bare, {QStringLiteral("--child")}, env);
        const ChildRun s =
            runChild(app.applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("--splash")}, env);
        if (b.paintedMs >= 0 && s.paintedMs >= 0) {
            bareMs.push_back(b.paintedMs);
            splashMs.push_back(s.paintedMs);
        }
    }
    const QString wrapper = qEnvironmentVariable("ZENTROVA_BENCH_MEMORY_WRAPPER");
    const ChildRun tabs =
        wrapper.isEmpty()
            ? runChild(app.applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("--tabs")}, env)
            : runChild(wrapper,
                       {app.applicationFilePath(), QStringLiteral("--child"), QStringLiteral("--tabs")}, env);
    forgetSession(dataDir);

    if (bareMs.empty()) {
        note(QStringLiteral("no complete run"));
        return 1;
    }
    const double bareMedian = median(bareMs);
    const double workspaceMedian = median(workspaceMs);
    print("startup.bare_qt_window.ms", bareMedian);
    print("startup.restore_to_workspace.ms", workspaceMedian);
    print("startup.restore_to_workspace.ratio_vs_bare_qt", workspaceMedian / bareMedian);
    // The floor set by the credential store: a bare window shown once the session's three items are read.
    if (!bareWithSessionMs.empty()) {
        const double floorMedian = median(bareWithSessionMs);
        print("startup.bare_qt_window_with_session_read.ms", floorMedian);
        print("startup.bare_qt_window_with_session_read.ratio_vs_bare_qt", floorMedian / bareMedian);
        print("startup.restore_to_workspace.ratio_vs_bare_qt_with_session_read",
              workspaceMedian / floorMedian);
    }
    // Where the time goes inside the program, from its main() (medians).
    for (const char* name :
         {"services_built", "interface_built", "cache_loaded", "session_restored", "dashboard_painted"}) {
        if (const auto it = phases.constFind(QString::fromLatin1(name)); it != phases.cend())
            print(qPrintable(
                      QStringLiteral("startup.restore_to_workspace.at.%1_ms").arg(QString::fromLatin1(name))),
                  median(*it));
    }
    if (!splashMs.empty()) {
        print("startup.first_paint.ms", median(splashMs));
        print("startup.first_paint.ratio_vs_bare_qt", median(splashMs) / median(bareMs));
    }
    if (bareRss > 0)
        print("memory.bare_qt_window_rss.mb", bareRss / 1024.0);
    if (tabs.rssKb > 0) {
        print("memory.workspace_500_students_rss.mb", tabs.rssKb / 1024.0);
        if (bareRss > 0)
            print("memory.workspace_500_students.ratio_vs_bare_qt", double(tabs.rssKb) / double(bareRss));
    } else
        note(QStringLiteral("the memory run did not report"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0) {
            bool tabs = false;
            bool splash = false;
            for (int j = 1; j < argc; ++j) {
                tabs |= qstrcmp(argv[j], "--tabs") == 0;
                splash |= qstrcmp(argv[j], "--splash") == 0;
            }
            return runChild(argc, argv, tabs, splash);
        }
    }
    return measure(argc, argv);
}
