#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/local_settings.h"
#include "core/mutation_queue.h"
#include "core/mutation_store.h"
#include "core/school_store.h"
#include "support/core_harness.h"
#include "support/fake_network_status.h"
#include "support/log_lines.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace zentrova;
using zentrova::test::CoreHarness;
using zentrova::test::failureOf;
using zentrova::test::FakeNetworkStatus;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ScriptedTransport;

Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)
Q_DECLARE_METATYPE(zentrova::MutationStatus)

namespace {

// The fields follow from n, so a test can name a write by its number: write(2) posts {"n":2} to
// /w/2 for entity-2. An undefined payload asks for that default body, while a null payload is
// passed on as it is and means no body.
MutationDescriptor write(int n, QJsonValue payload = QJsonValue::Undefined) {
    MutationDescriptor d;
    d.feature = QStringLiteral("attendance");
    d.operation = QStringLiteral("RECORD");
    d.method = "POST";
    d.path = QStringLiteral("/w/%1").arg(n);
    d.payload = payload.isUndefined() ? QJsonValue(QJsonObject{{"n", n}}) : payload;
    d.entityId = QStringLiteral("entity-%1").arg(n);
    d.displaySnapshot = QJsonObject{{"label", QStringLiteral("register %1").arg(n)}};
    return d;
}

QByteArray keyOf(const HttpRequest& r) {
    return ScriptedTransport::header(r, "Idempotency-Key");
}

// Runs SQL on the queue file beside the running services (WAL lets both connections in).
void execOnQueueFile(const QString& dataDir, const QString& sql) {
    const QString name = QStringLiteral("test-queue-edit");
    {
        // The inner block ends the life of db and q before removeDatabase is called. Qt warns
        // about a connection that is still in use if they outlive that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(dataDir).filePath(QString::fromLatin1(MutationStore::kFileName)));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList pathsOf(const MutationQueue& queue) {
    QStringList paths;
    for (const QueuedMutation& m : queue.state().mutations)
        paths << m.path;
    return paths;
}

} // namespace

class TestMutationQueue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Has to come before init creates the first harness, so that the standard folders already
        // point to the test locations and not to the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        zentrova::test::seeLogLinesAsPrinted();
    }
    void init() {
        AppServicesOptions options;
        // The services get a pointer, so network must outlive them. It is declared before h and
        // therefore destroyed after it.
        options.networkStatus = &network;
        h = std::make_unique<CoreHarness>(options);
        // A restored session loads the settings in the background.
        h->transport().setAnswer(
            "GET", "/school-settings",
            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"noOfCa", 2}}}}));
    }
    void cleanup() { h.reset(); }

    void sentWriteCarriesKeyAndIsNotQueued();
    void refusalIsRaisedNotQueued_data();
    void refusalIsRaisedNotQueued();
    void unansweredWriteIsQueuedDurably();
    void liveWriteIsNeverQueued();
    void firstAttemptInAnotherFormKeepsTheKey();
    void payloadSurvivesRestart_data();
    void payloadSurvivesRestart();
    void replayOfThree_data();
    void replayOfThree();
    void failedWaitsForRetryOrDiscard();
    void replayGuardAndWritesQueuedDuringReplay();
    void storedSyncingIsReplayed();
    void acceptedRowIsNotReplayed();
    void legacyRecordMovesIntoTable();
    void damagedRowIsKeptAside();
    void unavailableDatabaseRaisesInsteadOfQueueing();
    void logoutReplaysThenClears_data();
    void logoutReplaysThenClears();

private:
    MutationQueue& queue() { return h->services().queue(); }
    // Makes one write that goes unanswered: its POST gets the scripted network error, and run then
    // queues it. The transport records this first attempt too, so a test that counts replayed
    // requests has to call clearRecords in between.
    RunResult queueOffline(int n, QJsonValue payload = QJsonValue::Undefined) {
        h->transport().enqueue("POST", QStringLiteral("/w/%1").arg(n), ScriptedAnswer::networkError());
        return QCoro::waitFor(queue().run(write(n, payload)));
    }

    FakeNetworkStatus network;
    std::unique_ptr<CoreHarness> h;
};

