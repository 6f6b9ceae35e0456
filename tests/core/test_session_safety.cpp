/*
 * Runs the app services against scripted HTTP answers and a controllable keyring to pin down whose
 * session and queued writes survive expiry, sign-out, a restart or a change of user. A test signs
 * in through a scripted login, usually queues writes by letting their POST fail on the network,
 * then ends or replaces the session and inspects the queue, the stored settings and the recorded
 * requests. An answer has to be scripted before the call that consumes it. A held answer keeps its
 * request in flight until releaseAll(), which is how the tests place a sign-out in the middle of
 * other work. h->restart() starts the services again from what was stored.
 */
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/local_settings.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/secure_storage.h"
#include "support/core_harness.h"
#include "support/harness_test.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ScriptedTransport;

namespace {

// The renewal is a GET, unlike the login, so tests that need it refused script it under that
// method.
const QString kRefresh = QStringLiteral("/staff/refresh-access-token");

// The payload repeats the path, so writes to different paths also differ in body, and the path
// alone is enough to recognise an entry in the queue.
MutationDescriptor write(const QString& path) {
    MutationDescriptor d;
    d.feature = QStringLiteral("attendance");
    d.operation = QStringLiteral("RECORD");
    d.method = "POST";
    d.path = path;
    d.payload = QJsonObject{{"at", path}};
    return d;
}

// Gives the whole header value with its scheme, so exact comparisons are made with "Bearer tok-a"
// and not with the bare token.
QByteArray bearerOf(const HttpRequest& r) {
    return ScriptedTransport::header(r, "Authorization");
}

} // namespace

// Offline work across expiry, sign-out and a second person on the same computer.
class TestSessionSafety : public zentrova::test::HarnessTest {
    Q_OBJECT
private slots:
    void expiredSessionKeepsTheQueueForItsOwner();
    void signOutDuringAReplaySendsTheRestFirst();
    void writeInFlightAtSignOutIsNeverSentByTheNextUser();
    void lateRenewalFailureLeavesTheNextUserSignedIn();
    void nothingIsWrittenAfterSignOut();
    void changedServiceAddressNeverGetsTheOldToken();
    void twoUsersEachReplayTheirOwnChangesInOrder();
    void signOutWithUnsentChangesAsksFirst_data();
    void signOutWithUnsentChangesAsksFirst();
    void lockedKeyringIsReported();
    void failedDeletionIsFinishedBeforeARestore();
    void unsentChangesOfOthersAreKept();
    void discardedChangesNeverComeBack();

private:
    // Looked up through the harness on each call, so a test that restarts keeps working on the
    // current services and not on a reference taken earlier.
    AuthStore& auth() { return h->services().auth(); }
    MutationQueue& queue() { return h->services().queue(); }

    // Queues one login answer and then consumes it. The refresh token is derived from the access
    // token ("tok-a" gives "tok-a-refresh"), and staffId also serves as the name and the local
    // part of the login address. Everyone belongs to school-1, so owners in these tests differ by
    // staff id alone.
    void signInAs(const QString& staffId, const QString& token) {
        const QJsonObject staff{{"_id", staffId},
                                {"name", staffId},
                                {"staffType", "director"},
                                {"school", QJsonObject{{"_id", "school-1"}}}};
        h->transport().enqueue(
            "POST", "/staff/login",
            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"token", token},
                                                                       {"refresh_token", token + "-refresh"},
                                                                       {"noOfCa", 2},
                                                                       {"staffMember", staff}}}}));
        awaitTask(auth().login(staffId + "@school.test", "pw"));
        QVERIFY(auth().state().isAuthenticated);
    }
    // Queues a write made without an answer.
    void queueOffline(const QString& path) {
        // The network error is what turns the write into a queued one: run() still returns
        // normally and reports it as pending. A later replay of the same path needs an answer of
        // its own.
        h->transport().enqueue("POST", path, ScriptedAnswer::networkError());
        QVERIFY(awaitTask(queue().run(write(path))).pending);
    }
    // The service refuses the session: a read meets 401 and so does the renewal.
    void expire() {
        // Both refusals are needed. A 401 on the read leads to a renewal attempt, and the session
        // ends when that is refused too.
        h->transport().enqueue("GET", "/student",
                               ScriptedAnswer::json(401, QJsonObject{{"message", "jwt expired"}}));
        h->transport().enqueue("GET", kRefresh,
                               ScriptedAnswer::json(401, QJsonObject{{"message", "expired"}}));
        // The read may end in an ApiError. It is swallowed because the result that counts is the
        // signed-out state checked below.
        try {
            awaitTask(h->api().get("/student"));
        } catch (const ApiError&) {
        }
        QVERIFY(!auth().state().isAuthenticated);
    }
};

