/*
 * Drives AuthStore through sign-in, restore, password update and sign-out on a harness with a
 * scripted transport and fake host commands. Tests script the HTTP answers first, await the
 * store's task, then compare three places that have to agree: the state in memory, the stored
 * secure items and the requests sent. Work that goes on after the awaited task, such as loading
 * the school settings, is polled with QTRY_COMPARE. Restarting the harness shows what a new start
 * makes of the items left in storage.
 */
#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/local_settings.h"
#include "core/log.h"
#include "core/offline_cache.h"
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

// Lets a scripted answer be a table column, since QTest carries column values in QVariant.
Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)

namespace {

// The tests read and seed the secure items under these literal names, so a renamed item in the
// store shows up as a failure here.
const char* kAccessItem = "zentrova_access_token";
const char* kRefreshItem = "zentrova_refresh_token";
const char* kProfileItem = "zentrova_staff_member";

// Every log line written while it lives.
class LogCapture {
public:
    // The list is static and outlives each instance, so it is emptied here before the handler goes
    // in; otherwise a row would see the lines of the row before it.
    LogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was active before, which QTest needs to report and match messages
    // in later tests.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    // Qt takes a plain function pointer, hence a static method with static storage. The text is
    // passed through log::line first, so checks run on the formatted line. Messages are not
    // forwarded to the previous handler while the capture lives.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        s_lines << log::line(context, text);
    }
    // Shared by all instances: a second capture created while one is alive would empty the list of
    // the first.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// A coroutine that completes without suspending, used as the result of a replay hook that has
// nothing to wait for.
QCoro::Task<> finished() {
    co_return;
}

// A missing item or text that is not a JSON object yields an empty object, so comparisons fail
// with a readable difference instead of crashing.
QJsonObject storedProfile(test::FakeHostCommands& commands) {
    return QJsonDocument::fromJson(commands.items().value(kProfileItem).toUtf8()).object();
}

} // namespace

class TestAuthStore : public test::HarnessTest {
    Q_OBJECT
private slots:
    void login_data();
    void login();
    void loginFailure_data();
    void loginFailure();
    void displayName_data();
    void displayName();
    void demoLogin();
    void restore_data();
    void restore();
    void logout_data();
    void logout();
    void completePasswordUpdate_data();
    void completePasswordUpdate();
    void rolesAndFeatures();

private:
    // Looks the store up on every call. Tests that call h->restart() rely on this to reach the
    // store in use afterwards, so do not keep the reference across a restart.
    AuthStore& auth() { return h->services().auth(); }
};

// The rows vary the shape of the answer: wrapped in "data" or bare, either spelling of the token
// names, and the staff record under "staffMember", under "user" or as the payload itself.
// fetchesSettings is true only for the row whose answer holds no noOfCa anywhere.
void TestAuthStore::login_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("passwordUpdateRequired");
    QTest::addColumn<int>("noOfCa");
    QTest::addColumn<bool>("fetchesSettings");

    QTest::newRow("envelope, staffMember, noOfCa 3")
        << QJsonObject{{"data", QJsonObject{{"token", "acc-1"},
                                            {"refresh_token", "ref-1"},
                                            {"noOfCa", 3},
                                            {"staffMember", QJsonObject{{"firstName", "Ada"},
                                                                        {"otherName", ""},
                                                                        {"surname", "Obi"},
                                                                        {"staffType", "teacher"}}}}}}
        << "acc-1"
        << "ref-1"
        << "Ada Obi" << false << 3 << false;
    // A noOfCa of 4 is not carried into the school state, which is expected to hold 2. It still
    // counts as present, so no settings request follows.
    QTest::newRow("bare payload, user, noOfCa 4 in the staff settings")
        << QJsonObject{{"accessToken", "acc-2"},
                       {"refreshToken", "ref-2"},
                       {"passwordUpdateRequired", true},
                       {"user",
                        QJsonObject{{"name", "Mrs. Bello"}, {"schoolSettings", QJsonObject{{"noOfCa", 4}}}}}}
        << "acc-2"
        << "ref-2"
        << "Mrs. Bello" << true << 2 << false;
    // Without a refresh token the access token fills both places. The name falls back to the
    // e-mail address, and the numeric flag 1 has to come out as the boolean true.
    QTest::newRow("no refresh token, payload is the staff record, settings fetched")
        << QJsonObject{{"data", QJsonObject{{"token", "acc-3"},
                                            {"email", "c@school.test"},
                                            {"passwordUpdateRequired", 1}}}}
        << "acc-3"
        << "acc-3"
        << "c@school.test" << true << 3 << true;
    // An explicit false in the payload wins over true in the staff record, so presence decides and
    // not truth. The text "3" is read as the number 3, and a record with no name parts or e-mail
    // gets "Staff Member".
    QTest::newRow("payload flag beats the staff flag; noOfCa from exam settings")
        << QJsonObject{{"data", QJsonObject{{"token", "acc-4"},
                                            {"passwordUpdateRequired", false},
                                            {"examSettings", QJsonObject{{"noOfCa", "3"}}},
                                            {"staffMember", QJsonObject{{"passwordUpdateRequired", true}}}}}}
        << "acc-4"
        << "acc-4"
        << "Staff Member" << false << 3 << false;
}