void TestMutationQueue::sentWriteCarriesKeyAndIsNotQueued() {
    h->transport().enqueue("POST", "/w/1",
                           ScriptedAnswer::json(201, QJsonObject{{"data", QJsonObject{{"_id", "x"}}}}));
    const RunResult result = QCoro::waitFor(queue().run(write(1)));
    QVERIFY(!result.pending);
    QVERIFY(result.response);
    QCOMPARE(result.response->status, 201);
    QCOMPARE(result.response->data["data"]["_id"].toString(), QStringLiteral("x"));
    QVERIFY(queue().state().mutations.isEmpty());

    const HttpRequest sent = h->transport().requests().constLast();
    QCOMPARE(sent.body.value_or(QByteArray()), QByteArray(R"({"n":1})"));
    // A text that isn't a UUID parses to null here, so the two conditions together demand a
    // random, version 4 key.
    const QUuid key(QString::fromLatin1(keyOf(sent)));
    QVERIFY2(!key.isNull() && key.version() == QUuid::Random, keyOf(sent).constData());
}

void TestMutationQueue::refusalIsRaisedNotQueued_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("bad request") << 400;
    QTest::newRow("unauthorized, no renewal possible") << 401;
    QTest::newRow("server error") << 503;
}

// An answer with an error status settles the write, even a 503: the error is raised to the caller
// and nothing is kept for later. This test doesn't sign in, so the 401 has no session to renew and
// reaches the caller like the other two.
void TestMutationQueue::refusalIsRaisedNotQueued() {
    QFETCH(int, status);
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(status, QJsonObject{{"message", "No."}}));
    const auto failure = failureOf(queue().run(write(1)));
    QVERIFY(failure);
    QCOMPARE(failure->status(), status);
    QCOMPARE(failure->serviceMessage(), QStringLiteral("No."));
    QVERIFY(queue().state().mutations.isEmpty());
    h->restart();
    QVERIFY(queue().state().mutations.isEmpty());
}

void TestMutationQueue::unansweredWriteIsQueuedDurably() {
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const RunResult result = queueOffline(1);
    QVERIFY(result.pending);
    QCOMPARE(result.data, write(1).displaySnapshot);
    QVERIFY(!result.response);
    QVERIFY2(QRegularExpression(QStringLiteral("^offline-mut-\\d{13}-[a-z0-9]{1,5}$"))
                 .match(result.localId)
                 .hasMatch(),
             qPrintable(result.localId));
    // Splitting at the hyphens gives offline, mut, the time and the suffix, so section 2 is the
    // time: offline-mut-1700000000000-abcde yields 1700000000000. It has to lie between the start
    // of the test and now.
    const qint64 ms = result.localId.section(QLatin1Char('-'), 2, 2).toLongLong();
    QVERIFY(ms >= before.toMSecsSinceEpoch() && ms <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(queue().getPendingCount(), 1);
    const QByteArray firstKey = keyOf(h->transport().requests().constLast());

    // A new process on the same folder sees the same mutation, key included.
    h->restart();
    QCOMPARE(queue().state().mutations.size(), 1);
    const QueuedMutation m = queue().state().mutations.first();
    QCOMPARE(m.localId, result.localId);
    QCOMPARE(m.feature, QStringLiteral("attendance"));
    QCOMPARE(m.operation, QStringLiteral("RECORD"));
    QCOMPARE(m.method, QByteArray("POST"));
    QCOMPARE(m.path, QStringLiteral("/w/1"));
    QCOMPARE(m.entityId, std::optional<QString>(QStringLiteral("entity-1")));
    QCOMPARE(m.displaySnapshot, write(1).displaySnapshot);
    QCOMPARE(m.status, MutationStatus::Pending);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                .match(m.createdAt)
                .hasMatch());
    // The key on disk is the one the failed attempt has already sent. That attempt may have
    // reached the server with just the answer lost, and the same key lets a server recognise the
    // replay instead of recording the write twice.
    QCOMPARE(m.idempotencyKey.toLatin1(), firstKey);

    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    const ReplayCounts counts = QCoro::waitFor(queue().processQueue(h->api()));
    QCOMPARE(counts.success, 1);
    QCOMPARE(keyOf(h->transport().requests().constLast()), firstKey);
    QVERIFY(queue().state().mutations.isEmpty());
    // A mutation that was sent must be gone from the file as well, or the next start would send it
    // again.
    h->restart();
    QVERIFY(queue().state().mutations.isEmpty());
}

