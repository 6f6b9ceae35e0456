/*
 * Checks how the API client treats refused, unreadable and unanswered requests by running it
 * against a transport with scripted answers. A test scripts answers by method and path, starts a
 * request as a coroutine task, awaits its response or its ApiError, and then inspects what was
 * sent and what the auth store, school store, offline cache and stored items hold. Answers marked
 * as held stay in flight until releaseAll(), which lets a test fix the order in which refusals, a
 * renewal and a sign-out meet. Rows from the _data slots vary the answer while the checks stay the
 * same.
 */
#include "core/api_client.h"
#include "core/auth_store.h"
#include "core/messages.h"
#include "core/offline_cache.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "support/core_harness.h"
#include "support/harness_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::CoreHarness;
using zentrova::test::failureOf;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ScriptedTransport;

// Needed before ScriptedAnswer can be a QTest column and be read back with QFETCH; the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)

namespace {

// Renewal is an ordinary GET on this path, so tests script it like other requests and count it to
// prove how many renewals ran.
const QString kRefresh = QStringLiteral("/staff/refresh-access-token");

QByteArray headerOf(const HttpRequest& r, const char* name) {
    return ScriptedTransport::header(r, name);
}

// Counts repeats as well, which a lookup of one value cannot show: 0 proves a header was left out,
// 1 proves that an override in another letter case did not leave two.
int headerCount(const HttpRequest& r, const char* name) {
    return int(std::count_if(r.headers.begin(), r.headers.end(),
                             [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; }));
}

// A usable renewal answer carries both tokens inside "data"; failedRenewal covers the same 200
// with an empty "data".
ScriptedAnswer renewed(const QString& access, const QString& refresh) {
    return ScriptedAnswer::json(
        200, QJsonObject{{"data", QJsonObject{{"token", access}, {"refresh_token", refresh}}}});
}

// 401 until the request carries the renewed token; the first refusals are held so they arrive together.
ScriptedTransport::Handler expiringUntil(const QByteArray& bearer, bool holdRefusals) {
    // Captures by value because the transport keeps the handler after this function has returned.
    return [bearer, holdRefusals](const HttpRequest& r) {
        // The choice depends on the token and not on a call count, so one handler serves both the
        // first try and the retry. A bearer that no request carries, such as "never", makes the
        // path refuse for good.
        if (ScriptedTransport::header(r, "Authorization") == bearer)
            return ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{r.url.path()}}});
        const ScriptedAnswer refusal = ScriptedAnswer::json(401, QJsonObject{{"message", "jwt expired"}});
        // Only the refusals are held. The retry with the new token is answered at once, so tests
        // need no further releaseAll() for it.
        return holdRefusals ? refusal.held() : refusal;
    };
}

} // namespace

// Qt Test calls a slot named with the suffix _data first and then runs the slot without the suffix
// once for each row it added.
class TestApiClient : public test::HarnessTest {
    Q_OBJECT
private slots:
    void concurrentRefusalsShareOneRenewal();
    void failedRenewal_data();
    void failedRenewal();
    void renewalOutlivedBySignOut();
    void publicPathNeverRenewed_data();
    void publicPathNeverRenewed();
    void secondRefusalAfterRenewalPassesThrough();
    void readTimeoutAnsweredFromCache();
    void cachedListAnsweredWithoutMarkers();
    void writeNeverAnsweredFromCache_data();
    void writeNeverAnsweredFromCache();
    void answerReading_data();
    void answerReading();
    void requestOnTheWire();
    void malformedAnswers_data();
    void malformedAnswers();

private:
    // Replays "the queue" during a forced sign-out with a request that meets 401 again.
    QCoro::Task<> replayThatMeetsRefusal() {
        // The error is swallowed so the hook's task ends normally. Its request goes through the
        // same client, so a renewal started from inside a replay would show in the renewal count.
        try {
            co_await h->api().get(QStringLiteral("/attendance"));
        } catch (const ApiError&) {
        }
    }
};

