#include "core/sqlite_file.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace zentrova {

namespace {

// The primary result codes SQLITE_CORRUPT and SQLITE_NOTADB, the two that mark the file itself as
// damaged.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// damaged matters only when ok is false: it separates a file worth replacing from a passing or
// outside problem such as a lock or missing rights.
struct Attempt {
    bool ok = false;
    bool damaged = false;
    QString error;
};

bool isDamageCode(const QSqlError& error) {
    bool ok = false;
    // Extended result codes keep the primary code in the low byte: 267 & 0xff is 11, so it counts
    // as corruption. A native code that is not a number counts as no damage.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

Attempt failure(const QSqlError& error) {
    return {false, isDamageCode(error), error.text().simplified()};
}

// Runs one statement and reports the first column of its first row (empty when it has none).
bool execScalar(QSqlDatabase& db, const QString& sql, QVariant* value, QSqlError* error) {
    // The query ends with this call, so no statement is left half read to get in the way of a
    // later COMMIT, ROLLBACK or close.
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = query.lastError();
        return false;
    }
    if (value)
        *value = query.next() ? query.value(0) : QVariant();
    return true;
}

// user_version is the number of finished steps. At version 2 with four migrations, steps 0 and 1
// are skipped, step 2 runs and sets 3, and step 3 runs and sets 4. Each step commits by itself, so
// a failure keeps the steps before it.
Attempt migrate(QSqlDatabase& db, const SqliteOpenOptions& options) {
    QSqlError error;
    QVariant value;
    for (int step = 0; step < options.migrations.size(); ++step) {
        if (!execScalar(db, QStringLiteral("PRAGMA user_version"), &value, &error))
            return failure(error);
        if (value.toInt() > step)
            continue;
        // IMMEDIATE takes the write lock first, so two processes never run the same step twice.
        if (!execScalar(db, QStringLiteral("BEGIN IMMEDIATE"), nullptr, &error))
            return failure(error);
        // Read again under the write lock, because another process may have finished this step
        // since the first look; the transaction then commits without changes.
        bool ok = execScalar(db, QStringLiteral("PRAGMA user_version"), &value, &error);
        if (ok && value.toInt() <= step) {
            for (const QString& statement : options.migrations.at(step)) {
                ok = execScalar(db, statement, nullptr, &error);
                if (!ok)
                    break;
            }
            // The version is written in the same transaction as the statements, so schema and
            // number change together or not at all.
            if (ok)
                ok =
                    execScalar(db, QStringLiteral("PRAGMA user_version = %1").arg(step + 1), nullptr, &error);
        }
        if (!ok) {
            // A separate variable keeps a failing ROLLBACK from replacing the error that caused
            // it.
            QSqlError ignored;
            execScalar(db, QStringLiteral("ROLLBACK"), nullptr, &ignored);
            return failure(error);
        }
        if (!execScalar(db, QStringLiteral("COMMIT"), nullptr, &error))
            return failure(error);
    }
    if (!execScalar(db, QStringLiteral("PRAGMA user_version"), &value, &error))
        return failure(error);
    if (value.toInt() > options.migrations.size())
        qCWarning(options.log).noquote()
            << QStringLiteral("Database %1 has schema version %2 from a newer release; using it as it is")
                   .arg(options.path)
                   .arg(value.toInt());
    return {true, false, {}};
}

Attempt configure(QSqlDatabase& db, const SqliteOpenOptions& options) {
    QSqlError error;
    QVariant value;
    // Set first, so that the statements after it wait up to five seconds for another connection's
    // lock instead of failing at once.
    if (!execScalar(db, QStringLiteral("PRAGMA busy_timeout = 5000"), nullptr, &error))
        return failure(error);
    if (!execScalar(db, QStringLiteral("PRAGMA journal_mode = WAL"), &value, &error))
        return failure(error);
    // SQLite answers with the mode now in effect and raises no error when it cannot switch, so the
    // answer has to be compared. Another mode is logged but accepted.
    if (value.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qCWarning(options.log).noquote()
            << QStringLiteral("Database %1 cannot use write-ahead logging; journal mode is %2")
                   .arg(options.path, value.toString());
    // With write-ahead logging, NORMAL can lose the latest commits in a power cut but does not
    // corrupt the file; FULL syncs the log at each commit.
    const QString sync = options.fullSync ? QStringLiteral("FULL") : QStringLiteral("NORMAL");
    if (!execScalar(db, QStringLiteral("PRAGMA synchronous = ") + sync, nullptr, &error))
        return failure(error);
    if (options.mmapBytes > 0 &&
        !execScalar(db, QStringLiteral("PRAGMA mmap_size = %1").arg(options.mmapBytes), nullptr, &error))
        return failure(error);
    if (options.quickCheck) {
        if (!execScalar(db, QStringLiteral("PRAGMA quick_check"), &value, &error))
            return failure(error);
        if (value.toString() != QLatin1String("ok"))
            return {false, true, QStringLiteral("integrity check failed: ") + value.toString().simplified()};
    }
    Attempt migrated = migrate(db, options);
    if (!migrated.ok)
        return migrated;
    // A file we may read but not write would fail every later change: find out now.
    if (!execScalar(db, QStringLiteral("BEGIN IMMEDIATE"), nullptr, &error))
        return failure(error);
    if (!execScalar(db, QStringLiteral("ROLLBACK"), nullptr, &error))
        return failure(error);
    return {true, false, {}};
}

// A non-empty file without the SQLite header is not ours to open: SQLite would first act on the log files
// beside it (resetting a -wal it cannot use), and those must reach the aside copy untouched.
bool lacksSqliteHeader(const QString& path) {
    QFile file(path);
    // A missing, unreadable or empty file gives false, so tryOpen goes on: SQLite creates or fills
    // it, or reports its own error.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // The explicit length makes the closing zero byte part of the comparison. A file shorter than
    // 16 bytes cannot match and counts as damaged.
    static const QByteArray magic("SQLite format 3\0", 16);
    return file.read(magic.size()) != magic;
}

Attempt tryOpen(const SqliteOpenOptions& options) {
    if (lacksSqliteHeader(options.path))
        return {false, true, QStringLiteral("file is not a database")};
    Attempt attempt;
    {
        // The handle lives in its own block because removeDatabase below must not run while a
        // QSqlDatabase copy still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), options.connectionName);
        db.setDatabaseName(options.path);
        if (!db.open())
            attempt = failure(db.lastError());
        else
            attempt = configure(db, options);
        // Lets go of the file, which openSqliteFile may rename next.
        if (!attempt.ok)
            db.close();
    }
    if (!attempt.ok)
        QSqlDatabase::removeDatabase(options.connectionName);
    return attempt;
}

// Moves the file and its companions to a new name beside it; returns that name, or empty on failure.
QString moveAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    // If the name is taken, -2 is added, then -3 and so on, so an earlier aside copy is not
    // overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        return {};
    // Each companion keeps its suffix after the new name, since SQLite finds these files by the
    // database name plus suffix.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (!QFileInfo::exists(companion))
            continue;
        // A log left beside a fresh file would be replayed into it: if it cannot move, nothing moves.
        if (!QFile::rename(companion, aside + QLatin1String(suffix))) {
            QFile::rename(aside, path);
            return {};
        }
    }
    return aside;
}

} // namespace

