// The session's safety rules against the real substitute service, the real HTTP transport and the real
// credential store: a refused renewal keeps the queue for its owner, two people share one computer, the
// session never reaches another service, and an answer arriving after sign-out writes nothing.
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/local_settings.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "host/keychain_commands.h"
#include "host/network_transport.h"
#include "support/await_task.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::DemoAccount;
using zentrova::test::FakeNetworkStatus;
using zentrova::test::ServiceProcess;

namespace {

// The title is the handle by which the tests find an event again, so each test uses titles of its
// own. The date is fixed and plays no part in the checks.
MutationDescriptor createEvent(const QString& title) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = QStringLiteral("/calendar");
    d.payload = QJsonObject{{"title", title}, {"startDate", QDate(2027, 1, 11).toString(Qt::ISODate)}};
    d.displaySnapshot = QJsonObject{{"title", title}};
    return d;
}

// One computer: the services on a data folder with the system's credential store, rebuilt on restart.
class Computer {
public:
    explicit Computer(QString baseUrl)
        : m_baseUrl(std::move(baseUrl)) {
        start();
    }
    ~Computer() { stop(); }

    // An empty address keeps the current one. Another address points the same data folder and
    // credential store at a different service.
    void start(const QString& baseUrl = {}) {
        if (!baseUrl.isEmpty())
            m_baseUrl = baseUrl;
        AppServicesOptions options;
        options.baseUrl = m_baseUrl;
        options.dataDir = m_dir.path();
        options.initialOffline = false;
        // The services get a pointer to this member, so goOffline() and goOnline() can change the
        // connection under them while they run.
        options.networkStatus = &m_network;
        // The assignment builds the new services before it frees old ones, so restart() calls
        // stop() first to keep two sets from working on one folder.
        m_services = std::make_unique<AppServices>(options, m_transport, m_keychain);
        awaitTask(m_services->start());
    }
    // Flushes the cache before the services are destroyed, so the next start and the file checks
    // see finished writes. A second call does nothing, which lets the destructor follow an
    // explicit stop().
    void stop() {
        if (!m_services)
            return;
        awaitTask(m_services->offlineCache().flush());
        m_services.reset();
    }
    void restart(const QString& baseUrl = {}) {
        stop();
        start(baseUrl);
    }

    // Valid only between start() and stop(). A restart replaces the object, so references taken
    // before it must not be kept.
    AppServices& services() { return *m_services; }
    AuthStore& auth() { return m_services->auth(); }
    MutationQueue& queue() { return m_services->queue(); }
    QString dataDir() const { return m_dir.path(); }

    // Turns an exception into a warning and false, so that a test can wrap the call in QVERIFY.
    bool signIn(const DemoAccount& account) {
        try {
            awaitTask(auth().login(account.email, account.password));
        } catch (const std::exception& e) {
            qWarning() << "sign-in failed:" << e.what();
            return false;
        }
        return auth().state().isAuthenticated;
    }
    // Changes two things together: the network status the services are given and the school
    // store's own offline mode. goOnline() reverses both.
    void goOffline() {
        m_network.goAway();
        m_services->school().setOfflineMode(true);
    }
    void goOnline() {
        m_network.comeBack();
        m_services->school().setOfflineMode(false);
    }
    // A write made without a connection: kept in the queue.
    bool queueOffline(const QString& title) { return awaitTask(queue().run(createEvent(title))).pending; }
    // The service refuses the session: a read meets 401 and so does the renewal.
    void readUntilRefused() {
        // The exception is swallowed because a failed read is the expected outcome; callers check
        // the session state afterwards.
        try {
            awaitTask(m_services->api().get(QStringLiteral("/calendar")));
        } catch (const std::exception&) {
        }
    }
    void replayUntilEmpty() {
        // Limited to five passes because the queue may rightly stay filled: with two changes of
        // one person queued and another signed in, the loop ends with both still there.
        for (int i = 0; i < 5 && !queue().state().mutations.isEmpty(); ++i)
            awaitTask(queue().processQueue(m_services->api()));
    }

private:
    QString m_baseUrl;
    QTemporaryDir m_dir;
    NetworkTransport m_transport;
    KeychainCommands m_keychain;
    FakeNetworkStatus m_network;
    // Last, so that it is destroyed before the folder, transport, keychain and network status it
    // was built on.
    std::unique_ptr<AppServices> m_services;
};

