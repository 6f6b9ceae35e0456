// Writes whose answer never arrived, against a service that ignores idempotency keys: a client killed at
// random moments of its replay, probes that cannot answer, and quitting while a write is in flight. The
// child processes are this binary (see main()).
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/mutation_store.h"
#include "core/requests.h"
#include "host/main_window.h"
#include "host/network_transport.h"
#include "host/orderly_quit.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace zentrova;
using zentrova::test::FakeHostCommands;
using zentrova::test::FakeNetworkStatus;
using zentrova::test::ServiceProcess;

namespace {

// main() looks for this as argv[1] before a test object exists, so startChild() has to put it
// first. The mode, folder, address and time-out follow in the positions that runChild() reads.
const char* const kChildFlag = "--doubt-child";
// The credentials reach the child through its environment rather than its arguments: startChild()
// sets both variables and runChild() reads them back.
const char* const kEmailVar = "ZENTROVA_E2E_EMAIL";
const char* const kPasswordVar = "ZENTROVA_E2E_PASSWORD";

MutationDescriptor describe(QString operation, QString path, QJsonObject payload) {
    MutationDescriptor d;
    d.operation = std::move(operation);
    d.method = "POST";
    d.path = std::move(path);
    d.payload = std::move(payload);
    return d;
}

MutationDescriptor section(const QString& name) {
    return describe("CREATE", "/section/create", {{"name", name}});
}

// The date is the same for each event, so the title is all that tells one from another when they
// are counted.
MutationDescriptor event(const QString& title) {
    return describe("CREATE", "/calendar", {{"title", title}, {"startDate", "2031-10-01"}});
}

// The final checks count records by these names, so they hold only while the seed data contains
// none of them.
const QStringList kSections{"Doubt Nursery", "Doubt Primary", "Doubt Junior"};
const QString kSession = QStringLiteral("2031/2032");
const QStringList kEvents{"Doubt fair", "Doubt sports day"};

// Natural-key creates (a session, a term of it, sections) and creates without one (events), in one queue.
QList<MutationDescriptor> mixedWrites() {
    // The session is queued ahead of the term that names it. With the five writes appended below,
    // the queue holds seven.
    QList<MutationDescriptor> writes{
        describe("CREATE", "/session/create",
                 {{"session", kSession},
                  {"openDate", "2031-09-01T00:00:00.000Z"},
                  {"closeDate", "2032-07-20T00:00:00.000Z"}}),
        describe("CREATE", "/term",
                 {{"term", "1st"},
                  {"session", kSession},
                  {"openDate", "2031-09-08"},
                  {"closeDate", "2031-12-12"}}),
    };
    // Sections and events alternate, so the kill can fall between a write that can be looked up by
    // name and one that cannot.
    writes << section(kSections[0]) << event(kEvents[0]) << section(kSections[1]) << event(kEvents[1])
           << section(kSections[2]);
    return writes;
}

struct Client {
    // Blocks until start() has finished, because tests read the stored queue straight after
    // construction, some without signing in.
    Client(const QString& dataDir, const QString& baseUrl, int apiTimeoutMs) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.apiTimeoutMs = apiTimeoutMs;
        options.initialOffline = false;
        options.networkStatus = &network;
        services = std::make_unique<AppServices>(options, transport, commands);
        QCoro::waitFor(services->start());
    }
    // A failed login arrives as an exception. It is turned into false so that a test can verify it
    // and the child can end with its own exit code.
    bool signIn(const QString& email, const QString& password) {
        try {
            QCoro::waitFor(services->auth().login(email, password));
        } catch (const std::exception& e) {
            qWarning() << "sign-in failed:" << e.what();
            return false;
        }
        return true;
    }
    MutationQueue& queue() { return services->queue(); }
    void replayAll() {
        // One call may leave writes pending when an answer is lost, hence the repeats. The limit
        // of five rounds makes a write that never settles show up as a failed check rather than an
        // endless loop.
        for (int round = 0; round < 5 && queue().getPendingCount() > 0; ++round)
            QCoro::waitFor(queue().processQueue(services->api()));
    }

