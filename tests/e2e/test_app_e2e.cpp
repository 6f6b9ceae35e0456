// The real program in a real window (xcb, under the test command's Xvfb) against the substitute service:
// sign in, land on the dashboard, close; start again and still be signed in with the same tabs; storage at
// risk shown in the window.
// It runs its own private D-Bus session with an unlocked throw-away keyring, so the credential store it
// writes to is never the one of the person running the tests.
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "host/network_transport.h"
#include "support/await_task.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::DemoAccount;
using zentrova::test::ServiceProcess;

namespace {

// A file that is missing or holds no JSON object gives an empty object. Callers notice, because an
// absent "failure" key is undefined, which isNull() does not accept as null.
QJsonObject readJson(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

bool writeJson(const QString& path, const QJsonObject& object) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(object).toJson()) > 0;
}

// Turns the recorded requests into lines such as "POST /api/v1/staff/login", for exact lookups and
// for readable failure messages.
QStringList requestLines(ServiceProcess& service) {
    QStringList out;
    for (const QJsonValue& r : service.requests())
        out << r.toObject().value("method").toString() + u' ' + r.toObject().value("path").toString();
    return out;
}

// Tells whether a request since the last reset carried a token. The header name is looked up in
// lower case, since JSON keys are case-sensitive.
bool anyBearer(ServiceProcess& service) {
    for (const QJsonValue& r : service.requests()) {
        const QString auth = r.toObject().value("headers").toObject().value("authorization").toString();
        if (auth.startsWith(QLatin1String("Bearer ")))
            return true;
    }
    return false;
}

} // namespace

