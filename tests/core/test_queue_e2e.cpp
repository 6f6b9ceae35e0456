// The write queue against the real substitute service through the real HTTP transport, including a client
// process killed with SIGKILL while it queues and while it replays (the child is this binary, see main()).
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/connectivity_monitor.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "host/network_transport.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace zentrova;
using zentrova::test::FakeHostCommands;
using zentrova::test::FakeNetworkStatus;
using zentrova::test::ServiceProcess;

namespace {

// main() compares argv[1] with this, so the tests pass it first and the mode right after it.
const char* const kChildFlag = "--queue-child";
// Set by the test in the replay child's environment; the enqueue child needs neither, as it never
// signs in.
const char* const kEmailVar = "ZENTROVA_E2E_EMAIL";
const char* const kPasswordVar = "ZENTROVA_E2E_PASSWORD";

// The number in the title records the order of queueing, and the prefix separates these events
// from the service's other ones.
QString titleOf(int i) {
    return QStringLiteral("e2e-%1").arg(i);
}

// Title and date both follow from the number: 0 starts on 2026-01-01 and 31 on 2026-02-01. The
// snapshot is what run() hands back as data while the write is pending.
MutationDescriptor createEvent(int i) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = QStringLiteral("/calendar");
    d.payload =
        QJsonObject{{"title", titleOf(i)}, {"startDate", QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate)}};
    d.displaySnapshot = QJsonObject{{"title", titleOf(i)}};
    return d;
}

// One client process: the services on a data folder, talking to the service through the real transport.
struct Client {
    Client(const QString& dataDir, const QString& baseUrl, int apiTimeoutMs = ApiClient::kApiTimeoutMs) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.apiTimeoutMs = apiTimeoutMs;
        options.initialOffline = false;
        options.networkStatus = &network;
        options.syncTimings.probeTimeoutMs = 2000;
        services = std::make_unique<AppServices>(options, transport, commands);
        // Waits for start-up to finish, since tests read the stored queue right after
        // construction.
        QCoro::waitFor(services->start());
    }
    // Turns the exception of a failed login into false, which the child reports as exit code 4.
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
    // Keeps the queue's order. A write without a title, such as the restock, gives an empty
    // string, so its place in the list is still visible.
    QStringList queuedTitles() {
        QStringList titles;
        for (const QueuedMutation& m : queue().state().mutations)
            titles << m.payload["title"].toString();
        return titles;
    }
    // Replays until nothing but refused writes is left (a replay stops at the first write without answer).
    void replayAll() {
        // Five rounds are enough for the faults set up here; a write that never gets an answer
        // ends as a failed check, not as a hang.
        for (int round = 0; round < 5 && queue().getPendingCount() > 0; ++round)
            QCoro::waitFor(queue().processQueue(services->api()));
    }

    NetworkTransport transport;
    FakeHostCommands commands;
    FakeNetworkStatus network;
    // Last, and so destroyed first: the services hold a pointer to the network member above.
    std::unique_ptr<AppServices> services;
};

// The expected titles in order: sequence(3) gives e2e-0, e2e-1, e2e-2.
QStringList sequence(int count) {
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << titleOf(i);
    return titles;
}

// Child process: `enqueue <dataDir> <baseUrl> <count>` queues writes (the service is down) and reports each
// one the queue called pending; `replay <dataDir> <baseUrl>` signs in and replays, reporting what is left.
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Program, flag, mode, folder and address. The count is a sixth argument that just enqueue
    // reads; if it is missing, value() gives an empty string, which becomes 0, and nothing is
    // queued.
    if (args.size() < 5)
        return 2;
    const QString mode = args.at(2);
    Client client(args.at(3), args.at(4));
    if (mode == QLatin1String("enqueue")) {
        const int count = args.value(5).toInt();
        for (int i = 0; i < count; ++i) {
            const RunResult result = QCoro::waitFor(client.queue().run(createEvent(i)));
            // Exit code 3 tells that a write was not queued, for instance because the service was
            // reachable after all.
            if (!result.pending)
                return 3;
            // Printed after run() has returned, so each line stands for a write that is already
            // stored. The flush sends it through the pipe at once; otherwise a kill would lose
            // lines and the parent would count too few.
            std::printf("queued %d\n", i);
            std::fflush(stdout);
        }
        return 0;
    }
    if (mode == QLatin1String("replay")) {
        if (!client.signIn(qEnvironmentVariable(kEmailVar), qEnvironmentVariable(kPasswordVar)))
            return 4;
        QObject::connect(&client.queue(), &MutationQueue::changed, [&client] {
            std::printf("left %d\n", int(client.queue().state().mutations.size()));
            std::fflush(stdout);
        });
        std::printf("replaying\n");
        std::fflush(stdout);
        QCoro::waitFor(client.queue().processQueue(client.services->api()));
        return 0;
    }
    return 2;
}

} // namespace