void TestSessionSafety::expiredSessionKeepsTheQueueForItsOwner() {
    signInAs("staff-a", "tok-a");
    queueOffline("/w/1");
    h->services().school().setOfflineMode(false);
    expire();
    // value_or("") turns a missing notice into an ordinary mismatch instead of an access to an
    // empty optional.
    QCOMPARE(auth().state().notice.value_or(""), AuthStore::sessionExpiredText());
    QCOMPARE(queue().state().mutations.size(), 1);
    h->restart(); // survives a restart as well
    QCOMPARE(queue().state().mutations.size(), 1);

    signInAs("staff-a", "tok-a2");
    // Forgets the POST that failed while queueing, so the count below covers only requests made
    // from here on.
    h->transport().clearRecords();
    h->transport().setAnswer("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    // The first pass sends the single queued write and removes it, so the second finds nothing: 1
    // success, then 0, and one POST in total. The header check shows that a replay uses the token
    // of the current session, tok-a2, and not the one the write was queued under.
    QCOMPARE(awaitTask(queue().processQueue(h->api())).success, 1);
    QCOMPARE(awaitTask(queue().processQueue(h->api())).success, 0);
    QCOMPARE(h->transport().count("POST", "/w/1"), 1);
    QCOMPARE(bearerOf(h->transport().requestsTo("POST", "/w/1").first()), QByteArray("Bearer tok-a2"));
}

// Signs out while the first of three replayed writes is still unanswered. All three must go out
// exactly once, which rules out both dropping the rest and sending a write again from the
// sign-out.
void TestSessionSafety::signOutDuringAReplaySendsTheRestFirst() {
    signInAs("staff-a", "tok-a");
    for (const char* p : {"/w/1", "/w/2", "/w/3"})
        queueOffline(QString::fromLatin1(p));
    h->services().school().setOfflineMode(false);
    // Only /w/1 is held, which stops the replay at a known point. The other two are answered as
    // soon as they are sent.
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}).held());
    h->transport().setAnswer("POST", "/w/2", ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().setAnswer("POST", "/w/3", ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().clearRecords();
    auto replay = queue().processQueue(h->api());
    // Waits until the request has really reached the transport. Without this the sign-out could
    // begin before the replay has sent anything.
    QTRY_COMPARE(h->transport().heldCount(), 1);
    // Started but not awaited yet: the replay it overlaps with cannot go on until releaseAll() on
    // the next line, so awaiting here would wait for an answer that is still held.
    auto signOut = auth().logout();
    h->transport().releaseAll();
    QVERIFY(awaitTask(std::move(signOut)));
    awaitTask(std::move(replay));
    for (const char* p : {"/w/1", "/w/2", "/w/3"})
        QCOMPARE(h->transport().count("POST", QString::fromLatin1(p)), 1);
    QVERIFY(queue().state().mutations.isEmpty());
    QVERIFY(!auth().state().isAuthenticated);
}

// A's write is in flight when A signs out, and its network error arrives only after B has signed
// in. The entry must be filed under the person who made it, not under whoever is signed in when
// the failure comes back.
void TestSessionSafety::writeInFlightAtSignOutIsNeverSentByTheNextUser() {
    signInAs("staff-a", "tok-a");
    h->services().school().setOfflineMode(true); // no replay at sign-out
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::networkError().held());
    auto writing = queue().run(write("/w/1"));
    QTRY_COMPARE(h->transport().heldCount(), 1);
    QVERIFY(awaitTask(auth().logout()));
    signInAs("staff-b", "tok-b");
    // Cleared before the release, so A's original POST to /w/1 does not count as one sent during
    // B's session.
    h->transport().clearRecords();
    h->transport().releaseAll();
    QVERIFY(awaitTask(std::move(writing)).pending);

    // Kept for its owner: B's replays never send it.
    QCOMPARE(queue().state().mutations.size(), 1);
    QCOMPARE(queue().state().mutations.first().owner->staffId, QStringLiteral("staff-a"));
    // The queue holds one entry, but it is A's, so B's own count is 0.
    QCOMPARE(queue().unsentCountOf(auth().owner()), 0);
    awaitTask(queue().processQueue(h->api()));
    QCOMPARE(h->transport().count("POST", "/w/1"), 0);
    for (const HttpRequest& r : h->transport().requests())
        QVERIFY(!(bearerOf(r) == "Bearer tok-b" && h->transport().relativePath(r.url) == "/w/1"));
}

