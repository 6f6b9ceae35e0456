// The substitute service over loopback: sign-in and tokens, the common refusals, idempotent writes,
// writes seen by later reads, the demo school, the static folder and the test hooks.
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using zentrova::test::DemoAccount;
using zentrova::test::RequestHeaders;
using zentrova::test::ServiceProcess;
using zentrova::test::ServiceReply;

namespace {

// The expected e-mail in its stored form. The sign-in test compares the answer with this spelling
// even when the request used blanks and capitals. It also works as a key for account(), which
// accepts an e-mail here and a role such as "director" elsewhere.
const QString kDirector = QStringLiteral("director@zentrova-academy.test");

// Builds a request body from key and value pairs. The values may be of mixed types, because text,
// numbers, null and nested arrays all convert to QJsonValue. Pairs are inserted one after another,
// so if a key is given twice the later value replaces the earlier one.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> members) {
    QJsonObject out;
    for (const auto& [key, value] : members)
        out.insert(key, value);
    return out;
}

// The class arms of a /class answer, whose data holds groups with `classes`.
QJsonArray flattenClasses(const QJsonArray& groups) {
    // Arms keep the order of their groups and their order within each group: groups of 2 and 3
    // arms give 5 entries. A group without a "classes" array reads as an empty one and adds
    // nothing, so a wrongly shaped answer shows up as a count that is too small, not as a crash.
    QJsonArray arms;
    for (const QJsonValue& group : groups) {
        for (const QJsonValue& arm : group.toObject().value(QLatin1String("classes")).toArray())
            arms.append(arm);
    }
    return arms;
}

// Returns the records whose member equals the text exactly, case included, in list order. A
// missing or non-text member reads as an empty string, so a search for an empty value would also
// match records that lack the key. No match gives an empty list, so callers must check the size
// before constFirst() or use value(0).
QList<QJsonObject> withValue(const QJsonArray& list, const QString& key, const QString& value) {
    QList<QJsonObject> out;
    for (const QJsonValue& item : list) {
        if (item.toObject().value(key).toString() == value)
            out.append(item.toObject());
    }
    return out;
}

// Wraps the key as the extra headers of one call. A replay has to pass the same bytes again, since
// the key is what ties the second request to the first.
RequestHeaders idempotencyKey(const QByteArray& key) {
    return {{"Idempotency-Key", key}};
}

} // namespace

// Qt Test runs the slots in the order they are declared. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row. Tests that write successfully start
// a ServiceProcess of their own, so that their changes do not reach the two shared services below.
class TestService : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. If a check in it fails, the remaining tests
    // are skipped, so they can count on both shared services having started.
    void initTestCase();

    void signIn_data();
    void signIn();
    void temporaryPasswordMustBeChanged();
    void expiredAccessTokenIsRefusedUntilRenewed();
    void accessTokenLifetimeOption();
    void renewal_data();
    void renewal();
    void protectedPathsNeedAToken_data();
    void protectedPathsNeedAToken();
    void unknownPathIsRefusedWithMessage_data();
    void unknownPathIsRefusedWithMessage();

    void idempotentWriteAppliesOnce();
    void lostAnswersReplayedWithTheirKeyApplyOnce_data();
    void lostAnswersReplayedWithTheirKeyApplyOnce();
    void refusedWriteIsNotKeptUnderItsKey();

    void badBodiesAreRefused_data();
    void badBodiesAreRefused();
    void sessionsTermsAndTheCurrentPeriod();
    void termListOfAnEmptySchoolIsNotFound();
    void classesStudentsAndTheOverview();
    void expensesAndCalendarWrites();

    void demoSchool();
    void staticFolderStaysInside_data();
    void staticFolderStaysInside();
    void requestLogAndFaultCount();
    void dataSurvivesAKill();

private:
    ServiceProcess m_empty; // a school with only its director; tests here leave it unchanged
    // badBodiesAreRefused sends writes to this service, but expects every one to be refused.
    // demoSchool runs after it and counts the seeded records exactly, so a row that succeeded
    // there would disturb the counts here.
    ServiceProcess m_demo;  // the demo school; read only
};

void TestService::initTestCase() {
    // A start without options gives a school that holds the director's account but no sessions,
    // terms or sections. The demo records come only with the seed option on the next line.
    QVERIFY(m_empty.start());
    QVERIFY(m_demo.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
}

void TestService::signIn_data() {
    // The column holds a QJsonValue and not an object, so that a row can also send a body that is
    // no object at all, as the last row does.
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<int>("status");
    const QString password = QStringLiteral("zentrova-demo-2025");
    QTest::newRow("right password") << QJsonValue(object({{"email", kDirector}, {"password", password}}))
                                    << 200;
    // The address is matched after trimming the blanks and ignoring case. The password gets no
    // such leniency, as the row with the upper-case password shows.
    QTest::newRow("e-mail with blanks and capitals")
        << QJsonValue(object(
               {{"email", QStringLiteral("  Director@Zentrova-Academy.test ")}, {"password", password}}))
        << 200;
    QTest::newRow("wrong password") << QJsonValue(
                                           object({{"email", kDirector}, {"password", password + "x"}}))
                                    << 401;
    QTest::newRow("password with other case")
        << QJsonValue(object({{"email", kDirector}, {"password", password.toUpper()}})) << 401;
    // An unknown address gets the same status as a wrong password, so the status alone does not
    // tell the caller which of the two was wrong.
    QTest::newRow("unknown e-mail") << QJsonValue(
                                           object({{"email", QStringLiteral("nobody@zentrova-academy.test")},
                                                   {"password", password}}))
                                    << 401;
    // From here on the body itself is unusable, which is 400 and not 401: the service has no
    // complete pair of credentials to judge.
    QTest::newRow("no password") << QJsonValue(object({{"email", kDirector}})) << 400;
    QTest::newRow("no e-mail") << QJsonValue(object({{"password", password}})) << 400;
    // A number is not converted to text; 12345 is refused for its type before it could be compared
    // with any password.
    QTest::newRow("password not text")
        << QJsonValue(object({{"email", kDirector}, {"password", 12345}})) << 400;
    QTest::newRow("body not JSON") << QJsonValue(QStringLiteral("email=a&password=b")) << 400;
}

void TestService::signIn() {
    QFETCH(QJsonValue, body);
    QFETCH(int, status);
    const ServiceReply reply = m_empty.call("POST", QStringLiteral("/staff/login"), body);
    QCOMPARE(reply.status, status);
    // Refused rows end here. They must carry a message for the user and no "data" member at all,
    // so no token or staff record can come along with a refusal.
    if (status != 200) {
        QVERIFY(!reply.message().isEmpty());
        QVERIFY(!reply.object().contains(QLatin1String("data")));
        return;
    }
    const QJsonObject data = reply.data().toObject();
    const QString token = data.value(QLatin1String("token")).toString();
    QVERIFY(!token.isEmpty());
    QVERIFY(!data.value(QLatin1String("refresh_token")).toString().isEmpty());
    QVERIFY(data.value(QLatin1String("refresh_token")).toString() != token);
    // The comparison is with a JSON false, not with toBool(). A missing member would be undefined
    // and fail here, whereas toBool() would turn it into false and hide the gap.
    QCOMPARE(data.value(QLatin1String("passwordUpdateRequired")), QJsonValue(false));
    const QJsonObject staff = data.value(QLatin1String("staffMember")).toObject();
    QVERIFY(!staff.value(QLatin1String("_id")).toString().isEmpty());
    QCOMPARE(staff.value(QLatin1String("email")).toString(), kDirector);
    QCOMPARE(staff.value(QLatin1String("staffType")).toString(), QStringLiteral("director"));
    QVERIFY(!staff.value(QLatin1String("firstName")).toString().isEmpty());
    QVERIFY(!staff.value(QLatin1String("surname")).toString().isEmpty());
    QVERIFY(staff.value(QLatin1String("permissions")).isArray());
    QVERIFY(staff.value(QLatin1String("features")).toArray().contains(QStringLiteral("RESULT_MANAGEMENT")));
    const QJsonObject school = staff.value(QLatin1String("school")).toObject();
    QCOMPARE(school.value(QLatin1String("schoolName")).toString(),
             QStringLiteral("Zentrova Demonstration Academy"));
    QVERIFY(!school.value(QLatin1String("_id")).toString().isEmpty());
    QVERIFY(!school.value(QLatin1String("email")).toString().isEmpty());
    QVERIFY(!school.value(QLatin1String("address")).toString().isEmpty());
    // Argon2 hashes in their usual encoded form begin with this marker. Searching the raw bytes
    // finds one under whatever member name and at whatever depth it might appear.
    QVERIFY(!reply.raw.contains("$argon2")); // no password hash travels
    // The token opens the protected paths.
    QCOMPARE(m_empty.call("GET", QStringLiteral("/session"), {}, token).status, 200);
}

void TestService::temporaryPasswordMustBeChanged() {
    // This test changes a password and restarts the service, so it cannot use the shared demo
    // service, whose accounts must keep signing in with their printed passwords.
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    QList<DemoAccount> temporary;
    for (const DemoAccount& account : service.demoAccounts()) {
        if (account.mustChangePassword)
            temporary.append(account);
    }
    // A failed QCOMPARE returns from the test, so constFirst() on the next line is never reached
    // with an empty list.
    QCOMPARE(temporary.size(), 1);
    const DemoAccount user = temporary.constFirst();

    const ServiceReply signIn = service.call("POST", QStringLiteral("/staff/login"),
                                             object({{"email", user.email}, {"password", user.password}}));
    QCOMPARE(signIn.status, 200);
    // The flag is reported twice, beside the token and inside the staff record, and both places
    // must agree. Sign-in itself succeeds with the temporary password: the token is needed to make
    // the change.
    QCOMPARE(signIn.data().toObject().value(QLatin1String("passwordUpdateRequired")), QJsonValue(true));
    QCOMPARE(signIn.data()[QLatin1String("staffMember")][QLatin1String("passwordUpdateRequired")],
             QJsonValue(true));
    const QString token = signIn.data().toObject().value(QLatin1String("token")).toString();

    const QString path = QStringLiteral("/staff/update-password");
    // The token is valid, so a wrong current password is a fault in the request and gives 400. A
    // 401 would tell the client that its session has ended.
    ServiceReply reply = service.call(
        "PUT", path, object({{"currentPassword", "not-it"}, {"newPassword", "brand-new-pass"}}), token);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.message().isEmpty());
    // The current password is right this time and the new one is missing. This must be refused as
    // well, and the accepted change that follows, which still gives the old password, shows that
    // neither refusal altered it.
    reply = service.call("PUT", path, object({{"currentPassword", user.password}}), token);
    QCOMPARE(reply.status, 400);
    reply = service.call(
        "PUT", path, object({{"currentPassword", user.password}, {"newPassword", "brand-new-pass"}}), token);
    QCOMPARE(reply.status, 200);

    // login() gives an empty token when sign-in is refused, so this shows that the old password
    // has stopped working. The full answer is fetched next because login() returns the token alone
    // and the flag has to be read too.
    QVERIFY(service.login(user.email, user.password).isEmpty());
    const ServiceReply again = service.call("POST", QStringLiteral("/staff/login"),
                                            object({{"email", user.email}, {"password", "brand-new-pass"}}));
    QCOMPARE(again.status, 200);
    QCOMPARE(again.data().toObject().value(QLatin1String("passwordUpdateRequired")), QJsonValue(false));

    // The next start prints that this password is no longer the demo one.
    service.stop();
    // The start has no seed option and still knows the accounts, because the data of the earlier
    // run is kept. The changed account is now listed without a password, while the untouched
    // director still has one, so the blank concerns this account and not the whole list.
    QVERIFY(service.start());
    QVERIFY(service.account(user.email).password.isEmpty());
    QVERIFY(!service.account(kDirector).password.isEmpty());
}

