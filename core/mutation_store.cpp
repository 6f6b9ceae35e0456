#include "core/mutation_store.h"
#include "core/log.h"

#include "core/sqlite_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <optional>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zentrova {

namespace {

void warn(const QString& text) {
    qCWarning(lcMutationQueue).noquote() << text;
}

QList<QStringList> schema() {
    return {
        // 1: one row per queued mutation; status columns apart from the record so a change is one small
        // write.
        {QStringLiteral("CREATE TABLE mutations (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "local_id TEXT NOT NULL UNIQUE, record TEXT NOT NULL, status TEXT NOT NULL, "
                        "error_message TEXT)"),
         QStringLiteral("CREATE TABLE damaged_mutations (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "found_at TEXT NOT NULL, reason TEXT NOT NULL, raw TEXT)")},
        // 2: when the latest send began, written with the mark that it is being sent.
        {QStringLiteral("ALTER TABLE mutations ADD COLUMN send_started_at INTEGER")},
    };
}

// A row the service accepted, left for the next change to remove: never loaded again.
constexpr const char* kAcceptedStatus = "ACCEPTED";

QString recordText(const QueuedMutation& m) {
    return QString::fromUtf8(QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact));
}

// No message becomes a typed null, which is stored as SQL NULL, so load() can tell it from a
// stored text.
QVariant errorValue(const QueuedMutation& m) {
    return m.errorMessage ? QVariant(*m.errorMessage) : QVariant(QMetaType::fromType<QString>());
}

QVariant sendStartValue(const QueuedMutation& m) {
    return m.sendStartedAt ? QVariant(*m.sendStartedAt) : QVariant(QMetaType::fromType<qlonglong>());
}

// Column values before any parsing, so a row that is not a valid mutation can still be carried
// around and kept. The error stays a QVariant to preserve NULL.
struct StoredRow {
    qint64 seq = 0;
    QString localId;
    QString record;
    QString status;
    QVariant errorMessage;
};

} // namespace

struct MutationStore::Impl {
    QString path;
    QString connection;
    bool open = false;
    std::optional<Sync> currentSync;
    QString movedAside;
    bool salvageIncomplete = false;

    // The statements every queued, sent and accepted write runs, prepared once.
    std::optional<QSqlQuery> insertStatement;
    std::optional<QSqlQuery> statusStatement;
    std::optional<QSqlQuery> recordStatement;
    std::optional<QSqlQuery> removeStatement;
    // Where marks written ahead of their send are taken to disk, one at a time.
    QThreadPool syncThread;
    bool syncedOnce = false;

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    bool exec(QSqlQuery& query, const QString& what);
    // The same, with the text made only when it fails: "<what> <localId>".
    bool exec(QSqlQuery& query, const char* what, const QString& localId);
    // The statements run by every queued and every sent write, on the raw handle: for rows this small Qt
    // Sql's cost per value is much of the time. Null when the driver gives no handle.
    sqlite3* handle = nullptr;
    sqlite3_stmt* rawInsert = nullptr;
    sqlite3_stmt* rawSend = nullptr;
    sqlite3_stmt* rawStatement(sqlite3_stmt*& slot, const char* sql);
    bool stepRaw(sqlite3_stmt* statement, const char* what, const QString& localId);
    QSqlQuery& prepared(std::optional<QSqlQuery>& slot, const QString& sql);
    bool setSync(Sync sync);
    bool insertRow(const QueuedMutation& m, bool ignoreExisting);
    bool updateStatusRow(const QueuedMutation& m);
    bool removeRow(const QString& localId);
    void salvage(const QString& damagedPath);
};

// Runs a query that is already prepared and bound. The text in what completes the sentence "Could
// not ...", so "empty the queue" logs as "Could not empty the queue: " and the database's error.
bool MutationStore::Impl::exec(QSqlQuery& query, const QString& what) {
    if (query.exec())
        return true;
    // The two-argument arg() fills both places in one pass, so a percent sign inside a local id is
    // not taken for a placeholder.
    warn(QStringLiteral("Could not %1: %2").arg(what, query.lastError().text()));
    return false;
}

