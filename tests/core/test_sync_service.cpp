#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/sync_service.h"
#include "support/core_harness.h"
#include "support/fake_network_status.h"
#include "support/log_lines.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::CoreHarness;
using zentrova::test::FakeNetworkStatus;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ScriptedTransport;

// QFETCH and addColumn carry values through the meta type system, so the answer column of
// probe_data() needs this declaration.
Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)

namespace {

// Gives the {"data": ...} shape, so an empty list travels as {"data": []}. Tests that need an
// answer without this wrapper pass their object straight to ScriptedAnswer::json().
QJsonObject enveloped(const QJsonValue& payload) {
    return QJsonObject{{"data", payload}};
}

// Keeps the query string, as in "/student?limit=500", so parameters can be checked. Comparisons
// against plain path lists use relativePath() alone instead.
QStringList requestedPaths(const ScriptedTransport& transport) {
    QStringList paths;
    for (const HttpRequest& r : transport.requests())
        paths << transport.relativePath(r.url) + (r.url.hasQuery() ? "?" + r.url.query() : QString());
    return paths;
}

// Takes the expected list from the service itself, so comparisons against it prove that the whole
// list is sent, in order, but not which paths belong in it. Callers pass the role in lower case.
QStringList prefetchPathsOf(const QString& role) {
    QStringList paths;
    for (const ApiRequest& r : SyncService::prefetchRequests(role))
        paths << r.path;
    return paths;
}

} // namespace

class TestSyncService : public QObject {
    Q_OBJECT
private slots:
    // Test mode moves the standard locations to separate test folders, so whatever the services
    // write there stays apart from the user's real data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        zentrova::test::seeLogLinesAsPrinted();
    }
    // Runs before every data row too, so no session, cache or queue object is carried from one row
    // to the next. The options receive the address of the network member, not a copy.
    void init() {
        AppServicesOptions options;
        options.networkStatus = &network;
        // A recognisable value that probe() later looks for on the request it sent.
        options.syncTimings.probeTimeoutMs = 80;
        h = std::make_unique<CoreHarness>(options);
    }
    void cleanup() { h.reset(); }

    void syncDownByRole_data();
    void syncDownByRole();
    void syncDownFillsContextAndCache();
    void overviewFailureEndsSyncDown();
    void noSyncDownWithoutUsableSession_data();
    void noSyncDownWithoutUsableSession();
    void prefetchRunsFourAtATime();
    void probe_data();
    void probe();
    void goOnlineReplaysThenSyncsDown();

private:
    // Signs in with the given staff record; the answer carries noOfCa so no settings load starts.
    void signInAs(QJsonObject staff, bool passwordUpdateRequired = false) {
        // The staff record is a by-value parameter, so these additions never reach the caller's
        // object; syncDownByRole() still reads its own row afterwards.
        staff.insert("_id", "staff-9");
        staff.insert("name", "Test User");
        h->transport().enqueue("POST", "/staff/login",
                               ScriptedAnswer::json(200, enveloped(QJsonObject{{"token", "access-1"},
                                                                               {"refresh_token", "refresh-1"},
                                                                               {"noOfCa", 2},
                                                                               {"passwordUpdateRequired",
                                                                                passwordUpdateRequired},
                                                                               {"staffMember", staff}})));
        QCoro::waitFor(h->services().auth().login("t@school.test", "pw"));
        // Removes the login request from the records. Without this, the tests that expect exactly
        // one request, or none, would count it as well.
        h->transport().clearRecords();
    }
    // Every GET answers 200 with an empty list unless scripted otherwise.
    void answerEveryRead() {
        // Scripts the full list rather than one role's share, so a list requested for the wrong
        // role shows up in the records like any other.
        for (const SyncDownEntry& e : SyncService::syncDownList())
            h->transport().setAnswer("GET", e.path, ScriptedAnswer::json(200, enveloped(QJsonArray{})));
        // These context reads get a bare empty object instead of an empty list; a sync-down still
        // succeeds with that.
        for (const char* path :
             {"/schools/dashboard/overview", "/schools/director/school", "/staff/last-term-session"})
            h->transport().setAnswer("GET", path, ScriptedAnswer::json(200, QJsonObject{}));
    }

    // Declared before the harness so that it is destroyed after it, since the harness was given
    // its address.
    FakeNetworkStatus network;
    std::unique_ptr<CoreHarness> h;
};

