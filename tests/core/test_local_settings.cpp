/*
 * Exercises a key and value store kept in an SQLite file: what survives closing and reopening, how
 * keys are found by prefix, how JSON records are wrapped, and what happens when the file is
 * damaged or cannot be opened. Each test works in its own temporary folder or in memory, and a
 * warning fails the test unless the test has announced it. The program also serves as its own
 * second process: with an environment variable set, main skips the tests, answers through the
 * shared database file and waits to be killed.
 */
#include "core/local_settings.h"

#include "support/log_lines.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using zentrova::LocalSettings;

namespace {

// This variable does two jobs: its presence turns the run into the child, and its value is the
// path of the database to open.
const char* kChildEnv = "ZENTROVA_SETTINGS_CHILD";

// Child half of the two-process test: reads what the parent wrote, writes its answer, says so, then waits to
// be killed, so the parent sees only what reached the file before `set` returned.
int runChild(const QString& path) {
    LocalSettings settings(path);
    const QString seen = settings.get(QStringLiteral("zentrova-parent")).value_or(QStringLiteral("<none>"));
    const bool stored = settings.set(QStringLiteral("zentrova-child"), QStringLiteral("seen ") + seen);
    QFile out;
    // Leaving here ends the child without a word, which stops the parent's read loop and fails its
    // comparison.
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    out.write(stored ? "written\n" : "failed\n");
    // The child never exits by itself, so a line left in the buffer would never reach the parent.
    out.flush();
    // Never returning also keeps the settings object from being destroyed, so no work done on
    // closing can help the write into the file.
    for (;;)
        QThread::sleep(1);
}

// An unreadable file gives empty bytes, which cannot match the non-empty contents the tests
// expect.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed check leaves only this helper: the test is marked as
// failed, but its caller carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A sound settings file holding the queue, followed by a filler table whose middle page is then overwritten.
void writeFileWithCorruptPage(const QString& path) {
    {
        // The inner block closes the store before the same file is opened below with plain SQL.
        LocalSettings settings(path);
        QVERIFY(settings.set(QStringLiteral("zentrova-mutation-queue"), QStringLiteral("[{\"id\":\"m1\"}]")));
    }
    {
        // The connection has its own name to stay apart from others. Both it and the query must be
        // gone before removeDatabase, otherwise Qt warns that the connection is still in use, and
        // a warning fails the test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("filler"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // 200 blobs of 1000 bytes fill about 50 pages of 4096 bytes, well over the 20 asked for
        // below.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE filler (blob BLOB)")));
        QVERIFY(
            query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                      "WHERE i < 200) INSERT INTO filler SELECT randomblob(1000) FROM n")));
        // Brings pages still in a write-ahead log into the main file and empties the log. Without
        // this, the log could still hold sound copies of the page damaged below.
        QVERIFY(query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("filler"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Counts in pages of 4096 bytes, so the arithmetic depends on the database using that page
    // size.
    const qint64 pages = file.size() / 4096;
    QVERIFY(pages > 20);
    // The filler was added last, so ten pages before the end lies inside it and away from the
    // queue. With 53 pages, page index 43 is overwritten. The file keeps its length and its
    // header, so it still looks like a database when opened.
    QVERIFY(file.seek((pages - 10) * 4096));
    file.write(QByteArray(4096, '\xff'));
}

// The moved-aside files themselves, without the log files SQLite keeps beside them.
QStringList asideFiles(const QString& dir) {
    QStringList names = QDir(dir).entryList({QStringLiteral("*.damaged-*")}, QDir::Files, QDir::Name);
    // A log moved along with the database also matches the pattern and would make one move count
    // as two files.
    names.removeIf([](const QString& name) {
        return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    return names;
}

} // namespace

class TestLocalSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Points Qt's standard locations at test folders, away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        zentrova::test::seeLogLinesAsPrinted();
    }
    // Runs before each test and each table row. The pattern matches any warning that has text, and
    // only messages announced with ignoreMessage are exempt. That is why tests expecting a warning
    // must name it before the call that logs it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    void persistsAcrossRestart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zentrova-settings.sqlite"));
        // A value of 262144 characters, far larger than one database page.
        const QString big(256 * 1024, QLatin1Char('q'));
        const QString unicodeKey = QStringLiteral("zentrova-ünï-😀");
        {
            // Leaving this block destroys the store, so the checks after it read from the file
            // through a new one.
            LocalSettings settings(path);
            QVERIFY(settings.isPersistent());
            QVERIFY(settings.set(QStringLiteral("zentrova-a"), QStringLiteral("first")));
            // Writing the same key again replaces the value.
            QVERIFY(settings.set(QStringLiteral("zentrova-a"), QStringLiteral("second")));
            // Quotes and SQL in the value must be stored as plain text. The emoji needs two UTF-16
            // units, so it also checks the conversion of keys and values.
            QVERIFY(settings.set(unicodeKey, QStringLiteral("wert ✓ 😀 \"quoted\" 'x'; DROP TABLE settings")));
            QVERIFY(settings.set(QStringLiteral("zentrova-empty"), QString()));
            QVERIFY(settings.set(QStringLiteral("zentrova-big"), big));
            QVERIFY(settings.set(QStringLiteral("zentrova-gone"), QStringLiteral("x")));
            QVERIFY(settings.remove(QStringLiteral("zentrova-gone")));
            // Removing a key that never existed counts as success.
            QVERIFY(settings.remove(QStringLiteral("zentrova-never-there")));
        }
        LocalSettings settings(path);
        QVERIFY(settings.isPersistent());
        QCOMPARE(settings.get(QStringLiteral("zentrova-a")), QStringLiteral("second"));
        QCOMPARE(settings.get(unicodeKey), QStringLiteral("wert ✓ 😀 \"quoted\" 'x'; DROP TABLE settings"));
        QCOMPARE(settings.get(QStringLiteral("zentrova-empty")), QString());
        // An empty value is still a value and must stay distinct from a key that is absent.
        QVERIFY(settings.get(QStringLiteral("zentrova-empty")).has_value());
        QCOMPARE(settings.get(QStringLiteral("zentrova-big")), big);
        QCOMPARE(settings.get(QStringLiteral("zentrova-gone")), std::nullopt);
        QCOMPARE(settings.get(QStringLiteral("zentrova-never-there")), std::nullopt);
    }