bool MutationStore::Impl::exec(QSqlQuery& query, const char* what, const QString& localId) {
    if (query.exec())
        return true;
    warn(QStringLiteral("Could not %1 %2: %3").arg(QLatin1String(what), localId, query.lastError().text()));
    return false;
}

sqlite3_stmt* MutationStore::Impl::rawStatement(sqlite3_stmt*& slot, const char* sql) {
    if (!slot &&
        sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
        warn(QStringLiteral("Could not prepare a queue statement: %1")
                 .arg(QString::fromUtf8(sqlite3_errmsg(handle))));
        sqlite3_finalize(slot);
        slot = nullptr;
    }
    return slot;
}

bool MutationStore::Impl::stepRaw(sqlite3_stmt* statement, const char* what, const QString& localId) {
    const int status = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (status == SQLITE_DONE)
        return true;
    warn(QStringLiteral("Could not %1 %2: %3")
             .arg(QLatin1String(what), localId, QString::fromUtf8(sqlite3_errmsg(handle))));
    return false;
}

QSqlQuery& MutationStore::Impl::prepared(std::optional<QSqlQuery>& slot, const QString& sql) {
    if (!slot) {
        slot.emplace(db());
        if (!slot->prepare(sql))
            warn(QStringLiteral("Could not prepare a queue statement: %1").arg(slot->lastError().text()));
    }
    return *slot;
}

bool MutationStore::Impl::setSync(Sync sync) {
    if (currentSync == sync)
        return true;
    QSqlQuery query(db());
    const bool ok = query.exec(sync == Sync::Durable ? QStringLiteral("PRAGMA synchronous = FULL")
                                                     : QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (!ok) {
        warn(QStringLiteral("Could not set the sync mode: %1").arg(query.lastError().text()));
        currentSync.reset();
        return false;
    }
    currentSync = sync;
    return true;
}

bool MutationStore::Impl::insertRow(const QueuedMutation& m, bool ignoreExisting) {
    if (!ignoreExisting && handle) {
        sqlite3_stmt* insert =
            rawStatement(rawInsert, "INSERT INTO mutations (local_id, record, status, error_message, "
                                    "send_started_at) VALUES (?, ?, ?, ?, ?)");
        if (!insert)
            return false;
        const QByteArray id = m.localId.toUtf8();
        const QByteArray record = QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact);
        const QByteArray status = mutationStatusText(m.status).toUtf8();
        const QByteArray error = m.errorMessage ? m.errorMessage->toUtf8() : QByteArray();
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, record.constData(), int(record.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, status.constData(), int(status.size()), SQLITE_STATIC);
        if (m.errorMessage)
            sqlite3_bind_text(insert, 4, error.constData(), int(error.size()), SQLITE_STATIC);
        if (m.sendStartedAt)
            sqlite3_bind_int64(insert, 5, *m.sendStartedAt);
        return stepRaw(insert, "store queued write", m.localId);
    }
    std::optional<QSqlQuery> once;
    QSqlQuery& query =
        ignoreExisting
            ? prepared(once, QStringLiteral("INSERT OR IGNORE INTO mutations (local_id, record, status, "
                                            "error_message, send_started_at) VALUES (?, ?, ?, ?, ?)"))
            : prepared(insertStatement,
                       QStringLiteral("INSERT INTO mutations (local_id, record, status, "
                                      "error_message, send_started_at) VALUES (?, ?, ?, ?, ?)"));
    query.bindValue(0, m.localId);
    query.bindValue(1, recordText(m));
    query.bindValue(2, mutationStatusText(m.status));
    query.bindValue(3, errorValue(m));
    query.bindValue(4, sendStartValue(m));
    return exec(query, "store queued write", m.localId);
}