// The requested column is only a sample of paths per role; the complete list is compared at the
// end of syncDownByRole(). The notRequested column guards against reads that the role must not
// trigger.
void TestSyncService::syncDownByRole_data() {
    QTest::addColumn<QJsonObject>("staff");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("notRequested");

    const QString overview = "/schools/dashboard/overview";
    const QString school = "/schools/director/school";
    QTest::newRow("teacher") << QJsonObject{{"staffType", "teacher"}}
                             << QStringList{"/attendance/my-classes", "/result/results", "/student",
                                            "/calendar"}
                             << QStringList{"/staff", "/schoolfees", overview, school, "/inventory"};
    // The role filter reads staffType alone: delegated permissions and the universal flag do not count.
    QTest::newRow("teacher with officer permissions")
        << QJsonObject{{"staffType", "Teacher"},
                       {"permissions", QJsonArray{"finance-officer"}},
                       {"isUniversalDirector", true}}
        << QStringList{"/attendance/my-classes"} << QStringList{"/schoolfees", overview, school, "/staff"};
    QTest::newRow("finance officer") << QJsonObject{{"staffType", "finance-officer"}}
                                     << QStringList{overview, "/schoolfees",
                                                    "/payment/get-all-school-fees-transaction", "/expenses",
                                                    "/inventory"}
                                     << QStringList{school, "/staff", "/result/results",
                                                    "/attendance/my-classes"};
    // The upper-case spelling checks that the role is matched without regard to case, as "Teacher"
    // does in an earlier row.
    QTest::newRow("head mistress") << QJsonObject{{"staffType", "HEAD-MISTRESS"}}
                                   << QStringList{overview,          school,        "/staff",
                                                  "/result/results", "/schoolfees", "/inventory"}
                                   << QStringList{"/attendance/my-classes"};
    // This role gets neither the overview nor the school read, yet its sync-down must still report
    // success.
    QTest::newRow("librarian") << QJsonObject{{"staffType", "librarian"}}
                               << QStringList{"/session", "/exam-settings"}
                               << QStringList{overview, school, "/staff", "/result/results", "/inventory"};
}

void TestSyncService::syncDownByRole() {
    QFETCH(QJsonObject, staff);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, notRequested);
    signInAs(staff);
    answerEveryRead();
    QVERIFY(QCoro::waitFor(h->services().sync().syncDown()));

    // Queries are left out here because the rows name bare paths.
    QStringList paths;
    for (const HttpRequest& r : h->transport().requests())
        paths << h->transport().relativePath(r.url);
    for (const QString& p : requested)
        QVERIFY2(paths.contains(p), qPrintable(p));
    for (const QString& p : notRequested)
        QVERIFY2(!paths.contains(p), qPrintable(p));
    // Every list of the role, once, in list order, after the context requests.
    const QStringList prefetch = prefetchPathsOf(staff.value("staffType").toString().toLower());
    // Compares from the end because the number of context requests before the lists differs by
    // role. For a teacher the list has 14 entries, so the last 14 requests must equal it. The role
    // is lowered first since some rows spell it with capitals.
    QCOMPARE(paths.mid(paths.size() - prefetch.size()), prefetch);
}

void TestSyncService::syncDownFillsContextAndCache() {
    signInAs({{"staffType", "director"}});
    answerEveryRead();
    const QJsonObject overview{{"summary", QJsonObject{{"totalStudents", 12}}}, {"analytics", QJsonObject{}}};
    h->transport().setAnswer("GET", "/schools/dashboard/overview",
                             ScriptedAnswer::json(200, enveloped(overview)));
    h->transport().setAnswer(
        "GET", "/schools/director/school",
        ScriptedAnswer::json(200, enveloped(QJsonObject{{"schoolName", "Lagos Grammar"}})));
    h->transport().setAnswer(
        "GET", "/staff/last-term-session",
        ScriptedAnswer::json(200, enveloped(QJsonObject{{"session", "2025/2026"}, {"term", "1st"}})));
    const QJsonArray classes{QJsonObject{{"name", "JSS 1"},
                                         {"classes", QJsonArray{QJsonObject{{"name", "JSS 1A"}},
                                                                QJsonObject{{"name", "JSS 1B"}}}}},
                             QJsonObject{{"name", "SS 2A"}}};
    h->transport().setAnswer("GET", "/class", ScriptedAnswer::json(200, enveloped(classes)));
    h->transport().setAnswer("GET", "/student",
                             ScriptedAnswer::json(200, enveloped(QJsonArray{QJsonObject{{"_id", "s1"}}})));

    QVERIFY(QCoro::waitFor(h->services().sync().syncDown()));
    const SchoolStore::State& s = h->services().school().state();
    QCOMPARE(s.dashboardOverview, overview);
    QCOMPARE(s.school->value("schoolName").toString(), QStringLiteral("Lagos Grammar"));
    QCOMPARE(s.currentSession, std::optional<QString>("2025/2026"));
    QCOMPARE(s.currentTerm, std::optional<QString>("1st")); // as the service names it
    QCOMPARE(s.classes, (QJsonArray{QJsonObject{{"name", "JSS 1A"}}, QJsonObject{{"name", "JSS 1B"}},
                                    QJsonObject{{"name", "SS 2A"}}}));
    QVERIFY2(QRegularExpression("^\\d\\d\\D\\d\\d").match(s.lastSyncTime.value_or("")).hasMatch(),
             qPrintable(s.lastSyncTime.value_or("(none)")));
    // The lists land under the keys a screen asks for offline.
    const auto cached = h->services().offlineCache().getCached(R"(/student:{"limit":500})");
    QVERIFY(cached);
    QCOMPARE(cached->data["data"][0]["_id"].toString(), QStringLiteral("s1"));
    QVERIFY(h->services().offlineCache().getCached(R"(/complain/school:{})"));

    // An overview answer without `data` but with `summary` is taken as it is.
    const QJsonObject bare{{"summary", QJsonObject{{"totalStudents", 3}}}};
    h->transport().setAnswer("GET", "/schools/dashboard/overview", ScriptedAnswer::json(200, bare));
    QVERIFY(QCoro::waitFor(h->services().sync().syncDown()));
    QCOMPARE(h->services().school().state().dashboardOverview, bare);
}