// The titles of the calendar events the service holds, as often as it holds them.
QStringList eventTitles(ServiceProcess& service, const DemoAccount& account) {
    // Signs in to the service directly, so the result does not depend on the session or the cache
    // of the computer under test.
    const QString token = service.login(account);
    QStringList titles;
    const auto reply = service.call("GET", QStringLiteral("/calendar"), {}, token);
    const QJsonValue data = reply.data();
    // The list may be the data itself or sit one level down under its own "data" key; both forms
    // are accepted.
    const QJsonArray list = data.isArray() ? data.toArray() : data.toObject().value("data").toArray();
    for (const QJsonValue& v : list)
        titles << v.toObject().value("title").toString();
    return titles;
}

// Each event write the service received: "<title> <bearer token>".
QStringList eventWrites(ServiceProcess& service) {
    QStringList sent;
    for (const QJsonValue& v :
         service.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/calendar"))) {
        const QJsonObject r = v.toObject();
        // The recorded body is a string holding JSON, so it is parsed a second time to reach the
        // title.
        const QString title =
            QJsonDocument::fromJson(r.value("body").toString().toUtf8())["title"].toString();
        sent << title + u' ' + r.value("headers").toObject().value("authorization").toString();
    }
    return sent;
}

// Returns -1 if the file does not open or the count fails, so 0 means an existing table with no
// rows.
int sqliteRows(const QString& file, const QString& table) {
    const QString name = QStringLiteral("inspect-") + file;
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only, so looking does not create a missing file or change the one inspected.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

class TestSessionLive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
        for (const DemoAccount& a : m_service.demoAccounts()) {
            // Takes the first two accounts with a known password and no forced password change,
            // since these can sign in without a further step.
            if (!a.password.isEmpty() && !a.mustChangePassword && m_people.size() < 2)
                m_people.append(a);
        }
        QCOMPARE(m_people.size(), 2);
    }
    // The tests share one service, so faults and recorded requests left by an earlier test have to
    // be cleared before the next one counts its own.
    void init() {
        m_service.clearFaults();
        m_service.resetRequests();
    }