// Each test has a fresh service process and client folder. The usual course is to queue with the
// service stopped, restart it on the same port, replay, and compare the service's calendar with
// the expected titles, which shows loss, repetition and order at once.
class TestQueueE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() {
        service.reset();
        clientDir.reset();
    }

    void writeWhileServiceIsDownIsSentWhenItIsBack();
    void lostAnswerIsAppliedOnce_data();
    void lostAnswerIsAppliedOnce();
    void replayKeepsOrderThroughRefusalAndLostAnswer();
    void killedWhileQueueing();
    void killedDuringReplay();

private:
    // The same port keeps addresses noted earlier valid. The records survive the restart, which
    // the rename of an event created beforehand depends on.
    bool restartService() { return service->start({"--seed", "demo", "--port", QString::number(port)}); }
    QString token() { return service->login(service->account("director")); }
    // The service's calendar titles in stored order.
    QStringList serviceTitles() {
        QStringList titles;
        const auto reply = service->call("GET", "/calendar", QJsonValue::Undefined, token());
        for (const QJsonValue& e : reply.data().toArray())
            titles << e["title"].toString();
        return titles;
    }
    // Leaves out the seed's events and any that a test creates under another title.
    QStringList e2eTitles() { return serviceTitles().filter(QRegularExpression("^e2e-")); }
    // The text may stand anywhere in the path, so "/calendar" also matches a path with an id
    // behind it; the method tells creates from updates.
    QJsonArray writesTo(const QString& method, const QString& pathPrefix) {
        QJsonArray out;
        for (const QJsonValue& r : service->requests()) {
            if (r["method"].toString() == method && r["path"].toString().contains(pathPrefix))
                out.append(r);
        }
        return out;
    }
    bool signIn(Client& client) {
        const auto account = service->account("director");
        return client.signIn(account.email, account.password);
    }

    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<QTemporaryDir> clientDir;
    int port = 0;
};

void TestQueueE2e::init() {
    service = std::make_unique<ServiceProcess>();
    QVERIFY(service->start({"--seed", "demo"}));
    // Noted so that a restart can ask for the port the service was first given.
    port = service->port();
    clientDir = std::make_unique<QTemporaryDir>();
    QVERIFY(clientDir->isValid());
}

void TestQueueE2e::writeWhileServiceIsDownIsSentWhenItIsBack() {
    Client client(clientDir->path(), service->baseUrl());
    QVERIFY(signIn(client));
    service->stop();

    // With the service down the caller still gets a result at once: marked pending, with the
    // display snapshot in place of the service's record.
    const RunResult result = QCoro::waitFor(client.queue().run(createEvent(0)));
    QVERIFY(result.pending);
    QCOMPARE(result.data, createEvent(0).displaySnapshot);
    QCOMPARE(client.queue().getPendingCount(), 1);
    // A check that finds no service switches the application to offline mode and must leave the
    // waiting write alone.
    QCoro::waitFor(client.services->monitor().check());
    QVERIFY(client.services->school().state().isOfflineMode);
    QCOMPARE(client.queue().getPendingCount(), 1);

    QVERIFY(restartService());
    // The same check, now successful, also replays the queue: nothing here calls processQueue(),
    // yet the queue is empty when the check returns.
    QCoro::waitFor(client.services->monitor().check());
    QVERIFY(!client.services->school().state().isOfflineMode);
    QVERIFY(client.queue().state().mutations.isEmpty());
    QCOMPARE(e2eTitles(), QStringList{titleOf(0)});
}

void TestQueueE2e::lostAnswerIsAppliedOnce_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("connection dropped after the write") << "drop";
    QTest::newRow("answer later than the time-out") << "delay";
}

void TestQueueE2e::lostAnswerIsAppliedOnce() {
    QFETCH(QString, mode);
    Client client(clientDir->path(), service->baseUrl(), 1500);
    QVERIFY(signIn(client));
    // Without a count the fault hits one request, so the second send gets its answer. The delay of
    // 4000 ms exceeds this client's time-out of 1500 ms.
    service->fault({{"method", "POST"}, {"path", "/calendar"}, {"mode", mode}, {"delayMs", 4000}});

    const RunResult result = QCoro::waitFor(client.queue().run(createEvent(1)));
    QVERIFY(result.pending); // no answer, though the service did the write
    QCOMPARE(e2eTitles(), QStringList{titleOf(1)});

    // Sends the write a second time. It carries the same idempotency key, by which the service can
    // tell that it has already done it.
    QCoro::waitFor(client.services->monitor().check());
    QVERIFY(client.queue().state().mutations.isEmpty());
    QCOMPARE(e2eTitles(), QStringList{titleOf(1)});
    const QJsonArray posts = writesTo("POST", "/calendar");
    // Two requests but one event: the comparison of the keys below shows why the second left no
    // copy.
    QCOMPARE(posts.size(), 2);
    const QString key = posts[0]["headers"]["idempotency-key"].toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(posts[1]["headers"]["idempotency-key"].toString(), key);
}