// The live flag keeps a write out of the queue. The two scripted answers are used in order: the
// first run gets the 200, the second the network error.
void TestMutationQueue::liveWriteIsNeverQueued() {
    MutationDescriptor live = write(1);
    live.live = true;
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::networkError());
    const RunResult sent = QCoro::waitFor(queue().run(live));
    QVERIFY(!sent.pending);
    const QByteArray firstKey = keyOf(h->transport().requests().constLast());
    QVERIFY(!firstKey.isEmpty());

    // No answer: raised like a read, nothing kept, and every attempt has its own key.
    const auto failure = failureOf(queue().run(live));
    QVERIFY(failure);
    QVERIFY(failure->isNoAnswer());
    QVERIFY(queue().state().mutations.isEmpty());
    QVERIFY(keyOf(h->transport().requests().constLast()) != firstKey);
    h->restart();
    QVERIFY(queue().state().mutations.isEmpty());
}

void TestMutationQueue::firstAttemptInAnotherFormKeepsTheKey() {
    // Sent as PATCH /w/1?status=x with a body; queued in the descriptor's own form, under the same key.
    ApiRequest online("PATCH", QStringLiteral("/w/1"), {{QStringLiteral("status"), QStringLiteral("x")}});
    online.withJson(QJsonObject());
    h->transport().enqueue("PATCH", "/w/1", ScriptedAnswer::networkError());
    // The sender from sendAs shapes the first attempt, so the answer is scripted under PATCH. The
    // stored mutation keeps the POST of write(1), which is the form a replay would use.
    const RunResult queued =
        QCoro::waitFor(queue().run(write(1), MutationQueue::sendAs(h->services().api(), online)));
    QVERIFY(queued.pending);
    const HttpRequest first = h->transport().requests().constLast();
    QCOMPARE(first.url.query(), QStringLiteral("status=x"));
    QCOMPARE(QString::fromUtf8(keyOf(first)), queue().state().mutations.constFirst().idempotencyKey);
    QCOMPARE(queue().state().mutations.constFirst().method, QByteArray("POST"));
}

void TestMutationQueue::payloadSurvivesRestart_data() {
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<QByteArray>("body"); // empty: none sent
    // QJsonObject keeps its keys sorted, so ok comes before score in the body although it is
    // written second here.
    QTest::newRow("record") << QJsonValue(QJsonObject{{"score", 7.5}, {"ok", true}})
                            << QByteArray(R"({"ok":true,"score":7.5})");
    QTest::newRow("list") << QJsonValue(QJsonArray{1, "two", QJsonValue::Null})
                          << QByteArray(R"([1,"two",null])");
    QTest::newRow("text") << QJsonValue(QStringLiteral("plain ünïcode")) << QByteArray("plain ünïcode");
    // A null payload means that no body is sent, unlike the null inside the list above, which is
    // part of the body.
    QTest::newRow("none") << QJsonValue(QJsonValue::Null) << QByteArray();
}

void TestMutationQueue::payloadSurvivesRestart() {
    QFETCH(QJsonValue, payload);
    QFETCH(QByteArray, body);
    MutationDescriptor d = write(1);
    d.payload = payload;
    d.displaySnapshot = QJsonValue::Undefined;
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::networkError());
    QVERIFY(QCoro::waitFor(queue().run(d)).pending);
    // Restarting before the replay means that the body is built from what the file holds, not from
    // the descriptor in memory.
    h->restart();
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    QCOMPARE(QCoro::waitFor(queue().processQueue(h->api())).success, 1);
    const HttpRequest replayed = h->transport().requests().constLast();
    QCOMPARE(replayed.body.value_or(QByteArray()), body);
    // value_or makes a missing body look like an empty one, so whether there is a body is compared
    // separately.
    QCOMPARE(replayed.body.has_value(), !body.isEmpty());
}