void TestAuthStore::login() {
    QFETCH(QJsonObject, body);
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, name);
    QFETCH(bool, passwordUpdateRequired);
    QFETCH(int, noOfCa);
    QFETCH(bool, fetchesSettings);

    auto& t = h->transport();
    t.enqueue("POST", "/staff/login", ScriptedAnswer::json(200, body));
    // Scripted only when the row expects the request.
    if (fetchesSettings)
        t.enqueue("GET", "/school-settings",
                  ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"noOfCa", 3}}}}));

    const QString password = QStringLiteral("s3cret-Pw!");
    // Installed before the sign-in starts so that no line of it escapes the check for secrets at
    // the end.
    LogCapture logs;
    const QJsonValue payload = awaitTask(auth().login("ada@school.test", password));
    // The caller receives the payload without its "data" envelope, or the body itself when there
    // is none.
    QCOMPARE(payload, json::unwrap(body));

    const auto& s = auth().state();
    QVERIFY(s.isAuthenticated);
    QVERIFY(!s.isLoading);
    QVERIFY(!s.error);
    QCOMPARE(s.accessToken.value_or(""), access);
    QCOMPARE(s.refreshToken.value_or(""), refresh);
    QCOMPARE(s.user->value("name").toString(), name);
    // Compares JSON values and not their truth, so a flag left as the number 1 would fail.
    QCOMPARE(s.user->value("passwordUpdateRequired"), QJsonValue(passwordUpdateRequired));

    // The three secure items hold the session.
    QCOMPARE(h->commands().items().value(kAccessItem), access);
    // Storage has to match memory field by field, because a later start rebuilds the session from
    // these items alone.
    QCOMPARE(h->commands().items().value(kRefreshItem), refresh);
    QCOMPARE(storedProfile(h->commands()), *s.user);

    const HttpRequest sent = t.requestsTo("POST", "/staff/login").first();
    QCOMPARE(QJsonDocument::fromJson(*sent.body).object(),
             (QJsonObject{{"email", "ada@school.test"}, {"password", password}}));
    // The sign-in itself must go out without a bearer token.
    QVERIFY(ScriptedTransport::header(sent, "Authorization").isEmpty());

    // The settings request is not part of the awaited task, so the test polls for it. Counting at
    // once could see 0 although the request is still to come.
    if (fetchesSettings)
        QTRY_COMPARE(h->transport().count("GET", "/school-settings"), 1);
    QTRY_COMPARE(h->services().school().state().noOfCa, noOfCa);
    QCOMPARE(t.count("GET", "/school-settings"), fetchesSettings ? 1 : 0);

    // The success line must name the user, while neither token nor the password may appear in any
    // captured line. On failure the whole log is printed.
    const QString log = LogCapture::lines().join('\n');
    QVERIFY(log.contains(QStringLiteral("[authStore] Successfully logged in as: ") + name));
    for (const QString& secret : {access, refresh, password})
        QVERIFY2(!log.contains(secret), qPrintable(log));
}

// hasResponse separates a server that answered from one that was never reached; the expected text
// comes from the server's message, the status code, the transport error or a fixed sentence, in
// that order of the rows.
void TestAuthStore::loginFailure_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("hasResponse");

    QTest::newRow("refused with message")
        << ScriptedAnswer::json(401, QJsonObject{{"message", "Invalid email or password"}})
        << "Invalid email or password" << true;
    QTest::newRow("refused without message")
        << ScriptedAnswer::json(400, QJsonObject{}) << "Request failed with status code 400" << true;
    QTest::newRow("no answer") << ScriptedAnswer::networkError("Connection refused") << "Connection refused"
                               << false;
    // Status 200 alone is not a sign-in: an answer without a token fails with the fixed message
    // and still counts as having a response.
    QTest::newRow("answer without a token")
        << ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"message", "Welcome"}}}})
        << "Login failed. Please check credentials." << true;
}