void TestService::expiredAccessTokenIsRefusedUntilRenewed() {
    ServiceProcess service;
    QVERIFY(service.start());
    const ServiceReply signIn = service.call(
        "POST", QStringLiteral("/staff/login"),
        object({{"email", kDirector}, {"password", service.account(QStringLiteral("director")).password}}));
    const QString token = signIn.data().toObject().value(QLatin1String("token")).toString();
    const QString refresh = signIn.data().toObject().value(QLatin1String("refresh_token")).toString();
    // The token has to work first. Otherwise the 401 further down could come from a bad sign-in
    // and would prove nothing about expiry.
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).status, 200);

    // Ends the access tokens already issued but leaves refresh tokens usable; the renewal below
    // depends on that difference.
    service.expireTokens();
    const ServiceReply expired = service.call("GET", QStringLiteral("/section"), {}, token);
    QCOMPARE(expired.status, 401);
    QVERIFY(!expired.message().isEmpty());

    // The refresh token travels in the same place as an access token, as the bearer of the call.
    // The expired access token is not sent at all.
    const ServiceReply renewed =
        service.call("GET", QStringLiteral("/staff/refresh-access-token"), {}, refresh);
    QCOMPARE(renewed.status, 200);
    const QString fresh = renewed.data().toObject().value(QLatin1String("token")).toString();
    QVERIFY(!fresh.isEmpty());
    QVERIFY(fresh != token);
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, fresh).status, 200);
    // Renewal issues a new token and does not revive the old one, so a client must replace the
    // token it holds and not simply try again with it.
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).status, 401);
}

void TestService::accessTokenLifetimeOption() {
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--access-ttl"), QStringLiteral("1")}));
    const QString token = service.login(service.account(QStringLiteral("director")));
    // Without this check a failed sign-in would leave an empty token, which is also answered with
    // 401, and the test would pass for the wrong reason.
    QVERIFY(!token.isEmpty());
    // For example, a token issued at 10.9 s is tried at 13.1 s or later. Even if both times are
    // cut to whole seconds, 13 is past 10 + 1, and rounding the issue time up still gives 12.
    QThread::msleep(2200); // past the one-second lifetime, whatever the second boundaries
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).status, 401);
}

void TestService::renewal_data() {
    // A row can only name the token it wants, because the real tokens do not exist until the test
    // has signed in. The test turns the name into a bearer.
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("status");
    QTest::newRow("refresh token") << "refresh" << 200;
    // A refresh token is good for one renewal. A client that loses the answer to a renewal cannot
    // repeat it with the same token.
    QTest::newRow("refresh token used before") << "used" << 401;
    // The two kinds of token are not interchangeable: a valid access token that has not expired
    // still cannot renew itself.
    QTest::newRow("access token instead") << "access" << 401;
    QTest::newRow("made-up token") << "garbage" << 401;
    QTest::newRow("no token") << "none" << 401;
}

void TestService::renewal() {
    QFETCH(QString, which);
    QFETCH(int, status);
    // Each row signs in afresh, so the refresh token spent by one row is not the one another row
    // tries.
    const ServiceReply signIn = m_empty.call(
        "POST", QStringLiteral("/staff/login"),
        object({{"email", kDirector}, {"password", m_empty.account(QStringLiteral("director")).password}}));
    const QString access = signIn.data().toObject().value(QLatin1String("token")).toString();
    const QString refresh = signIn.data().toObject().value(QLatin1String("refresh_token")).toString();
    const QString path = QStringLiteral("/staff/refresh-access-token");
    // Stays empty for the row "none", which matches no branch below and therefore sends the
    // request without a token.
    QString bearer;
    if (which == QLatin1String("refresh")) {
        bearer = refresh;
    } else if (which == QLatin1String("used")) {
        // Spends the token with a renewal that must succeed. The call after the branches is then
        // the second use of the same token, and that is the one whose 401 is checked.
        QCOMPARE(m_empty.call("GET", path, {}, refresh).status, 200);
        bearer = refresh;
    } else if (which == QLatin1String("access")) {
        bearer = access;
    } else if (which == QLatin1String("garbage")) {
        bearer = QStringLiteral("not-a-token");
    }
    const ServiceReply reply = m_empty.call("GET", path, {}, bearer);
    QCOMPARE(reply.status, status);
    if (status == 200) {
        const QJsonObject data = reply.data().toObject();
        QVERIFY(!data.value(QLatin1String("token")).toString().isEmpty());
        QVERIFY(!data.value(QLatin1String("refresh_token")).toString().isEmpty());
        // Renewal hands out a new refresh token along with the access token. Clients have to store
        // both, since the one they sent is now used up.
        QVERIFY(data.value(QLatin1String("refresh_token")).toString() != refresh);
    } else {
        QVERIFY(!reply.message().isEmpty());
    }
}