// Drives the program from outside: each run gets a script of steps and an environment, and is
// judged by the report it writes and by the requests the service recorded. The bus, the keyring
// and the home folder are shared by all runs, which is how a session outlives a single process.
// The data folder is chosen per run.
class TestAppE2E : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Stays running from initTestCase to cleanupTestCase, because the keyring holding the session
    // lives on this bus.
    QProcess m_bus;
    QString m_busAddress;
    ServiceProcess m_service;

    QProcessEnvironment environment(const QString& dataDir, const QString& script) const {
        // Starts from the inherited environment so that DISPLAY reaches the program; the entries
        // below then replace what would point at the user's own session and folders.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath(".local/share"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        env.insert("XDG_CACHE_HOME", m_home.filePath(".cache"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
        // Asked for at each run, so a run after the service was stopped and started again uses its
        // current address.
        env.insert("ZENTROVA_API_BASE_URL", m_service.baseUrl());
        // A feed on the loopback service that offers nothing: the silent check fails quietly.
        env.insert("ZENTROVA_UPDATE_FEED_URL", m_service.rootUrl() + QStringLiteral("/updates/latest.json"));
        env.insert("ZENTROVA_DATA_DIR", dataDir);
        env.insert("ZENTROVA_TEST_AUTOMATION", script);
        return env;
    }

    // Runs the program with a script until it closes its window; the report it left behind.
    QJsonObject runProgram(const QString& dataDir, const QJsonArray& steps, const QString& name,
                           const QString& goOnFile = {}) {
        const QString script = m_home.filePath(name + ".json");
        const QString report = m_home.filePath(name + "-report.json");
        // Without this, a run that dies before writing its report could be judged by an older
        // report of the same name.
        QFile::remove(report);
        // The empty object returned here and below fails the caller's check on "failure", so a run
        // that never started cannot pass.
        if (!writeJson(script, QJsonObject{{"report", report}, {"steps", steps}}))
            return {};
        QProcess app;
        app.setProcessEnvironment(environment(dataDir, script));
        // Passes the program's error output on to the test's own, so its messages can be read next
        // to a failure.
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(ZENTROVA_APP_BIN), {});
        if (!app.waitForStarted(20000))
            return {};
        if (!goOnFile.isEmpty()) {
            // The program waits for this file; make it once the restored session has reached the service.
            const bool synced = QTest::qWaitFor([&] { return anyBearer(m_service); }, 60000);
            // Made even when the wait timed out, since the program would otherwise sit at its
            // waitFile step. The caller's own check on the token then reports the failure.
            QFile go(goOnFile);
            go.open(QIODevice::WriteOnly);
            go.close();
            if (!synced)
                qWarning("the restored session sent no request with a bearer token");
        }
        // A program that hangs is killed, and its exit then counts as a crash, which gives -1
        // below.
        if (!app.waitForFinished(120000)) {
            app.kill();
            app.waitForFinished();
            qWarning("the program did not close");
        }
        QJsonObject out = readJson(report);
        // Added to whatever the report held, so a caller can tell a clean exit (0) from an error
        // code or a crash (-1).
        out.insert("exitCode", app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1);
        return out;
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("No DISPLAY: this test runs the real window under the test command's Xvfb.");
        const QString busDaemon = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (busDaemon.isEmpty() || keyring.isEmpty())
            QSKIP("dbus-daemon and gnome-keyring-daemon are needed for a private credential store.");
        QVERIFY(m_home.isValid());
        // Made up front, because both the keyring daemon and the program are pointed at these
        // folders.
        for (const char* sub : {".local/share", ".config", ".cache", "run"})
            QVERIFY(QDir().mkpath(m_home.filePath(sub)));
        // A runtime directory has to be accessible to its owner alone.
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A private session bus, then an unlocked keyring on it.
        m_bus.start(busDaemon, {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([&] { return m_bus.canReadLine() || m_bus.waitForReadyRead(100); }, 10000));
        // The line ends in a newline, which must not get into the environment variable.
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_busAddress.isEmpty());

        QProcess unlock;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same bus, home, data and runtime folders as in environment(); otherwise the program
        // would not find this keyring.
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath(".local/share"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
        unlock.setProcessEnvironment(env);
        unlock.start(keyring, {"--unlock", "--components=secrets"});
        QVERIFY(unlock.waitForStarted(10000));
        // The daemon takes the password from standard input, and closing the channel marks its
        // end. The process started here then exits, while the unlocked daemon goes on in the
        // background.
        unlock.write("e2e-keyring");
        unlock.closeWriteChannel();
        QVERIFY(unlock.waitForFinished(20000));

        // Started last, after the checks that can skip the whole test.
        QVERIFY(m_service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    }

    void cleanupTestCase() {
        m_service.stop();
        // The bus is not running if initTestCase stopped before starting it.
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate(); // the keyring daemon leaves with its bus
            m_bus.waitForFinished(10000);
        }
    }

    void signInThenRestartStaysSignedIn() {
        QTemporaryDir data;
        const DemoAccount director = m_service.account(QStringLiteral("director"));
        // Clears the record, so the checks below see only the requests of the first run.
        m_service.resetRequests();

        // Types the email with two leading spaces, which must not prevent the sign-in, and submits
        // with Return in the password field instead of a button.
        const QJsonObject first = runProgram(
            data.path(),
            QJsonArray{QJsonObject{{"waitView", "sign-in"}},
                       QJsonObject{{"fill", "signInEmail"}, {"text", QStringLiteral("  ") + director.email}},
                       QJsonObject{{"fill", "signInPassword"}, {"text", director.password}},
                       QJsonObject{{"key", "Return"}, {"on", "signInPassword"}},
                       QJsonObject{{"waitView", "workspace"}}, QJsonObject{{"openTab", "students"}},
                       QJsonObject{{"openTab", "classes"}}, QJsonObject{{"close", true}}},
            QStringLiteral("first"));
        // The report must hold an explicit null here; a missing report leaves the value undefined
        // and fails too.
        QVERIFY2(first.value("failure").isNull(), qPrintable(first.value("failure").toString()));
        // All eight steps, from the first waitView to the close.
        QCOMPARE(first.value("stepsDone").toInt(), 8);
        QCOMPARE(first.value("exitCode").toInt(), 0);
        // Landed on the dashboard.
        const QJsonObject landed = first.value("history").toArray().at(4).toObject();
        QCOMPARE(landed.value("view").toString(), QStringLiteral("workspace"));
        QCOMPARE(landed.value("activeTab").toString(), QStringLiteral("dashboard"));
        QCOMPARE(landed.value("shownScreen").toString(), QStringLiteral("zentrova::DashboardScreen"));
        const QStringList firstRequests = requestLines(m_service);
        QVERIFY2(firstRequests.contains(QStringLiteral("POST /api/v1/staff/login")),
                 qPrintable(firstRequests.join(u'\n')));
        const QJsonArray tabs = first.value("tabs").toArray();
        QCOMPARE(tabs, (QJsonArray{"dashboard", "students", "classes"}));

        // Drops the sign-in of the first run, which would otherwise break the check that the
        // second run made none.
        m_service.resetRequests();
        const QString goOn = m_home.filePath("go-on");
        // Uses the same data folder as the first run, which is where the tabs come from, and has
        // no sign-in steps: if the session were not restored, the first wait would fail.
        const QJsonObject second =
            runProgram(data.path(),
                       QJsonArray{QJsonObject{{"waitView", "workspace"}}, QJsonObject{{"waitFile", goOn}},
                                  QJsonObject{{"close", true}}},
                       QStringLiteral("second"), goOn);
        QVERIFY2(second.value("failure").isNull(), qPrintable(second.value("failure").toString()));
        QCOMPARE(second.value("exitCode").toInt(), 0);
        // Signed in from the credential store: the service saw the stored token and no new sign-in.
        const QJsonObject restored = second.value("history").toArray().at(0).toObject();
        QCOMPARE(restored.value("view").toString(), QStringLiteral("workspace"));
        QCOMPARE(restored.value("tabs").toArray(), tabs);
        // The tab opened last before the first run closed.
        QCOMPARE(restored.value("activeTab").toString(), QStringLiteral("classes"));
        const QStringList secondRequests = requestLines(m_service);
        QVERIFY(!secondRequests.contains(QStringLiteral("POST /api/v1/staff/login")));
        QVERIFY2(anyBearer(m_service), qPrintable(secondRequests.join(u'\n')));
    }

    // What is at risk shows in the window of the real program: a data folder it cannot use, and a queue
    // file that was damaged while three changes waited in it.
    void storageAtRiskIsShownInTheWindow() {
        // Relies on Qt Test running the slots in the order of their declaration, so the sign-in
        // test has to stay above this one.
        const DemoAccount director = m_service.account(QStringLiteral("director"));
        // The director's session from the test before is restored from the credential store.
        const auto signIn = [] {
            return QJsonArray{QJsonObject{{"waitView", "workspace"}}};
        };
        QTemporaryDir root;
        const QString blocked = root.filePath(QStringLiteral("data"));
        {
            // A folder cannot be created where a file of that name exists. The inner scope closes
            // the file before the program starts.
            QFile block(blocked); // a file where the folder should be
            QVERIFY(block.open(QIODevice::WriteOnly));
        }
        QJsonArray steps = signIn();
        steps.append(QJsonObject{{"waitText", "zentrovaFooterChanges"},
                                 {"contains", "Changes are kept in memory only until the program closes"}});
        steps.append(QJsonObject{{"close", true}});
        const QJsonObject unusable = runProgram(blocked, steps, QStringLiteral("unusable-folder"));
        QVERIFY2(unusable.value("failure").isNull(), qPrintable(unusable.value("failure").toString()));
        QCOMPARE(unusable.value("exitCode").toInt(), 0);

        // Three changes wait in the queue; then its file is damaged and the program starts again.
        QTemporaryDir data;
        // Has to be the name the services give their queue file in the data folder, as this is the
        // file overwritten below.
        const QString queueFile = QDir(data.path()).filePath(QStringLiteral("zentrova-queue.sqlite"));
        {
            // Runs the services inside the test process to fill the queue. The objects they are
            // handed are declared first and so outlive them, and the end of the scope shuts them
            // down before the file is touched.
            AppServicesOptions options;
            options.baseUrl = m_service.baseUrl();
            options.dataDir = data.path();
            test::FakeHostCommands commands;
            test::FakeNetworkStatus network;
            options.networkStatus = &network;
            NetworkTransport transport;
            AppServices services(options, transport, commands);
            awaitTask(services.start());
            awaitTask(services.auth().login(director.email, director.password));
            // Stopped after the login, which needs the service, and before the changes, so that
            // none can be delivered and they stay in the queue.
            m_service.stop();
            for (int i = 1; i <= 3; ++i) {
                MutationDescriptor d;
                d.feature = QStringLiteral("general");
                d.operation = QStringLiteral("CREATE");
                d.method = "POST";
                d.path = QStringLiteral("/calendar");
                d.payload =
                    QJsonObject{{"title", QStringLiteral("risk-%1").arg(i)}, {"startDate", "2027-02-01"}};
                // Pending means the change was queued and not sent; without this check the damaged
                // file might have held nothing to lose.
                QVERIFY(awaitTask(services.queue().run(d)).pending);
            }
            // The program run further down needs a service again.
            QVERIFY(m_service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
        }
        {
            QFile f(queueFile);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites from byte 100 to the end and makes the file at least 16384 bytes long: a
            // 4096-byte file gets 16284 bytes of "x", a 20480-byte one gets 20380. The first 100
            // bytes are the SQLite header, so the file still looks like a database while its
            // content is ruined.
            const qint64 size = std::max<qint64>(f.size(), 16384);
            f.seek(100);
            f.write(QByteArray(int(size - 100), 'x'));
        }
        // SQLite could read intact pages from a leftover write-ahead log and so hide the damage.
        QFile::remove(queueFile + QStringLiteral("-wal"));
        QFile::remove(queueFile + QStringLiteral("-shm"));
        steps = signIn();
        steps.append(QJsonObject{{"waitText", "zentrovaFooterChanges"}, {"contains", "could not be read"}});
        steps.append(QJsonObject{{"close", true}});
        const QJsonObject damaged = runProgram(data.path(), steps, QStringLiteral("damaged-queue"));
        QVERIFY2(damaged.value("failure").isNull(), qPrintable(damaged.value("failure").toString()));
        // The footer text as the report recorded it; besides naming the problem it must not claim
        // that everything is synced.
        const QString shown = damaged.value("texts").toObject().value("zentrovaFooterChanges").toString();
        QVERIFY2(shown.contains(QLatin1String("could not be read")), qPrintable(shown));
        QVERIFY(!shown.contains(QLatin1String("All changes synced")));
    }
};

// No GUI application is needed in the test process itself; the window belongs to the program it
// starts.
QTEST_GUILESS_MAIN(TestAppE2E)
#include "test_app_e2e.moc"