void TestApiClient::concurrentRefusalsShareOneRenewal() {
    h->signIn();
    auto& t = h->transport();
    const QStringList paths{"/student", "/class", "/session"};
    for (const QString& p : paths)
        t.setHandler("GET", p, expiringUntil("Bearer new-access", true));
    // Holding the renewal keeps the gap between the refusals and the new token open, the moment in
    // which a second renewal could start.
    t.enqueue("GET", kRefresh, renewed("new-access", "refresh-2").held());

    // The tasks are started without being awaited, so all three requests are in flight with the
    // old token before any of them is refused.
    auto a = h->api().get(paths[0]);
    auto b = h->api().get(paths[1]);
    auto c = h->api().get(paths[2]);
    // QTRY_COMPARE runs the event loop until the value matches or its time-out expires; a plain
    // QCOMPARE would look before the requests had reached the transport.
    QTRY_COMPARE(t.heldCount(), 3);
    t.releaseAll(); // all three 401s arrive in one go
    // The held count goes from 3 to 0 on release and then to 1: the renewal alone is waiting, and
    // the three reads are parked behind it without having been retried.
    QTRY_COMPARE(t.heldCount(), 1);
    QCOMPARE(t.count("GET", kRefresh), 1);
    t.releaseAll();

    // Awaiting consumes a task by move, so the loop runs over addresses instead of copies.
    for (auto* task : {&a, &b, &c}) {
        const ApiResponse r = awaitTask(std::move(*task));
        QCOMPARE(r.status, 200);
    }
    // Counted again after all the retries, since a late renewal could start after the first check.
    QCOMPARE(t.count("GET", kRefresh), 1);
    // The renewal authenticates with the refresh token as its bearer, not with the expired access
    // token.
    QCOMPARE(headerOf(t.requestsTo("GET", kRefresh).first(), "Authorization"),
             QByteArray("Bearer refresh-1"));
    for (const QString& p : paths) {
        const auto sent = t.requestsTo("GET", p);
        // Two requests per path: the refused one and a single retry.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(headerOf(sent[1], "Authorization"), QByteArray("Bearer new-access"));
    }
    const auto& auth = h->services().auth().state();
    // Both tokens must change, in memory and in the stored items. Keeping refresh-1 in either
    // place would leave the next renewal with an outdated token.
    QCOMPARE(auth.accessToken.value_or(""), QStringLiteral("new-access"));
    QCOMPARE(auth.refreshToken.value_or(""), QStringLiteral("refresh-2"));
    QCOMPARE(h->commands().items().value("zentrova_access_token"), QStringLiteral("new-access"));
    QCOMPARE(h->commands().items().value("zentrova_refresh_token"), QStringLiteral("refresh-2"));
}

void TestApiClient::failedRenewal_data() {
    QTest::addColumn<ScriptedAnswer>("renewal");
    // True only where the renewal itself is refused with 401. No answer, a 500 or a 200 without a
    // token does not show that the session has ended, so those rows keep it.
    QTest::addColumn<bool>("signedOut");

    QTest::newRow("renewal refused with 401")
        << ScriptedAnswer::json(401, QJsonObject{{"message", "Refresh token expired"}}) << true;
    QTest::newRow("renewal without answer") << ScriptedAnswer::networkError() << false;
    QTest::newRow("renewal server error") << ScriptedAnswer::json(500, QJsonObject{}) << false;
    QTest::newRow("renewal answer without token")
        << ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}) << false;
}