void TestService::protectedPathsNeedAToken_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    // Each path gives two rows, one without a token and one with a made-up one, so these four
    // paths make 8 of the 12 rows. The paths include one with a query, which must not get round
    // the token check.
    for (const char* path :
         {"/session", "/student?limit=500", "/schools/dashboard/overview", "/staff/last-term-session"}) {
        QTest::addRow("GET %s without token", path)
            << QByteArray("GET") << QString::fromLatin1(path) << QString() << 401;
        QTest::addRow("GET %s with made-up token", path)
            << QByteArray("GET") << QString::fromLatin1(path) << QStringLiteral("made-up") << 401;
    }
    // The body sent to this path has a session title but no dates, which a signed-in director
    // would get back as 400. Expecting 401 therefore also fixes the order: the token is checked
    // before the body.
    QTest::newRow("POST /session/create without token")
        << QByteArray("POST") << "/session/create" << QString() << 401;
    QTest::newRow("PUT /staff/update-password without token")
        << QByteArray("PUT") << "/staff/update-password" << QString() << 401;
    QTest::newRow("GET /test is public") << QByteArray("GET") << "/test" << QString() << 200;
    // A public path does not look at the token, so a client whose stored token has gone bad can
    // still use it to see whether the service answers.
    QTest::newRow("GET /test ignores a bad token")
        << QByteArray("GET") << "/test" << QStringLiteral("made-up") << 200;
}

void TestService::protectedPathsNeedAToken() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(int, status);
    // GET rows go out without a body. The others share one small object; its content does not
    // matter to the PUT row, because the request is to be refused before the body counts.
    const QJsonValue body = method == "GET" ? QJsonValue() : QJsonValue(object({{"session", "2031/2032"}}));
    const ServiceReply reply = m_empty.call(method, path, body, token);
    QCOMPARE(reply.status, status);
    if (status == 401)
        QVERIFY(!reply.message().isEmpty());
}

void TestService::unknownPathIsRefusedWithMessage_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("unknown family") << QByteArray("GET") << "/nothing-here";
    QTest::newRow("known family, extra segments") << QByteArray("GET") << "/session/a/b/c";
    // A known path with a method it does not offer is answered with 404 here, the same as an
    // unknown path, and not with 405.
    QTest::newRow("known path, other method") << QByteArray("DELETE") << "/test";
    // A full address, unlike the short paths in the other rows, which are taken as paths below the
    // API prefix. The marker stands for the port, which is known only once the service runs.
    QTest::newRow("outside the API") << QByteArray("GET") << "http://127.0.0.1:%1/elsewhere";
}

void TestService::unknownPathIsRefusedWithMessage() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // Signing in first makes sure that the refusal is about the path. Without a token, a protected
    // path would answer 401 and hide what is tested here.
    const QString token = m_empty.login(m_empty.account(QStringLiteral("director")));
    // The port is filled in only where the marker occurs, since arg() on text without a marker
    // prints a warning and changes nothing.
    const ServiceReply reply =
        m_empty.call(method, path.contains(QLatin1String("%1")) ? path.arg(m_empty.port()) : path, {}, token);
    QCOMPARE(reply.status, 404);
    QVERIFY(!reply.message().isEmpty());
}

void TestService::idempotentWriteAppliesOnce() {
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    const QJsonObject event =
        object({{"title", "Open day"}, {"category", "event"}, {"startDate", "2026-03-14"}});

    const ServiceReply first =
        service.call("POST", QStringLiteral("/calendar"), event, token, idempotencyKey("key-1"));
    // The status is checked before the answer is used as the reference. Two equal refusals would
    // also compare equal, and they would say nothing about applying a write once.
    QCOMPARE(first.status, 201);
    const ServiceReply second =
        service.call("POST", QStringLiteral("/calendar"), event, token, idempotencyKey("key-1"));
    QCOMPARE(second.status, 201);
    // The whole answer must be equal, including the new record's id, so the second call returns
    // the stored answer and does not describe a second event. The list then confirms that one
    // event exists.
    QCOMPARE(second.object(), first.object());
    QCOMPARE(service.call("GET", QStringLiteral("/calendar"), {}, token).data().toArray().size(), 1);

    // Without a key, or with another one, a write is a new write.
    QCOMPARE(service.call("POST", QStringLiteral("/calendar"), event, token, idempotencyKey("key-2")).status,
             201);
    QCOMPARE(service.call("POST", QStringLiteral("/calendar"), event, token).status, 201);
    // Three events: one for key-1, sent twice, one for key-2 and one without a key. Equal content
    // alone does not make two writes the same.
    QCOMPARE(service.call("GET", QStringLiteral("/calendar"), {}, token).data().toArray().size(), 3);

    // A key names one request: used for another path it is refused and nothing happens.
    const ServiceReply reused = service.call("POST", QStringLiteral("/section/create"),
                                             object({{"name", "Primary"}}), token, idempotencyKey("key-1"));
    // The refusal is 422 and not the stored 201 of the calendar write, which would make the client
    // believe its section exists. The empty section list shows that the write was not applied
    // under the reused key either.
    QCOMPARE(reused.status, 422);
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).data().toArray().size(), 0);
}

void TestService::lostAnswersReplayedWithTheirKeyApplyOnce_data() {
    QTest::addColumn<QJsonObject>("fault");
    // How long the client waits for the answer to the first write. Only the delay row makes it
    // shorter than the service's answer takes; the other rows leave it long so that the fault
    // decides the outcome.
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("applied");
    // Qt resends a request up to twice when a kept-alive connection closes without an answer; those
    // resends carry the same key and are dropped too.
    QTest::newRow("connection dropped after applying")
        << object({{"mode", "drop"}, {"count", 3}}) << 30000 << true;
    // The client gives up after 500 ms while the answer is held back for 3000 ms. The write still
    // takes effect, so the client sees a failure for something that has happened.
    QTest::newRow("answer delayed past the client's time-out")
        << object({{"mode", "delay"}, {"delayMs", 3000}}) << 500 << true;
    // The opposite case: the client does get an answer, and nothing has been stored. Without a
    // count the fault must cover just this one request, because the replay is expected to succeed.
    QTest::newRow("refused without applying")
        << object({{"mode", "status"}, {"status", 503}}) << 30000 << false;
}

void TestService::lostAnswersReplayedWithTheirKeyApplyOnce() {
    QFETCH(QJsonObject, fault);
    QFETCH(int, timeoutMs);
    QFETCH(bool, applied);
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    const QJsonObject body = object({{"name", "Junior Secondary School"}});
    // The fault is tied to this method and path. The reads of the section list that follow use GET
    // and are not disturbed, so they can show what was really stored.
    fault.insert(QStringLiteral("method"), QStringLiteral("POST"));
    fault.insert(QStringLiteral("path"), QStringLiteral("/section/create"));
    service.fault(fault);

    const ServiceReply lost = service.call("POST", QStringLiteral("/section/create"), body, token,
                                           idempotencyKey("offline-mut-1"), timeoutMs);
    // Status 0 means that no answer arrived at all, neither success nor refusal. That is the case
    // in which a client cannot know whether its write was applied and has to replay it.
    QCOMPARE(lost.status, applied ? 0 : 503);
    // The time-out may come before the service has applied the write; wait for it, not for a duration.
    QTRY_COMPARE_WITH_TIMEOUT(
        service.call("GET", QStringLiteral("/section"), {}, token).data().toArray().size(), applied ? 1 : 0,
        20000);

    // The queue replays the write with the same key: it is applied exactly once.
    const ServiceReply replay =
        service.call("POST", QStringLiteral("/section/create"), body, token, idempotencyKey("offline-mut-1"));
    QCOMPARE(replay.status, 201);
    const QJsonArray sections = service.call("GET", QStringLiteral("/section"), {}, token).data().toArray();
    // For the drop and delay rows the section was stored by the lost request, for the 503 row by
    // the replay. Both end with one section, and the matching ids show that the replay describes
    // that section.
    QCOMPARE(sections.size(), 1);
    QCOMPARE(replay.data().toObject().value(QLatin1String("_id")),
             sections.at(0).toObject().value(QLatin1String("_id")));
}