void TestAuthStore::loginFailure() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, error);
    QFETCH(bool, hasResponse);
    h->transport().enqueue("POST", "/staff/login", answer);

    // The failure is reported twice, as the error the caller receives and as state.error for
    // display. No user and no stored item may remain from the attempt.
    const auto failure = failureOf(auth().login("ada@school.test", "wrong"));
    QVERIFY(failure);
    QCOMPARE(failure->hasResponse(), hasResponse);
    const auto& s = auth().state();
    QCOMPARE(s.error.value_or(""), error);
    QVERIFY(!s.isLoading);
    QVERIFY(!s.isAuthenticated);
    QVERIFY(!s.user);
    QVERIFY(h->commands().items().isEmpty());
    QCOMPARE(h->transport().requests().size(), 1); // no renewal for the sign-in

    // The message stays in the state until it is cleared explicitly.
    auth().clearError();
    QVERIFY(!auth().state().error);
}

// The rows go down the order of preference: name, then the joined name parts, then the e-mail
// address, then a fixed label.
void TestAuthStore::displayName_data() {
    QTest::addColumn<QJsonObject>("staff");
    QTest::addColumn<QString>("name");
    QTest::newRow("name wins") << QJsonObject{{"name", "Dr. Ada"}, {"firstName", "X"}} << "Dr. Ada";
    // A name made of one space counts as empty, so the three parts are joined instead.
    QTest::newRow("blank name, three parts")
        << QJsonObject{{"name", " "}, {"firstName", "Ada"}, {"otherName", "N."}, {"surname", "Obi"}}
        << "Ada N. Obi";
    // Empty parts are dropped before joining; keeping them would leave two spaces in "Ada Obi".
    QTest::newRow("empty middle part")
        << QJsonObject{{"firstName", "Ada"}, {"otherName", ""}, {"surname", "Obi"}} << "Ada Obi";
    QTest::newRow("surname only") << QJsonObject{{"surname", "Obi"}, {"email", "o@s.test"}} << "Obi";
    QTest::newRow("e-mail") << QJsonObject{{"email", "o@s.test"}} << "o@s.test";
    QTest::newRow("nothing") << QJsonObject{{"firstName", QJsonValue()}} << "Staff Member";
}

void TestAuthStore::displayName() {
    QFETCH(QJsonObject, staff);
    QFETCH(QString, name);
    QCOMPARE(AuthStore::displayName(staff), name);
}

// The demonstration session is built locally, so the transport must stay unused, yet it is stored
// and held in state like a real one.
void TestAuthStore::demoLogin() {
    awaitTask(auth().demoLogin());
    QVERIFY(h->transport().requests().isEmpty());
    const auto& s = auth().state();
    QVERIFY(s.isAuthenticated);
    QVERIFY(!s.isLoading);
    // The demo tokens are lower-case words joined by hyphens, at least two of them. The sizes, 25
    // and 26, pin their length without repeating the text.
    const QRegularExpression words(QStringLiteral("^[a-z]+(-[a-z]+)+$"));
    QCOMPARE(s.accessToken->size(), 25);
    QCOMPARE(s.refreshToken->size(), 26);
    QVERIFY(words.match(*s.accessToken).hasMatch());
    QVERIFY(words.match(*s.refreshToken).hasMatch());

    const QJsonObject& user = *s.user;
    QCOMPARE(user.value("_id"), QJsonValue("director-demo-1"));
    QCOMPARE(user.value("school").toObject().value("_id"), QJsonValue("school-101"));
    QCOMPARE(user.value("school").toObject().value("schoolName"),
             QJsonValue("Zentrova Demonstration Academy"));
    QCOMPARE(user.value("features"), QJsonValue(QJsonArray{"students", "fees", "results", "timetable",
                                                           "expenses", "branches", "settings"}));
    // The key has to be absent, not merely false.
    QVERIFY(!user.contains("passwordUpdateRequired"));
    QVERIFY(auth().hasRole("Director"));
    QCOMPARE(h->commands().items().value(kAccessItem), *s.accessToken);
    QCOMPARE(storedProfile(h->commands()), user);
}