bool MutationStore::Impl::updateStatusRow(const QueuedMutation& m) {
    QSqlQuery& query =
        prepared(statusStatement, QStringLiteral("UPDATE mutations SET status = ?, error_message "
                                                 "= ?, send_started_at = ? WHERE local_id = ?"));
    query.bindValue(0, mutationStatusText(m.status));
    query.bindValue(1, errorValue(m));
    query.bindValue(2, sendStartValue(m));
    query.bindValue(3, m.localId);
    return exec(query, "update queued write", m.localId);
}

bool MutationStore::Impl::removeRow(const QString& localId) {
    QSqlQuery& query = prepared(removeStatement, QStringLiteral("DELETE FROM mutations WHERE local_id = ?"));
    query.bindValue(0, localId);
    return exec(query, "remove queued write", localId);
}

// A damaged file was moved aside: copy every row that can still be read into the fresh one.
void MutationStore::Impl::salvage(const QString& damagedPath) {
    // Everything readable is collected in memory first and written afterwards, so the old
    // connection is closed before the new file's transaction begins.
    QList<StoredRow> rows;
    QList<QPair<QString, QString>> aside; // reason, raw
    const QString name = connection + QStringLiteral("-salvage");
    QString error;
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        old.setDatabaseName(damagedPath);
        // Read-only, because the damaged file remains the fallback if recovery fails.
        old.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (old.open()) {
            QSqlQuery query(old);
            query.setForwardOnly(true);
            if (query.exec(
                    QStringLiteral("SELECT seq, local_id, record, status, error_message FROM mutations "
                                   "ORDER BY seq"))) {
                while (query.next())
                    rows.append({query.value(0).toLongLong(), query.value(1).toString(),
                                 query.value(2).toString(), query.value(3).toString(), query.value(4)});
            }
            // next() returns false both at the end and on a read error, so only lastError() tells
            // them apart. Rows read before the error stay in the list.
            if (query.lastError().isValid())
                error = query.lastError().text();
            QSqlQuery damaged(old);
            damaged.setForwardOnly(true);
            if (damaged.exec(QStringLiteral("SELECT reason, raw FROM damaged_mutations ORDER BY id"))) {
                while (damaged.next())
                    aside.append({damaged.value(0).toString(), damaged.value(1).toString()});
            }
        } else {
            error = old.lastError().text();
        }
        old.close();
    }
    // The handle and both queries went out of scope with the block above. Qt warns that a
    // connection is still in use if it is removed while any of them exists.
    QSqlDatabase::removeDatabase(name);
    // No return here: if reading broke off after 40 rows, those 40 are still copied and the result
    // is only marked incomplete.
    if (!error.isEmpty()) {
        salvageIncomplete = true;
        warn(QStringLiteral("Reading the damaged queue %1 stopped early: %2").arg(damagedPath, error));
    }

    QSqlDatabase fresh = db();
    if (!setSync(Sync::Durable) || !fresh.transaction()) {
        salvageIncomplete = true;
        warn(QStringLiteral("Could not recover queued writes from %1; the file is kept").arg(damagedPath));
        return;
    }
    bool ok = true;
    // Texts are copied without being parsed; load() judges them later. The old seq is not written,
    // so rows numbered 3, 7 and 9 become 1, 2 and 3 in an empty table, in the same order.
    for (const StoredRow& row : rows) {
        QSqlQuery insert(fresh);
        insert.prepare(
            QStringLiteral("INSERT OR IGNORE INTO mutations (local_id, record, status, error_message) "
                           "VALUES (?, ?, ?, ?)"));
        insert.addBindValue(row.localId);
        insert.addBindValue(row.record);
        insert.addBindValue(row.status);
        insert.addBindValue(row.errorMessage);
        ok = exec(insert, QStringLiteral("recover queued write %1").arg(row.localId));
        if (!ok)
            break;
    }
    // Starts only if every mutation went in, and stops at the first failure. found_at receives the
    // time of this recovery.
    for (int i = 0; ok && i < aside.size(); ++i) {
        QSqlQuery insert(fresh);
        insert.prepare(
            QStringLiteral("INSERT INTO damaged_mutations (found_at, reason, raw) VALUES (?, ?, ?)"));
        insert.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        insert.addBindValue(aside.at(i).first);
        insert.addBindValue(aside.at(i).second);
        ok = exec(insert, QStringLiteral("recover a damaged record"));
    }
    // All or nothing: a failed insert or commit rolls back both tables, leaving the moved-aside
    // file as the source of those rows.
    if (!ok || !fresh.commit()) {
        fresh.rollback();
        salvageIncomplete = true;
        warn(QStringLiteral("Could not recover queued writes from %1; the file is kept").arg(damagedPath));
        return;
    }
    warn(QStringLiteral("Recovered %1 queued writes from %2").arg(rows.size()).arg(damagedPath));
}

