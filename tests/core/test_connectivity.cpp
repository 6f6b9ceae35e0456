/*
 * Tests how ConnectivityMonitor turns system network signals and a probe of "/test" into the
 * school's offline mode, the replay of queued writes and a sync-down. Each test gets a new harness
 * joined to a fake network status, scripts the answers, and then either awaits check() or starts
 * the monitor and waits for checkFinished. Results are read from the school state, the queue and
 * the requests recorded by the transport. A signed-in user is needed for the monitor to act.
 */
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/connectivity_monitor.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "core/sync_service.h"
#include "support/core_harness.h"
#include "support/fake_network_status.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::CoreHarness;
using zentrova::test::FakeNetworkStatus;
using zentrova::test::ScriptedAnswer;

Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)

namespace {

// Used both to queue the write and to count its replay, so the two must name the same path.
const QString kMark = QStringLiteral("/attendance/mark");

} // namespace

class TestConnectivity : public QObject {
    Q_OBJECT
private slots:
    // Sends QStandardPaths to test locations, so a run leaves the user's own data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { start({}); }
    // Destroys the harness after each test, along with its services and timers, before the next
    // test changes the shared network fake.
    void cleanup() { h.reset(); }

    void check_data();
    void check();
    void systemOfflineSignalActsAtOnce();
    void networkBackReplaysAndSyncsDown();
    void runningMarkRefusesSecondCheck();
    void nothingHappensWhileSignedOut();
    void timersCheckAndSyncDownWhileOnline();

private:
    // Builds the harness with the given timings and replaces the one in use. The network is set to
    // connected first, so a state left by an earlier test does not reach the new services.
    void start(SyncTimings timings) {
        AppServicesOptions options;
        options.networkStatus = &network;
        options.syncTimings = timings;
        network.setConnected(true);
        h = std::make_unique<CoreHarness>(options);
    }
    ConnectivityMonitor& monitor() { return h->services().monitor(); }
    SchoolStore& school() { return h->services().school(); }
    // Gives every read of a sync-down a standing answer, so that an unscripted request does not
    // disturb the result. Taking the paths from syncDownList() keeps this in step with the list.
    void answerEveryRead() {
        for (const SyncDownEntry& e : SyncService::syncDownList())
            h->transport().setAnswer("GET", e.path,
                                     ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
        for (const char* path :
             {"/schools/dashboard/overview", "/schools/director/school", "/staff/last-term-session"})
            h->transport().setAnswer("GET", path, ScriptedAnswer::json(200, QJsonObject{}));
    }
    // Leaves one write pending by letting its first attempt fail at network level. QVERIFY returns
    // only from this helper, so the calling test would continue after a failure here.
    void queueOneWrite() {
        MutationDescriptor d;
        d.method = "POST";
        d.path = kMark;
        h->transport().enqueue("POST", kMark, ScriptedAnswer::networkError());
        QVERIFY(QCoro::waitFor(h->services().queue().run(d)).pending);
    }

    // Declared before the harness so that it is destroyed after it: the services hold a pointer to
    // this object.
    FakeNetworkStatus network;
    std::unique_ptr<CoreHarness> h;
};

// Replay depends on being reachable with a write waiting; sync-down depends on changing from
// offline to online. The rows vary these conditions separately.
void TestConnectivity::check_data() {
    QTest::addColumn<bool>("osConnected");
    QTest::addColumn<ScriptedAnswer>("probe");
    QTest::addColumn<bool>("offlineBefore");
    QTest::addColumn<bool>("pendingWrite");
    QTest::addColumn<bool>("offlineAfter");
    QTest::addColumn<bool>("probed");
    QTest::addColumn<bool>("replayed");
    QTest::addColumn<bool>("syncedDown");

    const ScriptedAnswer up = ScriptedAnswer::json(200, QJsonObject{});
    const ScriptedAnswer down = ScriptedAnswer::networkError();
    // The probe would succeed here, which shows that the system's word alone decides.
    QTest::newRow("system says no network: offline without a probe")
        << false << up << false << false << true << false << false << false;
    QTest::newRow("no answer: offline") << true << down << false << true << true << true << false << false;
    QTest::newRow("still no answer: stays offline")
        << true << down << true << true << true << true << false << false;
    QTest::newRow("back: online, replay, sync-down")
        << true << up << true << true << false << true << true << true;
    // Status 503 is still an answer, so the mode returns to online and a sync-down follows.
    // Nothing is replayed because no write waits.
    QTest::newRow("a refusal still means reachable") << true << ScriptedAnswer::json(503, QJsonObject{})
                                                     << true << false << false << true << false << true;
    // The mode was online already, so there is no change that would call for a sync-down.
    QTest::newRow("online with a waiting write: replay only")
        << true << up << false << true << false << true << true << false;
    QTest::newRow("online, nothing waiting: nothing to do")
        << true << up << false << false << false << true << false << false;
}

void TestConnectivity::check() {
    QFETCH(bool, osConnected);
    QFETCH(ScriptedAnswer, probe);
    QFETCH(bool, offlineBefore);
    QFETCH(bool, pendingWrite);
    QFETCH(bool, offlineAfter);
    QFETCH(bool, probed);
    QFETCH(bool, replayed);
    QFETCH(bool, syncedDown);

    h->signIn();
    answerEveryRead();
    // Queued before the mode and network are set for the row, because the pending state comes from
    // a failed attempt and not from offline mode.
    if (pendingWrite)
        queueOneWrite();
    school().setOfflineMode(offlineBefore);
    network.setConnected(osConnected);
    // Forgets the requests made during setup so the counts below belong to the check alone. The
    // standing answers remain in force.
    h->transport().clearRecords();
    h->transport().enqueue("GET", "/test", probe);
    h->transport().setAnswer("POST", kMark, ScriptedAnswer::json(201, QJsonObject{}));

    QSignalSpy finished(&monitor(), &ConnectivityMonitor::checkFinished);
    QCoro::waitFor(monitor().check());
    QCOMPARE(finished.size(), 1);
    QVERIFY(!monitor().isChecking());
    QCOMPARE(school().state().isOfflineMode, offlineAfter);
    QCOMPARE(h->transport().count("GET", "/test"), probed ? 1 : 0);
    QCOMPARE(h->transport().count("POST", kMark), replayed ? 1 : 0);
    // A write stays in the queue unless the check replayed it: pending and not replayed gives 1,
    // everything else 0.
    QCOMPARE(h->services().queue().getPendingCount(), pendingWrite && !replayed ? 1 : 0);
    // The request for "/session" serves as the sign that a sync-down ran.
    QCOMPARE(h->transport().count("GET", "/session"), syncedDown ? 1 : 0);
}

void TestConnectivity::systemOfflineSignalActsAtOnce() {
    h->signIn();
    h->transport().setAnswer("GET", "/test", ScriptedAnswer::json(200, QJsonObject{}));
    QSignalSpy finished(&monitor(), &ConnectivityMonitor::checkFinished);
    monitor().start();
    // Waits for the check that start() begins, otherwise its late result could change the mode
    // after the signal.
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!school().state().isOfflineMode);
    h->transport().clearRecords();
    QSignalSpy changed(&school(), &SchoolStore::changed);
    // No event loop runs between the signal and the checks, so the mode has to change within the
    // signal itself, with one change notice and no request.
    network.goAway();
    QVERIFY(school().state().isOfflineMode); // before any request could fail
    QCOMPARE(changed.size(), 1);
    QVERIFY(h->transport().requests().isEmpty());
}