// The overview is the first request for this role and the one whose failure stops the run; later
// steps may fail without changing the result.
void TestSyncService::overviewFailureEndsSyncDown() {
    signInAs({{"staffType", "exam-officer"}});
    answerEveryRead();
    h->transport().setAnswer("GET", "/schools/dashboard/overview", ScriptedAnswer::networkError());
    // Has to be set before the call. Qt Test also fails the test if the announced message never
    // arrives, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^\\[SyncService\\] Sync down encountered network/offline issue:"));
    QVERIFY(!QCoro::waitFor(h->services().sync().syncDown()));
    // Exactly one request means that nothing was tried after the failed overview.
    QCOMPARE(h->transport().requests().size(), 1);
    QVERIFY(!h->services().school().state().lastSyncTime);

    // The steps after it ignore their failures.
    h->transport().setAnswer("GET", "/schools/dashboard/overview", ScriptedAnswer::json(200, QJsonObject{}));
    // Mixes server errors and a lost connection, across a context read and two lists, to show that
    // neither kind ends the run.
    h->transport().setAnswer("GET", "/staff/last-term-session", ScriptedAnswer::json(500, QJsonObject{}));
    h->transport().setAnswer("GET", "/class", ScriptedAnswer::networkError());
    h->transport().setAnswer("GET", "/student", ScriptedAnswer::json(503, QJsonObject{}));
    QVERIFY(QCoro::waitFor(h->services().sync().syncDown()));
}

// The second row does hold a session with tokens, but the login answer demanded a new password,
// which must block syncing just as a missing session does.
void TestSyncService::noSyncDownWithoutUsableSession_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("nobody signed in") << false;
    QTest::newRow("password change pending") << true;
}

void TestSyncService::noSyncDownWithoutUsableSession() {
    QFETCH(bool, signedIn);
    if (signedIn)
        signInAs({{"staffType", "director"}}, true);
    // Answers are ready for the reads, so an empty request record shows that the service declined
    // to start, not that it lacked something to fetch.
    answerEveryRead();
    QVERIFY(!QCoro::waitFor(h->services().sync().syncDown()));
    QVERIFY(h->transport().requests().isEmpty());
}