void TestQueueE2e::replayKeepsOrderThroughRefusalAndLostAnswer() {
    const auto created = service->call(
        "POST", "/calendar", QJsonObject{{"title", "Staff meeting"}, {"startDate", "2026-02-02"}}, token());
    QCOMPARE(created.status, 201);
    const QString eventId = created.data()["_id"].toString();

    Client client(clientDir->path(), service->baseUrl(), 1500);
    QVERIFY(signIn(client));
    // Stopped after the sign-in, so the four writes below are queued rather than sent.
    service->stop();
    MutationDescriptor rename;
    rename.operation = "UPDATE";
    rename.method = "PUT";
    rename.path = "/calendar/" + eventId;
    rename.payload = QJsonObject{{"title", "Staff meeting (moved)"}};
    rename.entityId = eventId;
    // Without a title the service refuses this write, while its place between two valid ones shows
    // whether a refusal blocks what follows.
    MutationDescriptor invalid = createEvent(2);
    invalid.payload = QJsonObject{{"startDate", "2026-01-03"}};
    for (const MutationDescriptor& d : {createEvent(0), rename, invalid, createEvent(3)})
        QVERIFY(QCoro::waitFor(client.queue().run(d)).pending);

    QVERIFY(restartService());
    // Clears the direct create above from the log, so that the POST count after the first replay
    // covers the queue's writes alone.
    service->resetRequests();
    // A late answer rather than a dropped connection: the network stack itself resends an idempotent PUT
    // once when its connection closes, which would hide the loss.
    service->fault({{"method", "PUT"}, {"path", "/calendar/*"}, {"mode", "delay"}, {"delayMs", 4000}});

    // The update is applied but its answer lost: it waits again and nothing behind it is tried.
    ReplayCounts counts = QCoro::waitFor(client.queue().processQueue(client.services->api()));
    // Of the four writes the first create succeeds and the rename times out. The rename, the
    // invalid create and the last create are left, which makes three.
    QCOMPARE(counts.success, 1);
    QCOMPARE(counts.failed, 0);
    QCOMPARE(client.queue().state().mutations.size(), 3);
    QCOMPARE(client.queue().state().mutations.first().status, MutationStatus::Pending);
    QCOMPARE(client.queue().state().mutations.first().path, rename.path);
    // Just the first create was posted; the two behind the rename were held back so that the order
    // is kept.
    QCOMPARE(writesTo("POST", "/calendar").size(), 1);

    counts = QCoro::waitFor(client.queue().processQueue(client.services->api()));
    // The rename is sent again and succeeds, the invalid create is refused, and the last create
    // still goes through: two successes and one failure. A refusal is an answer, so unlike a lost
    // answer it does not stop the replay.
    QCOMPARE(counts.success, 2);
    QCOMPARE(counts.failed, 1);
    QCOMPARE(client.queue().state().mutations.size(), 1);
    const QueuedMutation& refused = client.queue().state().mutations.first();
    QCOMPARE(refused.status, MutationStatus::Failed);
    QCOMPARE(refused.errorMessage, std::optional<QString>("title is required."));

    const QStringList titles = serviceTitles();
    QCOMPARE(titles.filter(QRegularExpression("^e2e-")), (QStringList{titleOf(0), titleOf(3)}));
    QCOMPARE(titles.count("Staff meeting (moved)"), 1);
    QVERIFY(!titles.contains("Staff meeting"));
}