MutationStore::MutationStore(QString databasePath)
    : d(std::make_unique<Impl>()) {
    d->path = std::move(databasePath);
    d->syncThread.setMaxThreadCount(1);
    d->syncThread.setExpiryTimeout(-1);
    if (d->path.isEmpty())
        return;
    d->connection = uniqueSqliteConnectionName(QStringLiteral("zentrova-queue"));
    SqliteOpenOptions options;
    options.path = d->path;
    options.connectionName = d->connection;
    options.log = &lcMutationQueue;
    options.fullSync = true;
    options.quickCheck = true;
    options.migrations = schema();
    const SqliteOpenResult opened = openSqliteFile(options);
    d->open = opened.ok;
    if (!opened.ok) {
        warn(QStringLiteral("Queue database unavailable: %1").arg(opened.error));
        return;
    }
    d->currentSync = Sync::Durable;
    {
        QSqlDatabase db = d->db();
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            d->handle = *static_cast<sqlite3* const*>(handle.constData());
    }
    if (!opened.movedAsidePath.isEmpty()) {
        d->movedAside = opened.movedAsidePath;
        d->salvage(opened.movedAsidePath);
    }
    // Outside the numbered schema: a file of an older release gains it, and nothing reads it but the
    // panel's notices.
    QSqlQuery sentAgain(d->db());
    sentAgain.prepare(QStringLiteral("CREATE TABLE IF NOT EXISTS sent_again (local_id TEXT PRIMARY KEY, "
                                     "record TEXT NOT NULL)"));
    d->exec(sentAgain, QStringLiteral("prepare the sent-again notices"));
}

MutationStore::~MutationStore() {
    d->syncThread.waitForDone();
    d->insertStatement.reset();
    d->statusStatement.reset();
    d->recordStatement.reset();
    d->removeStatement.reset();
    sqlite3_finalize(d->rawInsert);
    sqlite3_finalize(d->rawSend);
    if (d->open) {
        QSqlDatabase::database(d->connection, false).close();
        QSqlDatabase::removeDatabase(d->connection);
    }
}

bool MutationStore::isOpen() const {
    return d->open;
}

const QString& MutationStore::path() const {
    return d->path;
}