void TestConnectivity::networkBackReplaysAndSyncsDown() {
    h->signIn();
    answerEveryRead();
    queueOneWrite();
    // The check at start has to fail, since a successful one would replay the waiting write before
    // the network comes back.
    h->transport().enqueue("GET", "/test", ScriptedAnswer::networkError());
    QSignalSpy finished(&monitor(), &ConnectivityMonitor::checkFinished);
    monitor().start();
    QTRY_COMPARE(finished.size(), 1);
    network.goAway();
    QVERIFY(school().state().isOfflineMode);
    h->transport().clearRecords();

    h->transport().setAnswer("GET", "/test", ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().setAnswer("POST", kMark, ScriptedAnswer::json(201, QJsonObject{}));
    network.comeBack();
    // The first finished check was the one at start; the second is set off by the returning
    // network. Replay and sync-down belong to that check, so their results can be read as soon as
    // it ends.
    QTRY_COMPARE(finished.size(), 2);
    QVERIFY(!school().state().isOfflineMode);
    QVERIFY(h->services().queue().state().mutations.isEmpty());
    QCOMPARE(h->transport().count("POST", kMark), 1);
    QVERIFY(school().state().lastSyncTime);
}

void TestConnectivity::runningMarkRefusesSecondCheck() {
    h->signIn();
    // A held answer keeps the first check suspended in its probe, so the second call meets it
    // while it is still running.
    h->transport().enqueue("GET", "/test", ScriptedAnswer::json(200, QJsonObject{}).held());
    QSignalSpy finished(&monitor(), &ConnectivityMonitor::checkFinished);
    QCoro::Task<> first = monitor().check();
    QVERIFY(monitor().isChecking());
    QCoro::waitFor(monitor().check()); // returns at once
    QTRY_COMPARE(h->transport().heldCount(), 1);
    QCOMPARE(h->transport().count("GET", "/test"), 1);
    // Only now can the first check end. One finished signal for two calls shows that the refused
    // call does not announce itself.
    h->transport().releaseAll();
    QCoro::waitFor(first);
    QCOMPARE(finished.size(), 1);

    // The mark is cleared whatever the check met: the next check probes again.
    h->transport().enqueue("GET", "/test", ScriptedAnswer::networkError());
    QCoro::waitFor(monitor().check());
    QCOMPARE(h->transport().count("GET", "/test"), 2);
    QVERIFY(school().state().isOfflineMode);
    QVERIFY(!monitor().isChecking());
}

// Start, a direct check and both network signals are tried without a user. None may change the
// mode or send a request.
void TestConnectivity::nothingHappensWhileSignedOut() {
    monitor().start();
    QCoro::waitFor(monitor().check());
    network.goAway();
    QVERIFY(!school().state().isOfflineMode);
    network.comeBack();
    // Gives work posted by the returning network a chance to run, so the empty request list is not
    // just a matter of timing.
    QCoreApplication::processEvents();
    QVERIFY(h->transport().requests().isEmpty());
}

void TestConnectivity::timersCheckAndSyncDownWhileOnline() {
    SyncTimings fast;
    fast.monitorPeriodMs = 40;
    fast.syncIntervalMs = 60;
    // Replaces the harness that init() made with default timings. A check is due every 40 ms and a
    // sync-down every 60 ms, short enough to see several of each.
    start(fast);
    h->signIn();
    answerEveryRead();
    h->transport().setAnswer("GET", "/test", ScriptedAnswer::json(200, QJsonObject{}));
    monitor().start();
    monitor().start();                                 // once only
    QCOMPARE(h->transport().count("GET", "/test"), 1); // the check at start
    // Reaching three probes takes at least two beyond the one at start, which proves that the
    // timer repeats.
    QTRY_VERIFY(h->transport().count("GET", "/test") >= 3);
    QTRY_VERIFY(h->transport().count("GET", "/session") >= 2);

    // While offline the periodic sync-down does not start (and the OS says there is no network, so no probe).
    // A sync-down already running may still fetch its lists, so count the starts: each opens with the
    // overview. Four monitor periods cover at least two sync intervals.
    network.goAway();
    QCoreApplication::processEvents();
    QVERIFY(school().state().isOfflineMode);
    h->transport().clearRecords();
    // Created after the mode has changed, so only checks made offline are counted. They still
    // finish, although no probe is sent.
    QSignalSpy checks(&monitor(), &ConnectivityMonitor::checkFinished);
    QTRY_VERIFY(checks.size() >= 4);
    QCOMPARE(h->transport().count("GET", "/schools/dashboard/overview"), 0);
    QCOMPARE(h->transport().count("GET", "/test"), 0);
}

QTEST_GUILESS_MAIN(TestConnectivity)
#include "test_connectivity.moc"