// Holds chosen answers open to make the batch limits visible: 4 requests after the first step, 8
// after the second and 14 at the end.
void TestSyncService::prefetchRunsFourAtATime() {
    signInAs({{"staffType", "teacher"}});
    const QStringList expected = prefetchPathsOf("teacher"); // 14 lists: batches of 4, 4, 4, 2
    QCOMPARE(expected.size(), 14);
    // /class holds the first batch open; the whole second batch is held.
    const QStringList held{"/class", "/subject", "/student", "/subject-class/get", "/notification"};
    for (const QString& p : expected) {
        const ScriptedAnswer ok = ScriptedAnswer::json(200, enveloped(QJsonArray{}));
        h->transport().setAnswer("GET", p, held.contains(p) ? ok.held() : ok);
    }
    h->transport().setAnswer("GET", "/term",
                             ScriptedAnswer::json(500, QJsonObject{})); // failures are ignored

    // A QCoro task starts at once and runs to its first suspension, so the prefetch is already
    // under way here. It is awaited only at the end, which lets the test look at the stages in
    // between.
    QCoro::Task<> prefetch = h->services().sync().prefetchForRole("teacher");
    QTRY_COMPARE(h->transport().heldCount(), 1);
    // Waits until an answered list of the first batch has been stored. Counting before that could
    // pass merely because the service had not yet had time to go on.
    QTRY_VERIFY(h->services().offlineCache().getCached(R"(/section:{"limit":100})"));
    QCOMPARE(requestedPaths(h->transport()).size(), 4); // three answered, one open: the next batch waits

    h->transport().releaseAll();
    // Releasing "/class" completes the first batch. Four held answers at the same time prove that
    // the second batch runs in parallel, not one by one.
    QTRY_COMPARE(h->transport().heldCount(), 4); // the second batch is in flight together
    QCOMPARE(requestedPaths(h->transport()).size(), 8);

    h->transport().releaseAll();
    QCoro::waitFor(prefetch);
    QStringList paths;
    for (const HttpRequest& r : h->transport().requests())
        paths << h->transport().relativePath(r.url);
    // The held answers and the failing "/term" must neither reorder the requests nor cause one to
    // be skipped or repeated.
    QCOMPARE(paths, expected);
    // Index 5 is the second request of the second batch; its query shows that the limit is really
    // sent, not just used in the cache key.
    QCOMPARE(requestedPaths(h->transport()).at(5), QStringLiteral("/student?limit=500"));
}

// Reachable means that some HTTP answer came back, so 503 and 404 count as true. Only a failed
// connection and a time-out give false.
void TestSyncService::probe_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("ok") << ScriptedAnswer::json(200, QJsonObject{{"ok", true}}) << true;
    QTest::newRow("any status is an answer") << ScriptedAnswer::json(503, QJsonObject{}) << true;
    QTest::newRow("not found") << ScriptedAnswer::text(404, "no") << true;
    QTest::newRow("no connection") << ScriptedAnswer::networkError() << false;
    QTest::newRow("time-out") << ScriptedAnswer::timeOut() << false;
}

void TestSyncService::probe() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, reachable);
    h->signIn();
    // Remembered before the probe so that the failing rows can show that an unreachable server
    // leaves the flag alone.
    const bool wasOffline = h->services().school().state().isOfflineMode;
    h->transport().enqueue("GET", "/test", answer);
    QCOMPARE(QCoro::waitFor(h->services().sync().probeServer()), reachable);
    // The probe is the latest request, whatever sign-in recorded before it.
    const HttpRequest sent = h->transport().requests().constLast();
    QCOMPARE(h->transport().relativePath(sent.url), QStringLiteral("/test"));
    QCOMPARE(sent.timeoutMs, 80);
    // The renewal client: no bearer token, and the offline flag is the monitor's to set.
    QVERIFY(ScriptedTransport::header(sent, "Authorization").isEmpty());
    QCOMPARE(h->services().school().state().isOfflineMode, wasOffline);
}

// Queues a mutation by letting its first attempt fail, then checks that going online sends it
// again before any list is read.
void TestSyncService::goOnlineReplaysThenSyncsDown() {
    signInAs({{"staffType", "teacher"}});
    answerEveryRead();
    MutationDescriptor d;
    d.method = "POST";
    d.path = "/attendance/mark";
    h->transport().enqueue("POST", "/attendance/mark", ScriptedAnswer::networkError());
    QVERIFY(QCoro::waitFor(h->services().queue().run(d)).pending);
    QVERIFY(h->services().school().state().isOfflineMode);
    // Forgets the failed first attempt; otherwise the first recorded path would be that attempt
    // and would say nothing about the replay.
    h->transport().clearRecords();
    h->transport().enqueue("POST", "/attendance/mark", ScriptedAnswer::json(201, QJsonObject{}));

    QCoro::waitFor(h->services().sync().goOnline());
    QVERIFY(!h->services().school().state().isOfflineMode);
    QVERIFY(h->services().queue().state().mutations.isEmpty());
    const QStringList paths = requestedPaths(h->transport());
    QCOMPARE(paths.first(), QStringLiteral("/attendance/mark"));
    QVERIFY(paths.contains("/calendar"));
    // A sync-down that stops early leaves this time unset, so its presence shows that the run
    // after the replay completed.
    QVERIFY(h->services().school().state().lastSyncTime);
}

QTEST_GUILESS_MAIN(TestSyncService)
#include "test_sync_service.moc"