void TestService::refusedWriteIsNotKeptUnderItsKey() {
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    const ServiceReply refused = service.call(
        "POST", QStringLiteral("/session/create"),
        object({{"session", "2025-2026"}, {"openDate", "2025-09-08"}, {"closeDate", "2026-07-24"}}), token,
        idempotencyKey("retry-me"));
    // The title has a dash where the service wants a slash. The dates are the same in both
    // requests, so the title is the only cause of the refusal.
    QCOMPARE(refused.status, 400);
    // After the user fixed the cause, "Try again" sends the write with the same key; it must be applied.
    const ServiceReply retried = service.call(
        "POST", QStringLiteral("/session/create"),
        object({{"session", "2025/2026"}, {"openDate", "2025-09-08"}, {"closeDate", "2026-07-24"}}), token,
        idempotencyKey("retry-me"));
    // Had the refusal been stored under the key, the corrected request would get the old 400 back,
    // or be turned away for reusing the key, and the user could never complete the write.
    QCOMPARE(retried.status, 201);
    QCOMPARE(service.call("GET", QStringLiteral("/session"), {}, token)
                 .object()
                 .value(QLatin1String("sessions"))
                 .toArray()
                 .size(),
             1);
}

void TestService::badBodiesAreRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<int>("status");
    // The dates are valid, so the title alone must cause the refusal. Most rows are built this
    // way, with one fault in an otherwise plausible body.
    QTest::newRow("session title with a dash")
        << QByteArray("POST") << "/session/create"
        << QJsonValue(
               object({{"session", "2030-2031"}, {"openDate", "2030-09-01"}, {"closeDate", "2031-07-01"}}))
        << 400;
    QTest::newRow("session title too short")
        << QByteArray("POST") << "/session/create"
        << QJsonValue(object({{"session", "30/31"}, {"openDate", "2030-09-01"}, {"closeDate", "2031-07-01"}}))
        << 400;
    QTest::newRow("session without dates")
        << QByteArray("POST") << "/session/create" << QJsonValue(object({{"session", "2030/2031"}})) << 400;
    // The demo school already has this session, and the body is well formed. A clash with stored
    // data is 409, while faults in the body itself are 400; clients can tell the two apart by the
    // status.
    QTest::newRow("session that exists")
        << QByteArray("POST") << "/session/create"
        << QJsonValue(
               object({{"session", "2025/2026"}, {"openDate", "2025-09-01"}, {"closeDate", "2026-07-01"}}))
        << 409;
    QTest::newRow("term 4th") << QByteArray("POST") << "/term"
                              << QJsonValue(object({{"term", "4th"},
                                                    {"session", "2025/2026"},
                                                    {"openDate", "2026-01-05"},
                                                    {"closeDate", "2026-04-02"}}))
                              << 400;
    // A term names its session by title, not by id. The title is well formed but no such session
    // exists, which counts as a bad value in the body and gives 400, not 404.
    QTest::newRow("term of an unknown session") << QByteArray("POST") << "/term"
                                                << QJsonValue(object({{"term", "1st"},
                                                                      {"session", "2040/2041"},
                                                                      {"openDate", "2040-01-05"},
                                                                      {"closeDate", "2040-04-02"}}))
                                                << 400;
    // The date has the right shape but February has no 30th day. The service must check the
    // calendar and may not roll the date over to March.
    QTest::newRow("term with an impossible date") << QByteArray("POST") << "/term"
                                                  << QJsonValue(object({{"term", "2nd"},
                                                                        {"session", "2024/2025"},
                                                                        {"openDate", "2025-02-30"},
                                                                        {"closeDate", "2025-04-02"}}))
                                                  << 400;
    // The row is about the status in the query, which must be one the service knows. The id is
    // only there to complete the path.
    QTest::newRow("activation to another status")
        << QByteArray("PATCH") << "/session/deactivate/x?status=open" << QJsonValue(QJsonObject()) << 400;
    // A name of blanks counts as no name, so the text must be trimmed before it is tested for
    // being empty.
    QTest::newRow("section without name")
        << QByteArray("POST") << "/section/create" << QJsonValue(object({{"name", "  "}})) << 400;
    QTest::newRow("class of an unknown section")
        << QByteArray("POST") << "/class"
        << QJsonValue(object({{"sectionId", "no-such-id"}, {"code", "JSS 4"}})) << 400;
    QTest::newRow("student without class") << QByteArray("POST") << "/student/create"
                                           << QJsonValue(object({{"firstName", "Ada"},
                                                                 {"lastName", "Obi"},
                                                                 {"gender", "female"},
                                                                 {"registrationNumber", "X/1"}}))
                                           << 400;
    // This body lacks a class too, just like the row before, yet 409 is expected and not 400. The
    // taken registration number therefore has to be noticed before the missing class.
    QTest::newRow("student with a registration number taken")
        << QByteArray("POST") << "/student/create"
        << QJsonValue(object({{"firstName", "Ada"},
                              {"lastName", "Obi"},
                              {"gender", "female"},
                              {"registrationNumber", "zda/2025/0001"}}))
        << 409;
    QTest::newRow("expense without session, term or section")
        << QByteArray("POST") << "/expenses" << QJsonValue(object({{"amountSpent", 0}, {"reason", "Chalk"}}))
        << 400;
    // The end is one day before the start, the smallest step that makes the span impossible.
    QTest::newRow("calendar ending before it starts")
        << QByteArray("POST") << "/calendar"
        << QJsonValue(object({{"title", "Trip"}, {"startDate", "2026-03-10"}, {"endDate", "2026-03-09"}}))
        << 400;
    QTest::newRow("calendar title of 121 characters")
        << QByteArray("POST") << "/calendar"
        << QJsonValue(object({{"title", QString(121, QLatin1Char('x'))}, {"startDate", "2026-03-10"}}))
        << 400;
    QTest::newRow("calendar of an unknown kind")
        << QByteArray("POST") << "/calendar"
        << QJsonValue(object({{"title", "Trip"}, {"category", "party"}, {"startDate", "2026-03-10"}})) << 400;
    // This parses as JSON, unlike the next row, but members cannot be read from a list. The
    // service must check for an object and not only for a successful parse.
    QTest::newRow("body that is a list")
        << QByteArray("POST") << "/section/create" << QJsonValue(QJsonArray{1, 2}) << 400;
    QTest::newRow("body that is not JSON")
        << QByteArray("POST") << "/section/create" << QJsonValue(QStringLiteral("{name:")) << 400;
}

void TestService::badBodiesAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    QFETCH(int, status);
    const QString token = m_demo.login(m_demo.account(QStringLiteral("director")));
    // The overview is read before and after the request and must be equal as a whole. A refused
    // write that had still changed one of its figures would show here even though the status was
    // right.
    const ServiceReply before = m_demo.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token);
    const ServiceReply reply = m_demo.call(method, path, body, token);
    QCOMPARE(reply.status, status);
    // Prints the raw answer when the message is missing, because the status alone would not show
    // what the service sent in its place.
    QVERIFY2(!reply.message().isEmpty(), reply.raw.constData());
    QCOMPARE(m_demo.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token).object(),
             before.object());
}