    void keysWithPrefix_data() {
        QTest::addColumn<bool>("persistent");
        QTest::newRow("file") << true;
        QTest::newRow("memory") << false;
    }
    void keysWithPrefix() {
        QFETCH(bool, persistent);
        QTemporaryDir dir;
        // An empty path asks for a store that lives only in memory. Both kinds must give the same
        // matches in the same order.
        LocalSettings settings(persistent ? dir.filePath(QStringLiteral("s.sqlite")) : QString());
        QCOMPARE(settings.isPersistent(), persistent);
        // Neighbours in byte order and SQL pattern characters must not leak into a prefix match.
        for (const char* key :
             {"zentrova-cache:/b", "zentrova-cache:/a", "zentrova-cache;x", "zentrova-cachex",
              "zentrova-cache", "a%b", "abc", "a_c", "zentrova-cache:/ü"})
            settings.set(QString::fromUtf8(key), QStringLiteral("v"));
        // ";" is the byte right after ":", so "zentrova-cache;x" lies just past the end of the
        // wanted range and catches a bound that is off by one. Keys come back sorted, whatever
        // order they were written in, with "ü" after the plain letters.
        QCOMPARE(settings.keysWithPrefix(QStringLiteral("zentrova-cache:")),
                 QStringList({QStringLiteral("zentrova-cache:/a"), QStringLiteral("zentrova-cache:/b"),
                              QStringLiteral("zentrova-cache:/ü")}));
        // In a LIKE pattern "%" and "_" are wildcards: unescaped, "a%" would also find "abc" and
        // "a_c". The prefix has to be matched literally.
        QCOMPARE(settings.keysWithPrefix(QStringLiteral("a%")), QStringList{QStringLiteral("a%b")});
        QCOMPARE(settings.keysWithPrefix(QStringLiteral("a_")), QStringList{QStringLiteral("a_c")});
        QCOMPARE(settings.keysWithPrefix(QStringLiteral("zz")), QStringList());
    }

