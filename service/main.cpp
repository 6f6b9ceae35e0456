// zentrova-service: the substitute school-management service, on loopback, for tests and the local demo.
#include "accounts.h"
#include "bootstrap.h"
#include "db.h"
#include "options.h"
#include "routes.h"
#include "secrets.h"
#include "seed_demo.h"
#include "seed_fill.h"
#include "server.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace zentrova::service;

namespace {

// Nothing is flushed here, so a caller that needs the text to arrive at once, as main does for the
// port line, must flush stdout itself.
void say(const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

void printAccounts(Db& db, const QString& demoPassword) {
    const QList<DemoAccount> accounts = demoAccounts(db, demoPassword);
    say(QStringLiteral("Demo sign-in, %1 accounts (role, e-mail, password):").arg(accounts.size()));
    for (const DemoAccount& account : accounts) {
        // Negative field widths pad on the right, so roles and e-mails line up in columns of 16
        // and 38 characters; longer values are not cut.
        QString line = QStringLiteral("  %1 %2 %3")
                           .arg(account.role, -16)
                           .arg(account.email, -38)
                           .arg(account.password.isEmpty() ? QStringLiteral("(changed)") : account.password);
        if (account.mustChangePassword)
            line += QStringLiteral("  temporary password: must be changed at first sign-in");
        say(line);
    }
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const std::optional<ServiceOptions> options = parseOptions(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "zentrova-service: %s\n%s", qPrintable(error), qPrintable(usage()));
        return 2;
    }
    if (!initCrypto()) {
        std::fprintf(stderr, "zentrova-service: libsodium could not be initialised\n");
        return 1;
    }

    // Signals are taken by one waiting thread; every other thread (httplib's workers) inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a client that went away must not end the process

    Db db;
    if (!db.open(options->dataFile, &error)) {
        std::fprintf(stderr, "zentrova-service: cannot open %s: %s\n", qPrintable(options->dataFile),
                     qPrintable(error));
        return 1;
    }
    Accounts accounts(db, Lifetimes{options->accessTtl, options->refreshTtl});
    try {
        const QString schoolId = ensureSchool(db, accounts, options->demoPassword);
        if (options->seed == QLatin1String("demo"))
            seedDemo(db, accounts, schoolId, options->demoPassword);
        if (!options->fill.isEmpty() && db.meta(QStringLiteral("fill")).isEmpty()) {
            const QString refused = fillRecords(db, schoolId, options->fill);
            if (!refused.isEmpty()) {
                std::fprintf(stderr, "zentrova-service: %s\n", qPrintable(refused));
                return 1;
            }
            db.setMeta(QStringLiteral("fill"), QStringLiteral("done"));
        }
        accounts.refreshDemoPasswords(options->demoPassword);
    } catch (const DbError& e) {
        std::fprintf(stderr, "zentrova-service: cannot prepare the data file: %s\n", e.what());
        return 1;
    }

    // Uploaded files live beside the data file, never where the client's file name points.
    const QString uploadDir = QFileInfo(options->dataFile).absoluteFilePath() + QStringLiteral("-uploads");
    QDir().mkpath(uploadDir);
    Server server(db, accounts,
                  ServerOptions{.testHooks = options->testHooks,
                                .staticDir = options->staticDir,
                                .uploadDir = uploadDir,
                                .verbose = options->verbose});
    registerAllRoutes(server);
    const int port = server.bind(options->port);
    if (port < 0) {
        std::fprintf(stderr, "zentrova-service: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }

    std::atomic<bool> finished{false};
    std::thread waiter([&server, &finished, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // The server may not be listening yet; keep asking until it has ended.
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    say(QStringLiteral("ZENTROVA_SERVICE_PORT=%1").arg(port));
    std::fflush(stdout);
    say(QStringLiteral("Zentrova local service on http://127.0.0.1:%1/api/v1").arg(port));
    printAccounts(db, options->demoPassword);
    if (options->testHooks)
        say(QStringLiteral("Test hooks are on under /__test/."));
    if (!options->staticDir.isEmpty())
        say(QStringLiteral("Serving %1 at /updates/").arg(options->staticDir));
    std::fflush(stdout);

    const bool ok = server.run();
    finished = true;
    pthread_kill(waiter.native_handle(), SIGTERM); // wakes the waiter when the server ended by itself
    waiter.join();
    return ok ? 0 : 1;
}