void TestApiClient::failedRenewal() {
    QFETCH(ScriptedAnswer, renewal);
    QFETCH(bool, signedOut);
    h->signIn();
    auto& t = h->transport();
    // Both paths refuse whatever token they get; "/attendance" is scripted as well because the
    // replay hook would request it.
    t.setHandler("GET", "/student", expiringUntil("never", false));
    t.setHandler("GET", "/attendance", expiringUntil("never", false));
    t.setAnswer("GET", kRefresh, renewal);
    int replays = 0;
    int clears = 0;
    // The hooks count their calls in local variables captured by reference, so they may run only
    // while this method is active.
    h->services().auth().setQueueHooks({[this, &replays] {
                                            ++replays;
                                            return replayThatMeetsRefusal();
                                        },
                                        [&clears](const std::optional<MutationOwner>&) {
                                            ++clears;
                                            return true;
                                        },
                                        {}});

    const auto failure = failureOf(h->api().get("/student"));
    QVERIFY(failure);
    // The request fails with its own refusal, never with the renewal's.
    QCOMPARE(failure->status(), 401);
    QCOMPARE(failure->serviceMessage(), QStringLiteral("jwt expired"));
    // Without a new token there is nothing to retry with, so the read is sent once.
    QCOMPARE(t.count("GET", "/student"), 1);
    QCOMPARE(t.count("GET", kRefresh), 1); // the replay's 401 during sign-out starts no second renewal
    // The read was answered, if only with a refusal, so offline mode stays off even in the row
    // where the renewal got no answer.
    QVERIFY(!h->services().school().state().isOfflineMode);

    const auto& auth = h->services().auth().state();
    // Comparing against signedOut lets one line check both outcomes: state and stored items are
    // emptied together or kept together.
    QCOMPARE(!auth.isAuthenticated, signedOut);
    QCOMPARE(!auth.accessToken.has_value(), signedOut);
    QCOMPARE(h->commands().items().isEmpty(), signedOut);
    // An expired session ends without a replay (its token is dead) and keeps the queue for its owner.
    QCOMPARE(replays, 0);
    QCOMPARE(clears, 0);
    QCOMPARE(auth.notice.has_value(), signedOut);
    if (!signedOut)
        QCOMPARE(auth.accessToken.value_or(""), QStringLiteral("old-access"));
}

void TestApiClient::renewalOutlivedBySignOut() {
    h->signIn();
    auto& t = h->transport();
    t.setHandler("GET", "/student", expiringUntil("Bearer new-access", false));
    t.enqueue("GET", kRefresh, renewed("new-access", "refresh-2").held());
    auto read = h->api().get("/student");
    // This handler does not hold its refusals, so the one held answer is the renewal, and the read
    // is now waiting for it.
    QTRY_COMPARE(t.heldCount(), 1);
    // The sign-out must finish before the release; the renewal then succeeds for a session that is
    // already gone.
    awaitTask(h->services().auth().logout());
    t.releaseAll();

    const auto failure = failureOf(std::move(read));
    QVERIFY(failure);
    QCOMPARE(failure->status(), 401);
    // The late tokens are not written back for a session that has ended.
    QVERIFY(!h->services().auth().state().accessToken);
    QVERIFY(h->commands().items().isEmpty());
    // The renewal brought a valid token, yet the read is not retried with it after the sign-out.
    QCOMPARE(t.count("GET", "/student"), 1);
}

void TestApiClient::publicPathNeverRenewed_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("sign-in") << QByteArray("POST") << "/staff/login";
    QTest::newRow("password reset") << QByteArray("POST") << "/staff/reset-password";
    QTest::newRow("public path") << QByteArray("GET") << "/schools/public/branding";
}

void TestApiClient::publicPathNeverRenewed() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // Signing in first gives the client a bearer it could attach; without one, the check for a
    // missing Authorization header would prove nothing.
    h->signIn();
    h->transport().setAnswer(method, path,
                             ScriptedAnswer::json(401, QJsonObject{{"message", "Invalid credentials"}}));

    ApiRequest request(method, path);
    request.withJson(QJsonObject{{"email", "a@b.test"}});
    const auto failure = failureOf(h->api().request(request));
    QVERIFY(failure);
    QCOMPARE(failure->serviceMessage(), QStringLiteral("Invalid credentials"));
    // One request in total, over all paths, rules out a renewal and a retry in a single check.
    QCOMPARE(h->transport().requests().size(), 1);
    QCOMPARE(headerCount(h->transport().requests().first(), "Authorization"), 0);
    // A 401 here speaks about the submitted credentials, so it leaves the current session alone.
    QVERIFY(h->services().auth().state().isAuthenticated);
}