void TestService::sessionsTermsAndTheCurrentPeriod() {
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    // Returns the new record's id, or an empty string if the service refused. Callers check the
    // ids, since the lambda itself does not look at the status. The dates are full timestamps here
    // and plain days in other tests; the service has to accept both.
    auto create = [&](const QString& title) {
        const ServiceReply reply = service.call("POST", QStringLiteral("/session/create"),
                                                object({{"session", title},
                                                        {"openDate", "2025-09-08T00:00:00.000Z"},
                                                        {"closeDate", "2026-07-24T00:00:00.000Z"}}),
                                                token);
        return reply.data().toObject().value(QLatin1String("_id")).toString();
    };
    const QString older = create(QStringLiteral("2024/2025"));
    const QString newer = create(QStringLiteral("2025/2026"));
    QVERIFY(!older.isEmpty() && !newer.isEmpty());

    // Reads the list again on every call and returns the statuses in the order of the answer. The
    // comparisons below depend on that order being the order of creation.
    auto statuses = [&](const QString& path, const QString& member) {
        QStringList out;
        for (const QJsonValue& record : service.call("GET", path, {}, token).object().value(member).toArray())
            out.append(record.toObject().value(QLatin1String("status")).toString());
        return out;
    };
    // New sessions start inactive. Creating one must not change the current period by itself.
    QCOMPARE(statuses(QStringLiteral("/session?limit=100"), QStringLiteral("sessions")),
             QStringList({QStringLiteral("inactive"), QStringLiteral("inactive")}));

    // The queue replays an activation with the status in the query and no body.
    QCOMPARE(
        service.call("PATCH", QStringLiteral("/session/deactivate/%1?status=active").arg(older), {}, token)
            .status,
        200);
    // The same activation with an empty object as its body, so both forms are covered. The path
    // says deactivate, but the status in the query decides what happens.
    QCOMPARE(service
                 .call("PATCH", QStringLiteral("/session/deactivate/%1?status=active").arg(newer),
                       QJsonObject(), token)
                 .status,
             200);
    // Activating the second session has switched the first one off, though nobody asked for that
    // in so many words. At most one session may be active, otherwise the current period would be
    // ambiguous.
    QCOMPARE(statuses(QStringLiteral("/session?limit=100"), QStringLiteral("sessions")),
             QStringList({QStringLiteral("inactive"), QStringLiteral("active")}));

    QStringList terms;
    // Both terms are created before either is activated. The ids are kept in creation order, so
    // terms.at(1) further down is the "2nd" term.
    for (const char* term : {"1st", "2nd"}) {
        const ServiceReply reply = service.call("POST", QStringLiteral("/term"),
                                                object({{"term", term},
                                                        {"session", "2025/2026"},
                                                        {"openDate", "2025-09-08"},
                                                        {"closeDate", "2025-12-12"}}),
                                                token);
        QCOMPARE(reply.status, 201);
        // The answer gives the session as its title, the same text the request used, and not as an
        // id.
        QCOMPARE(reply.data().toObject().value(QLatin1String("session")).toString(),
                 QStringLiteral("2025/2026"));
        terms.append(reply.data().toObject().value(QLatin1String("_id")).toString());
    }
    // This time the status stands both in the query and in the body, and the two agree. The term
    // check that follows expects the same behaviour as for sessions, with the other term left
    // inactive.
    QCOMPARE(service
                 .call("PATCH", QStringLiteral("/term/%1?status=active").arg(terms.at(1)),
                       object({{"status", "active"}}), token)
                 .status,
             200);
    QCOMPARE(statuses(QStringLiteral("/term?limit=100"), QStringLiteral("terms")),
             QStringList({QStringLiteral("inactive"), QStringLiteral("active")}));
    // The current period is given as the session's title and the term's name. It has to follow the
    // two activations made above.
    const QJsonObject period =
        service.call("GET", QStringLiteral("/staff/last-term-session"), {}, token).data().toObject();
    QCOMPARE(period.value(QLatin1String("session")).toString(), QStringLiteral("2025/2026"));
    QCOMPARE(period.value(QLatin1String("term")).toString(), QStringLiteral("2nd"));

    // A session with terms cannot be deleted; an empty one can.
    QCOMPARE(service.call("DELETE", QStringLiteral("/session/%1").arg(newer), {}, token).status, 409);
    // The older session was active for a moment but never had terms, so it may go. The list below
    // then holds just the newer one.
    QCOMPARE(service.call("DELETE", QStringLiteral("/session/%1").arg(older), {}, token).status, 200);
    QCOMPARE(service.call("GET", QStringLiteral("/session"), {}, token)
                 .object()
                 .value(QLatin1String("sessions"))
                 .toArray()
                 .size(),
             1);
}

void TestService::termListOfAnEmptySchoolIsNotFound() {
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    const ServiceReply none = service.call("GET", QStringLiteral("/term?limit=100"), {}, token);
    // An empty term list is answered with 404, unlike the other lists of an empty school. A client
    // must read this answer as "none yet" and not as a broken path.
    QCOMPARE(none.status, 404);
    QVERIFY(!none.message().isEmpty());
    QCOMPARE(service.call("GET", QStringLiteral("/staff/last-term-session"), {}, token).status, 404);
    // Sessions and sections of an empty school are empty lists, not refusals.
    QCOMPARE(service.call("GET", QStringLiteral("/session?limit=100"), {}, token)
                 .object()
                 .value(QLatin1String("sessions")),
             QJsonValue(QJsonArray()));

    // The session has to come first: a term names its session by title, and a term of an unknown
    // session is refused with 400.
    QCOMPARE(
        service
            .call("POST", QStringLiteral("/session/create"),
                  object({{"session", "2025/2026"}, {"openDate", "2025-09-08"}, {"closeDate", "2026-07-24"}}),
                  token)
            .status,
        201);
    QCOMPARE(service
                 .call("POST", QStringLiteral("/term"),
                       object({{"term", "1st"},
                               {"session", "2025/2026"},
                               {"openDate", "2025-09-08"},
                               {"closeDate", "2025-12-12"}}),
                       token)
                 .status,
             201);
    const ServiceReply one = service.call("GET", QStringLiteral("/term?limit=100"), {}, token);
    // One term is enough to turn the answer from 404 into a normal list, so the refusal was about
    // the missing records and not about the path or its query.
    QCOMPARE(one.status, 200);
    QCOMPARE(one.object().value(QLatin1String("terms")).toArray().size(), 1);
}