// A's renewal is refused only after B has signed in. That late refusal must not end B's session,
// change B's token or touch B's queued write.
void TestSessionSafety::lateRenewalFailureLeavesTheNextUserSignedIn() {
    signInAs("staff-a", "tok-a");
    h->transport().enqueue("GET", "/student", ScriptedAnswer::json(401, QJsonObject{}));
    h->transport().enqueue("GET", kRefresh, ScriptedAnswer::json(401, QJsonObject{}).held());
    auto read = h->api().get("/student");
    QTRY_COMPARE(h->transport().heldCount(), 1);
    h->services().school().setOfflineMode(true);
    QVERIFY(awaitTask(auth().logout()));
    signInAs("staff-b", "tok-b");
    queueOffline("/w/b");
    h->transport().releaseAll();
    try {
        awaitTask(std::move(read));
    } catch (const ApiError&) {
    }
    QVERIFY(auth().state().isAuthenticated);
    QCOMPARE(auth().state().accessToken.value_or(""), QStringLiteral("tok-b"));
    QCOMPARE(queue().unsentCountOf(auth().owner()), 1);
    // The keyring still has entries, so the late refusal did not clear the stored session either.
    QVERIFY(!h->commands().items().isEmpty());
}

// Two late writers are tried after sign-out: a successful answer to a read that A started, and
// school settings changed while nobody is signed in. Neither may leave anything in the cache or
// the stored settings.
void TestSessionSafety::nothingIsWrittenAfterSignOut() {
    signInAs("staff-a", "tok-a");
    h->services().school().setOfflineMode(true);
    h->transport().enqueue("GET", "/class",
                           ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{1}}}).held());
    auto read = h->api().get("/class");
    QTRY_COMPARE(h->transport().heldCount(), 1);
    QVERIFY(awaitTask(auth().logout()));
    h->transport().releaseAll();
    try {
        awaitTask(std::move(read));
    } catch (const ApiError&) {
    }
    h->services().school().setSchool(QJsonObject{{"schoolName", "Unity College"}});
    h->services().school().setOfflineMode(false);
    // Flushing first gives a pending cache write the chance to land, so a size of 0 means that
    // nothing was written and not that it was still waiting.
    awaitTask(h->services().offlineCache().flush());
    QCOMPARE(h->services().offlineCache().size(), 0);
    QVERIFY(!h->services().settings().get(SchoolStore::kStorageKey));

    // The files on disk agree.
    h->restart();
    QCOMPARE(h->services().offlineCache().size(), 0);
    QVERIFY(!h->services().settings().get(SchoolStore::kStorageKey));
}

// A stored session is tied to the service address it came from. Under another address it is not
// used, but it is not deleted either, as the return to the first address shows.
void TestSessionSafety::changedServiceAddressNeverGetsTheOldToken() {
    signInAs("staff-a", "tok-a");
    AppServicesOptions other;
    other.baseUrl = QStringLiteral("https://elsewhere.test/api/v1");
    h->restart(other);
    // Ready but not authenticated means that start-up has finished and decided against the
    // session, rather than being still undecided.
    QVERIFY(auth().state().isAuthReady);
    QVERIFY(!auth().state().isAuthenticated);
    QCOMPARE(auth().state().notice.value_or(""), AuthStore::serviceChangedText());
    h->transport().setAnswer("GET", "/class", ScriptedAnswer::json(200, QJsonObject{}));
    // Makes at least one request under the new address, so the loop below has a header to examine.
    awaitTask(h->api().get("/class"));
    for (const HttpRequest& r : h->transport().requests())
        QVERIFY(!bearerOf(r).contains("tok-a"));

    // Back on the service that issued it, the session is still there.
    AppServicesOptions same;
    same.baseUrl = QString::fromLatin1(zentrova::test::CoreHarness::kBaseUrl);
    // Scripted before the restart, because start-up with a restored session may ask for the school
    // settings.
    h->transport().setAnswer("GET", "/school-settings",
                             ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}));
    h->restart(same);
    QVERIFY(auth().state().isAuthenticated);
}