void TestApiClient::secondRefusalAfterRenewalPassesThrough() {
    h->signIn();
    auto& t = h->transport();
    // A standing answer that ignores the token, so the retry with new-access is refused just like
    // the first try.
    t.setAnswer("GET", "/student", ScriptedAnswer::json(401, QJsonObject{{"message", "still expired"}}));
    t.setAnswer("GET", kRefresh, renewed("new-access", "refresh-2"));

    const auto failure = failureOf(h->api().get("/student"));
    QVERIFY(failure);
    QCOMPARE(failure->status(), 401);
    QCOMPARE(failure->code(), QStringLiteral("ERR_BAD_REQUEST"));
    QCOMPARE(failure->message(), QStringLiteral("Request failed with status code 401"));
    // The sequence is read, renewal, read, and then the 401 goes to the caller. A retry without
    // this limit would loop for as long as the server refuses.
    QCOMPARE(t.count("GET", "/student"), 2);
    QCOMPARE(t.count("GET", kRefresh), 1);
    // The renewal succeeded, so a refusal of one path afterwards does not end the session.
    QVERIFY(h->services().auth().state().isAuthenticated);
}

void TestApiClient::readTimeoutAnsweredFromCache() {
    AppServicesOptions options;
    options.apiTimeoutMs = 50;
    h->restart(options);
    h->signIn(); // only a signed-in session fills the cache
    auto& t = h->transport();
    auto& school = h->services().school();
    const QJsonObject body{{"data", QJsonArray{QJsonObject{{"_id", "s1"}}}}, {"total", 1}};
    t.enqueue("GET", "/student", ScriptedAnswer::json(200, body));
    awaitTask(h->api().get("/student", {{{"limit", 500}}}));
    // A cache key is the path, a colon and the parameters as compact JSON, so a limit of 500 gives
    // /student:{"limit":500} and no parameters give /student:{}.
    const auto entry = h->services().offlineCache().getCached(R"(/student:{"limit":500})");
    QVERIFY(entry);
    QCOMPARE(entry->data, QJsonValue(body));

    t.setAnswer("GET", "/student", ScriptedAnswer::timeOut());
    // Covers the path with or without its query and a UTC time with milliseconds. A message
    // announced with ignoreMessage that does not appear fails the test, so this also checks that
    // the log line is written.
    const QRegularExpression logLine(
        R"(^\[apiClient\] Offline Fallback: Serving cached data for /student(\?page=2)? \(cached at \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\)$)");

    struct Case {
        const char* name;
        QString path;
        QueryParams params;
        bool approximate;
    };
    // Only the first case has the key that was stored. The second asks for /student:{"page":2} and
    // the third puts the query in the path; both fall back to the entry for /student and are
    // marked approximate because its parameters differ.
    const Case cases[] = {
        {"exact key", "/student", {{"limit", 500}}, false},
        {"other parameters", "/student", {{"page", 2}}, true},
        {"query in the path", "/student?page=2", {}, true},
    };
    for (const Case& c : cases) {
        QTest::ignoreMessage(QtInfoMsg, logLine);
        const ApiResponse r = awaitTask(h->api().get(c.path, {c.params}));
        QVERIFY2(r.isFromOfflineCache(), c.name);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.statusText, QStringLiteral("OK (Offline Cache)"));
        QVERIFY(r.headers.isEmpty());
        const QJsonObject data = r.data.toObject();
        // The body's own fields survive beside the added markers.
        QCOMPARE(data.value("total"), QJsonValue(1));
        QCOMPARE(data.value("_fromOfflineCache"), QJsonValue(true));
        QCOMPARE(data.value("_offlineApproximate"), QJsonValue(c.approximate));
        // The time reported is when the entry was cached, not when the fallback was served.
        QCOMPARE(data.value("_cachedAt").toString(), entry->cachedAt);
        QVERIFY(school.state().isOfflineMode);
    }
    // The time-out the transport was given is the client's.
    QCOMPARE(t.requests().last().timeoutMs, 50);

    // No entry for the path at all: the read fails as "no answer".
    t.setAnswer("GET", "/class", ScriptedAnswer::timeOut());
    const auto failure = failureOf(h->api().get("/class"));
    QVERIFY(failure);
    QVERIFY(!failure->hasResponse());
    QCOMPARE(failure->code(), QStringLiteral("ERR_NETWORK"));

    // The next answered request leaves offline mode.
    t.setAnswer("GET", "/class", ScriptedAnswer::json(200, QJsonArray{}));
    awaitTask(h->api().get("/class"));
    QVERIFY(!school.state().isOfflineMode);
}