void TestQueueE2e::killedWhileQueueing() {
    const QString baseUrl = service->baseUrl();
    service->stop();
    QProcess child;
    // The count of 5000 is far above the 20 reports awaited, so the child should still be queueing
    // when it is killed.
    child.start(QCoreApplication::applicationFilePath(),
                {kChildFlag, "enqueue", clientDir->path(), baseUrl, "5000"});
    QVERIFY(child.waitForStarted());
    int reported = 0;
    // The inner loop takes all lines that have arrived, so the number may pass 20 before the outer
    // loop looks at it again.
    while (reported < 20 && child.waitForReadyRead(30000)) {
        while (child.canReadLine()) {
            if (child.readLine().startsWith("queued "))
                ++reported;
        }
    }
    QVERIFY2(reported >= 20, child.readAllStandardError().constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    // Lines written before the kill can still be in the pipe. Left uncounted, they would make the
    // stored queue look longer than what was reported.
    while (child.canReadLine()) {
        if (child.readLine().startsWith("queued "))
            ++reported;
    }

    QVERIFY(restartService());
    Client client(clientDir->path(), service->baseUrl());
    // Every write reported pending is there, in order, without a gap; at most the one being stored besides.
    const QStringList queued = client.queuedTitles();
    // The child can die after storing a write and before printing its line. With 23 reported, 23
    // or 24 may be stored, but not 22, which would be a loss.
    QVERIFY2(queued.size() == reported || queued.size() == reported + 1,
             qPrintable(QStringLiteral("%1 queued, %2 reported").arg(queued.size()).arg(reported)));
    QCOMPARE(queued, sequence(int(queued.size())));

    QVERIFY(signIn(client));
    client.replayAll();
    QVERIFY(client.queue().state().mutations.isEmpty());
    // The queue's list was copied before the replay emptied it, so it can serve as the expected
    // order here.
    QCOMPARE(e2eTitles(), queued);
}

void TestQueueE2e::killedDuringReplay() {
    // A restock adds to the quantity: applied twice, it would show.
    const auto item =
        service->call("POST", "/inventory", QJsonObject{{"itemName", "Chalk"}, {"quantity", 10}}, token());
    QCOMPARE(item.status, 201);
    const QString itemId = item.data()["_id"].toString();
    // Asks the service afresh on each call, so it can be polled. It starts at 10; one restock
    // gives 15, two would give 20.
    auto quantity = [this, itemId] {
        return service->call("GET", "/inventory/" + itemId, QJsonValue::Undefined, token())
            .data()["quantity"]
            .toDouble();
    };
    MutationDescriptor restock;
    restock.feature = "general";
    restock.operation = "UPDATE";
    restock.method = "PATCH";
    restock.path = "/inventory/" + itemId + "/restock";
    restock.payload = QJsonObject{{"addedQuantity", 5}};

    constexpr int kWrites = 40;
    // The restock follows events 0 to 9 and precedes events 10 to 39, which makes 41 queued
    // writes.
    constexpr int kBeforeRestock = 10;
    const QString baseUrl = service->baseUrl();
    service->stop();
    {
        // The block closes this client before the child opens the same folder.
        Client client(clientDir->path(), baseUrl);
        for (int i = 0; i < kWrites; ++i) {
            if (i == kBeforeRestock)
                QVERIFY(QCoro::waitFor(client.queue().run(restock)).pending);
            QVERIFY(QCoro::waitFor(client.queue().run(createEvent(i))).pending);
        }
    }
    QVERIFY(restartService());
    // The service applies the restock and holds its answer back: the client is killed while it waits.
    service->fault({{"method", "PATCH"}, {"path", "/inventory/*"}, {"mode", "delay"}, {"delayMs", 10000}});

    QProcess child;
    // A copy of the full environment, since the one set on the process replaces what it would
    // inherit.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kEmailVar, service->account("director").email);
    env.insert(kPasswordVar, service->account("director").password);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {kChildFlag, "replay", clientDir->path(), baseUrl});
    QVERIFY(child.waitForStarted());
    // A quantity of 15 shows that the service has applied the restock while its answer is still
    // held back for 10 seconds. The kill therefore falls between the write and its answer.
    QTRY_COMPARE_WITH_TIMEOUT(quantity(), 15.0, 60000);
    child.kill();
    QVERIFY(child.waitForFinished());
    service->clearFaults();
    // The replay sends one write at a time, so none of the events behind the restock can have
    // reached the service yet.
    QCOMPARE(e2eTitles(), sequence(kBeforeRestock));

    Client client(clientDir->path(), service->baseUrl());
    // A reference into the live queue, so these checks have to come before the replay that empties
    // it.
    const auto& waiting = client.queue().state().mutations;
    // The restock and the events behind it: 1 + 40 - 10 = 31.
    QCOMPARE(waiting.size(), 1 + kWrites - kBeforeRestock);
    QCOMPARE(waiting.first().path, restock.path); // stored while SYNCING, replayed like PENDING
    QCOMPARE(waiting.first().status, MutationStatus::Pending);
    // Leaves out the restock at the front; the rest must be e2e-10 to e2e-39 in their old order.
    QCOMPARE(client.queuedTitles().mid(1), sequence(kWrites).mid(kBeforeRestock));

    QVERIFY(signIn(client));
    client.replayAll();
    QVERIFY(client.queue().state().mutations.isEmpty());
    QCOMPARE(quantity(), 15.0);               // the restock once, though it was sent twice
    QCOMPARE(e2eTitles(), sequence(kWrites)); // in order, each exactly once
}

int main(int argc, char** argv) {
    // Comes before the application object, because runChild() creates its own and a process can
    // have just one.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestQueueE2e test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_queue_e2e.moc"