    NetworkTransport transport;
    FakeHostCommands commands;
    FakeNetworkStatus network;
    // Declared last so that it is destroyed first: the services were given a pointer to the
    // network member above and must not outlive it.
    std::unique_ptr<AppServices> services;
};

// A clock the test moves by hand.
class HandClock : public QueueClock {
public:
    explicit HandClock(qint64 nowMs)
        : m_now(nowMs) {}
    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) {
        m_now += ms;
        emit moved();
    }

private:
    qint64 m_now;
};

// The child's stdout is a pipe, which is buffered in blocks. Without the flush the parent would
// see the line late, and a killed child would lose it altogether.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// `replay <dir> <url> <timeoutMs>`: signs in and replays, saying "change" at every change of the queue.
// `guarded <dir> <url> <timeoutMs>`: the same under the program's quit path, until SIGTERM ends it.
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Six entries: program, flag, mode, folder, address and time-out. Exit code 2 means bad
    // arguments, 4 a failed sign-in, 5 that the signal handler could not be installed.
    if (args.size() < 6)
        return 2;
    const QString mode = args.at(2);
    {
        Client client(args.at(3), args.at(4), args.at(5).toInt());
        if (!client.signIn(qEnvironmentVariable(kEmailVar), qEnvironmentVariable(kPasswordVar)))
            return 4;
        if (mode == QLatin1String("replay")) {
            // Connected after the sign-in and just before "replaying" is printed, so the lines the
            // parent counts belong to the replay alone.
            QObject::connect(&client.queue(), &MutationQueue::changed, [] { say("change"); });
            say("replaying");
            QCoro::waitFor(client.queue().processQueue(client.services->api()));
        } else if (mode == QLatin1String("guarded")) {
            // There is no window in the child, hence the null pointer; the callback ends the
            // exec() below once the quit may go ahead.
            OrderlyQuit quit(client.queue(), nullptr, [] { QCoreApplication::quit(); });
            if (!installTerminationHandler(&quit, [&quit] { quit.request(); }))
                return 5;
            // The task has to outlive the timer callback that starts it, so it is kept here, empty
            // until the callback fills it.
            std::optional<QCoro::Task<ReplayCounts>> replaying;
            // A zero timer fires once exec() runs, so the replay starts inside the loop that
            // quit() ends. By the time "ready" is printed the signal handler is in place and the
            // replay has begun, which is what the parent waits for before it sends SIGTERM.
            QTimer::singleShot(0, [&] {
                replaying.emplace(client.queue().processQueue(client.services->api()));
                say("ready");
            });
            QCoreApplication::exec();
        } else {
            return 2;
        }
    }
    return 0;
}

} // namespace

class TestQueueDoubt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() {
        service.reset();
        clientDir.reset();
    }

    void killedAtRandomMoments_data();
    void killedAtRandomMoments();
    void checkedOnceEarlierSendCannotLand_data();
    void checkedOnceEarlierSendCannotLand();
    void probesShareOneReadPerList();
    void failingProbeKeepsWriteInDoubt_data();
    void failingProbeKeepsWriteInDoubt();
    void closingWindowFinishesWriteInFlight();
    void closingWindowAsksAboutUnsavedWork();
    void terminationSignal_data();
    void terminationSignal();