void TestApiClient::cachedListAnsweredWithoutMarkers() {
    h->signIn();
    auto& t = h->transport();
    // A top-level list has no room for marker keys, so the response's isFromOfflineCache() is the
    // one sign of its origin.
    const QJsonArray list{QJsonObject{{"_id", "c1"}}, QJsonObject{{"_id", "c2"}}};
    t.enqueue("GET", "/class", ScriptedAnswer::json(200, list));
    // Queued answers are used in order: the first read fills the cache and the second, with the
    // same key, meets the network error.
    t.enqueue("GET", "/class", ScriptedAnswer::networkError());
    awaitTask(h->api().get("/class", {{{"limit", 200}}}));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Offline Fallback"));
    const ApiResponse r = awaitTask(h->api().get("/class", {{{"limit", 200}}}));
    QVERIFY(r.isFromOfflineCache());
    QCOMPARE(r.data, QJsonValue(list));
}

void TestApiClient::writeNeverAnsweredFromCache_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("POST refused connection")
        << QByteArray("POST") << ScriptedAnswer::networkError("Connection refused") << "Connection refused";
    // The transport's error text becomes the message, an empty text turns into "Network Error",
    // and a time-out builds its message from the configured 50 ms.
    QTest::newRow("PUT without error text")
        << QByteArray("PUT") << ScriptedAnswer::networkError("") << "Network Error";
    QTest::newRow("DELETE timed out")
        << QByteArray("DELETE") << ScriptedAnswer::timeOut() << "timeout of 50ms exceeded";
}

void TestApiClient::writeNeverAnsweredFromCache() {
    QFETCH(QByteArray, method);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    AppServicesOptions options;
    options.apiTimeoutMs = 50;
    h->restart(options);
    // An entry for the very same path exists.
    h->services().offlineCache().putCached("/student:{}", QJsonObject{{"data", QJsonArray{}}}, "/student");
    h->transport().setAnswer(method, "/student", answer);

    ApiRequest request(method, "/student");
    request.withJson(QJsonObject{{"firstName", "Ada"}});
    const auto failure = failureOf(h->api().request(request));
    QVERIFY(failure);
    QVERIFY(!failure->hasResponse());
    QVERIFY(failure->isNoAnswer());
    // A time-out gets the same code as a failed connection, so a caller tells them apart by the
    // message alone.
    QCOMPARE(failure->code(), QStringLiteral("ERR_NETWORK"));
    QCOMPARE(failure->message(), message);
    // A write without an answer switches to offline mode just as a read does, although it gets no
    // cached data.
    QVERIFY(h->services().school().state().isOfflineMode);
}

