#include "core/local_settings.h"
#include "core/offline_cache.h"

#include "support/log_lines.h"
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using zentrova::CacheEntry;
using zentrova::LocalSettings;
using zentrova::OfflineCache;

namespace {

// A key is the path, a colon and the request parameters as JSON, and exact lookups need the whole
// string.
const QString kStudentKey = QStringLiteral("/student:{\"limit\":500}");

// The text is wrapped in an array so that bare values parse as well: "[1]" becomes "[[1]]", whose
// element 0 is the list [1]. Text that does not parse yields an undefined value.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// What an earlier release left in the settings store for one cache key.
QString legacyEntry(const QJsonValue& data, const QString& cachedAt, const QString& endpoint) {
    // Migration is expected to carry all three fields over unchanged; legacyEntriesMigrate
    // compares each of them.
    const QJsonObject entry{{QStringLiteral("data"), data},
                            {QStringLiteral("cachedAt"), cachedAt},
                            {QStringLiteral("endpoint"), endpoint}};
    return QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

// One run of the program: a settings store and a loaded cache on the same two files.
struct Run {
    // Building a Run does not load the cache; a test calls load() or starts loadCache() itself. An
    // absolute cacheName is used as it stands, because QDir::filePath does not prefix absolute
    // paths.
    Run(const QString& dir, const QString& cacheName = QStringLiteral("zentrova-offline.sqlite"))
        : settings(QDir(dir).filePath(QStringLiteral("zentrova-settings.sqlite")))
        , cache(std::make_unique<OfflineCache>(QDir(dir).filePath(cacheName), settings)) {}
    // Blocks the test, but keeps an event loop turning until the coroutine has finished.
    void load() { QCoro::waitFor(cache->loadCache()); }

    // Declared before the cache, so it exists when the cache is built with it and is destroyed
    // after it.
    LocalSettings settings;
    // Held by pointer so that a test can destroy the cache early while the settings live on.
    std::unique_ptr<OfflineCache> cache;
};

// Plain SQL on the cache file through a connection of its own, as another process would.
bool execOn(const QString& path, const QStringList& statements) {
    bool ok = true;
    {
        // The connection and query live in an inner scope because removeDatabase warns if a
        // connection is still in use, and a warning would fail the test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        // After the first failure the remaining statements are skipped and the result stays false.
        for (const QString& statement : statements)
            ok = ok && query.exec(statement);
        db.close();
    }
    // Frees the connection name, so that the next call can register it again.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return ok;
}

// Cache times have millisecond resolution and a tie goes to the entry met first. Waiting for the
// clock text to change guarantees that the next put gets a later time than the previous one.
QString waitForNextMillisecond() {
    const QString start = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    while (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) == start)
        QThread::usleep(200);
    return start;
}

} // namespace

