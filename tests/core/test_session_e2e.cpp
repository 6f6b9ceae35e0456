// The session against the real substitute service, the real HTTP transport and the real credential store:
// sign-in, transparent renewal, restore after a restart, and an offline read served in a new process.
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "host/keychain_commands.h"
#include "host/network_transport.h"
#include "support/await_task.h"
#include "support/service_process.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

namespace {

// These variables are set only for the child process. Their presence makes main() take the child's
// role, and they carry the data folder and the service address to it.
const char* kChildDataDir = "ZENTROVA_E2E_CHILD_DATA_DIR";
const char* kChildBaseUrl = "ZENTROVA_E2E_CHILD_BASE_URL";
// Shared by parent and child, so the child asks for exactly the answer that the parent left in the
// cache.
const QueryParams kStudentParams{{"limit", 500}};

// Starts in online mode even in the child, so the offline mode it reports is something it found
// out while running.
AppServicesOptions optionsFor(const QString& baseUrl, const QString& dataDir) {
    AppServicesOptions options;
    options.baseUrl = baseUrl;
    options.dataDir = dataDir;
    options.initialOffline = false;
    return options;
}

// Matches the end of the path, so the prefix in front of it does not matter. Counts what the
// service has recorded since the last resetRequests().
int countRequests(ServiceProcess& service, const QString& pathEnd) {
    int n = 0;
    for (const QJsonValue& r : service.requests())
        n += r.toObject().value("path").toString().endsWith(pathEnd) ? 1 : 0;
    return n;
}

// The second process: restores the session and reads the student list with the service gone.
int runOfflineChild() {
    NetworkTransport transport;
    KeychainCommands keychain;
    AppServices services(optionsFor(qEnvironmentVariable(kChildBaseUrl), qEnvironmentVariable(kChildDataDir)),
                         transport, keychain);
    // Collects the findings for the parent, which cannot see this process's state. An exception
    // becomes an "error" entry and exit code 1.
    QJsonObject report;
    try {
        awaitTask(services.start());
        report.insert("authenticated", services.auth().state().isAuthenticated);
        const ApiResponse r = awaitTask(services.api().get(QStringLiteral("/student"), {kStudentParams}));
        report.insert("fromCache", r.isFromOfflineCache());
        // If the field is absent the value is undefined and insert() stores nothing, so the
        // parent's comparison with false also requires the field to be there.
        report.insert("approximate", r.data.toObject().value("_offlineApproximate"));
        report.insert("students", json::extractList(r.data, {QStringLiteral("students")}).size());
        report.insert("offline", services.school().state().isOfflineMode);
    } catch (const std::exception& e) {
        report.insert("error", QString::fromUtf8(e.what()));
    }
    // One compact line, because the parent parses only the last line of the output.
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return report.contains("error") ? 1 : 0;
}

} // namespace

class TestSessionE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sessionAcrossProcesses();
};

void TestSessionE2E::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // A skip here skips the whole class.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the test session's unlocked keyring (run through scripts/test)");
}