// Three writes are replayed and the answer to the second varies. A refusal marks it failed and the
// replay goes on to the third. A missing answer leaves it pending and ends the replay, so the
// third isn't tried and keeps its place behind it.
void TestMutationQueue::replayOfThree_data() {
    QTest::addColumn<ScriptedAnswer>("second");
    QTest::addColumn<MutationStatus>("secondStatus");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<bool>("thirdSent");
    QTest::addColumn<int>("failed");

    QTest::newRow("refused with a message")
        << ScriptedAnswer::json(422, QJsonObject{{"message", "Class is closed"}}) << MutationStatus::Failed
        << "Class is closed" << true << 1;
    // Without a message in the answer, the stored error is built from the status, here "Rejected
    // by server (400)". The 500 below does have a JSON body, but no message field in it, and is
    // treated the same way.
    QTest::newRow("bare 400") << ScriptedAnswer::text(400, "") << MutationStatus::Failed
                              << "Rejected by server (400)" << true << 1;
    QTest::newRow("server error without message")
        << ScriptedAnswer::json(500, QJsonObject{{"error", "x"}}) << MutationStatus::Failed
        << "Rejected by server (500)" << true << 1;
    QTest::newRow("connection drops")
        << ScriptedAnswer::networkError() << MutationStatus::Pending << QString() << false << 0;
    // With a session, a 401 leads to an attempt to renew the token first. That renewal gets no
    // answer here, so it stays open whether the write would be accepted, and it is kept as pending
    // instead of failed. This is why the test signs in.
    QTest::newRow("401, renewal without answer")
        << ScriptedAnswer::json(401, QJsonObject{{"message", "jwt expired"}}) << MutationStatus::Pending
        << QString() << false << 0;
}

void TestMutationQueue::replayOfThree() {
    QFETCH(ScriptedAnswer, second);
    QFETCH(MutationStatus, secondStatus);
    QFETCH(QString, errorMessage);
    QFETCH(bool, thirdSent);
    QFETCH(int, failed);

    h->signIn();
    for (int n = 1; n <= 3; ++n)
        QVERIFY(queueOffline(n).pending);
    h->transport().clearRecords();

    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(201, QJsonObject{}));
    h->transport().enqueue("POST", "/w/2", second);
    h->transport().enqueue("POST", "/w/3", ScriptedAnswer::json(201, QJsonObject{}));
    h->transport().enqueue("GET", "/staff/refresh-access-token", ScriptedAnswer::networkError());
    const ReplayCounts counts = QCoro::waitFor(queue().processQueue(h->api()));

    QCOMPARE(counts.success, thirdSent ? 2 : 1);
    QCOMPARE(counts.failed, failed);
    QCOMPARE(h->transport().count("POST", "/w/3"), thirdSent ? 1 : 0);
    const QStringList expected = thirdSent ? QStringList{"/w/2"} : QStringList{"/w/2", "/w/3"};
    QCOMPARE(pathsOf(queue()), expected);
    QVERIFY(!queue().state().isSyncing);

    for (int restarted = 0; restarted < 2; ++restarted) {
        const QueuedMutation& m = queue().state().mutations.first();
        QCOMPARE(m.status, secondStatus);
        QCOMPARE(m.errorMessage.value_or(QString()), errorMessage);
        if (!thirdSent) {
            QCOMPARE(queue().state().mutations.at(1).status, MutationStatus::Pending);
            // Marked as being sent while the second was in flight, then not sent: not in doubt later.
            QVERIFY(!queue().state().mutations.at(1).inDoubt);
        }
        QCOMPARE(queue().getPendingCount(), thirdSent && secondStatus == MutationStatus::Failed ? 0 : 2);
        h->restart();
        QCOMPARE(pathsOf(queue()), expected);
    }
}