QString uniqueSqliteConnectionName(const QString& stem) {
    // Shared by all threads of the process; relaxed order is enough because only distinct numbers
    // matter. The first name for the stem "x" could be "x-1".
    static QAtomicInteger<quint64> counter;
    return stem + QLatin1Char('-') + QString::number(counter.fetchAndAddRelaxed(1) + 1);
}

SqliteOpenResult openSqliteFile(const SqliteOpenOptions& options) {
    SqliteOpenResult result;
    // SQLite would take an empty name as a request for a temporary database that vanishes on
    // close.
    if (options.path.isEmpty()) {
        result.error = QStringLiteral("no file name");
        return result;
    }
    if (QFileInfo(options.path).isDir()) {
        result.error = QStringLiteral("%1 is a directory").arg(options.path);
        return result;
    }
    Attempt attempt = tryOpen(options);
    // Only damage leads to a replacement; after other failures the file stays where it is.
    if (!attempt.ok && attempt.damaged && QFileInfo(options.path).isFile()) {
        const QString aside = moveAside(options.path);
        if (aside.isEmpty()) {
            result.error = QStringLiteral("%1 is damaged (%2) and could not be moved aside")
                               .arg(options.path, attempt.error);
            return result;
        }
        qCWarning(options.log).noquote()
            << QStringLiteral("Database %1 is damaged (%2); moved it to %3 and started a new one")
                   .arg(options.path, attempt.error, aside);
        result.movedAsidePath = aside;
        // Tried once more, not in a loop. If this fails too, its error is returned together with
        // movedAsidePath, so the caller still learns where the old file went.
        attempt = tryOpen(options);
    }
    result.ok = attempt.ok;
    result.error = attempt.error;
    return result;
}

} // namespace zentrova