private:
    bool restartService() {
        if (!service->start({"--seed", "demo", "--port", QString::number(port)}))
            return false;
        return service->call("POST", "/__test/idempotency", QJsonObject{{"ignore", true}}).status == 200;
    }
    QString token() { return service->login(service->account("director")); }
    // How many records of the list have `field` equal to `value`.
    int countOf(const QString& list, const QString& member, const QString& field, const QString& value) {
        const auto reply = service->call("GET", list + "?limit=500", QJsonValue::Undefined, token());
        const QJsonValue items = member.isEmpty() ? reply.data() : reply.object().value(member);
        int n = 0;
        for (const QJsonValue& r : items.toArray())
            n += r[field].toString() == value;
        return n;
    }
    int sections(const QString& name) { return countOf("/section", "sections", "name", name); }
    int reads(const QString& path) {
        int n = 0;
        for (const QJsonValue& r : service->requests())
            n += r["method"].toString() == "GET" && r["path"].toString().endsWith(path);
        return n;
    }
    // As a replay killed while sending left them: SYNCING, the send begun at `startedAt`.
    void markSending(qint64 startedAt) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "doubt-edit");
            db.setDatabaseName(
                QDir(clientDir->path()).filePath(QString::fromLatin1(MutationStore::kFileName)));
            QVERIFY(db.open());
            QSqlQuery update(db);
            update.prepare("UPDATE mutations SET status = 'SYNCING', send_started_at = ?");
            update.addBindValue(startedAt);
            QVERIFY(update.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase("doubt-edit");
    }
    int posts(const QString& path) {
        int n = 0;
        for (const QJsonValue& r : service->requests())
            n += r["method"].toString() == "POST" && r["path"].toString().endsWith(path);
        return n;
    }
    // Queues the writes while the service is down; they were never sent, so none is in doubt.
    void queueOffline(const QList<MutationDescriptor>& writes) {
        const QString url = service->baseUrl();
        service->stop();
        Client client(clientDir->path(), url, 1000);
        for (const MutationDescriptor& d : writes) {
            const RunResult result = QCoro::waitFor(client.queue().run(d));
            QVERIFY(result.pending);
        }
        for (const QueuedMutation& m : client.queue().state().mutations)
            QVERIFY(!m.inDoubt);
        QVERIFY(restartService());
    }
    QProcess* startChild(const QString& mode, int timeoutMs) {
        auto* child = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kEmailVar, service->account("director").email);
        env.insert(kPasswordVar, service->account("director").password);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     {kChildFlag, mode, clientDir->path(), service->baseUrl(), QString::number(timeoutMs)});
        return child;
    }
    bool signIn(Client& client) {
        const auto account = service->account("director");
        return client.signIn(account.email, account.password);
    }

    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<QTemporaryDir> clientDir;
    int port = 0;
};

void TestQueueDoubt::init() {
    service = std::make_unique<ServiceProcess>();
    QVERIFY(service->start({"--seed", "demo"}));
    // No port was given above, so the one in use is noted here for restartService().
    port = service->port();
    clientDir = std::make_unique<QTemporaryDir>();
    QVERIFY(clientDir->isValid());
}

void TestQueueDoubt::killedAtRandomMoments_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("timeoutMs"); // the client's
    QTest::newRow("answer dropped after the write") << "drop" << 2000 << 800;
    QTest::newRow("answer later than the time-out") << "delay" << 2000 << 800;
    // Answered in time, but applied only after the delay: a client killed meanwhile must not read the
    // list back before the write can land.
    QTest::newRow("applied only after the delay") << "slow" << 2000 << 4000;
}