void TestService::classesStudentsAndTheOverview() {
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    const QString token = service.login(service.account(QStringLiteral("director")));
    // Asks the service again on every call and keeps nothing, so summary() always shows the
    // figures after the latest write.
    auto overview = [&] {
        return service.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token)
            .data()
            .toObject();
    };
    auto summary = [&](const char* figure) {
        return overview().value(QLatin1String("summary")).toObject().value(QLatin1String(figure)).toInt();
    };
    // The figures are read before the first write, and later checks compare with them plus or
    // minus one. The test thus does not depend on how many students the seed creates.
    const int students = summary("totalStudents");
    const int active = summary("activeStudents");
    const QJsonArray sections = service.call("GET", QStringLiteral("/section"), {}, token)
                                    .object()
                                    .value(QLatin1String("sections"))
                                    .toArray();
    // Any section would do; the third one must exist, and the demo school has four. Its name is
    // kept beside its id because the single write below uses the id and the bulk write uses the
    // name.
    const QString sectionId = sections.at(2).toObject().value(QLatin1String("_id")).toString();
    const QString sectionName = sections.at(2).toObject().value(QLatin1String("name")).toString();

    // Add one arm, then two by bulk (one of them twice): three new arms.
    const ServiceReply arm = service.call("POST", QStringLiteral("/class"),
                                          object({{"sectionId", sectionId}, {"code", "JSS 4"}}), token);
    QCOMPARE(arm.status, 201);
    const QString armId = arm.data().toObject().value(QLatin1String("_id")).toString();
    // An arm created without a subclass has no such member at all, not one with an empty text.
    QVERIFY(!arm.data().toObject().contains(QLatin1String("subclass")));
    // Three entries but two different arms, since the first and the last are the same. The repeat
    // must be passed over without making the whole request fail, so 201 is still expected.
    const QJsonArray bulk{object({{"section", sectionName}, {"code", "JSS 5"}, {"subclass", "Gold"}}),
                          object({{"section", sectionName}, {"code", "JSS 5"}, {"subclass", "Diamond"}}),
                          object({{"section", sectionName}, {"code", "JSS 5"}, {"subclass", "Gold"}})};
    QCOMPARE(service.call("POST", QStringLiteral("/class/bulk"), object({{"classes", bulk}}), token).status,
             201);
    QJsonArray arms =
        flattenClasses(service.call("GET", QStringLiteral("/class?limit=200"), {}, token).data().toArray());
    // The seed gives 20 arms; one was added singly and two by bulk, which makes 23. Counting the
    // repeated entry as well would give 24.
    QCOMPARE(arms.size(), 23);
    QCOMPARE(withValue(arms, QStringLiteral("code"), QStringLiteral("JSS 5")).size(), 2);

    // Enrol a student in the new arm: the list, the arm's section and the overview all follow.
    const QJsonObject enrolment = object({{"firstName", " Tolu "},
                                          {"lastName", "Bamidele"},
                                          {"middleName", ""},
                                          {"gender", "female"},
                                          {"registrationNumber", "ZDA/2026/9001"},
                                          {"class", armId},
                                          {"address", "3 Allen Avenue"},
                                          {"city", "Ikeja"},
                                          {"state", "Lagos"},
                                          {"nextOfKinFullname", "Mrs. Bamidele"},
                                          {"nextOfKinPhoneNumber", "08011112222"},
                                          {"nextOfKinRelationship", "Mother"}});
    const ServiceReply enrolled = service.call("POST", QStringLiteral("/student/create"), enrolment, token);
    QCOMPARE(enrolled.status, 201);
    // The password for the new student stands beside "data", not inside the student record. This
    // answer is the place where the test expects it, so a client has to read it from here.
    QVERIFY(!enrolled.object().value(QLatin1String("temporaryPassword")).toString().isEmpty());
    const QString studentId = enrolled.data().toObject().value(QLatin1String("_id")).toString();
    const QJsonArray list = service.call("GET", QStringLiteral("/student?limit=500"), {}, token)
                                .object()
                                .value(QLatin1String("students"))
                                .toArray();
    const QList<QJsonObject> found = withValue(list, QStringLiteral("_id"), studentId);
    QCOMPARE(found.size(), 1);
    const QJsonObject student = found.constFirst();
    // The request sent the name with blanks around it, so it is stored trimmed.
    QCOMPARE(student.value(QLatin1String("firstName")).toString(), QStringLiteral("Tolu"));
    QCOMPARE(student.value(QLatin1String("status")).toString(), QStringLiteral("active"));
    // Reading a member of something missing gives an undefined value and then an empty string. A
    // wrong shape therefore fails the comparison instead of crashing.
    QCOMPARE(student[QLatin1String("class")][QLatin1String("code")].toString(), QStringLiteral("JSS 4"));
    // The enrolment never named a section; it must be taken from the chosen arm.
    QCOMPARE(student[QLatin1String("section")][QLatin1String("_id")].toString(), sectionId);
    // The request gives the next of kin in flat members, while the stored student holds them as an
    // object of its own with other member names. Code that sends a student back has to translate
    // between the two.
    QCOMPARE(student[QLatin1String("nextOfKin")][QLatin1String("fullName")].toString(),
             QStringLiteral("Mrs. Bamidele"));
    QCOMPARE(student[QLatin1String("enrollments")][0][QLatin1String("status")].toString(),
             QStringLiteral("active"));
    QCOMPARE(summary("totalStudents"), students + 1);
    QCOMPARE(summary("activeStudents"), active + 1);

    // A class arm with students is not deleted; once they moved, it is.
    QCOMPARE(service.call("DELETE", QStringLiteral("/class/%1").arg(armId), {}, token).status, 409);
    // The list was read before the student was enrolled, but it still serves, because only the id
    // of an arm is needed and no arm has changed since. The size of 2 checked earlier makes
    // constFirst() valid.
    const QString otherArm = withValue(arms, QStringLiteral("code"), QStringLiteral("JSS 5"))
                                 .constFirst()
                                 .value(QLatin1String("_id"))
                                 .toString();
    const ServiceReply moved =
        service.call("PUT", QStringLiteral("/student/update/%1").arg(studentId),
                     object({{"firstName", "Tolu"}, {"lastName", "Bamidele"}, {"class", otherArm}}), token);
    QCOMPARE(moved.status, 200);
    const QJsonArray enrolments = moved.data().toObject().value(QLatin1String("enrollments")).toArray();
    // A move adds an enrolment and closes the old one; it does not overwrite it. The closed entry
    // stays first and the new one follows, so the current class is not at index 0 after a move.
    QCOMPARE(enrolments.size(), 2);
    QCOMPARE(enrolments.at(0)[QLatin1String("status")].toString(), QStringLiteral("inactive"));
    QCOMPARE(enrolments.at(1)[QLatin1String("class")][QLatin1String("_id")].toString(), otherArm);
    // The closed enrolment still names this arm, but only students now in it stand in the way of
    // deleting it.
    QCOMPARE(service.call("DELETE", QStringLiteral("/class/%1").arg(armId), {}, token).status, 200);
    arms =
        flattenClasses(service.call("GET", QStringLiteral("/class?limit=200"), {}, token).data().toArray());
    // One arm fewer than the 23 counted before. The JSS 5 arms stay, including the one the student
    // has moved to.
    QCOMPARE(arms.size(), 22);

    // Deactivating counts the student out of the active figure only.
    QCOMPARE(
        service
            .call("PATCH", QStringLiteral("/student/deactivate/%1?status=inactive").arg(studentId), {}, token)
            .status,
        200);
    // The total still includes the student added above, while the active figure is back at its
    // value from the start of the test.
    QCOMPARE(summary("totalStudents"), students + 1);
    QCOMPARE(summary("activeStudents"), active);
}

void TestService::expensesAndCalendarWrites() {
    ServiceProcess service;
    QVERIFY(service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    const QString token = service.login(service.account(QStringLiteral("finance-officer")));
    auto firstId = [&](const QString& path, const QString& member) {
        return service.call("GET", path, {}, token)
            .object()
            .value(member)
            .toArray()
            .at(0)[QLatin1String("_id")]
            .toString();
    };
    const QJsonObject body =
        object({{"session", firstId(QStringLiteral("/session"), QStringLiteral("sessions"))},
                {"term", firstId(QStringLiteral("/term"), QStringLiteral("terms"))},
                {"section", firstId(QStringLiteral("/section"), QStringLiteral("sections"))},
                {"amountSpent", "2500.5"},
                {"reason", "  Chalk and dusters "}});
    const double totalBefore = service.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token)
                                   .data()[QLatin1String("summary")][QLatin1String("totalExpenses")]
                                   .toDouble();
    // Recorded by the principal, decided by the bursar: nobody decides an expense they recorded.
    const QString principal = service.login(service.account(QStringLiteral("principal")));
    const ServiceReply created = service.call("POST", QStringLiteral("/expenses"), body, principal);
    QCOMPARE(created.status, 201);
    const QString id = created.data()[QLatin1String("_id")].toString();
    QCOMPARE(created.data()[QLatin1String("status")].toString(), QStringLiteral("pending"));
    QCOMPARE(created.data()[QLatin1String("amountSpent")].toDouble(), 2500.5);
    QCOMPARE(created.data()[QLatin1String("reason")].toString(), QStringLiteral("Chalk and dusters"));
    QCOMPARE(service.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token)
                 .data()[QLatin1String("summary")][QLatin1String("totalExpenses")]
                 .toDouble(),
             totalBefore + 2500.5);

    QCOMPARE(
        service.call("PATCH", QStringLiteral("/expenses/reject/%1").arg(id), object({{"note", " "}}), token)
            .status,
        400);
    QCOMPARE(
        service.call("PATCH", QStringLiteral("/expenses/approve/%1").arg(id), QJsonObject(), token).status,
        200);
    QCOMPARE(
        service.call("PATCH", QStringLiteral("/expenses/approve/%1").arg(id), QJsonObject(), token).status,
        400);
    const QList<QJsonObject> listed =
        withValue(service.call("GET", QStringLiteral("/expenses?limit=200"), {}, token)
                      .object()
                      .value(QLatin1String("expenses"))
                      .toArray(),
                  QStringLiteral("_id"), id);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.constFirst().value(QLatin1String("status")).toString(), QStringLiteral("approved"));
    QCOMPARE(listed.constFirst()[QLatin1String("approvedBy")][QLatin1String("firstName")].toString(),
             QStringLiteral("Funmilayo"));

    // A calendar event: created, moved to a span of days, deleted.
    const ServiceReply event = service.call("POST", QStringLiteral("/calendar"),
                                            object({{"title", "Science fair"},
                                                    {"description", ""},
                                                    {"category", "event"},
                                                    {"startDate", "2026-02-10"},
                                                    {"endDate", QJsonValue::Null}}),
                                            token);
    QCOMPARE(event.status, 201);
    const QString eventId = event.data()[QLatin1String("_id")].toString();
    QCOMPARE(service
                 .call("PUT", QStringLiteral("/calendar/%1").arg(eventId),
                       object({{"title", "Science fair"},
                               {"description", "Hall A"},
                               {"category", "event"},
                               {"startDate", "2026-02-10"},
                               {"endDate", "2026-02-11"}}),
                       token)
                 .status,
             200);
    QJsonObject stored =
        withValue(service.call("GET", QStringLiteral("/calendar"), {}, token).data().toArray(),
                  QStringLiteral("_id"), eventId)
            .value(0);
    QCOMPARE(stored.value(QLatin1String("endDate")).toString(), QStringLiteral("2026-02-11"));
    QCOMPARE(stored.value(QLatin1String("description")).toString(), QStringLiteral("Hall A"));
    QCOMPARE(service.call("DELETE", QStringLiteral("/calendar/%1").arg(eventId), {}, token).status, 200);
    QCOMPARE(service.call("DELETE", QStringLiteral("/calendar/%1").arg(eventId), {}, token).status, 404);
    QVERIFY(withValue(service.call("GET", QStringLiteral("/calendar"), {}, token).data().toArray(),
                      QStringLiteral("_id"), eventId)
                .isEmpty());
}