void TestApiClient::answerReading_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("code"); // empty: success; "unreadable": the good cache entry answers

    QTest::newRow("plain text") << ScriptedAnswer::text(200, "plain words") << QJsonValue() << "unreadable";
    QTest::newRow("broken JSON") << ScriptedAnswer::text(200, "{\"a\":", "application/json") << QJsonValue()
                                 << "unreadable";
    // Valid JSON is not enough: a read expects an object or a list, so a bare 42 counts as
    // unreadable.
    QTest::newRow("JSON scalar") << ScriptedAnswer::text(200, "42", "application/json") << QJsonValue()
                                 << "unreadable";
    QTest::newRow("empty body") << ScriptedAnswer::text(204, "") << QJsonValue() << "unreadable";
    QTest::newRow("list") << ScriptedAnswer::json(200, QJsonArray{1, 2}) << QJsonValue(QJsonArray{1, 2})
                          << "";
    QTest::newRow("refusal with message")
        << ScriptedAnswer::json(400, QJsonObject{{"message", "Class name taken"}})
        << QJsonValue(QJsonObject{{"message", "Class name taken"}}) << "ERR_BAD_REQUEST";
    // Error bodies need not be JSON; text is handed on unchanged as a string.
    QTest::newRow("not found as text")
        << ScriptedAnswer::text(404, "Cannot GET") << QJsonValue("Cannot GET") << "ERR_BAD_REQUEST";
    // Answers in the 400 range give ERR_BAD_REQUEST, those from 500 up ERR_BAD_RESPONSE.
    QTest::newRow("server error page") << ScriptedAnswer::text(500, "<html>oops</html>", "text/html")
                                       << QJsonValue("<html>oops</html>") << "ERR_BAD_RESPONSE";
    QTest::newRow("unavailable") << ScriptedAnswer::json(503, QJsonObject{}) << QJsonValue(QJsonObject{})
                                 << "ERR_BAD_RESPONSE";
}

void TestApiClient::answerReading() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QJsonValue, data);
    QFETCH(QString, code);
    h->signIn();
    // A refusal is never answered from the cache, even with an entry for the key.
    const QJsonObject good{{"old", true}};
    h->services().offlineCache().putCached("/report:{}", good, "/report");
    // Sent in mixed case and looked up below in lower case, on a success as well as on a refusal.
    answer.headers.append({QByteArray("X-Request-Id"), QByteArray("r-7")});
    h->transport().setAnswer("GET", "/report", answer);

    if (code == QLatin1String("unreadable")) {
        // An answer that is not the JSON a read expects is answered from the cache and never cached.
        const ApiResponse r = awaitTask(h->api().get("/report"));
        QVERIFY(r.isFromOfflineCache());
        QCOMPARE(r.data.toObject().value("old"), QJsonValue(true));
        QCOMPARE(h->services().offlineCache().getCached("/report:{}")->data, QJsonValue(good));
        return;
    }
    if (code.isEmpty()) {
        const ApiResponse r = awaitTask(h->api().get("/report"));
        QCOMPARE(r.status, answer.status);
        QCOMPARE(r.data, data);
        QCOMPARE(r.headers.value("x-request-id"), QStringLiteral("r-7"));
        // The new answer replaced the entry seeded above.
        QCOMPARE(h->services().offlineCache().getCached("/report:{}")->data, data);
        return;
    }
    const auto failure = failureOf(h->api().get("/report"));
    QVERIFY(failure);
    QCOMPARE(failure->code(), code);
    QCOMPARE(failure->message(), QStringLiteral("Request failed with status code %1").arg(answer.status));
    QVERIFY(failure->hasResponse());
    QCOMPARE(failure->response()->data, data);
    QCOMPARE(failure->response()->headers.value("x-request-id"), QStringLiteral("r-7"));
    QVERIFY(!failure->isNoAnswer());
    // Even a 500 or 503 proves that the server can be reached, so offline mode stays off.
    QVERIFY(!h->services().school().state().isOfflineMode);
}