class TestOfflineCache : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Keeps standard locations apart from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        zentrova::test::seeLogLinesAsPrinted();
    }
    // Runs before each test function and each data row, since the setting lasts for one function
    // only. The pattern matches a warning with any text at all; announced messages are exempt.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    // Covers the different kinds of JSON value, because a body has to come back with its type as
    // well as its content.
    void restartServesPreviousRun_data() {
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("record") << json(
            R"({"data":{"students":[{"id":"s1","firstName":"Ada"}]},"message":"ok"})");
        QTest::newRow("list") << json(R"([{"id":1},{"id":2,"tags":["a","b"]}])");
        // The check mark lies outside ASCII, so the row also tests the text encoding on the way to
        // the file and back.
        QTest::newRow("text") << QJsonValue(QStringLiteral("<html>Bad gateway ✓</html>"));
        // A string body that starts like a list must return as the same string and must not be
        // parsed as JSON.
        QTest::newRow("text that looks like JSON") << QJsonValue(QStringLiteral("[1,2"));
        QTest::newRow("number") << QJsonValue(12.5);
        QTest::newRow("false") << QJsonValue(false);
        // A stored null is still a hit: the lookup must return an entry whose body is null, not
        // report a miss.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty list") << QJsonValue(QJsonArray());
    }
    void restartServesPreviousRun() {
        QFETCH(QJsonValue, body);
        QTemporaryDir dir;
        // UTC stamps of fixed width sort as text in the same order as the times they stand for, so
        // plain string comparison can bracket cachedAt.
        const QString before = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QString cachedAt;
        {
            Run run(dir.path());
            run.load();
            // The endpoint is passed with its query string but kept without it, as "/student".
            run.cache->putCached(kStudentKey, body, QStringLiteral("/student?session=2025"));
            const std::optional<CacheEntry> entry = run.cache->getCached(kStudentKey);
            QVERIFY(entry);
            QCOMPARE(entry->data, body);
            QCOMPARE(entry->endpoint, QStringLiteral("/student"));
            cachedAt = entry->cachedAt;
            QVERIFY(
                QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(cachedAt)
                    .hasMatch());
            QVERIFY(cachedAt >= before);
            QVERIFY(cachedAt <= QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            // Waits for the queued writes, so the comparison after it covers the stored form of
            // the body and not just the one in memory.
            QCoro::waitFor(run.cache->flush());
            QCOMPARE(run.cache->getCached(kStudentKey)->data, body); // now read back from the file
        }
        Run run(dir.path());
        QCOMPARE(run.cache->getCached(kStudentKey).has_value(), false); // nothing before loadCache
        run.load();
        QCOMPARE(run.cache->size(), 1);
        const std::optional<CacheEntry> entry = run.cache->getCached(kStudentKey);
        QVERIFY(entry);
        QCOMPARE(entry->data, body);
        QCOMPARE(entry->cachedAt, cachedAt);
        QCOMPARE(entry->endpoint, QStringLiteral("/student"));
        // The query is cut from the requested path too: "/student?page=2" becomes "/student" and
        // finds an entry stored for other parameters.
        QCOMPARE(run.cache->findApproximate(QStringLiteral("/student?page=2"))->data, body);
    }

    // Entries arrive as legacy keys (so their times can be chosen) and are met in key order.
    void findApproximate_data() {
        // Fields are split at the bar character, so keys and endpoints in these rows must not
        // contain one.
        QTest::addColumn<QStringList>("entries"); // key|endpoint|cachedAt
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // key of the entry found; empty: none
        const QString t8 = QStringLiteral("2026-01-31T08:15:00.000Z");
        const QString t9 = QStringLiteral("2026-01-31T09:15:00.000Z");
        const QString t9ms = QStringLiteral("2026-01-31T09:15:00.001Z");
        QTest::newRow("later of two wins")
            << QStringList{"/student:{\"a\":1}|/student|" + t8, "/student:{\"b\":1}|/student|" + t9}
            << "/student?page=2"
            << "/student:{\"b\":1}";
        // The mirror image of the row before: the newer entry now comes first, which shows that
        // time decides and not position.
        QTest::newRow("later wins when met first")
            << QStringList{"/student:{\"a\":1}|/student|" + t9, "/student:{\"b\":1}|/student|" + t8}
            << "/student"
            << "/student:{\"a\":1}";
        QTest::newRow("one millisecond is enough")
            << QStringList{"/student:{\"a\":1}|/student|" + t9, "/student:{\"b\":1}|/student|" + t9ms}
            << "/student"
            << "/student:{\"b\":1}";
        // A later entry replaces the candidate only if its time is strictly greater.
        QTest::newRow("equal times: first met wins")
            << QStringList{"/student:{\"a\":1}|/student|" + t9, "/student:{\"b\":1}|/student|" + t9}
            << "/student"
            << "/student:{\"a\":1}";
        // The path is cut at its first question mark, leaving "/student". The two newer entries
        // have endpoints that merely begin with that text, so they must not match.
        QTest::newRow("other endpoints ignored")
            << QStringList{"/students:{}|/students|" + t9, "/student/1:{}|/student/1|" + t9,
                           "/student:{}|/student|" + t8}
            << "/student?x=1?y=2"
            << "/student:{}";
        QTest::newRow("no entry for the path") << QStringList{"/student:{}|/student|" + t9} << "/staff"
                                               << "";
    }
    void findApproximate() {
        QFETCH(QStringList, entries);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        LocalSettings settings{QString()};
        for (const QString& line : entries) {
            const QStringList f = line.split(QLatin1Char('|'));
            // Each entry stores its own key as its body, so the body that comes back tells which
            // entry was chosen.
            settings.set(QStringLiteral("zentrova-cache:") + f[0], legacyEntry(f[0], f[2], f[1]));
        }
        OfflineCache cache(QString(), settings);
        QCoro::waitFor(cache.loadCache());
        // Confirms that every row entry was taken over, so a later miss cannot be blamed on
        // migration.
        QCOMPARE(cache.size(), entries.size());
        const std::optional<CacheEntry> found = cache.findApproximate(path);
        // An empty string stands for "nothing found" on both sides of the comparison.
        QCOMPARE(found ? found->data.toString() : QString(), expected);
        // An approximate hit must not create or answer an exact key.
        QCOMPARE(cache.getCached(path + QStringLiteral(":{}")).has_value(), false);
    }

    // Page 1 is written, then page 2, then page 1 again, each in a later millisecond. The path
    // lookup follows the newest time at each step, and the order must survive a restart.
    void laterPutWinsAcrossRestart() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(QStringLiteral("/student:{\"page\":1}"), json(R"({"n":1})"), "/student");
            // Without this pause both entries could carry the same time, and page 1, met first,
            // would win over page 2.
            waitForNextMillisecond();
            run.cache->putCached(QStringLiteral("/student:{\"page\":2}"), json(R"({"n":2})"), "/student");
            QCOMPARE(run.cache->findApproximate(QStringLiteral("/student?page=7"))->data, json(R"({"n":2})"));
            // A key written again keeps its place but takes the new time.
            waitForNextMillisecond();
            run.cache->putCached(QStringLiteral("/student:{\"page\":1}"), json(R"({"n":3})"), "/student");
            QCOMPARE(run.cache->findApproximate(QStringLiteral("/student"))->data, json(R"({"n":3})"));
        }
        Run run(dir.path());
        run.load();
        // The times were stored with the bodies, so the rewritten page 1 is still the newest
        // entry.
        QCOMPARE(run.cache->findApproximate(QStringLiteral("/student?page=7"))->data, json(R"({"n":3})"));
        QCOMPARE(run.cache->getCached(QStringLiteral("/student:{\"page\":7}")).has_value(), false);
    }

    // Lookups made between writes see every write: a key moved to another endpoint, a clear, a new entry.
    void findApproximateFollowsWrites() {
        LocalSettings settings{QString()};
        OfflineCache cache(QString(), settings);
        QCoro::waitFor(cache.loadCache());
        cache.putCached(QStringLiteral("/student:{\"a\":1}"), json(R"({"n":1})"), "/student");
        waitForNextMillisecond();
        cache.putCached(QStringLiteral("/shared:{}"), json(R"({"n":2})"), "/student?page=2");
        QCOMPARE(cache.findApproximate(QStringLiteral("/student"))->data, json(R"({"n":2})"));
        QVERIFY(!cache.findApproximate(QStringLiteral("/staff")));

        waitForNextMillisecond();
        cache.putCached(QStringLiteral("/shared:{}"), json(R"({"n":3})"), "/staff");
        QCOMPARE(cache.findApproximate(QStringLiteral("/student"))->data, json(R"({"n":1})"));
        QCOMPARE(cache.findApproximate(QStringLiteral("/staff"))->data, json(R"({"n":3})"));

        QCoro::waitFor(cache.clearCache());
        QVERIFY(!cache.findApproximate(QStringLiteral("/student")));
        cache.putCached(QStringLiteral("/student:{\"b\":1}"), json(R"({"n":4})"), "/student");
        QCOMPARE(cache.findApproximate(QStringLiteral("/student"))->data, json(R"({"n":4})"));
    }

    // The file orders keys by their UTF-8 bytes: "！" (U+FF01) before "😀", which QString orders the other
    // way.
    void keysInAnyScriptFoundAfterRestart() {
        QTemporaryDir dir;
        // In UTF-8 the first key's character starts with byte EF and the emoji with F0, but in
        // UTF-16 the emoji's leading surrogate D83D sorts before FF01. A sorted search that mixed
        // the two orders would miss keys that exist.
        const QStringList keys{QStringLiteral("/a:{\"q\":\"！\"}"), QStringLiteral("/a:{\"q\":\"😀\"}"),
                               QStringLiteral("/a:{\"q\":\"z\"}"), QStringLiteral("/a:{\"q\":\"é\"}")};
        {
            Run run(dir.path());
            run.load();
            for (const QString& key : keys)
                run.cache->putCached(key, key, QStringLiteral("/a"));
        }
        Run run(dir.path());
        run.load();
        for (const QString& key : keys) {
            const std::optional<CacheEntry> entry = run.cache->getCached(key);
            QVERIFY2(entry, qPrintable(key));
            QCOMPARE(entry->data, QJsonValue(key));
        }
        // Rewriting a loaded key must find its existing place; a failed search would add a fifth
        // entry.
        run.cache->putCached(keys[1], QStringLiteral("again"), QStringLiteral("/a"));
        QCOMPARE(run.cache->size(), keys.size());
    }

    // Checks what happens when a key is in both stores, only in the settings, or present there
    // with an empty value.
    void legacyEntriesMigrate() {
        QTemporaryDir dir;
        const QString t = QStringLiteral("2025-12-01T10:00:00.000Z");
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(QStringLiteral("/a:{}"), QStringLiteral("from database"),
                                 QStringLiteral("/a"));
            QCoro::waitFor(run.cache->flush());
            // Set after this run has loaded, so the old keys are first met at the next start. This
            // one competes with an entry already in the database.
            run.settings.set(QStringLiteral("zentrova-cache:/a:{}"), legacyEntry("legacy a", t, "/a"));
            run.settings.set(QStringLiteral("zentrova-cache:/b:{\"limit\":5}"),
                             legacyEntry("legacy b", t, "/b"));
            // An empty value is no entry, yet its key is expected to be removed with the others
            // and without a warning.
            run.settings.set(QStringLiteral("zentrova-cache:/c:{}"), QString());
            // Lacks the cache prefix, so migration must leave it alone.
            run.settings.set(QStringLiteral("zentrova-school-store"), QStringLiteral("{}"));
        }
        {
            Run run(dir.path());
            run.load();
            // Only /a and /b count. For /a the database copy wins over the old one.
            QCOMPARE(run.cache->size(), 2);
            QCOMPARE(run.cache->getCached(QStringLiteral("/a:{}"))->data, QJsonValue("from database"));
            const std::optional<CacheEntry> b = run.cache->getCached(QStringLiteral("/b:{\"limit\":5}"));
            QVERIFY(b);
            QCOMPARE(b->data, QJsonValue("legacy b"));
            QCOMPARE(b->cachedAt, t);
            QCOMPARE(b->endpoint, QStringLiteral("/b"));
            // All the old keys are gone, including the one that lost to the database and the empty
            // one.
            QCOMPARE(run.settings.keysWithPrefix(QStringLiteral("zentrova-cache:")), QStringList());
            QCOMPARE(run.settings.get(QStringLiteral("zentrova-school-store")), QStringLiteral("{}"));
        }
        Run run(dir.path()); // the migrated entry now lives in the database
        run.load();
        QCOMPARE(run.cache->getCached(QStringLiteral("/b:{\"limit\":5}"))->data, QJsonValue("legacy b"));
    }

    // Keys are met in order, so /1 is moved, /2 fails to parse and /3 is not reached in that run.
    void unparseableLegacyEntryEndsMigration() {
        QTemporaryDir dir;
        const QString t = QStringLiteral("2025-12-01T10:00:00.000Z");
        {
            // Opened alone, on the file name that Run uses, and closed again before the first Run
            // starts.
            LocalSettings settings(dir.filePath(QStringLiteral("zentrova-settings.sqlite")));
            settings.set(QStringLiteral("zentrova-cache:/1:{}"), legacyEntry("one", t, "/1"));
            settings.set(QStringLiteral("zentrova-cache:/2:{}"), QStringLiteral("{\"data\":"));
            settings.set(QStringLiteral("zentrova-cache:/3:{}"), legacyEntry("three", t, "/3"));
        }
        {
            Run run(dir.path());
            run.load(); // silently: no warning expected
            QCOMPARE(run.cache->getCached(QStringLiteral("/1:{}"))->data, QJsonValue("one"));
            QVERIFY(!run.cache->getCached(QStringLiteral("/2:{}")));
            QVERIFY(!run.cache->getCached(QStringLiteral("/3:{}")));
            // The moved key and the broken one have been removed; /3 stays in the settings for the
            // next start.
            QCOMPARE(run.settings.keysWithPrefix(QStringLiteral("zentrova-cache:")),
                     QStringList{QStringLiteral("zentrova-cache:/3:{}")});
        }
        Run run(dir.path()); // the broken key is gone, so the next start carries on
        run.load();
        QCOMPARE(run.cache->getCached(QStringLiteral("/3:{}"))->data, QJsonValue("three"));
        QCOMPARE(run.settings.keysWithPrefix(QStringLiteral("zentrova-cache:")), QStringList());
    }

    // Entries sit in three places when the clear comes: /a in the file from an earlier run, /b
    // just written in this one, and /c still an old key in the settings.
    void clearCacheEmptiesEverything() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(QStringLiteral("/a:{}"), json("[1]"), QStringLiteral("/a"));
            QCoro::waitFor(run.cache->flush());
        }
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(QStringLiteral("/b:{}"), json("[2]"), QStringLiteral("/b"));
            // Added after the load, so it has not been migrated. If the clear left it behind, the
            // next start would bring it back.
            run.settings.set(QStringLiteral("zentrova-cache:/c:{}"), legacyEntry("c", "2025-01-01", "/c"));
            run.settings.set(QStringLiteral("zentrova-desktop-store"), QStringLiteral("{}"));
            // Shows that /a was there beforehand, so its absence below is the work of the clear.
            QCOMPARE(run.cache->getCached(QStringLiteral("/a:{}"))->data, json("[1]"));
            QCoro::waitFor(run.cache->clearCache());
            QCOMPARE(run.cache->size(), 0);
            for (const char* key : {"/a:{}", "/b:{}", "/c:{}"})
                QVERIFY(!run.cache->getCached(QString::fromLatin1(key)));
            // The path lookup must forget the entries as well as the exact one.
            for (const char* path : {"/a", "/b", "/c"})
                QVERIFY(!run.cache->findApproximate(QString::fromLatin1(path)));
            QCOMPARE(run.settings.keysWithPrefix(QStringLiteral("zentrova-cache:")), QStringList());
            // Settings outside the cache prefix survive the clear.
            QVERIFY(run.settings.get(QStringLiteral("zentrova-desktop-store")));
            // A write after the clear is not swept away by it.
            run.cache->putCached(QStringLiteral("/d:{}"), json("[4]"), QStringLiteral("/d"));
        }
        Run run(dir.path());
        run.load();
        // The only entry left is the one put after the clear, so the file applied the two in the
        // order they were asked for.
        QCOMPARE(run.cache->size(), 1);
        QCOMPARE(run.cache->getCached(QStringLiteral("/d:{}"))->data, json("[4]"));
    }

    // Sign-out may come while the start-up read is still under way: what that read found must stay gone.
    void clearDuringLoadLeavesNothing() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(QStringLiteral("/a:{}"), json("[1]"), QStringLiteral("/a"));
        }
        Run run(dir.path());
        // A QCoro task starts running when it is called, so the load is already under way when
        // clearCache is called, and neither has been waited for yet.
        QCoro::Task<> loading = run.cache->loadCache();
        QCoro::Task<> clearing = run.cache->clearCache();
        QCoro::waitFor(loading);
        QCoro::waitFor(clearing);
        QCOMPARE(run.cache->size(), 0);
        QVERIFY(!run.cache->findApproximate(QStringLiteral("/a")));
        run.load(); // a later load reads the cleared table
        QCOMPARE(run.cache->size(), 0);
    }

    // No flush before the end of the run: the writes still land, in order, and the last one wins.
    void lastWriteOfKeyWinsOnDisk() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.load();
            // The puts follow one another without waiting. Memory must show the last value, 299,
            // at once, and the file must hold it when the next run reads it.
            for (int i = 0; i < 300; ++i)
                run.cache->putCached(kStudentKey, QJsonObject{{QStringLiteral("n"), i}},
                                     QStringLiteral("/student"));
            QCOMPARE(run.cache->getCached(kStudentKey)->data,
                     QJsonValue(QJsonObject{{QStringLiteral("n"), 299}}));
        }
        Run run(dir.path());
        run.load();
        QCOMPARE(run.cache->getCached(kStudentKey)->data,
                 QJsonValue(QJsonObject{{QStringLiteral("n"), 299}}));
    }

    // The load must merge what it reads: a key written in the meantime keeps its new body, while
    // keys known only to the file are added.
    void writeDuringLoadIsKept() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(kStudentKey, QStringLiteral("old"), QStringLiteral("/student"));
            run.cache->putCached(QStringLiteral("/other:{}"), QStringLiteral("other"),
                                 QStringLiteral("/other"));
        }
        {
            Run run(dir.path());
            QCoro::Task<> loading = run.cache->loadCache();
            // Called before the load has been waited for, while the file still holds "old" for
            // this key.
            run.cache->putCached(kStudentKey, QStringLiteral("new"), QStringLiteral("/student"));
            QCoro::waitFor(loading);
            QCOMPARE(run.cache->getCached(kStudentKey)->data, QJsonValue("new"));
            QCOMPARE(run.cache->getCached(QStringLiteral("/other:{}"))->data, QJsonValue("other"));
        }
        Run run(dir.path());
        run.load();
        // The new body must also have replaced the old one in the file, not just in memory.
        QCOMPARE(run.cache->getCached(kStudentKey)->data, QJsonValue("new"));
    }

    // The owner may go away while its database work is still running (checked under the sanitizers).
    void destroyedWhileWorking() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            run.load();
            for (int i = 0; i < 50; ++i)
                run.cache->putCached(QStringLiteral("/k%1:{}").arg(i), QJsonValue(i), QStringLiteral("/k"));
        }
        Run run(dir.path());
        QCoro::Task<> loading = run.cache->loadCache();
        QCoro::Task<> clearing = run.cache->clearCache();
        QCoro::Task<> flushing = run.cache->flush();
        // Destroys the cache with three tasks still held by the test. Each of them must still
        // finish, or the waits below would not return, and none may touch the destroyed object.
        // The settings stay alive as part of run.
        run.cache.reset();
        QCoro::waitFor(loading);
        QCoro::waitFor(clearing);
        QCoro::waitFor(flushing);
    }

    // With the times spaced out, a path lookup goes from "newest" through "newer" to "older". The
    // first two are made unusable in different ways, so it has to fall back twice.
    void damagedEntryIsSkipped() {
        QTemporaryDir dir;
        const QString cachePath = dir.filePath(QStringLiteral("zentrova-offline.sqlite"));
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(QStringLiteral("/student:{\"a\":1}"), QStringLiteral("older"), "/student");
            waitForNextMillisecond();
            run.cache->putCached(QStringLiteral("/student:{\"b\":1}"), QStringLiteral("newer"), "/student");
            waitForNextMillisecond();
            run.cache->putCached(QStringLiteral("/student:{\"c\":1}"), QStringLiteral("newest"), "/student");
        }
        // Cuts the stored JSON of the second entry short. The pattern looks for b in quotes inside
        // the key, which only that entry has.
        QVERIFY(execOn(cachePath, {QStringLiteral(
                                      "UPDATE entries SET data = '{\"truncated' WHERE key LIKE '%\"b\"%'")}));
        Run run(dir.path());
        // No warning is announced yet, so loading must accept the damaged row quietly; the damage
        // shows only when the body is needed.
        run.load();
        // Another process takes the newest entry away after the start-up read.
        QVERIFY(execOn(cachePath, {QStringLiteral("DELETE FROM entries WHERE key LIKE '%\"c\"%'")}));
        // Messages must be announced before the call that logs them. Each announcement covers one
        // occurrence and fails the test if it does not come.
        QTest::ignoreMessage(QtWarningMsg, "[offlineCache] Ignoring damaged entry \"/student:{\"b\":1}\"");
        QTest::ignoreMessage(QtWarningMsg,
                             "[offlineCache] Entry \"/student:{\"c\":1}\" is no longer in the database");
        QCOMPARE(run.cache->findApproximate(QStringLiteral("/student"))->data, QJsonValue("older"));
        // Both bad entries were reported during the path lookup. Asking for them again must miss
        // without a second warning, since none is announced.
        QVERIFY(!run.cache->getCached(QStringLiteral("/student:{\"b\":1}")));
        QVERIFY(!run.cache->getCached(QStringLiteral("/student:{\"c\":1}")));
        QCOMPARE(run.cache->getCached(QStringLiteral("/student:{\"a\":1}"))->data, QJsonValue("older"));
    }

    // Until the worker has written a body, the file still holds the older one (or none): memory must answer.
    void lookupWhileWriteIsHeldUp() {
        // Holds the file's write lock from a second connection, so new bodies stay unwritten while
        // lookups are made, then releases it and checks that the answers do not change.
        QTemporaryDir dir;
        const QString cachePath = dir.filePath(QStringLiteral("zentrova-offline.sqlite"));
        const QString newKey = QStringLiteral("/student:{\"new\":1}");
        {
            Run run(dir.path());
            run.load();
            run.cache->putCached(kStudentKey, QStringLiteral("old"), QStringLiteral("/student"));
        }
        Run run(dir.path());
        run.load();
        QCOMPARE(run.cache->getCached(kStudentKey)->data, QJsonValue("old"));
        {
            // A connection of its own is needed, as the lock has to belong to someone other than
            // the cache.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            db.setDatabaseName(cachePath);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE"))); // the worker's writes wait for this lock
            // The pauses give the rewritten key and the new key separate times, so the path lookup
            // below has one clear newest entry: the new key with body [2].
            waitForNextMillisecond();
            run.cache->putCached(kStudentKey, json(R"({"n":1})"), QStringLiteral("/student"));
            waitForNextMillisecond();
            run.cache->putCached(newKey, json("[2]"), QStringLiteral("/student?new=1"));
            // The lock keeps the file at the older body whether or not the worker has reached it yet.
            QCOMPARE(run.cache->getCached(kStudentKey)->data, json(R"({"n":1})"));
            QCOMPARE(run.cache->getCached(newKey)->data, json("[2]"));
            QCOMPARE(run.cache->findApproximate(QStringLiteral("/student"))->data, json("[2]"));
            QVERIFY(query.exec(QStringLiteral("SELECT data FROM entries WHERE key = '%1'").arg(kStudentKey)));
            QVERIFY(query.next());
            // Bodies are stored as JSON text, so a string keeps its quotation marks in the column.
            QCOMPARE(query.value(0).toString(), QStringLiteral("\"old\"")); // not written yet
            // Gives up the lock without changing anything. It has to come before the flush, which
            // waits for the very writes the lock is holding up.
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
            db.close();
        }
        // Only after the scope above has destroyed the connection and its query, as in execOn.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QCoro::waitFor(run.cache->flush());
        // The same answers are now expected with the bodies written to the file.
        QCOMPARE(run.cache->getCached(kStudentKey)->data, json(R"({"n":1})"));
        QCOMPARE(run.cache->getCached(newKey)->data, json("[2]"));
    }

    // A file from the release before the lookup index was added.
    void firstSchemaFileIsServed() {
        QTemporaryDir dir;
        const QString t8 = QStringLiteral("2026-01-31T08:15:00.000Z");
        const QString t9 = QStringLiteral("2026-01-31T09:15:00.000Z");
        // Builds the older table by hand with user_version 1 and no index, then adds two rows. The
        // cache must take the file over without a warning and keep its rows.
        QVERIFY(
            execOn(dir.filePath(QStringLiteral("zentrova-offline.sqlite")),
                   {QStringLiteral("PRAGMA journal_mode = WAL"),
                    QStringLiteral("CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL, "
                                   "cachedAt TEXT NOT NULL, endpoint TEXT NOT NULL)"),
                    QStringLiteral("PRAGMA user_version = 1"),
                    QStringLiteral(
                        "INSERT INTO entries VALUES ('/student:{\"a\":1}', '{\"n\":1}', '%1', '/student'), "
                        "('/student:{\"b\":1}', '[2]', '%2', '/student')")
                        .arg(t8, t9)}));
        Run run(dir.path());
        run.load();
        QCOMPARE(run.cache->size(), 2);
        const std::optional<CacheEntry> a = run.cache->getCached(QStringLiteral("/student:{\"a\":1}"));
        QVERIFY(a);
        QCOMPARE(a->data, json(R"({"n":1})"));
        QCOMPARE(a->cachedAt, t8);
        QCOMPARE(a->endpoint, QStringLiteral("/student"));
        // The second row carries the later time, 09:15 against 08:15, so its body [2] is found.
        QCOMPARE(run.cache->findApproximate(QStringLiteral("/student?page=2"))->data, json("[2]"));
    }

    void unavailableDatabaseServesFromMemory_data() {
        QTest::addColumn<QString>("cacheName"); // relative to the test folder
        // The folder "none" is not created by the test, so no file can be opened inside it.
        QTest::newRow("missing folder") << "none/zentrova-offline.sqlite";
        QTest::newRow("path is a folder") << "folder";
        // An absolute path, which replaces the test folder altogether. On Linux, /proc does not
        // let ordinary files be created.
        QTest::newRow("folder nobody may write") << "/proc/zentrova-offline.sqlite";
    }
    // Without a usable database the cache must still migrate, store, look up and clear, all from
    // memory.
    void unavailableDatabaseServesFromMemory() {
        QFETCH(QString, cacheName);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        // Announced before the Run is built, so it is in place whenever the open fails. It covers
        // one warning only, so the later flush and clear must not report the problem again.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^\\[offlineCache\\] Database unavailable .*; using memory only$")));
        Run run(dir.path(), cacheName);
        run.settings.set(QStringLiteral("zentrova-cache:/legacy:{}"),
                         legacyEntry("legacy", "2025-01-01", "/legacy"));
        run.load();
        QCOMPARE(run.cache->getCached(QStringLiteral("/legacy:{}"))->data, QJsonValue("legacy"));
        run.cache->putCached(kStudentKey, json(R"({"students":[]})"), QStringLiteral("/student"));
        // Must finish even with no file to write to, and the entry must still be served from
        // memory afterwards.
        QCoro::waitFor(run.cache->flush());
        QCOMPARE(run.cache->getCached(kStudentKey)->data, json(R"({"students":[]})"));
        QCOMPARE(run.cache->findApproximate(QStringLiteral("/student?page=3"))->data,
                 json(R"({"students":[]})"));
        QCoro::waitFor(run.cache->clearCache());
        QCOMPARE(run.cache->size(), 0);
        // A folder found at the database path must be left where it is, unlike a damaged file,
        // which is moved aside.
        QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("folder"))).isDir());
    }

    // A file that is not a database must be kept under another name, and a fresh one must work
    // within the same run.
    void damagedDatabaseMovedAside() {
        QTemporaryDir dir;
        const QString cachePath = dir.filePath(QStringLiteral("zentrova-offline.sqlite"));
        {
            // The inner scope closes the file, so all the bytes are written before the cache opens
            // it.
            QFile file(cachePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The length is checked again at the end, to show that the old file was kept whole.
            file.write(QByteArray(10000, '\x01'));
        }
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^\\[offlineCache\\] Database .* is damaged")));
            Run run(dir.path());
            run.load();
            run.cache->putCached(kStudentKey, QStringLiteral("kept"), QStringLiteral("/student"));
        }
        // No warning is announced for this second start, so the replacement file must open cleanly
        // and still hold the entry.
        Run run(dir.path());
        run.load();
        QCOMPARE(run.cache->getCached(kStudentKey)->data, QJsonValue("kept"));
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("zentrova-offline.sqlite.damaged-*")}, QDir::Files);
        // One start moved the file aside and the next must not do it again, so there is exactly
        // one such file.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(dir.filePath(aside.first())).size(), 10000);
    }
};

// Provides the core application, without a display, that the event loops of the waits need.
QTEST_GUILESS_MAIN(TestOfflineCache)
#include "test_offline_cache.moc"