    void damagedFileMovedAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("recoveredQueue");
        // An empty second column means that nothing can be recovered, so the queue must be absent
        // afterwards.
        QTest::newRow("not a database") << "garbage" << QString();
        QTest::newRow("not a database, with a log beside it") << "garbage+wal" << QString();
        QTest::newRow("one damaged page") << "corrupt page" << QStringLiteral("[{\"id\":\"m1\"}]");
    }
    void damagedFileMovedAside() {
        QFETCH(QString, kind);
        QFETCH(QString, recoveredQueue);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zentrova-settings.sqlite"));
        if (kind == QLatin1String("corrupt page"))
            writeFileWithCorruptPage(path);
        else
            writeFile(path, QByteArray(8192, 'x'));
        if (kind == QLatin1String("garbage+wal"))
            writeFile(path + QStringLiteral("-wal"), QByteArray(4096, 'w'));
        // Read before the store opens the path, because opening it moves the file away and puts a
        // fresh one there.
        const QByteArray original = readAll(path);

        // Each announced message must really appear, or the test fails. Two are expected: one for
        // the move and one telling whether anything could be recovered.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[localSettings\\] Database .* is damaged .*moved it to")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[localSettings\\] (Recovered|Nothing could)")));
        {
            LocalSettings settings(path);
            QVERIFY(settings.isPersistent());
            QCOMPARE(settings.get(QStringLiteral("zentrova-mutation-queue")),
                     recoveredQueue.isEmpty() ? std::nullopt : std::optional<QString>(recoveredQueue));
            // The replacement must take writes at once, not just open.
            QVERIFY(settings.set(QStringLiteral("zentrova-after"), QStringLiteral("ok")));
        }
        const QStringList aside = asideFiles(dir.path());
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside.first().startsWith(QStringLiteral("zentrova-settings.sqlite.damaged-")));
        // The damaged file is kept byte for byte, so recovery must not alter it.
        QCOMPARE(readAll(dir.filePath(aside.first())), original);
        // The log moves too and takes the new name plus "-wal", so it still belongs to the moved
        // database. If it stayed behind, it would lie beside the fresh file. The listing hides
        // logs, so it is looked up by name here.
        if (kind == QLatin1String("garbage+wal"))
            QCOMPARE(readAll(dir.filePath(aside.first()) + QStringLiteral("-wal")), QByteArray(4096, 'w'));

        LocalSettings reopened(path); // the fresh file is sound: no second move
        QCOMPARE(reopened.get(QStringLiteral("zentrova-after")), QStringLiteral("ok"));
        QCOMPARE(asideFiles(dir.path()).size(), 1);
    }

    void unavailableFallsBackToMemory_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("path is a folder") << "folder";
        QTest::newRow("folder nobody may write") << "proc";
        QTest::newRow("read-only folder") << "read-only";
    }
    void unavailableFallsBackToMemory() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The folder "none" is never made, and the store must not create it either.
        QString path = dir.filePath(QStringLiteral("none/zentrova-settings.sqlite"));
        if (kind == QLatin1String("folder")) {
            path = dir.filePath(QStringLiteral("folder"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("proc")) {
            // /proc belongs to the kernel and takes no new files, not even from the superuser.
            path = QStringLiteral("/proc/zentrova-settings.sqlite");
        } else if (kind == QLatin1String("read-only")) {
            // Root may write whatever the permission bits say, so the read-only case would prove
            // nothing.
            if (geteuid() == 0)
                QSKIP("permissions do not bind the superuser");
            path = dir.filePath(QStringLiteral("ro/zentrova-settings.sqlite"));
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ro"))));
            // The owner can list and enter the folder but not create files in it.
            QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[localSettings\\] Settings database unavailable")));
        LocalSettings settings(path);
        QVERIFY(!settings.isPersistent());
        // False here means that the value will not outlast this run, not that it was refused, so
        // callers can still read it back.
        QVERIFY(!settings.set(QStringLiteral("zentrova-k"), QStringLiteral("v"))); // not durable...
        QCOMPARE(settings.get(QStringLiteral("zentrova-k")), QStringLiteral("v")); // ...but held for this run
        QVERIFY(settings.writeRecord(QStringLiteral("zentrova-r"), {{QStringLiteral("a"), 1}}) == false);
        QCOMPARE(settings.readRecord(QStringLiteral("zentrova-r")), QJsonObject({{QStringLiteral("a"), 1}}));
        // Records and plain values share one set of keys, so a prefix search finds both.
        QCOMPARE(settings.keysWithPrefix(QStringLiteral("zentrova-")),
                 QStringList({QStringLiteral("zentrova-k"), QStringLiteral("zentrova-r")}));
        // Unlike set, removal reports success in memory.
        QVERIFY(settings.remove(QStringLiteral("zentrova-k")));
        QCOMPARE(settings.get(QStringLiteral("zentrova-k")), std::nullopt);
        // The fallback must leave the path as it was: a folder stays a folder, and elsewhere no
        // file appears.
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(path).isDir());
        else
            QVERIFY(!QFileInfo::exists(path));
        // Gives write permission back before the temporary folder is cleaned up.
        if (kind == QLatin1String("read-only"))
            QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void recordRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sqlite"));
        const QJsonObject state = QJsonDocument::fromJson(R"({"currentSession":{"id":"s1","name":"2025/2026"},
            "isOfflineMode":false,"tabs":[{"id":"dashboard"}],"noOfCa":2,"note":"ünï"})")
                                      .object();
        {
            LocalSettings settings(path);
            QVERIFY(settings.writeRecord(QStringLiteral("zentrova-school-store"), state));
            // Reads the raw text instead of using readRecord, to pin down the stored form: the
            // record sits under "state" beside a "version" of 0. A matching mistake in writing and
            // reading would otherwise go unnoticed.
            const QJsonObject stored =
                QJsonDocument::fromJson(settings.get(QStringLiteral("zentrova-school-store"))->toUtf8())
                    .object();
            QCOMPARE(stored, QJsonObject({{QStringLiteral("state"), state}, {QStringLiteral("version"), 0}}));
        }
        LocalSettings settings(path);
        QCOMPARE(settings.readRecord(QStringLiteral("zentrova-school-store")), state);
        // An absent record is not a damaged one: it gives no value and must log no warning, since
        // none is announced.
        QCOMPARE(settings.readRecord(QStringLiteral("zentrova-absent")), std::nullopt);
    }

    void damagedRecordIsNone_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{\"state\":";
        QTest::newRow("empty") << "";
        QTest::newRow("a list") << "[{\"state\":{}}]";
        QTest::newRow("no state") << "{\"version\":0}";
        QTest::newRow("state not a record") << "{\"state\":[1],\"version\":0}";
        // The state itself is sound here, but any version other than 0, such as this 3, makes the
        // record count as damaged.
        QTest::newRow("other version") << "{\"state\":{\"a\":1},\"version\":3}";
    }
    void damagedRecordIsNone() {
        QFETCH(QString, text);
        // The braces matter: with QString() in the parentheses, this line would declare a function
        // instead of a store.
        LocalSettings settings(QString{});
        // Stored as plain text because writeRecord would always wrap it properly.
        settings.set(QStringLiteral("zentrova-desktop-store"), text);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[localSettings\\] Ignoring damaged record "
                                                               "\"zentrova-desktop-store\": ")));
        QCOMPARE(settings.readRecord(QStringLiteral("zentrova-desktop-store")), std::nullopt);
    }

    // Another process sees this one's writes, and a write is in the file once `set` returns, even when its
    // process is killed right after.
    void writeSurvivesKilledProcess() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zentrova-settings.sqlite"));
        // This store stays open while the child writes, so two processes use the file at the same
        // time.
        LocalSettings settings(path);
        QVERIFY(settings.set(QStringLiteral("zentrova-parent"), QStringLiteral("hello")));

        QProcess child;
        // Starts from the parent's whole environment, because the one set here replaces it for the
        // child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildEnv), path);
        child.setProcessEnvironment(env);
        // The child's errors go straight to this run's output, while its standard output stays
        // apart to be read below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // Output may arrive in pieces, so it is gathered until a full line is there. The state
        // check ends the loop if the child stops early.
        while (!said.contains('\n') && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            said += child.readAllStandardOutput();
        }
        // On Unix this is SIGKILL, so the child gets no chance to close its database. Waiting for
        // its end makes sure it is gone before the file is read.
        child.kill();
        child.waitForFinished();
        QCOMPARE(said, QByteArray("written\n"));

        // Checked through the store opened before the child wrote, which must not answer from an
        // outdated copy, and then through a new one.
        QCOMPARE(settings.get(QStringLiteral("zentrova-child")), QStringLiteral("seen hello"));
        LocalSettings reopened(path);
        QCOMPARE(reopened.get(QStringLiteral("zentrova-child")), QStringLiteral("seen hello"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must come before the tests start, otherwise each child would run them all and start children
    // of its own.
    if (qEnvironmentVariableIsSet(kChildEnv))
        return runChild(qEnvironmentVariable(kChildEnv));
    TestLocalSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_local_settings.moc"