void TestService::demoSchool() {
    // Every printed account signs in; the roles the brief names are there, and one must change its password.
    QStringList roles;
    int mustChange = 0;
    for (const DemoAccount& account : m_demo.demoAccounts()) {
        // This includes the account that has to change its password, so a temporary password does
        // open a session. The address is printed on failure to show which account was refused.
        QVERIFY2(!m_demo.login(account).isEmpty(), qPrintable(account.email));
        roles.append(account.role);
        mustChange += account.mustChangePassword ? 1 : 0;
    }
    for (const char* role : {"director", "principal", "teacher", "exam-officer", "finance-officer"})
        QVERIFY2(roles.contains(QLatin1String(role)), role);
    // temporaryPasswordMustBeChanged picks its user by this flag and needs exactly one such
    // account.
    QCOMPARE(mustChange, 1);

    const QString token = m_demo.login(m_demo.account(QStringLiteral("director")));
    const QJsonArray sessions = m_demo.call("GET", QStringLiteral("/session?limit=100"), {}, token)
                                    .object()
                                    .value(QLatin1String("sessions"))
                                    .toArray();
    QCOMPARE(sessions.size(), 2);
    // Looks the active session up by its status and not by its place in the list. If none is
    // active, value(0) gives an empty object and the title comparison fails.
    QCOMPARE(withValue(sessions, QStringLiteral("status"), QStringLiteral("active"))
                 .value(0)
                 .value(QLatin1String("session"))
                 .toString(),
             QStringLiteral("2025/2026"));
    QCOMPARE(m_demo.call("GET", QStringLiteral("/term?limit=100"), {}, token)
                 .object()
                 .value(QLatin1String("terms"))
                 .toArray()
                 .size(),
             3);
    QCOMPARE(m_demo.call("GET", QStringLiteral("/section?limit=100"), {}, token)
                 .object()
                 .value(QLatin1String("sections"))
                 .toArray()
                 .size(),
             4);
    const QJsonArray arms =
        flattenClasses(m_demo.call("GET", QStringLiteral("/class?limit=200"), {}, token).data().toArray());
    QCOMPARE(arms.size(), 20);

    const QJsonArray students = m_demo.call("GET", QStringLiteral("/student?limit=500"), {}, token)
                                    .object()
                                    .value(QLatin1String("students"))
                                    .toArray();
    // A range and not an exact figure, so the seed may change a little. The upper bound also stays
    // below the limit of 500 in the request, so the list is complete and can be counted against
    // the overview.
    QVERIFY(students.size() >= 250 && students.size() <= 400);
    QVERIFY(!withValue(students, QStringLiteral("gender"), QStringLiteral("male")).isEmpty());
    QVERIFY(!withValue(students, QStringLiteral("gender"), QStringLiteral("female")).isEmpty());
    QVERIFY(!withValue(students, QStringLiteral("status"), QStringLiteral("inactive")).isEmpty());
    QVERIFY(!withValue(students, QStringLiteral("status"), QStringLiteral("graduated")).isEmpty());

    // The overview is computed from the same data.
    const QJsonObject overview =
        m_demo.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token).data().toObject();
    const QJsonObject summary = overview.value(QLatin1String("summary")).toObject();
    const int active = int(withValue(students, QStringLiteral("status"), QStringLiteral("active")).size());
    // The total covers students of every status, the inactive and graduated ones included. This is
    // why it is compared with the whole list and the active figure with a filtered one.
    QCOMPARE(summary.value(QLatin1String("totalStudents")).toInt(), students.size());
    QCOMPARE(summary.value(QLatin1String("activeStudents")).toInt(), active);
    int distributed = 0;
    const QJsonArray distribution =
        overview[QLatin1String("analytics")][QLatin1String("classDistribution")].toArray();
    QCOMPARE(distribution.size(), 20);
    for (const QJsonValue& entry : distribution)
        distributed += entry[QLatin1String("totalStudents")].toInt();
    // The distribution has one entry per arm, and its "totalStudents" counts active students
    // despite the name. Summed over the 20 arms it must therefore equal the active figure, not the
    // total.
    QCOMPARE(distributed, active);
    QVERIFY(summary.value(QLatin1String("totalFeesGenerated")).toDouble() > 0);
    QVERIFY(summary.value(QLatin1String("totalExpenses")).toDouble() > 0);
    // Strictly greater, so at least one member of staff must not be active. With equal figures a
    // screen that mixed up the two would look right.
    QVERIFY(summary.value(QLatin1String("totalStaffs")).toInt() >
            summary.value(QLatin1String("activeStaffs")).toInt());
    QVERIFY(!overview[QLatin1String("analytics")][QLatin1String("topStudentsByTerm")].toArray().isEmpty());

    // Every list the sync-down pre-fetches answers, in the shape its screen reads.
    struct List {
        const char* path;
        // The lists do not share one envelope: some are in "data", others in a member named after
        // the records, and "schoolFeess" really is spelled like that in the answer.
        const char* member; // where the list is; "data" for the envelope
    };
    for (const List& list :
         {List{"/subject?limit=200", "data"}, List{"/subject-class/get?limit=200", "data"},
          List{"/notification?limit=100", "notifications"}, List{"/complain/school", "data"},
          List{"/staff?limit=300", "staffMembers"}, List{"/result/results?limit=200", "data"},
          List{"/schoolfees?limit=100", "schoolFeess"},
          List{"/payment/get-all-school-fees-transaction?limit=200", "data"},
          List{"/expenses?limit=200", "expenses"}, List{"/inventory?limit=500", "items"},
          List{"/calendar", "data"}, List{"/exam-settings", "data"}}) {
        const ServiceReply reply = m_demo.call("GET", QLatin1String(list.path), {}, token);
        QCOMPARE(reply.status, 200);
        // A missing or misspelled member reads as an empty array, so this check covers both the
        // name and the presence of seeded records. The path is printed to show which list failed.
        QVERIFY2(!reply.object().value(QLatin1String(list.member)).toArray().isEmpty(), list.path);
    }
    QCOMPARE(m_demo.call("GET", QStringLiteral("/school-settings"), {}, token)
                 .data()[QLatin1String("noOfCa")]
                 .toInt(),
             2);

    // The demo teacher is form master of one arm, which the attendance screen offers.
    const QString teacher = m_demo.login(m_demo.account(QStringLiteral("teacher")));
    const QJsonArray mine =
        m_demo.call("GET", QStringLiteral("/attendance/my-classes"), {}, teacher).data().toArray();
    // The answer depends on whose token is sent, so it is asked with the teacher's. Of the 20
    // arms, only the one this teacher is responsible for may come back.
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine.at(0)[QLatin1String("code")].toString(), QStringLiteral("JSS 1"));
}