void TestApiClient::malformedAnswers_data() {
    QTest::addColumn<QByteArray>("body");
    QByteArray random(3 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed makes the bytes the same in each run, so a failure can be repeated.
    quint32 seed = 7;
    for (char& c : random) {
        // The product wraps modulo 2^32, which is well defined for unsigned values. The top byte
        // is taken because the low bits of such a generator repeat after short cycles. Seed 7
        // becomes 3429651764, giving 0xCC as the first byte.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    QTest::newRow("HTML with 200") << QByteArray("<html><body>Down for maintenance</body></html>");
    QTest::newRow("data is text") << QByteArray(R"({"data":"x"})");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("3 MB of random bytes") << random;
    // The brackets balance, so the grammar is met; the depth of 5000 is what strains the parser,
    // and Qt's JSON parser reports nesting beyond its limit as an error.
    QTest::newRow("deep nesting") << QByteArray(5000, '[') + QByteArray(5000, ']');
    // The JSON structure is intact, but the bytes 0xFF and 0xFE cannot occur in UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"data\":[{\"name\":\"\xff\xfe\"}]}");
    // This row and "data is text" parse as objects, so they are caught only by checking what kind
    // of value "data" holds.
    QTest::newRow("wrong kind for the screen") << QByteArray(R"({"data":5})");
}

// A list screen's read and the dashboard's: a malformed answer never replaces the good cache entry and
// is reported as unreadable when nothing is cached.
void TestApiClient::malformedAnswers() {
    QFETCH(QByteArray, body);
    h->signIn();
    auto& t = h->transport();
    // Built once so that the reads and the cache lookups below share the same key.
    const ApiRequest classes = requests::classes();
    const QJsonObject goodList{{"data", QJsonArray{QJsonObject{{"_id", "c1"}, {"name", "JSS 1 Gold"}}}}};
    const QJsonObject goodOverview{
        {"data", QJsonObject{{"summary", QJsonObject{{"totalStudents", 41}}}, {"analytics", QJsonObject{}}}}};

    // Nothing cached yet: the unreadable-answer failure.
    t.setAnswer("GET", "/class", ScriptedAnswer::text(200, body, "application/json"));
    auto first = failureOf(h->api().request(classes));
    QVERIFY(first);
    QCOMPARE(first->message(), unreadableAnswerText());
    QCOMPARE(offlineAwareMessage(*first, "Failed"), unreadableAnswerText());
    // The server did answer, so this failure must not be taken for a lost connection.
    QVERIFY(!first->isNoAnswer());
    QVERIFY(!h->services().offlineCache().getCached(classes.cacheKey()));

    // A good answer is cached; a malformed one afterwards is answered from it and leaves it alone.
    t.setAnswer("GET", "/class", ScriptedAnswer::json(200, goodList));
    awaitTask(h->api().request(classes));
    t.setAnswer("GET", "/class", ScriptedAnswer::text(200, body, "application/json"));
    const ApiResponse fallback = awaitTask(h->api().request(classes));
    QVERIFY(fallback.isFromOfflineCache());
    QCOMPARE(h->services().offlineCache().getCached(classes.cacheKey())->data, QJsonValue(goodList));

    auto& school = h->services().school();
    // The dashboard passes through the same three stages by way of the school store: malformed
    // with nothing cached, good, then malformed again.
    t.setAnswer("GET", "/schools/dashboard/overview", ScriptedAnswer::text(200, body, "application/json"));
    awaitTask(school.fetchDashboardOverview());
    QCOMPARE(school.state().dashboardLoadError.value_or(""), unreadableAnswerText());
    t.setAnswer("GET", "/schools/dashboard/overview", ScriptedAnswer::json(200, goodOverview));
    awaitTask(school.fetchDashboardOverview());
    // A good load clears the earlier error.
    QVERIFY(!school.state().dashboardLoadError);
    t.setAnswer("GET", "/schools/dashboard/overview", ScriptedAnswer::text(200, body, "application/json"));
    // After this malformed answer the overview still shows the 41 students from the good one.
    awaitTask(school.fetchDashboardOverview());
    QCOMPARE(school.state().dashboardOverview.value("summary").toObject().value("totalStudents"),
             QJsonValue(41));
}

void TestApiClient::requestOnTheWire() {
    h->signIn();
    auto& t = h->transport();
    t.setAnswer("GET", "/student", ScriptedAnswer::json(200, QJsonObject{}));
    t.setAnswer("POST", "/student", ScriptedAnswer::json(201, QJsonObject{}));
    t.setAnswer("PUT", "/notes", ScriptedAnswer::json(200, QJsonObject{}));
    t.setAnswer("POST", "/upload/single",
                ScriptedAnswer::json(200, QJsonObject{{"fileUrl", "https://f.test/a"}}));
    t.setAnswer("GET", "/test", ScriptedAnswer::json(200, QJsonObject{}));

    // A read: defaults, bearer, no body even when one is given, the client's time-out.
    ApiRequest read = ApiRequest::get("/student", {{"limit", 500}});
    // The header's value is an object, which cannot be written as header text, so the header is
    // dropped and not sent in some converted form.
    read.withJson(QJsonObject{{"ignored", true}}).withHeader("X-Object", QJsonObject{{"a", 1}});
    awaitTask(h->api().request(read));
    HttpRequest sent = t.requests().last();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.url.toString(), QStringLiteral("https://api.test/api/v1/student?limit=500"));
    QCOMPARE(headerOf(sent, "Content-Type"), QByteArray("application/json"));
    QCOMPARE(headerOf(sent, "Accept"), QByteArray("application/json, text/plain, */*"));
    QCOMPARE(headerOf(sent, "Authorization"), QByteArray("Bearer old-access"));
    QCOMPARE(headerCount(sent, "X-Object"), 0);
    QVERIFY(!sent.body);
    QCOMPARE(sent.timeoutMs, ApiClient::kApiTimeoutMs);

    // An absolute URL on another host never gets the bearer token.
    t.setAnswer("GET", "/report.pdf", ScriptedAnswer::text(200, "%PDF"));
    awaitTask(h->api().get("https://files.test/report.pdf"));
    // The scripted answer names no host, so the host is checked on the URL that was sent.
    QCOMPARE(t.requests().last().url.host(), QStringLiteral("files.test"));
    QCOMPARE(headerCount(t.requests().last(), "Authorization"), 0);

    // A JSON write with the queue's idempotency key, and a caller who removed the content type.
    awaitTask(
        h->api().post("/student", QJsonObject{{"firstName", "Ada"}},
                      {{}, {{"Idempotency-Key", "offline-mut-1-abc"}, {"content-type", QJsonValue()}}}));
    sent = t.requests().last();
    QCOMPARE(sent.body.value_or(""), QByteArray(R"({"firstName":"Ada"})"));
    QCOMPARE(headerOf(sent, "Idempotency-Key"), QByteArray("offline-mut-1-abc"));
    // The caller's null removes the header under its lower-case name, and the JSON body brings it
    // back: exactly one is left, neither missing nor doubled.
    QCOMPARE(headerCount(sent, "Content-Type"), 1);
    QCOMPARE(headerOf(sent, "Content-Type"), QByteArray("application/json"));

    // A text body goes unchanged.
    ApiRequest text("PUT", "/notes");
    text.withText("line one\nline two");
    awaitTask(h->api().request(text));
    QCOMPARE(t.requests().last().body.value_or(""), QByteArray("line one\nline two"));

    // Multipart: one content type, the client's own boundary.
    ApiRequest upload("POST", "/upload/single");
    upload.withMultipart({{"file", "bytes", "logo.png", "image/png"}});
    awaitTask(h->api().request(upload));
    sent = t.requests().last();
    QCOMPARE(headerCount(sent, "Content-Type"), 1);
    const QByteArray type = headerOf(sent, "Content-Type");
    QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
    // The boundary is what follows the first equals sign in the header. For boundary=X the body
    // must begin with --X and a line break, or the receiver could not split the parts.
    QVERIFY(sent.body->startsWith("--" + type.mid(type.indexOf('=') + 1) + "\r\n"));

    // The renewal client runs no steps: no bearer, no cache, no offline switch, its own time-out.
    h->services().school().setOfflineMode(true);
    awaitTask(h->services().refreshClient().get("/test"));
    sent = t.requests().last();
    // The session is still signed in, so a bearer was available and was left out on purpose.
    QCOMPARE(headerCount(sent, "Authorization"), 0);
    QCOMPARE(sent.timeoutMs, ApiClient::kRefreshTimeoutMs);
    QVERIFY(!h->services().offlineCache().getCached("/test:{}"));
    QVERIFY(h->services().school().state().isOfflineMode);
}

// Runs the tests under a QCoreApplication, which gives the coroutines an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