void TestMutationQueue::failedWaitsForRetryOrDiscard() {
    for (int n = 1; n <= 2; ++n)
        queueOffline(n);
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(400, QJsonObject{{"message", "Duplicate"}}));
    h->transport().enqueue("POST", "/w/2", ScriptedAnswer::json(400, QJsonObject{{"message", "Duplicate"}}));
    QCOMPARE(QCoro::waitFor(queue().processQueue(h->api())).failed, 2);
    QCOMPARE(queue().getPendingCount(), 0);
    const QString first = queue().state().mutations.at(0).localId;
    const QString second = queue().state().mutations.at(1).localId;
    const QString key = queue().state().mutations.at(0).idempotencyKey;

    // Refused mutations are not replayed until the user retries them.
    h->transport().clearRecords();
    const ReplayCounts none = QCoro::waitFor(queue().processQueue(h->api()));
    QCOMPARE(none.success + none.failed, 0);
    QVERIFY(h->transport().requests().isEmpty());

    // Retry and removal must reach the file too. After the restart one entry is left, pending
    // again, without its error text and still under its first key.
    queue().retryMutation(first);
    queue().removeMutation(second);
    h->restart();
    QCOMPARE(queue().state().mutations.size(), 1);
    QCOMPARE(queue().state().mutations.first().status, MutationStatus::Pending);
    QVERIFY(!queue().state().mutations.first().errorMessage);
    QCOMPARE(queue().getPendingCount(), 1);

    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    QCOMPARE(QCoro::waitFor(queue().processQueue(h->api())).success, 1);
    QCOMPARE(keyOf(h->transport().requests().constLast()), key.toLatin1());
    QCOMPARE(h->transport().count("POST", "/w/2"), 0);
}

void TestMutationQueue::replayGuardAndWritesQueuedDuringReplay() {
    queueOffline(1);
    h->transport().clearRecords();
    // The held answer keeps the replay waiting in the middle of /w/1, so the test can look at the
    // syncing state and call the queue again meanwhile.
    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}).held());
    // The task starts to run as soon as it is created. Waiting for it here would block on the held
    // answer, so that is done after releaseAll.
    QCoro::Task<ReplayCounts> replay = queue().processQueue(h->api());
    QTRY_COMPARE(h->transport().heldCount(), 1);
    QVERIFY(queue().state().isSyncing);
    QCOMPARE(queue().state().mutations.first().status, MutationStatus::Syncing);

    // A second replay during the first returns zero counts and sends nothing, so /w/1 can't go out
    // twice.
    const ReplayCounts refused = QCoro::waitFor(queue().processQueue(h->api()));
    QCOMPARE(refused.success + refused.failed, 0);
    QCOMPARE(h->transport().requests().size(), 1);

    QVERIFY(queueOffline(2).pending); // made while the replay runs: waits for the next one
    h->transport().releaseAll();
    const ReplayCounts counts = QCoro::waitFor(replay);
    QCOMPARE(counts.success, 1);
    QCOMPARE(pathsOf(queue()), QStringList{"/w/2"});
    QCOMPARE(h->transport().count("POST", "/w/2"), 1); // its own first attempt only
    QVERIFY(!queue().state().isSyncing);

    h->transport().enqueue("POST", "/w/2", ScriptedAnswer::json(200, QJsonObject{}));
    QCOMPARE(QCoro::waitFor(queue().processQueue(h->api())).success, 1);
    QVERIFY(queue().state().mutations.isEmpty());
}