// A and B take turns on one shared queue. Each expiry leaves both people's entries in place, and
// each later sign-in replays only its own: 2 for A, then 1 for B.
void TestSessionSafety::twoUsersEachReplayTheirOwnChangesInOrder() {
    signInAs("staff-a", "tok-a");
    queueOffline("/a/1");
    queueOffline("/a/2");
    expire();
    signInAs("staff-b", "tok-b");
    queueOffline("/b/1");
    expire();

    h->services().school().setOfflineMode(false);
    for (const char* p : {"/a/1", "/a/2", "/b/1"})
        h->transport().setAnswer("POST", QString::fromLatin1(p), ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().clearRecords();
    signInAs("staff-a", "tok-a2");
    QCOMPARE(awaitTask(queue().processQueue(h->api())).success, 2);
    expire();
    signInAs("staff-b", "tok-b2");
    QCOMPARE(awaitTask(queue().processQueue(h->api())).success, 1);

    QStringList sent;
    for (const HttpRequest& r : h->transport().requests()) {
        // Sign-ins are POSTs as well, so paths under /staff are left out and the replayed writes
        // remain.
        if (r.method == "POST" && !h->transport().relativePath(r.url).startsWith("/staff"))
            sent << h->transport().relativePath(r.url) + " " + QString::fromLatin1(bearerOf(r));
    }
    // One comparison covers the order within each owner, the token each write was sent with and
    // the absence of repeats.
    QCOMPARE(sent, (QStringList{"/a/1 Bearer tok-a2", "/a/2 Bearer tok-a2", "/b/1 Bearer tok-b2"}));
    QVERIFY(queue().state().mutations.isEmpty());
}

void TestSessionSafety::signOutWithUnsentChangesAsksFirst_data() {
    QTest::addColumn<bool>("discard");
    QTest::newRow("stays signed in") << false;
    QTest::newRow("signs out anyway") << true;
}

// discard is the answer given to the question. With false, logout() returns false and both the
// session and the 2 changes stay; with true it returns true and the queue is emptied. The restart
// shows that the stored queue agrees.
void TestSessionSafety::signOutWithUnsentChangesAsksFirst() {
    QFETCH(bool, discard);
    signInAs("staff-a", "tok-a");
    queueOffline("/w/1");
    queueOffline("/w/2");
    // No real count is -1, so the comparison with 2 also fails when the question is never asked.
    int asked = -1;
    // The outer lambda is not a coroutine; it notes the count and returns the task of an inner
    // one. The inner lambda takes the answer as a parameter because parameters are copied into the
    // coroutine frame, while captures stay in the lambda object, which here is a temporary that
    // may be gone when the task runs.
    auth().setSignOutConfirmation([&asked, discard](int unsent) -> QCoro::Task<bool> {
        asked = unsent;
        return [](bool answer) -> QCoro::Task<bool> {
            co_return answer;
        }(discard);
    });
    QCOMPARE(awaitTask(auth().logout()), discard);
    QCOMPARE(asked, 2);
    QCOMPARE(AuthStore::signOutQuestion(asked),
             QStringLiteral("You have 2 unsent changes. Sign out anyway?"));
    QCOMPARE(auth().state().isAuthenticated, !discard);
    QCOMPARE(queue().state().mutations.size(), discard ? 0 : 2);
    h->transport().setAnswer("GET", "/school-settings",
                             ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}));
    h->restart();
    QCOMPARE(queue().state().mutations.size(), discard ? 0 : 2);
}