QList<QueuedMutation> MutationStore::load() {
    QList<QueuedMutation> mutations;
    if (!d->open)
        return mutations;
    QList<StoredRow> damaged;
    QList<QString> reasons;
    QStringList accepted;
    {
        QSqlQuery query(d->db());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT seq, local_id, record, status, error_message, send_started_at "
                                       "FROM mutations ORDER BY seq"))) {
            warn(QStringLiteral("Could not read the queue: %1").arg(query.lastError().text()));
            return mutations;
        }
        while (query.next()) {
            StoredRow row{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                          query.value(3).toString(), query.value(4)};
            if (row.status == QLatin1String(kAcceptedStatus)) {
                accepted.append(row.localId);
                continue;
            }
            QJsonParseError parseError{};
            const QJsonDocument doc = QJsonDocument::fromJson(row.record.toUtf8(), &parseError);
            QString problem;
            std::optional<QueuedMutation> m;
            if (parseError.error != QJsonParseError::NoError)
                problem = parseError.errorString();
            else if (!doc.isObject())
                problem = QStringLiteral("not a record");
            else
                m = QueuedMutation::fromJson(doc.object(), &problem);
            if (!m) {
                damaged.append(row);
                reasons.append(problem);
                continue;
            }
            m->localId = row.localId; // the column is what later updates address
            if (const QVariant started = query.value(5); !started.isNull())
                m->sendStartedAt = started.toLongLong();
            if (const auto status = mutationStatusFromText(row.status))
                m->status = *status;
            m->errorMessage = m->status == MutationStatus::Failed && row.errorMessage.isValid() &&
                                      !row.errorMessage.isNull()
                                  ? std::optional<QString>(row.errorMessage.toString())
                                  : std::nullopt;
            mutations.append(std::move(*m));
        }
    }
    if (!removeMany(accepted))
        warn(QStringLiteral("Could not remove %1 queued writes the service accepted").arg(accepted.size()));
    for (int i = 0; i < damaged.size(); ++i) {
        const StoredRow& row = damaged.at(i);
        warn(QStringLiteral("Queued write %1 cannot be read (%2); kept aside in damaged_mutations")
                 .arg(row.localId, reasons.at(i)));
        QSqlDatabase db = d->db();
        if (!d->setSync(Sync::Durable) || !db.transaction())
            continue;
        const bool kept = keepAside(row.record, QStringLiteral("%1: %2").arg(row.localId, reasons.at(i)));
        bool removed = false;
        if (kept) {
            QSqlQuery remove(db);
            remove.prepare(QStringLiteral("DELETE FROM mutations WHERE seq = ?"));
            remove.addBindValue(row.seq);
            removed = d->exec(remove, QStringLiteral("move a damaged row"));
        }
        if (!(kept && removed && db.commit()))
            db.rollback();
    }
    return mutations;
}

// A localId that is already queued makes this return false, unlike in appendAll().
bool MutationStore::append(const QueuedMutation& mutation) {
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    return d->insertRow(mutation, false);
}

bool MutationStore::appendAll(const QList<QueuedMutation>& mutations) {
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    QSqlDatabase db = d->db();
    if (!db.transaction()) {
        warn(QStringLiteral("Could not start a transaction: %1").arg(db.lastError().text()));
        return false;
    }
    // A failure on any row undoes the ones before it, so the caller can retry the whole list. An
    // empty list commits nothing and returns true.
    for (const QueuedMutation& m : mutations) {
        if (!d->insertRow(m, true)) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        warn(QStringLiteral("Could not store queued writes: %1").arg(db.lastError().text()));
        db.rollback();
        return false;
    }
    return true;
}

bool MutationStore::updateStatus(const QueuedMutation& mutation, Sync sync) {
    if (!d->open || !d->setSync(sync))
        return false;
    return d->updateStatusRow(mutation);
}

bool MutationStore::advance(const QString& doneId, const QueuedMutation* next, bool wholeRecord, Sync sync) {
    if (!next)
        return doneId.isEmpty() || remove(doneId, sync);
    if (doneId.isEmpty())
        return wholeRecord ? updateRecord(*next, sync) : updateStatus(*next, sync);
    if (!d->open || !d->setSync(sync))
        return false;
    QSqlDatabase db = d->db();
    if (!db.transaction()) {
        warn(QStringLiteral("Could not start a transaction: %1").arg(db.lastError().text()));
        return false;
    }
    const bool ok =
        d->removeRow(doneId) && (wholeRecord ? updateRecordRow(*next) : d->updateStatusRow(*next));
    if (!ok || !db.commit()) {
        warn(QStringLiteral("Could not record the replay's progress: %1").arg(db.lastError().text()));
        db.rollback();
        return false;
    }
    return true;
}