void TestMutationQueue::storedSyncingIsReplayed() {
    queueOffline(1);
    queueOffline(2);
    // Puts the file into the state left by a process that stopped in the middle of a replay. The
    // pattern finds the row by the path inside its stored record.
    execOnQueueFile(h->dataDir(),
                    QStringLiteral("UPDATE mutations SET status = 'SYNCING' WHERE record LIKE '%/w/1%'"));
    h->restart();
    QCOMPARE(pathsOf(queue()), (QStringList{"/w/1", "/w/2"}));
    QVERIFY(!queue().state().isSyncing);
    // A stored SYNCING counts as pending after a start. Taken literally, the row would wait for a
    // replay that ended with the old process.
    QCOMPARE(queue().getPendingCount(), 2);
    h->transport().clearRecords();
    h->transport().setAnswer("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().setAnswer("POST", "/w/2", ScriptedAnswer::json(200, QJsonObject{}));
    QCOMPARE(QCoro::waitFor(queue().processQueue(h->api())).success, 2);
    QCOMPARE(h->transport().requests().first().url.path(), QStringLiteral("/api/v1/w/1"));
}

// A replay records a write as accepted when it sends the next one and removes the row later; a process
// stopped in between leaves the row behind.
void TestMutationQueue::acceptedRowIsNotReplayed() {
    queueOffline(1);
    queueOffline(2);
    execOnQueueFile(h->dataDir(),
                    QStringLiteral("UPDATE mutations SET status = 'ACCEPTED' WHERE record LIKE '%/w/1%'"));
    execOnQueueFile(h->dataDir(),
                    QStringLiteral("UPDATE mutations SET status = 'SYNCING', send_started_at = 0 "
                                   "WHERE record LIKE '%/w/2%'"));
    for (int restarted = 0; restarted < 2; ++restarted) {
        h->restart();
        QCOMPARE(pathsOf(queue()), QStringList{"/w/2"});
        QVERIFY(queue().state().mutations.first().inDoubt);
    }
    h->transport().clearRecords();
    h->transport().setAnswer("POST", "/w/2", ScriptedAnswer::json(200, QJsonObject{}));
    QCOMPARE(QCoro::waitFor(queue().processQueue(h->api())).success, 1);
    QCOMPARE(h->transport().count("POST", "/w/1"), 0);
}

void TestMutationQueue::legacyRecordMovesIntoTable() {
    queueOffline(1); // already in the table: stays first
    // Entries in the old form have no idempotency key. This one also has a lower-case method and
    // some null fields; the checks below expect POST and a newly made key.
    const QJsonObject legacyA{{"localId", "offline-mut-1700000000000-abcde"},
                              {"feature", "fees"},
                              {"operation", "CREATE"},
                              {"method", "post"},
                              {"path", "/schoolfees/create"},
                              {"payload", QJsonObject{{"amount", 5000}}},
                              {"entityId", QJsonValue::Null},
                              {"displaySnapshot", QJsonValue::Null},
                              {"createdAt", "2023-11-14T22:13:20.000Z"},
                              {"status", "SYNCING"},
                              {"errorMessage", QJsonValue::Null}};
    // Lacks payload, entityId and displaySnapshot altogether, which doesn't make it unreadable.
    // Its failed status and error text are taken over.
    const QJsonObject legacyB{{"localId", "offline-mut-1700000000001-fghij"},
                              {"feature", "students"},
                              {"operation", "UPDATE"},
                              {"method", "PUT"},
                              {"path", "/student/s1"},
                              {"status", "FAILED"},
                              {"errorMessage", "Rejected by server (400)"},
                              {"createdAt", "2023-11-14T22:13:21.000Z"}};
    // Two of the four entries can't be read: a bare string, and an object with nothing but a
    // feature. They must not keep the other two from moving.
    const QJsonArray list{legacyA, QStringLiteral("garbage"), legacyB, QJsonObject{{"feature", "general"}}};
    QVERIFY(h->services().settings().writeRecord(MutationQueue::kLegacyStorageKey, {{"mutations", list}}));

    // One ignoreMessage covers one message, so two unreadable entries need two calls. An expected
    // message that doesn't appear fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read.*kept aside"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read.*kept aside"));
    h->restart();
    QCOMPARE(pathsOf(queue()), (QStringList{"/w/1", "/schoolfees/create", "/student/s1"}));
    QVERIFY(!h->services().settings().get(MutationQueue::kLegacyStorageKey));
    QCOMPARE(queue().damagedCount(), 2);
    const QueuedMutation& a = queue().state().mutations.at(1);
    QCOMPARE(a.localId, QStringLiteral("offline-mut-1700000000000-abcde"));
    QCOMPARE(a.method, QByteArray("POST"));
    QCOMPARE(a.status, MutationStatus::Pending); // was mid-replay when the old release stopped
    QVERIFY(!QUuid(a.idempotencyKey).isNull());
    QCOMPARE(queue().state().mutations.at(2).status, MutationStatus::Failed);
    QCOMPARE(queue().state().mutations.at(2).errorMessage,
             std::optional<QString>("Rejected by server (400)"));

    // An interrupted migration (record still there) runs again without duplicates.
    QVERIFY(h->services().settings().writeRecord(MutationQueue::kLegacyStorageKey,
                                                 {{"mutations", QJsonArray{legacyA, legacyB}}}));
    // legacyA carries no key, so importing it a second time would give it a new one. An unchanged
    // key shows that the row already in the table was kept.
    const QString key = queue().state().mutations.at(1).idempotencyKey;
    h->restart();
    QCOMPARE(pathsOf(queue()), (QStringList{"/w/1", "/schoolfees/create", "/student/s1"}));
    QCOMPARE(queue().state().mutations.at(1).idempotencyKey, key);
    QVERIFY(!h->services().settings().get(MutationQueue::kLegacyStorageKey));
}

void TestMutationQueue::damagedRowIsKeptAside() {
    for (int n = 1; n <= 3; ++n)
        queueOffline(n);
    // Breaks the JSON of the second record off in the middle of a word, so it can't be parsed. The
    // rows before and after it must still load, in their order.
    execOnQueueFile(
        h->dataDir(),
        QStringLiteral("UPDATE mutations SET record = '{\"path\": tru' WHERE record LIKE '%/w/2%'"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read.*kept aside"));
    h->restart();
    QCOMPARE(pathsOf(queue()), (QStringList{"/w/1", "/w/3"}));
    QCOMPARE(queue().damagedCount(), 1);
    h->restart(); // moved once, not again
    QCOMPARE(pathsOf(queue()), (QStringList{"/w/1", "/w/3"}));
    QCOMPARE(queue().damagedCount(), 1);
    queue().clearQueue(); // sign-out leaves nothing of the session behind
    QCOMPARE(queue().damagedCount(), 0);
}

void TestMutationQueue::unavailableDatabaseRaisesInsteadOfQueueing() {
    // A folder where the database file should be: it cannot be opened.
    const QString path = QDir(h->dataDir()).filePath(QString::fromLatin1(MutationStore::kFileName));
    h->restart(); // make sure the current services let go of the file first
    QVERIFY(QFile::remove(path));
    // SQLite puts these two files beside a database in WAL mode. They may be gone already, so the
    // results aren't checked.
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QVERIFY(QDir().mkpath(path));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Queue database unavailable"));
    h->restart();
    QVERIFY(!queue().isPersistent());

    h->transport().enqueue("POST", "/w/1", ScriptedAnswer::networkError());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not queued"));
    // With nowhere to store the write, run raises the failure instead of returning a pending
    // result, which would promise a replay that a restart would lose.
    const auto failure = failureOf(queue().run(write(1)));
    QVERIFY(failure);
    QVERIFY(!failure->hasResponse());
    QVERIFY(queue().state().mutations.isEmpty());
}

void TestMutationQueue::logoutReplaysThenClears_data() {
    QTest::addColumn<bool>("offline");
    QTest::newRow("online: replayed first") << false;
    QTest::newRow("offline: discarded") << true;
}

// Signing out leaves an empty queue in both rows; the offline mode decides whether the writes are
// tried first. The 400 for /w/2 shows that a write refused in this last replay is dropped as well
// and doesn't wait for a retry.
void TestMutationQueue::logoutReplaysThenClears() {
    QFETCH(bool, offline);
    h->signIn();
    queueOffline(1);
    queueOffline(2);
    h->services().school().setOfflineMode(offline);
    h->transport().clearRecords();
    h->transport().setAnswer("POST", "/w/1", ScriptedAnswer::json(200, QJsonObject{}));
    h->transport().setAnswer("POST", "/w/2", ScriptedAnswer::json(400, QJsonObject{}));
    QCoro::waitFor(h->services().auth().logout());

    QCOMPARE(h->transport().count("POST", "/w/1"), offline ? 0 : 1);
    QCOMPARE(h->transport().count("POST", "/w/2"), offline ? 0 : 1);
    QVERIFY(queue().state().mutations.isEmpty());
    h->restart();
    QVERIFY(queue().state().mutations.isEmpty());
}

// Runs on a QCoreApplication, whose event loop the awaited tasks and the QTRY_COMPARE above need.
QTEST_GUILESS_MAIN(TestMutationQueue)
#include "test_mutation_queue.moc"