void TestSessionSafety::lockedKeyringIsReported() {
    signInAs("staff-a", "tok-a");
    // Put on disk before the keyring fails, so the restart has an earlier session's cache to drop.
    h->services().offlineCache().putCached("/class:{}", QJsonArray{1}, "/class");
    awaitTask(h->services().offlineCache().flush());
    h->commands().failAll(QStringLiteral("The keyring is locked"));
    h->restart();
    QVERIFY(auth().state().isAuthReady);
    QVERIFY(!auth().state().isAuthenticated);
    QCOMPARE(auth().state().notice.value_or(""), AuthStore::keyringUnavailableText());
    // What the earlier session cached is not served to whoever signs in next.
    QCOMPARE(h->services().offlineCache().size(), 0);

    // A session that cannot be kept says so after sign-in.
    signInAs("staff-b", "tok-b");
    // Signing in works while the keyring still fails; only keeping the session does not. That is
    // reported in a field of its own, which stays set until it is cleared.
    QCOMPARE(auth().state().sessionNotKept.value_or(""), AuthStore::sessionNotKeptText());
    auth().clearSessionNotKept();
    QVERIFY(!auth().state().sessionNotKept);
}

// Sign-out succeeds even though the keyring refuses to delete, and a mark in the settings records
// the unfinished work. The next start must act on that mark before it looks for a session, or the
// tokens left behind would sign A in again.
void TestSessionSafety::failedDeletionIsFinishedBeforeARestore() {
    signInAs("staff-a", "tok-a");
    h->services().school().setOfflineMode(true);
    h->commands().failCommand(QStringLiteral("secure_delete"), QStringLiteral("timed out"));
    QVERIFY(awaitTask(auth().logout()));
    QVERIFY(!h->commands().items().isEmpty()); // the store kept them
    QVERIFY(h->services().settings().get(SecureStorage::kPendingDeletionKey));

    h->commands().succeed();
    h->restart();
    QVERIFY(!auth().state().isAuthenticated);
    QVERIFY(h->commands().items().isEmpty());
    QVERIFY(!h->services().settings().get(SecureStorage::kPendingDeletionKey));
}

void TestSessionSafety::unsentChangesOfOthersAreKept() {
    signInAs("staff-a", "tok-a");
    queueOffline("/a/1");
    expire();
    signInAs("staff-b", "tok-b");
    queueOffline("/b/1");
    // Offline mode leaves B's change unsent at sign-out, so the question comes up and is answered
    // with yes below.
    h->services().school().setOfflineMode(true);
    auth().setSignOutConfirmation([](int) -> QCoro::Task<bool> {
        return []() -> QCoro::Task<bool> {
            co_return true;
        }();
    });
    QVERIFY(awaitTask(auth().logout()));
    // B's sign-out drops B's change only; A's waits for A.
    QCOMPARE(queue().state().mutations.size(), 1);
    QCOMPARE(queue().state().mutations.first().path, QStringLiteral("/a/1"));
}

// A sign-out whose removal from the queue file failed leaves the ids behind; the next start removes them.
void TestSessionSafety::discardedChangesNeverComeBack() {
    signInAs("staff-a", "tok-a");
    queueOffline("/w/1");
    queueOffline("/w/2");
    // Only the first id is put on the list, by hand, to imitate the interrupted sign-out. /w/1
    // must go, and /w/2, which is not listed, must stay.
    const QString id = queue().state().mutations.first().localId;
    h->services().settings().set(QString::fromLatin1(MutationQueue::kDiscardedKey),
                                 QStringLiteral("[\"%1\"]").arg(id));
    h->transport().setAnswer("GET", "/school-settings",
                             ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}));
    h->restart();
    QCOMPARE(queue().state().mutations.size(), 1);
    QCOMPARE(queue().state().mutations.first().path, QStringLiteral("/w/2"));
    // The list is removed once it has been applied. The second restart then shows that the removal
    // reached the stored queue, since /w/1 stays away without it.
    QVERIFY(!h->services().settings().get(QString::fromLatin1(MutationQueue::kDiscardedKey)));
    h->restart();
    QCOMPARE(queue().state().mutations.size(), 1);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSessionSafety)
#include "test_session_safety.moc"
