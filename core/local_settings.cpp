/*
 * Keeps string settings in one SQLite table, or in a hash when no database can be used. The
 * constructor picks the mode once, and the reads and writes branch on it. When opening moved a
 * damaged file aside, its readable rows are copied into the new one before the constructor
 * returns. The record methods store JSON text through get and set, so they work the same in both
 * modes.
 */
#include "core/local_settings.h"
#include "core/log.h"

#include "core/sqlite_file.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace zentrova {

namespace {

QList<QStringList> schema() {
    return {
        // 1: string key-value pairs.
        {QStringLiteral(
            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")},
    };
}

// Qt binds a null QString as SQL NULL; an empty value is still a value.
QString nonNull(const QString& text) {
    // Without this the NOT NULL columns would refuse a null QString, and "key = NULL" would match
    // no row.
    return text.isNull() ? QStringLiteral("") : text;
}

void warn(const QString& text) {
    qCWarning(lcLocalSettings).noquote() << text;
}

} // namespace

struct LocalSettings::Impl {
    QString path;
    QString connection;
    bool persistent = false;
    QHash<QString, QString> memory; // the whole store when not persistent

    // The false keeps Qt from opening a closed connection as a side effect; the constructor is
    // what opens it.
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    void salvage(const QString& damagedPath);
};

// Copies whatever rows of a damaged file can still be read (queued writes among them) into the new store.
void LocalSettings::Impl::salvage(const QString& damagedPath) {
    // Rows are gathered in memory first, so the damaged file is closed again before the new store
    // is written.
    QList<QPair<QString, QString>> rows;
    const QString name = connection + QStringLiteral("-salvage");
    QString error;
    {
        // The inner block ends the life of the database handle and its query before
        // removeDatabase() below. Qt warns and leaves queries unusable if a connection is removed
        // while handles to it exist.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        old.setDatabaseName(damagedPath);
        // Read-only, because rows are only taken out of this file and not written back to it.
        old.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (old.open()) {
            QSqlQuery query(old);
            query.setForwardOnly(true);
            if (query.exec(QStringLiteral("SELECT key, value FROM settings"))) {
                while (query.next())
                    rows.append({query.value(0).toString(), query.value(1).toString()});
            }
            // Damage can end the loop part way. The rows read up to then are kept, and the error
            // text is reported only if there were none.
            if (query.lastError().isValid())
                error = query.lastError().text();
        } else {
            error = old.lastError().text();
        }
        old.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (rows.isEmpty()) {
        warn(QStringLiteral("Nothing could be recovered from %1 (%2)").arg(damagedPath, error));
        return;
    }
    QSqlDatabase fresh = db();
    // One transaction for all rows: the first insert that fails rolls back those before it, so the
    // new store does not end up with half a recovery.
    if (!fresh.transaction()) {
        warn(QStringLiteral("Could not recover settings: %1").arg(fresh.lastError().text()));
        return;
    }
    QSqlQuery insert(fresh);
    // REPLACE because a damaged table may yield the same key twice; the row read last then wins
    // instead of failing the whole copy.
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
    for (const auto& [key, value] : rows) {
        insert.addBindValue(nonNull(key));
        insert.addBindValue(nonNull(value));
        if (!insert.exec()) {
            warn(QStringLiteral("Could not recover settings: %1").arg(insert.lastError().text()));
            fresh.rollback();
            return;
        }
    }
    if (!fresh.commit()) {
        warn(QStringLiteral("Could not recover settings: %1").arg(fresh.lastError().text()));
        return;
    }
    warn(QStringLiteral("Recovered %1 settings from %2").arg(rows.size()).arg(damagedPath));
}

LocalSettings::LocalSettings(QString databasePath)
    : d(new Impl) {
    d->path = std::move(databasePath);
    // With an empty path persistent stays false, so memory mode starts without a warning.
    if (d->path.isEmpty())
        return;
    // Qt keeps connections in one process-wide table by name, so two instances sharing a name
    // would replace each other's connection.
    d->connection = uniqueSqliteConnectionName(QStringLiteral("zentrova-settings"));
    SqliteOpenOptions options;
    options.path = d->path;
    options.connectionName = d->connection;
    options.log = &lcLocalSettings;
    options.fullSync = true; // queued offline writes must be on disk before the screen says "pending"
    options.quickCheck = true;
    options.migrations = schema();
    const SqliteOpenResult opened = openSqliteFile(options);
    d->persistent = opened.ok;
    if (!opened.ok) {
        warn(QStringLiteral("Settings database unavailable (%1); settings are kept in memory for this run")
                 .arg(opened.error));
        return;
    }
    // Runs only once the new file is open, since salvage writes through db(). A failed salvage is
    // logged and leaves the store persistent.
    if (!opened.movedAsidePath.isEmpty())
        d->salvage(opened.movedAsidePath);
}

LocalSettings::~LocalSettings() {
    if (d->persistent) {
        // The handle here is a temporary that is gone by the end of the statement, so none is left
        // in this function when the connection is removed.
        QSqlDatabase::database(d->connection, false).close();
        QSqlDatabase::removeDatabase(d->connection);
    }
    delete d;
}

bool LocalSettings::isPersistent() const {
    return d->persistent;
}

// A missing key and a failed read both give none; only the failed read logs a warning. A stored
// empty text comes back as an empty text, not as none.
std::optional<QString> LocalSettings::get(const QString& key) const {
    if (!d->persistent) {
        const auto it = d->memory.constFind(key);
        return it == d->memory.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    query.addBindValue(nonNull(key));
    if (!query.exec()) {
        warn(QStringLiteral("Could not read \"%1\": %2").arg(key, query.lastError().text()));
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

bool LocalSettings::set(const QString& key, const QString& value) {
    if (!d->persistent) {
        d->memory.insert(key, value);
        return false; // held for this run only
    }
    QSqlQuery query(d->db());
    // Insert or update in one statement, so no separate lookup is needed to learn whether the key
    // exists.
    query.prepare(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(nonNull(key));
    query.addBindValue(nonNull(value));
    if (!query.exec()) {
        warn(QStringLiteral("Could not store \"%1\": %2").arg(key, query.lastError().text()));
        return false;
    }
    return true;
}

// True also when the key was not there: a DELETE that matches no row is not an error. False means
// the statement itself failed.
bool LocalSettings::remove(const QString& key) {
    if (!d->persistent) {
        d->memory.remove(key);
        return true;
    }
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("DELETE FROM settings WHERE key = ?"));
    query.addBindValue(nonNull(key));
    if (!query.exec()) {
        warn(QStringLiteral("Could not remove \"%1\": %2").arg(key, query.lastError().text()));
        return false;
    }
    return true;
}

QStringList LocalSettings::keysWithPrefix(const QString& prefix) const {
    QStringList keys;
    if (!d->persistent) {
        for (auto it = d->memory.cbegin(); it != d->memory.cend(); ++it) {
            if (it.key().startsWith(prefix))
                keys.append(it.key());
        }
        // QHash iterates in no fixed order, so the keys are sorted to give a stable result.
        keys.sort();
        return keys;
    }
    // Keys sharing a prefix are contiguous in the index's byte order: start there, stop at the first other.
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    // For the prefix "q:" and the keys "a", "q:1", "q:2", "r" the scan starts at "q:1" and stops
    // at "r". An empty prefix lists every key.
    query.prepare(QStringLiteral("SELECT key FROM settings WHERE key >= ? ORDER BY key"));
    query.addBindValue(nonNull(prefix));
    if (!query.exec()) {
        warn(QStringLiteral("Could not list keys: %1").arg(query.lastError().text()));
        return keys;
    }
    while (query.next()) {
        QString key = query.value(0).toString();
        if (!key.startsWith(prefix))
            break;
        keys.append(std::move(key));
    }
    return keys;
}

bool LocalSettings::writeRecord(const QString& key, const QJsonObject& state) {
    // readRecord accepts only version 0 or no version. Changing the number here alone would make
    // it ignore the records written from then on.
    const QJsonObject record{{QStringLiteral("state"), state}, {QStringLiteral("version"), 0}};
    return set(key, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> LocalSettings::readRecord(const QString& key) const {
    const std::optional<QString> text = get(key);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    // The first check that fails names the problem. {"state": {}} passes, since a missing version
    // is allowed, while {"state": {}, "version": 1} is refused as an unknown version.
    QString problem;
    if (error.error != QJsonParseError::NoError)
        problem = error.errorString();
    else if (!doc.isObject())
        problem = QStringLiteral("not a record");
    else if (!doc.object().value(QLatin1String("state")).isObject())
        problem = QStringLiteral("no state");
    else if (const QJsonValue v = doc.object().value(QLatin1String("version"));
             !v.isUndefined() && (!v.isDouble() || v.toDouble() != 0))
        problem = QStringLiteral("unknown version");
    // The damaged text stays in the store; it is skipped on reading until something writes or
    // removes that key.
    if (!problem.isEmpty()) {
        warn(QStringLiteral("Ignoring damaged record \"%1\": %2").arg(key, problem));
        return std::nullopt;
    }
    return doc.object().value(QLatin1String("state")).toObject();
}

} // namespace zentrova