bool MutationStore::markAhead(const QString& localId, qint64 startBoundMs) {
    QueuedMutation ahead;
    ahead.localId = localId;
    ahead.status = MutationStatus::Syncing;
    ahead.sendStartedAt = startBoundMs;
    return updateStatus(ahead, Sync::Relaxed);
}

bool MutationStore::recordSend(const QString& doneId, const QueuedMutation& next, const QString& aheadId,
                               qint64 startBoundMs) {
    if (!d->open || !d->setSync(Sync::Relaxed))
        return false;
    if (!d->handle)
        return false; // the caller marks it the ordinary way
    // An empty id matches no row. 'ACCEPTED' is kAcceptedStatus.
    sqlite3_stmt* send = d->rawStatement(
        d->rawSend,
        "UPDATE mutations SET status = CASE local_id WHEN ?1 THEN 'ACCEPTED' ELSE 'SYNCING' END, "
        "error_message = CASE local_id WHEN ?1 THEN error_message ELSE NULL END, "
        "send_started_at = CASE local_id WHEN ?1 THEN send_started_at WHEN ?2 THEN ?4 ELSE ?5 END "
        "WHERE local_id IN (?1, ?2, ?3)");
    if (!send || !next.sendStartedAt)
        return false;
    const QByteArray done = doneId.toUtf8();
    const QByteArray id = next.localId.toUtf8();
    const QByteArray ahead = aheadId.toUtf8();
    sqlite3_bind_text(send, 1, done.constData(), int(done.size()), SQLITE_STATIC);
    sqlite3_bind_text(send, 2, id.constData(), int(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(send, 3, ahead.constData(), int(ahead.size()), SQLITE_STATIC);
    sqlite3_bind_int64(send, 4, *next.sendStartedAt);
    sqlite3_bind_int64(send, 5, startBoundMs);
    return d->stepRaw(send, "record the send of queued write", next.localId);
}

QFuture<bool> MutationStore::syncLater() {
    if (!d->open)
        return QtFuture::makeReadyFuture(false);
    const bool first = !d->syncedOnce;
    d->syncedOnce = true;
    return QtConcurrent::run(&d->syncThread, [path = d->path, first] {
#ifdef Q_OS_UNIX
        // The log is where a write-ahead commit lands; flushing it is what synchronous=FULL does at commit.
        const int log =
            ::open(QFile::encodeName(path + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
        if (log < 0)
            return false;
        bool ok = ::fdatasync(log) == 0;
        ::close(log);
        if (ok && first) { // the log's own name, once
            const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ok = dir >= 0 && ::fsync(dir) == 0;
            if (dir >= 0)
                ::close(dir);
        }
        return ok;
#else
        Q_UNUSED(path);
        Q_UNUSED(first);
        return false;
#endif
    });
}

bool MutationStore::dropAccepted() {
    if (!d->open || !d->setSync(Sync::Relaxed))
        return false;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("DELETE FROM mutations WHERE status = ?"));
    query.addBindValue(QString::fromLatin1(kAcceptedStatus));
    return d->exec(query, QStringLiteral("remove accepted writes"));
}

bool MutationStore::updateRecord(const QueuedMutation& mutation, Sync sync) {
    if (!d->open || !d->setSync(sync))
        return false;
    return updateRecordRow(mutation);
}

bool MutationStore::updateRecordRow(const QueuedMutation& mutation) {
    QSqlQuery& query = d->prepared(
        d->recordStatement, QStringLiteral("UPDATE mutations SET record = ?, status = ?, "
                                           "error_message = ?, send_started_at = ? WHERE local_id = ?"));
    query.bindValue(0, recordText(mutation));
    query.bindValue(1, mutationStatusText(mutation.status));
    query.bindValue(2, errorValue(mutation));
    query.bindValue(3, sendStartValue(mutation));
    query.bindValue(4, mutation.localId);
    return d->exec(query, "update queued write", mutation.localId);
}

// A second notice for the same id replaces the first. SQLite does that by deleting and inserting,
// which gives the row a new rowid and puts it last in loadSentAgain().
bool MutationStore::keepSentAgain(const QueuedMutation& mutation) {
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO sent_again (local_id, record) VALUES (?, ?)"));
    query.addBindValue(mutation.localId);
    query.addBindValue(recordText(mutation));
    return d->exec(query, QStringLiteral("keep the notice of %1").arg(mutation.localId));
}

QList<QueuedMutation> MutationStore::loadSentAgain() {
    QList<QueuedMutation> notices;
    if (!d->open)
        return notices;
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT local_id, record FROM sent_again ORDER BY rowid")))
        return notices;
    while (query.next()) {
        const QJsonDocument doc = QJsonDocument::fromJson(query.value(1).toString().toUtf8());
        // A notice that fromJson() rejects is left out of the result but stays in its table;
        // nothing is moved aside as in load().
        if (auto m = QueuedMutation::fromJson(doc.object())) {
            m->localId = query.value(0).toString();
            notices.append(std::move(*m));
        }
    }
    return notices;
}

bool MutationStore::removeSentAgain(const QString& localId) {
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("DELETE FROM sent_again WHERE local_id = ?"));
    query.addBindValue(localId);
    return d->exec(query, QStringLiteral("dismiss the notice of %1").arg(localId));
}

bool MutationStore::remove(const QString& localId, Sync sync) {
    if (!d->open || !d->setSync(sync))
        return false;
    return d->removeRow(localId);
}

// The three tables are emptied in one transaction, so a failure keeps all of them. Sequence
// numbers carry on from where they were.
bool MutationStore::clear() {
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    QSqlDatabase db = d->db();
    if (!db.transaction())
        return false;
    QSqlQuery mutations(db);
    QSqlQuery damaged(db);
    QSqlQuery sentAgain(db);
    mutations.prepare(QStringLiteral("DELETE FROM mutations"));
    damaged.prepare(QStringLiteral("DELETE FROM damaged_mutations"));
    sentAgain.prepare(QStringLiteral("DELETE FROM sent_again"));
    if (!d->exec(mutations, QStringLiteral("empty the queue")) ||
        !d->exec(damaged, QStringLiteral("empty the queue")) ||
        !d->exec(sentAgain, QStringLiteral("empty the queue")) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

bool MutationStore::removeMany(const QStringList& localIds) {
    // Nothing to remove is a success even when the store is closed. Otherwise the deletes stand or
    // fall together, and an id that is not stored does not count as a failure.
    if (localIds.isEmpty())
        return true;
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    QSqlDatabase db = d->db();
    if (!db.transaction())
        return false;
    for (const QString& id : localIds) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM mutations WHERE local_id = ?"));
        query.addBindValue(id);
        if (!d->exec(query, QStringLiteral("remove queued write %1").arg(id))) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        warn(QStringLiteral("Could not remove queued writes: %1").arg(db.lastError().text()));
        db.rollback();
        return false;
    }
    return true;
}

QString MutationStore::movedAsidePath() const {
    return d->movedAside;
}

bool MutationStore::salvageIncomplete() const {
    return d->salvageIncomplete;
}

// Commits by itself when called alone, but becomes part of the transaction that load() has open.
bool MutationStore::keepAside(const QString& raw, const QString& reason) {
    if (!d->open || !d->setSync(Sync::Durable))
        return false;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("INSERT INTO damaged_mutations (found_at, reason, raw) VALUES (?, ?, ?)"));
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    query.addBindValue(reason);
    query.addBindValue(raw);
    return d->exec(query, QStringLiteral("keep a damaged record"));
}

// Zero can also mean that the store is closed or the count could not be read.
int MutationStore::damagedCount() const {
    if (!d->open)
        return 0;
    QSqlQuery query(d->db());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM damaged_mutations")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

} // namespace zentrova