private:
    // No connection: the service is gone, and the computer knows it.
    void offline(Computer& pc) {
        // The service stops first, then the computer is told, so nothing queued afterwards can
        // reach it.
        m_service.stop();
        pc.goOffline();
    }
    void online(Computer& pc) {
        // The computer is not given a new address, so the service has to return on the one it had.
        QVERIFY(m_service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
        pc.goOnline();
    }

private slots:

    void refusedRenewalKeepsTheQueueForTheSameUser() {
        Computer pc(m_service.baseUrl());
        // Signing in comes before going offline, because queued changes belong to the person
        // signed in when they are made.
        QVERIFY(pc.signIn(m_people[0]));
        offline(pc);
        QVERIFY(pc.queueOffline("renewal-1"));
        QVERIFY(pc.queueOffline("renewal-2"));
        online(pc);
        // With true the renewal is refused as well, so the next read ends the session. Without the
        // argument only the access token expires and a renewal can still succeed.
        m_service.expireTokens(true);
        pc.readUntilRefused();
        QVERIFY(!pc.auth().state().isAuthenticated);
        QCOMPARE(pc.auth().state().notice.value_or(QString()), AuthStore::sessionExpiredText());
        QCOMPARE(pc.queue().state().mutations.size(), 2);

        pc.restart(); // kept on disk, and the ended session is not restored
        QVERIFY(!pc.auth().state().isAuthenticated);
        QCOMPARE(pc.queue().state().mutations.size(), 2);

        QVERIFY(pc.signIn(m_people[0]));
        pc.replayUntilEmpty();
        QVERIFY(pc.queue().state().mutations.isEmpty());
        const QStringList titles = eventTitles(m_service, m_people[0]);
        // Exactly one: 0 would mean a lost change and 2 a change sent twice.
        QCOMPARE(titles.count("renewal-1"), 1);
        QCOMPARE(titles.count("renewal-2"), 1);
    }

    // The queue goes from a-1, a-2 to a-1, a-2, b-1, then to b-1 once the first person is back,
    // and to empty after the second person's return. Sessions end here by a refused renewal, not
    // by sign-out, which leaves the changes in the queue.
    void twoPeopleEachReplayTheirOwnChangesInOrder() {
        Computer pc(m_service.baseUrl());
        QVERIFY(pc.signIn(m_people[0]));
        offline(pc);
        QVERIFY(pc.queueOffline("a-1"));
        QVERIFY(pc.queueOffline("a-2"));
        online(pc);
        m_service.expireTokens(true);
        pc.readUntilRefused();

        QVERIFY(pc.signIn(m_people[1]));
        pc.replayUntilEmpty(); // the first person's changes are not theirs to send
        QCOMPARE(pc.queue().state().mutations.size(), 2);
        offline(pc);
        QVERIFY(pc.queueOffline("b-1"));
        online(pc);
        m_service.expireTokens(true);
        pc.readUntilRefused();
        // Three changes are queued and both people have signed in, yet no event write has been
        // sent so far.
        QVERIFY(eventWrites(m_service).isEmpty());

        QVERIFY(pc.signIn(m_people[0]));
        // Read after sign-in and before the replay, so it is the token the replayed writes should
        // carry.
        const QString tokenA = pc.auth().state().accessToken.value_or(QString());
        pc.replayUntilEmpty();
        QCOMPARE(pc.queue().state().mutations.size(), 1); // the second person's change waits for them
        m_service.expireTokens(true);
        pc.readUntilRefused();
        QVERIFY(pc.signIn(m_people[1]));
        const QString tokenB = pc.auth().state().accessToken.value_or(QString());
        pc.replayUntilEmpty();
        QVERIFY(pc.queue().state().mutations.isEmpty());

        // Compares order, owner and number in one step: each change once, with its owner's token,
        // in the order of queuing.
        QCOMPARE(eventWrites(m_service),
                 (QStringList{"a-1 Bearer " + tokenA, "a-2 Bearer " + tokenA, "b-1 Bearer " + tokenB}));
        const QStringList titles = eventTitles(m_service, m_people[0]);
        for (const char* title : {"a-1", "a-2", "b-1"})
            QCOMPARE(titles.count(QString::fromLatin1(title)), 1);
    }

    void signOutDuringAReplaySendsTheRestFirst() {
        Computer pc(m_service.baseUrl());
        QVERIFY(pc.signIn(m_people[0]));
        offline(pc);
        for (const char* title : {"replay-1", "replay-2", "replay-3"})
            QVERIFY(pc.queueOffline(QString::fromLatin1(title)));
        online(pc);
        // Holds back the answer to an event write for 800 ms, which leaves time to sign out while
        // the replay is still running.
        m_service.fault(
            QJsonObject{{"method", "POST"}, {"path", "/calendar"}, {"mode", "delay"}, {"delayMs", 800}});
        // Kept as a task and not awaited, so the test can go on while the replay runs.
        auto replay = pc.queue().processQueue(pc.services().api());
        QTRY_COMPARE(eventWrites(m_service).size(), 1); // the first write is under way
        // Signing out succeeds although changes are still waiting; the counts below show that they
        // were sent and not dropped.
        QVERIFY(awaitTask(pc.auth().logout()));
        // Awaited before the checks, and before the computer whose queue and client it uses is
        // destroyed.
        awaitTask(std::move(replay));
        QVERIFY(pc.queue().state().mutations.isEmpty());
        const QStringList titles = eventTitles(m_service, m_people[0]);
        for (const char* title : {"replay-1", "replay-2", "replay-3"})
            QCOMPARE(titles.count(QString::fromLatin1(title)), 1);
    }

    void writeInFlightAtSignOutIsNeverSentByTheNextUser() {
        Computer pc(m_service.baseUrl());
        QVERIFY(pc.signIn(m_people[0]));
        const QString tokenA = pc.auth().state().accessToken.value_or(QString());
        // Applied by the service, its answer lost on the way back.
        m_service.fault(
            QJsonObject{{"method", "POST"}, {"path", "/calendar"}, {"mode", "drop"}, {"delayMs", 800}});
        // Started but not awaited. The sign-out and the next sign-in both happen before its
        // outcome is collected.
        auto writing = pc.queue().run(createEvent("in-flight"));
        // Waits until the service has the request, so the sign-out falls between sending and
        // answer.
        QTRY_COMPARE(eventWrites(m_service).size(), 1);
        pc.goOffline(); // nothing to replay at sign-out
        QVERIFY(awaitTask(pc.auth().logout()));
        pc.goOnline();
        QVERIFY(pc.signIn(m_people[1]));
        // Collected only now, with the second person signed in: a change put back in the queue
        // must still count as the first person's.
        awaitTask(std::move(writing));
        pc.replayUntilEmpty();
        // Kept for its owner, never sent with the next person's token.
        QCOMPARE(pc.queue().unsentCountOf(pc.auth().owner()), 0);
        // The transport may resend a request whose connection closed before any answer; the key makes
        // that harmless. Every send went with the first person's token and one key.
        const QStringList sent = eventWrites(m_service);
        // Needed because the loop below would pass on an empty list.
        QVERIFY(!sent.isEmpty());
        for (const QString& line : sent)
            QCOMPARE(line, QStringLiteral("in-flight Bearer ") + tokenA);
        // Equal keys collapse in a set, so a size of 1 means that each recorded send carried the
        // same key.
        QSet<QString> keys;
        for (const QJsonValue& r :
             m_service.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/calendar")))
            keys.insert(r.toObject().value("headers").toObject().value("idempotency-key").toString());
        QCOMPARE(keys.size(), 1);
        // One event, even if the request went out more than once.
        QCOMPARE(eventTitles(m_service, m_people[0]).count(QStringLiteral("in-flight")), 1);
    }

    void lateRenewalFailureLeavesTheNextUserSignedIn() {
        Computer pc(m_service.baseUrl());
        QVERIFY(pc.signIn(m_people[0]));
        // The token has expired but renewal is not refused by this call; the fault below supplies
        // the 401, and 1500 ms late.
        m_service.expireTokens();
        m_service.fault(QJsonObject{{"method", "GET"},
                                    {"path", "/staff/refresh-access-token"},
                                    {"mode", "status"},
                                    {"status", 401},
                                    {"delayMs", 1500}});
        // This read meets the expired token and asks for a renewal, which then hangs on the
        // delayed answer.
        auto read = pc.services().api().get(QStringLiteral("/calendar"));
        // Waits for the renewal request to arrive. Signing out earlier would miss the case where
        // its failure comes after the change of user.
        QTRY_VERIFY(
            !m_service.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/staff/refresh-access-token"))
                 .isEmpty());
        // Offline during sign-out, so that it does not depend on the service while the renewal is
        // pending.
        pc.goOffline();
        QVERIFY(awaitTask(pc.auth().logout()));
        pc.goOnline();
        QVERIFY(pc.signIn(m_people[1]));
        const QString tokenB = pc.auth().state().accessToken.value_or(QString());
        try {
            // How the read ends does not matter, but it has to end here, so that the late 401 has
            // been handled before the session is checked.
            awaitTask(std::move(read));
        } catch (const std::exception&) {
        }
        QVERIFY(pc.auth().state().isAuthenticated);
        // Comparing the token, and not just the signed-in state, also rules out that the late
        // answer replaced the session.
        QCOMPARE(pc.auth().state().accessToken.value_or(QString()), tokenB);
        pc.restart(); // and the credential store still holds the second person's session
        QVERIFY(pc.auth().state().isAuthenticated);
        QCOMPARE(pc.auth().state().accessToken.value_or(QString()), tokenB);
    }

    void sessionNeverReachesAnotherService() {
        // A second service with the same demo data but its own address, so only the address tells
        // the two apart.
        ServiceProcess elsewhere;
        QVERIFY(elsewhere.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
        Computer pc(m_service.baseUrl());
        QVERIFY(pc.signIn(m_people[0]));
        const QString token = pc.auth().state().accessToken.value_or(QString());
        QVERIFY(!token.isEmpty());

        // Same folder and credential store, other address: the saved session is not used and the
        // user is told why.
        pc.restart(elsewhere.baseUrl());
        QVERIFY(!pc.auth().state().isAuthenticated);
        QCOMPARE(pc.auth().state().notice.value_or(QString()), AuthStore::serviceChangedText());
        // Makes a request with no session restored, which gives the loop below something to look
        // at.
        pc.readUntilRefused();
        for (const QJsonValue& r : elsewhere.requests()) {
            const QString auth = r.toObject().value("headers").toObject().value("authorization").toString();
            // Searches inside the header, since the token follows the word Bearer. The path is
            // shown if the check fails.
            QVERIFY2(!auth.contains(token), qPrintable(r.toObject().value("path").toString()));
        }

        pc.restart(m_service.baseUrl()); // the service that issued it still gets it back
        QVERIFY(pc.auth().state().isAuthenticated);
        QCOMPARE(pc.auth().state().accessToken.value_or(QString()), token);
    }

    void answerAfterSignOutWritesNothing() {
        Computer pc(m_service.baseUrl());
        QVERIFY(pc.signIn(m_people[0]));
        pc.goOffline(); // sign-out does not wait for a replay
        // Empties what sign-in may have cached, so that a row found later would come from the
        // delayed read.
        awaitTask(pc.services().offlineCache().clearCache());
        pc.goOnline();
        m_service.fault(
            QJsonObject{{"method", "GET"}, {"path", "/class"}, {"mode", "delay"}, {"delayMs", 1500}});
        auto read = pc.services().api().get(QStringLiteral("/class"));
        // Signing out before the request has arrived would test a different case, so the test
        // waits for it here.
        QTRY_VERIFY(!m_service.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/class")).isEmpty());
        QVERIFY(awaitTask(pc.auth().logout()));
        try {
            awaitTask(std::move(read));
        } catch (const std::exception&) {
        }
        // A school set while nobody is signed in; the last check expects that it was not written
        // to the settings.
        pc.services().school().setSchool(QJsonObject{{"schoolName", "Unity College"}});
        // Flushes and closes, so the file holds its final content before it is opened for
        // inspection.
        pc.stop();

        // What is on disk, read as the files hold it.
        const QString cache =
            QDir(pc.dataDir()).filePath(QString::fromLatin1(AppServices::kOfflineCacheFile));
        // Must be 0 and not -1, so the check also proves that the file opened and the table
        // exists.
        QCOMPARE(sqliteRows(cache, QStringLiteral("entries")), 0);
        // Starting again on the same folder repeats the check through the program's own loading
        // code.
        pc.start();
        QVERIFY(!pc.auth().state().isAuthenticated);
        QCOMPARE(pc.services().offlineCache().size(), 0);
        QVERIFY(!pc.services().settings().get(SchoolStore::kStorageKey));
    }

private:
    // One service for the whole class. offline() and online() stop and start it, so tests using
    // them must bring it back before they end.
    ServiceProcess m_service;
    QList<DemoAccount> m_people;
};

QTEST_MAIN(TestSessionLive)
#include "test_session_live.moc"