void TestQueueDoubt::killedAtRandomMoments() {
    QFETCH(QString, mode);
    QFETCH(int, delayMs);
    QFETCH(int, timeoutMs);
    queueOffline(mixedWrites());
    for (const char* path : {"/session/create", "/term", "/section/create", "/calendar"})
        service->fault(
            {{"method", "POST"}, {"path", path}, {"mode", mode}, {"delayMs", delayMs}, {"count", 0}});

    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<QProcess> child(startChild("replay", timeoutMs));
        QVERIFY(child->waitForStarted());
        // Killed a random time after a random number of the queue's changes: before the first send, while
        // a write is in flight, or just after an answer was recorded.
        const int changes = QRandomGenerator::global()->bounded(6);
        const int laterMs = QRandomGenerator::global()->bounded(delayMs);
        int seen = -1; // "replaying" comes first
        while (seen < changes && child->state() == QProcess::Running) {
            if (!child->canReadLine() && !child->waitForReadyRead(30000))
                break;
            while (child->canReadLine() && seen < changes) {
                if (child->readLine().startsWith("change") || seen < 0)
                    ++seen;
            }
        }
        if (child->state() == QProcess::Running)
            child->waitForFinished(laterMs);
        child->kill();
        child->waitForFinished();
    }
    service->clearFaults();

    Client client(clientDir->path(), service->baseUrl(), 5000);
    QVERIFY(signIn(client));
    client.replayAll();

    // Natural keys: each record exactly once, none lost, no write left refused as a duplicate.
    QCOMPARE(countOf("/session", "sessions", "session", kSession), 1);
    QCOMPARE(countOf("/term", "terms", "session", kSession), 1);
    for (const QString& name : kSections)
        QVERIFY2(sections(name) == 1, qPrintable(name));
    // Without one: at most twice, and a second send is shown for a person to check.
    auto flagged = [&client](const QString& title) {
        for (const auto* list : {&client.queue().state().mutations, &client.queue().state().sentAgain}) {
            for (const QueuedMutation& m : *list) {
                if (m.payload["title"].toString() == title && m.sentAgainUnchecked)
                    return true;
            }
        }
        return false;
    };
    for (const QueuedMutation& m : client.queue().state().mutations) {
        QVERIFY2(m.path == "/calendar", qPrintable(m.path));
        QCOMPARE(m.status, MutationStatus::Failed); // held back after a second doubt, for a person
    }
    for (const QString& title : kEvents) {
        const int applied = countOf("/calendar", QString(), "title", title);
        QVERIFY2(applied <= 2, qPrintable(title));
        if (applied == 2)
            QVERIFY2(flagged(title), qPrintable(title));
        if (applied == 0) // never recorded: still waiting for a person, not lost
            QVERIFY(std::any_of(client.queue().state().mutations.begin(),
                                client.queue().state().mutations.end(),
                                [&title](const QueuedMutation& m) { return m.payload["title"] == title; }));
    }
}

void TestQueueDoubt::checkedOnceEarlierSendCannotLand_data() {
    QTest::addColumn<int>("startedAgoMs");
    QTest::addColumn<bool>("waits");
    QTest::newRow("send began 14 s ago") << 14000 << true;
    QTest::newRow("send began 16 s ago") << 16000 << false;
}

void TestQueueDoubt::checkedOnceEarlierSendCannotLand() {
    QFETCH(int, startedAgoMs);
    QFETCH(bool, waits);
    queueOffline({section(kSections[0]), section(kSections[1])});
    // The earlier run's send of the first was applied; it stopped before the answer was recorded.
    QCOMPARE(service->call("POST", "/section/create", QJsonObject{{"name", kSections[0]}}, token()).status,
             201);
    HandClock clock(QDateTime::currentMSecsSinceEpoch());
    markSending(clock.nowMs() - startedAgoMs);
    service->resetRequests();

    Client client(clientDir->path(), service->baseUrl(), 15000);
    client.queue().setClock(&clock);
    QVERIFY(signIn(client));
    QSignalSpy waitEnded(&client.queue(), &MutationQueue::waitEnded);
    QCoro::Task<ReplayCounts> replaying = client.queue().processQueue(client.services->api());
    if (waits) {
        // Counted from the recorded start, not from this run's: 1 s to go.
        QTRY_VERIFY(client.queue().state().waitingUntil.has_value());
        QCOMPARE(*client.queue().state().waitingUntil, clock.nowMs() - startedAgoMs + 15000);
        QCOMPARE(client.queue().state().checking.size(), 2);
        QCOMPARE(MutationQueue::checkingText(client.queue().state().checking.size()),
                 QString("Checking whether 2 changes reached the service\u2026"));
        clock.advance(999);
        QTest::qWait(300);
        QCOMPARE(reads("/section"), 0);
        QCOMPARE(posts("/section/create"), 0); // the one behind it waits in order
        QCOMPARE(client.queue().state().mutations.size(), 2);
        clock.advance(1);
    }
    const ReplayCounts counts = test::awaitTask(std::move(replaying));
    QCOMPARE(waitEnded.size(), waits ? 1 : 0);
    QCOMPARE(counts.success, 2);
    QCOMPARE(reads("/section"), 1);
    QCOMPARE(posts("/section/create"), 1); // only the one the probe did not find
    QVERIFY(client.queue().state().mutations.isEmpty());
    QVERIFY(client.queue().state().checking.isEmpty());
    for (const QString& name : kSections.mid(0, 2))
        QCOMPARE(sections(name), 1);
}