void TestSessionE2E::sessionAcrossProcesses() {
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    const auto director = service.account(QStringLiteral("director"));
    QVERIFY(!director.password.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const AppServicesOptions options = optionsFor(service.baseUrl(), dir.path());
    NetworkTransport transport;

    qsizetype studentCount = 0;
    QString renewedToken;
    {
        // The block's end destroys the services and the keychain object, which stands for closing
        // the program. The data folder and the transport carry on into the next block.
        KeychainCommands keychain;
        AppServices first(options, transport, keychain);
        awaitTask(first.start());
        if (first.auth().state().isAuthenticated) // left by an interrupted earlier run
            awaitTask(first.auth().logout());
        awaitTask(first.auth().login(director.email, director.password));
        QVERIFY(first.auth().state().isAuthenticated);

        const ApiResponse students = awaitTask(first.api().get(QStringLiteral("/student"), {kStudentParams}));
        // Kept for the end of the test, where the child must read the same number from the cache.
        studentCount = json::extractList(students.data, {QStringLiteral("students")}).size();
        QVERIFY(studentCount > 0);

        // An expired access token is renewed on the way, without the caller noticing.
        const QString before = first.auth().state().accessToken.value_or(QString());
        // Cleared first, so that the counts below cover only the class read and the renewal it
        // sets off.
        service.resetRequests();
        service.expireTokens();
        const ApiResponse classes = awaitTask(first.api().get(QStringLiteral("/class"), {{{"limit", 200}}}));
        QCOMPARE(classes.status, 200);
        renewedToken = first.auth().state().accessToken.value_or(QString());
        QVERIFY(!renewedToken.isEmpty());
        QVERIFY(renewedToken != before);
        // One renewal and two class requests: the first is refused for its expired token, the
        // second repeats it with the new one.
        QCOMPARE(countRequests(service, QStringLiteral("/staff/refresh-access-token")), 1);
        QCOMPARE(countRequests(service, QStringLiteral("/class")), 2);
        // Waits for pending cache writes before the services go; the child depends on the student
        // list being on disk.
        awaitTask(first.offlineCache().flush());
    }

    // A restart: the session comes back from the credential store with the renewed token.
    {
        KeychainCommands keychain;
        AppServices second(options, transport, keychain);
        awaitTask(second.start());
        QVERIFY(second.auth().state().isAuthenticated);
        // Compared with the renewed token, not the one from sign-in, which shows that the renewal
        // was saved as well.
        QCOMPARE(second.auth().state().accessToken.value_or(QString()), renewedToken);
        QCOMPARE(second.auth().state().user->value("email").toString(), director.email);
        const ApiResponse sessions =
            awaitTask(second.api().get(QStringLiteral("/session"), {{{"limit", 100}}}));
        QCOMPARE(sessions.status, 200);
        QVERIFY(!sessions.isFromOfflineCache());
        awaitTask(second.offlineCache().flush());
    }

    // The service goes away; a new process still signs in from the store and reads from the cache.
    service.stop();
    // Runs this same executable again; the two variables in its environment send it to
    // runOfflineChild().
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDataDir, dir.path());
    env.insert(kChildBaseUrl, options.baseUrl);
    child.setProcessEnvironment(env);
    // The child's error output goes straight to the test's own, which leaves standard output for
    // the report.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QJsonObject report = QJsonDocument::fromJson(lines.last()).object();
    // Uses the report line as the failure message, so an error text from the child is shown.
    QVERIFY2(child.exitCode() == 0, lines.last().constData());
    QCOMPARE(report.value("authenticated"), QJsonValue(true));
    QCOMPARE(report.value("fromCache"), QJsonValue(true));
    QCOMPARE(report.value("approximate"), QJsonValue(false));
    QCOMPARE(report.value("offline"), QJsonValue(true));
    // A missing entry reads as 0, which cannot pass because studentCount was checked to be above
    // 0.
    QCOMPARE(report.value("students").toInteger(), studentCount);

    // Signing out leaves nothing behind for the next start.
    {
        KeychainCommands keychain;
        AppServicesOptions offline = options;
        // The service is already stopped, so this start and the sign-out have to work from local
        // data alone.
        offline.initialOffline = true;
        AppServices third(offline, transport, keychain);
        awaitTask(third.start());
        QVERIFY(third.auth().state().isAuthenticated);
        awaitTask(third.auth().logout());
    }
    KeychainCommands keychain;
    AppServices fourth(options, transport, keychain);
    awaitTask(fourth.start());
    // Shows that start() reached a decision, so the missing session below is a result and not a
    // state still loading.
    QVERIFY(fourth.auth().state().isAuthReady);
    QVERIFY(!fourth.auth().state().isAuthenticated);
    // Even the looser lookup, which takes no parameters, finds no student list after the sign-out.
    QVERIFY(!fourth.offlineCache().findApproximate(QStringLiteral("/student")));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Tested before the test object exists. initTestCase() does not run in the child, so test mode
    // has to be set here for both processes to use the same standard paths.
    if (qEnvironmentVariableIsSet(kChildDataDir)) {
        QStandardPaths::setTestModeEnabled(true);
        return runOfflineChild();
    }
    TestSessionE2E test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_session_e2e.moc"