// An access token and a readable profile are both required for a restore, while the refresh token
// is optional.
void TestAuthStore::restore_data() {
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("restored");

    const QString profile = R"({"_id":"st-9","name":"Ada Obi","staffType":"principal"})";
    QTest::newRow("all three items") << "acc"
                                     << "ref" << profile << true;
    QTest::newRow("no refresh token") << "acc"
                                      << "" << profile << true;
    // Cut off after the first key, so parsing fails although all three items exist.
    QTest::newRow("profile not JSON") << "acc"
                                      << "ref"
                                      << "{\"_id\":" << false;
    QTest::newRow("no access token") << ""
                                     << "ref" << profile << false;
}

// Seeds the secure storage, restarts the harness and checks what the store makes of it. The
// reference to the items is taken before the restart and read after it, so the storage has to
// survive the restart.
void TestAuthStore::restore() {
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, profile);
    QFETCH(bool, restored);
    auto& items = h->commands().items();
    const QList<QPair<QString, QString>> stored{
        {kAccessItem, access}, {kRefreshItem, refresh}, {kProfileItem, profile}};
    for (const auto& [name, value] : stored) {
        // An empty column means the item is missing, not stored as empty text.
        if (!value.isEmpty())
            items.insert(name, value);
    }
    // A restored session loads the settings, so an answer is prepared. The warning is announced
    // only for the unreadable profile: QTest fails a test whose announced message never arrives,
    // and a missing access token is expected to pass quietly.
    if (restored)
        h->transport().enqueue("GET", "/school-settings",
                               ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"noOfCa", 3}}}}));
    else if (!access.isEmpty())
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(R"(^\[authStore\] Failed to restore session from secure storage:)"));

    h->restart();
    const auto& s = auth().state();
    QVERIFY(s.isAuthReady);
    QCOMPARE(s.isAuthenticated, restored);
    if (!restored) {
        QVERIFY(!s.user);
        QVERIFY(!s.accessToken);
        // The stored items stay until the next sign-in or sign-out.
        QCOMPARE(items.value(kProfileItem), profile);
        return;
    }
    QCOMPARE(s.accessToken.value_or(""), access);
    // Unlike a sign-in, a restore does not put the access token in place of a missing refresh
    // token.
    QCOMPARE(s.refreshToken.has_value(), !refresh.isEmpty());
    QCOMPARE(s.user->value("staffType"), QJsonValue("principal"));
    // The settings load runs in the background after a restore.
    QTRY_COMPARE(h->services().school().state().noOfCa, 3);
}

void TestAuthStore::logout_data() {
    QTest::addColumn<bool>("offline");
    QTest::newRow("online: queue replayed first") << false;
    QTest::newRow("offline: queue discarded") << true;
}

// Fills each store that sign-out has to empty, counts the calls to the queue hooks, then signs out
// with the school in online or offline mode.
void TestAuthStore::logout() {
    QFETCH(bool, offline);
    h->signIn();
    h->services().offlineCache().putCached("/student:{}", QJsonArray{1}, "/student");
    h->services().school().setSchool(QJsonObject{{"schoolName", "Unity College"}});
    // Confirms that the school really was persisted; without this the check after sign-out could
    // pass with nothing to remove.
    QVERIFY(h->services().settings().get(SchoolStore::kStorageKey));
    h->services().school().setOfflineMode(offline);
    int replays = 0;
    int clears = 0;
    bool replayedWhileSignedIn = false;
    // The replay hook notes whether an access token is still present when it runs, because queued
    // writes can be sent for this user only before the session is dropped. The hooks capture local
    // variables by reference, so they must not be called once this function has returned.
    auth().setQueueHooks({[&] {
                              ++replays;
                              replayedWhileSignedIn = auth().state().accessToken.has_value();
                              return finished();
                          },
                          [&](const std::optional<MutationOwner>&) {
                              ++clears;
                              return true;
                          },
                          {}});

    awaitTask(auth().logout());
    // Online the queue is replayed once and then cleared; offline there is no replay, only the
    // clearing. The clear hook therefore runs exactly once in both rows.
    QCOMPARE(replays, offline ? 0 : 1);
    QCOMPARE(replayedWhileSignedIn, !offline);
    QCOMPARE(clears, 1);
    const auto& s = auth().state();
    QVERIFY(!s.isAuthenticated);
    QVERIFY(!s.user && !s.accessToken && !s.refreshToken && !s.error);
    QVERIFY(h->commands().items().isEmpty());
    // Both ways into the cache are checked, the exact key and the approximate lookup by endpoint,
    // since an entry left reachable by either could be shown to the next user.
    QVERIFY(!h->services().offlineCache().getCached("/student:{}"));
    QVERIFY(!h->services().offlineCache().findApproximate("/student"));
    QVERIFY(!h->services().settings().get(SchoolStore::kStorageKey));
    // The context in memory keeps its values until replaced.
    QVERIFY(h->services().school().state().school);

    // The next start shows the sign-in screen.
    h->restart();
    QVERIFY(auth().state().isAuthReady);
    QVERIFY(!auth().state().isAuthenticated);
    QVERIFY(!h->services().offlineCache().getCached("/student:{}"));
}