void TestQueueDoubt::probesShareOneReadPerList() {
    // Placed between sections, so that the section list is needed both before and after another
    // list is read. One read of it then shows that the probes share the result.
    const MutationDescriptor subject =
        describe("CREATE", "/subject", {{"subjectName", "Doubt Latin"}, {"section", kSections[0]}});
    queueOffline({section(kSections[0]), section(kSections[1]), subject, section(kSections[2])});
    // Stopped after sending the first (which the service applied) and before the others reached it.
    QCOMPARE(service->call("POST", "/section/create", QJsonObject{{"name", kSections[0]}}, token()).status,
             201);
    {
        // The named connection keeps this edit apart from the application's own. The block
        // matters: the database object has to be gone before removeDatabase() is called for its
        // name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "doubt-edit");
        db.setDatabaseName(QDir(clientDir->path()).filePath(QString::fromLatin1(MutationStore::kFileName)));
        QVERIFY(db.open());
        // SYNCING is what a client killed in mid-send leaves in the store. All four rows get it,
        // so on loading each one counts as in doubt, though just the first was applied.
        QVERIFY(QSqlQuery(db).exec("UPDATE mutations SET status = 'SYNCING'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("doubt-edit");
    // Drops the direct POST above from the log, which is why two section creates are expected
    // below and not three.
    service->resetRequests();

    Client client(clientDir->path(), service->baseUrl(), 5000);
    QVERIFY(signIn(client));
    for (const QueuedMutation& m : client.queue().state().mutations)
        QVERIFY(m.inDoubt);
    QSignalSpy found(&client.queue(), &MutationQueue::foundApplied);
    const ReplayCounts counts = QCoro::waitFor(client.queue().processQueue(client.services->api()));
    // One write found on the service plus three sent makes four: being found counts as a success.
    QCOMPARE(counts.success, 4);
    QCOMPARE(found.size(), 1);
    QVERIFY(client.queue().state().mutations.isEmpty());
    QVERIFY(client.queue().state().sentAgain.isEmpty()); // each was checked, none sent unchecked
    int sectionReads = 0;
    int subjectReads = 0;
    // Counted before the sections() checks below, since those read the same list from the service
    // themselves.
    for (const QJsonValue& r : service->requests()) {
        sectionReads += r["method"] == "GET" && r["path"].toString().endsWith("/section");
        subjectReads += r["method"] == "GET" && r["path"].toString().endsWith("/subject");
    }
    QCOMPARE(sectionReads, 1);
    QCOMPARE(subjectReads, 1);
    QCOMPARE(posts("/section/create"), 2); // the two that were not there
    for (const QString& name : kSections)
        QCOMPARE(sections(name), 1);
}

void TestQueueDoubt::failingProbeKeepsWriteInDoubt_data() {
    QTest::addColumn<bool>("serviceGone");
    // In neither case does the probe learn whether the section exists: one gets no connection, the
    // other an error instead of the list.
    QTest::newRow("service gone again") << true;
    QTest::newRow("list read refused with 500") << false;
}

void TestQueueDoubt::failingProbeKeepsWriteInDoubt() {
    QFETCH(bool, serviceGone);
    // Restarted to have idempotency keys ignored, since this test does not go through
    // queueOffline().
    QVERIFY(restartService());
    Client client(clientDir->path(), service->baseUrl(), 800);
    QVERIFY(signIn(client));
    // An earlier copy of the list in the offline cache must not pass for the probe's answer.
    test::awaitTask(client.services->api().request(requests::sections()));
    // The list just read predates this section. Taken for the probe's answer, it would say the
    // section is missing and cause a second send.
    service->fault({{"method", "POST"}, {"path", "/section/create"}, {"mode", "delay"}, {"delayMs", 2000}});
    QVERIFY(QCoro::waitFor(client.queue().run(section("Doubt Annex"))).pending);
    QVERIFY(client.queue().state().mutations.first().inDoubt);

    if (serviceGone)
        service->stop();
    else
        service->fault(
            {{"method", "GET"}, {"path", "/section"}, {"mode", "status"}, {"status", 500}, {"count", 0}});
    // A probe without an answer counts neither as success nor as failure; the write just goes on
    // waiting.
    const ReplayCounts counts = QCoro::waitFor(client.queue().processQueue(client.services->api()));
    QCOMPARE(counts.success, 0);
    QCOMPARE(counts.failed, 0);
    QCOMPARE(client.queue().state().mutations.size(), 1);
    // Refers into the queue's own list, so it must not be used after the next replay, which
    // removes the write.
    const QueuedMutation& waiting = client.queue().state().mutations.first();
    QCOMPARE(waiting.status, MutationStatus::Pending);
    QVERIFY(waiting.inDoubt);
    QVERIFY(!waiting.sentAgainUnchecked);

    // Posts are counted just for the service that kept running, as its request log is unbroken.
    if (serviceGone) {
        QVERIFY(restartService());
    } else {
        QCOMPARE(posts("/section/create"), 1); // not sent again unchecked
        service->clearFaults();
    }
    // The one success must come from finding the section on the service, not from sending it
    // again.
    QSignalSpy found(&client.queue(), &MutationQueue::foundApplied);
    QCOMPARE(QCoro::waitFor(client.queue().processQueue(client.services->api())).success, 1);
    QVERIFY(client.queue().state().mutations.isEmpty());
    QCOMPARE(found.size(), 1);
    QCOMPARE(sections("Doubt Annex"), 1);
    if (!serviceGone)
        QCOMPARE(posts("/section/create"), 1);
}

void TestQueueDoubt::closingWindowFinishesWriteInFlight() {
    queueOffline({section(kSections[0]), section(kSections[1]), section(kSections[2])});
    // The delay is well below the client's time-out of 10000 ms, so the answer does arrive,
    // leaving time to try closing the window first.
    service->fault({{"method", "POST"}, {"path", "/section/create"}, {"mode", "delay"}, {"delayMs", 1500}});
    service->resetRequests();
    {
        Client client(clientDir->path(), service->baseUrl(), 10000);
        QVERIFY(signIn(client));
        MainWindow window;
        bool quitCalled = false;
        // Stays at -1 if the callback never runs. The callback counts the writes still being sent
        // or in doubt at the moment of quitting.
        int syncingAtQuit = -1;
        OrderlyQuit quit(client.queue(), &window, [&] {
            quitCalled = true;
            syncingAtQuit = 0;
            for (const QueuedMutation& m : client.queue().state().mutations)
                syncingAtQuit += m.status == MutationStatus::Syncing || m.inDoubt;
        });
        window.setCloseGuard([&quit] { return quit.allowClose(); });
        window.show();

        // Not awaited yet, so that the window can be closed while the replay runs; the task is
        // kept and awaited further down.
        QCoro::Task<ReplayCounts> replaying = client.queue().processQueue(client.services->api());
        // The service logs the request before it answers, so a count of 1 here means the first
        // write is in flight.
        QTRY_COMPARE(posts("/section/create"), 1);
        QVERIFY(!window.close()); // stays open while the write is in flight
        QTRY_VERIFY_WITH_TIMEOUT(quitCalled, 15000);
        QCOMPARE(window.noticeText(), OrderlyQuit::finishingText());
        QCOMPARE(syncingAtQuit, 0);                           // its answer was recorded before the end
        QCOMPARE(client.queue().state().mutations.size(), 2); // and nothing more was sent
        QVERIFY(window.close());
        QCOMPARE(test::awaitTask(std::move(replaying)).success, 1);
    }
    QCOMPARE(sections(kSections[0]), 1);

    // Opened after the block above has destroyed the first client, so one client at a time uses
    // the folder.
    Client next(clientDir->path(), service->baseUrl(), 5000);
    QVERIFY(signIn(next));
    next.replayAll();
    QVERIFY(next.queue().state().mutations.isEmpty());
    // One send by the first client and two by this one, counted since resetRequests().
    QCOMPARE(posts("/section/create"), 3); // each sent once
    for (const QString& name : kSections)
        QCOMPARE(sections(name), 1);
}

void TestQueueDoubt::terminationSignal_data() {
    QTest::addColumn<bool>("writeInFlight");
    QTest::newRow("during a slow replay") << true;
    QTest::newRow("when idle") << false;
}

void TestQueueDoubt::terminationSignal() {
    QFETCH(bool, writeInFlight);
    if (writeInFlight) {
        queueOffline({section(kSections[0]), section(kSections[1])});
        service->fault(
            {{"method", "POST"}, {"path", "/section/create"}, {"mode", "delay"}, {"delayMs", 1500}});
    }
    service->resetRequests();
    std::unique_ptr<QProcess> child(startChild("guarded", 10000));
    QVERIFY(child->waitForStarted());
    QByteArray line;
    // Ends on "ready", or when the child exits or stays silent for 30 seconds; the check below
    // then shows the exit code.
    while (!line.startsWith("ready") && (child->canReadLine() || child->waitForReadyRead(30000)))
        line = child->readLine();
    QVERIFY2(line.startsWith("ready"), qPrintable(QString::number(child->exitCode())));
    if (writeInFlight)
        QTRY_COMPARE(posts("/section/create"), 1);
    child->terminate();
    QVERIFY(child->waitForFinished(30000));
    // A process ended by the signal itself would be reported as CrashExit. A normal exit with code
    // 0 shows that the handler caught it and the event loop ended in order.
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);
    // The queue's file was closed: SQLite folds its log back in when the last connection goes.
    QVERIFY(!QFile::exists(
        QDir(clientDir->path()).filePath(QString::fromLatin1(MutationStore::kFileName) + "-wal")));

    // Not signed in, so nothing is replayed and the queue is seen just as the child left it.
    Client client(clientDir->path(), service->baseUrl(), 5000);
    if (!writeInFlight) {
        QVERIFY(client.queue().state().mutations.isEmpty());
        return;
    }
    QCOMPARE(sections(kSections[0]), 1);
    // The first write was answered before the child ended. The second was never sent, so it waits
    // without being in doubt.
    QCOMPARE(client.queue().state().mutations.size(), 1);
    QCOMPARE(client.queue().state().mutations.first().payload["name"].toString(), kSections[1]);
    QVERIFY(!client.queue().state().mutations.first().inDoubt);
    QCOMPARE(posts("/section/create"), 1);
}

// Unsaved work on screen: closing the window asks first, stays open on Cancel, quits once agreed. A
// termination signal (request) does not ask.
void TestQueueDoubt::closingWindowAsksAboutUnsavedWork() {
    test::CoreHarness h;
    bool quitted = false;
    OrderlyQuit quit(h.services().queue(), nullptr, [&quitted] { quitted = true; });
    int asked = 0;
    bool discard = false;
    quit.setUnsavedWorkCheck([] { return true; },
                             [&asked, &discard]() -> QCoro::Task<bool> {
                                 ++asked;
                                 co_return discard;
                             });
    QVERIFY(!quit.allowClose());
    QCOMPARE(asked, 1);
    QTest::qWait(10);
    QVERIFY(!quitted && !quit.isDone());

    discard = true;
    QVERIFY(!quit.allowClose()); // the window closes once the question is answered
    QCOMPARE(asked, 2);
    QTRY_VERIFY(quitted);
    QVERIFY(quit.allowClose());

    OrderlyQuit signalled(h.services().queue(), nullptr, [&quitted] { quitted = true; });
    signalled.setUnsavedWorkCheck([] { return true; },
                                  [&asked]() -> QCoro::Task<bool> {
                                      ++asked;
                                      co_return false;
                                  });
    quitted = false;
    signalled.request();
    QTRY_VERIFY(quitted);
    QCOMPARE(asked, 2);
}

int main(int argc, char** argv) {
    // Decided before the QApplication is created, because the child makes its own QCoreApplication
    // and a process can have just one.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    // Otherwise closing the window in one test would ask the application to quit while later tests
    // still need its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    TestQueueDoubt test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_queue_doubt.moc"