void TestService::staticFolderStaysInside_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("file in the folder") << QByteArray("/updates/latest.json") << 200;
    QTest::newRow("file in a subfolder") << QByteArray("/updates/packages/app.tar.gz") << 200;
    // The file named here really exists one level above the served folder. The 404 is therefore
    // due to the boundary and not to a missing file.
    QTest::newRow("dot-dot") << QByteArray("/updates/../secret.txt") << 404;
    QTest::newRow("encoded dot-dot") << QByteArray("/updates/%2e%2e/secret.txt") << 404;
    QTest::newRow("encoded slash") << QByteArray("/updates/..%2fsecret.txt") << 404;
    // Goes down one level and up two: feed/packages, then feed, then the folder above it, where
    // secret.txt lies. Allowing dot-dot as long as the path begins with a real subfolder would let
    // this through.
    QTest::newRow("dot-dot inside a subfolder") << QByteArray("/updates/packages/../../secret.txt") << 404;
    // The name itself stays inside the folder, so looking at the text of the path is not enough.
    // Only following the link shows that the file lies outside.
    QTest::newRow("link leading outside") << QByteArray("/updates/escape.txt") << 404;
    // The folder exists, but it is answered like a missing file, so its contents are not listed.
    QTest::newRow("the folder itself") << QByteArray("/updates/") << 404;
    QTest::newRow("missing file") << QByteArray("/updates/missing.json") << 404;
}

void TestService::staticFolderStaysInside() {
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    // Each row gets a new folder, removed when the object is destroyed. It is declared before the
    // service, so it is destroyed after it and the service never loses the folder it serves.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("feed/packages")));
    // Returns false if the file cannot be opened or fewer bytes were written than given, so a
    // broken preparation fails the test before a request is made. The file is closed when the
    // lambda ends.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(root.filePath(QStringLiteral("feed/latest.json")), R"({"version":"1.2.0"})"));
    QVERIFY(write(root.filePath(QStringLiteral("feed/packages/app.tar.gz")), "package bytes"));
    QVERIFY(write(root.filePath(QStringLiteral("secret.txt")), "outside the folder"));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("secret.txt")),
                        root.filePath(QStringLiteral("feed/escape.txt"))));

    ServiceProcess service;
    // Only "feed" is handed to the service. "secret.txt" lies beside it, which is what makes it
    // the thing to be kept out of reach.
    QVERIFY(service.start({QStringLiteral("--static"), root.filePath(QStringLiteral("feed"))}));
    const ServiceReply reply = service.rawGet(target);
    QCOMPARE(reply.status, status);
    // Checked for every status, because a 404 whose text contained the file would still have given
    // its contents away.
    QVERIFY(!reply.raw.contains("outside the folder"));
    if (status == 200)
        QVERIFY(reply.raw == R"({"version":"1.2.0"})" || reply.raw == "package bytes");
}

void TestService::requestLogAndFaultCount() {
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    // Clears the log after signing in. Otherwise the sign-in request would come first and the
    // positions read below would be off by one.
    service.resetRequests();
    QCOMPARE(service.requests().size(), 0);

    service.call("GET", QStringLiteral("/section?limit=100&page=2"), {}, token, {{"X-Trace", "abc"}});
    service.call("POST", QStringLiteral("/section/create"), object({{"name", "Nursery"}}), token);
    const QJsonArray log = service.requests();
    // The entries stand in the order the requests were sent. Reading or clearing the log adds no
    // entries of its own, as the empty log above and the count of 2 here require.
    QCOMPARE(log.size(), 2);
    const QJsonObject read = log.at(0).toObject();
    QCOMPARE(read.value(QLatin1String("method")).toString(), QStringLiteral("GET"));
    // The log holds the full path with the API prefix and without the query, although the call
    // used the short form. The query is kept apart, with its values as text.
    QCOMPARE(read.value(QLatin1String("path")).toString(), QStringLiteral("/api/v1/section"));
    QCOMPARE(read[QLatin1String("query")][QLatin1String("limit")].toString(), QStringLiteral("100"));
    QCOMPARE(read[QLatin1String("query")][QLatin1String("page")].toString(), QStringLiteral("2"));
    // Header names are logged in small letters, so a test must look up "x-trace" and not the
    // spelling it sent.
    QCOMPARE(read[QLatin1String("headers")][QLatin1String("x-trace")].toString(), QStringLiteral("abc"));
    QCOMPARE(read[QLatin1String("headers")][QLatin1String("authorization")].toString(),
             QStringLiteral("Bearer ") + token);
    // The body is kept as the text that arrived, not as a parsed object. The comparison therefore
    // depends on the compact form without spaces.
    QCOMPARE(log.at(1)[QLatin1String("body")].toString(), QStringLiteral(R"({"name":"Nursery"})"));

    // A status fault for two requests: both refused without effect, the third goes through.
    service.fault(object({{"method", "post"},
                          {"path", "/api/v1/section/create"},
                          {"mode", "status"},
                          {"status", 500},
                          {"count", 2}}));
    // The statuses are collected and compared as one list, so a fault that ends one request too
    // early or too late shows its position in the failure output.
    QList<int> statuses;
    for (const char* name : {"Primary", "Primary", "Primary"}) {
        const ServiceReply reply =
            service.call("POST", QStringLiteral("/section/create"), object({{"name", name}}), token);
        statuses.append(reply.status);
        if (reply.status == 500)
            QVERIFY(!reply.message().isEmpty());
    }
    QCOMPARE(statuses, QList<int>({500, 500, 201}));
    // Two sections: Nursery from the start of the test and the one Primary from the third attempt.
    // The two refused attempts stored nothing.
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).data().toArray().size(), 2);

    // A fault on another path does not touch this one; clearing removes it.
    service.fault(object({{"path", "/session*"}, {"mode", "status"}, {"status", 503}, {"count", 0}}));
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).status, 200);
    // Two calls, both refused: a count of 0 sets no limit, where a count of 1 would let the second
    // one through. The star lets the pattern cover paths that begin like this.
    QCOMPARE(service.call("GET", QStringLiteral("/session"), {}, token).status, 503);
    QCOMPARE(service.call("GET", QStringLiteral("/session"), {}, token).status, 503);
    service.clearFaults();
    QCOMPARE(service.call("GET", QStringLiteral("/session"), {}, token).status, 200);
}

void TestService::dataSurvivesAKill() {
    ServiceProcess service;
    QVERIFY(service.start());
    const QString token = service.login(service.account(QStringLiteral("director")));
    QCOMPARE(service
                 .call("POST", QStringLiteral("/section/create"),
                       object({{"name", "Senior Secondary School"}}), token, idempotencyKey("before-kill"))
                 .status,
             201);
    // The process is killed without being asked to stop, so it has no chance to write anything on
    // the way out. What is found after the restart must have been stored before the write was
    // answered.
    service.kill();
    QVERIFY(service.start());
    // Written data, issued tokens and stored answers all survive.
    const QJsonArray sections = service.call("GET", QStringLiteral("/section"), {}, token).data().toArray();
    // The token from before the kill is used without signing in again, so this read also shows
    // that it is still known to the new process.
    QCOMPARE(sections.size(), 1);
    // The same write with the same key must get the stored 201 again. If the keys had been lost
    // while the data survived, this would be a new write and the list below would hold two
    // sections.
    QCOMPARE(service
                 .call("POST", QStringLiteral("/section/create"),
                       object({{"name", "Senior Secondary School"}}), token, idempotencyKey("before-kill"))
                 .status,
             201);
    QCOMPARE(service.call("GET", QStringLiteral("/section"), {}, token).data().toArray().size(), 1);
}

// Supplies main() with a QCoreApplication and no GUI, so the test runs without a display. The
// class is declared in this source file, so its moc output has to be included at the end.
QTEST_GUILESS_MAIN(TestService)
#include "test_service.moc"