void TestAuthStore::completePasswordUpdate_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("accepted") << ScriptedAnswer::json(200, QJsonObject{{"message", "Password updated"}})
                              << true;
    QTest::newRow("refused") << ScriptedAnswer::json(400,
                                                     QJsonObject{{"message", "Current password is wrong"}})
                             << false;
    QTest::newRow("no answer") << ScriptedAnswer::networkError() << false;
}

// Signs in with a temporary password so the flag is set, then scripts the answer to the update.
// The noOfCa in the sign-in answer keeps a settings request from being needed.
void TestAuthStore::completePasswordUpdate() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, succeeds);
    h->transport().enqueue(
        "POST", "/staff/login",
        ScriptedAnswer::json(200, QJsonObject{{"token", "acc"},
                                              {"noOfCa", 2},
                                              {"passwordUpdateRequired", true},
                                              {"staffMember", QJsonObject{{"name", "Ada"}}}}));
    awaitTask(auth().login("ada@school.test", "temporary"));
    h->transport().enqueue("PUT", "/staff/update-password", answer);

    const auto failure = failureOf(auth().completePasswordUpdate("temporary", "new-password-1"));
    // A refusal and a missing answer both reach the caller as a failure.
    QCOMPARE(!failure, succeeds);
    const HttpRequest sent = h->transport().requestsTo("PUT", "/staff/update-password").first();
    QCOMPARE(QJsonDocument::fromJson(*sent.body).object(),
             (QJsonObject{{"currentPassword", "temporary"}, {"newPassword", "new-password-1"}}));
    // Unlike the sign-in, this request has to carry the access token just received.
    QCOMPARE(ScriptedTransport::header(sent, "Authorization"), QByteArray("Bearer acc"));
    // The flag falls only after an accepted update; after either kind of failure the user is still
    // asked to change the password.
    const bool required = auth().state().user->value("passwordUpdateRequired").toBool();
    QCOMPARE(required, !succeeds);
    // The stored copy must change along with memory, or the next start would ask again. The name
    // shows that the rest of the profile survives the rewrite.
    QCOMPARE(storedProfile(h->commands()).value("passwordUpdateRequired").toBool(), !succeeds);
    QCOMPARE(storedProfile(h->commands()).value("name"), QJsonValue("Ada"));
}

// Role names ignore case and a list matches if one entry does; feature names must match exactly.
// With no user, before sign-in and after sign-out, both questions are answered with false.
void TestAuthStore::rolesAndFeatures() {
    QVERIFY(!auth().hasRole("director"));
    QVERIFY(!auth().hasFeature("RESULT_MANAGEMENT"));
    h->signIn(); // staffType director, features RESULT_MANAGEMENT
    QVERIFY(auth().hasRole("Director"));
    QVERIFY(auth().hasRole(QStringList{"teacher", "DIRECTOR"}));
    QVERIFY(!auth().hasRole(QStringList{"teacher", "principal"}));
    QVERIFY(auth().hasFeature("RESULT_MANAGEMENT"));
    QVERIFY(!auth().hasFeature("result_management"));
    awaitTask(auth().logout());
    QVERIFY(!auth().hasRole("director"));
    QVERIFY(!auth().hasFeature("RESULT_MANAGEMENT"));
}

QTEST_GUILESS_MAIN(TestAuthStore)
#include "test_auth_store.moc"
