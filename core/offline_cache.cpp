#include "core/offline_cache.h"

#include "core/local_settings.h"
#include "core/sqlite_worker.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <vector>

namespace zentrova {

namespace {

const QString kLog = QStringLiteral("[offlineCache]");
const QString kLegacyPrefix = QStringLiteral("zentrova-cache:");

QList<QStringList> schema() {
    return {
        // 1: one row per cache key; the body is kept as JSON text and parsed when first looked up.
        {QStringLiteral(
            "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL, "
            "cachedAt TEXT NOT NULL, endpoint TEXT NOT NULL)")},
    };
}

// JSON text of any value; a document holds only records and lists, so other values are wrapped and unwrapped.
QByteArray toStoredText(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> fromStoredText(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    QJsonParseError error;
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    const QJsonDocument doc = QJsonDocument::fromJson('[' + trimmed + ']', &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

// Qt binds a null QString as SQL NULL; the columns want text.
QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QString endpointOf(const QString& path) {
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    return query < 0 ? path : path.left(query);
}

void warnTransactionFailed(const QSqlError& error) {
    qWarning().noquote() << kLog << QStringLiteral("Transaction failed: %1").arg(error.text());
}

void clearAll(QSqlDatabase* db) {
    if (!db)
        return;
    QSqlQuery query(*db);
    if (!query.exec(QStringLiteral("DELETE FROM entries")))
        warnTransactionFailed(query.lastError());
}

} // namespace

struct OfflineCache::Impl {
    struct Slot {
        QString key;
        QString cachedAt;
        QString endpoint;
        QJsonValue data;
        QByteArray stored; // JSON text read from disk, until the first lookup parses it
        bool unparsed = false;
        bool broken = false;
    };

    // Entries in insertion order (a replaced key keeps its place), and where each key sits.
    struct Map {
        std::vector<Slot> entries;
        QHash<QString, size_t> index;
    };
    using Loaded = std::shared_ptr<Map>;

    Impl(LocalSettings& s)
        : settings(s) {}

    LocalSettings& settings;
    std::unique_ptr<SqliteWorker> worker; // none: memory only
    Map map;
    std::optional<QFuture<Loaded>> prefetched; // the read started at construction, until loadCache takes it
    quint64 clears = 0;

    // Runs on the worker: the whole map is built there, so the caller's thread only swaps it in.
    static Loaded readAll(QSqlDatabase* db) {
        auto loaded = std::make_shared<Map>();
        if (!db)
            return loaded;
        QSqlQuery query(*db);
        query.setForwardOnly(true);
        // Key order, so that equal times are met in the same order in every run.
        if (!query.exec(QStringLiteral("SELECT key, data, cachedAt, endpoint FROM entries ORDER BY key"))) {
            warnTransactionFailed(query.lastError());
            return loaded;
        }
        while (query.next()) {
            Slot slot{query.value(0).toString(),
                      query.value(2).toString(),
                      query.value(3).toString(),
                      QJsonValue(),
                      query.value(1).toByteArray(),
                      true,
                      false};
            loaded->index.insert(slot.key, loaded->entries.size());
            loaded->entries.push_back(std::move(slot));
        }
        if (query.lastError().isValid())
            warnTransactionFailed(query.lastError());
        return loaded;
    }

    void merge(Map&& loaded) {
        if (map.entries.empty()) {
            map = std::move(loaded);
            return;
        }
        for (Slot& slot : loaded.entries) {
            // A key already in the map was written in this run, after the read began: it is newer.
            if (!map.index.contains(slot.key))
                insert(std::move(slot));
        }
    }

    void insert(Slot slot) {
        const auto it = map.index.constFind(slot.key);
        if (it != map.index.cend()) {
            map.entries[*it] = std::move(slot);
            return;
        }
        map.index.insert(slot.key, map.entries.size());
        map.entries.push_back(std::move(slot));
    }

    void store(const Slot& slot) {
        if (!worker)
            return;
        worker->post([key = slot.key, data = slot.data, cachedAt = slot.cachedAt,
                      endpoint = slot.endpoint](QSqlDatabase* db) {
            if (!db)
                return;
            QSqlQuery query(*db);
            query.prepare(
                QStringLiteral("INSERT INTO entries (key, data, cachedAt, endpoint) VALUES (?, ?, ?, ?) "
                               "ON CONFLICT (key) DO UPDATE SET data = excluded.data, "
                               "cachedAt = excluded.cachedAt, endpoint = excluded.endpoint"));
            query.addBindValue(nonNull(key));
            query.addBindValue(toStoredText(data));
            query.addBindValue(nonNull(cachedAt));
            query.addBindValue(nonNull(endpoint));
            if (!query.exec())
                warnTransactionFailed(query.lastError());
        });
    }

    std::optional<CacheEntry> entryAt(size_t i) {
        Slot& slot = map.entries[i];
        if (slot.broken)
            return std::nullopt;
        if (slot.unparsed) {
            std::optional<QJsonValue> data = fromStoredText(slot.stored);
            slot.stored.clear();
            slot.unparsed = false;
            if (!data) {
                slot.broken = true;
                qWarning().noquote() << kLog << QStringLiteral("Ignoring damaged entry \"%1\"").arg(slot.key);
                return std::nullopt;
            }
            slot.data = std::move(*data);
        }
        return CacheEntry{slot.data, slot.cachedAt, slot.endpoint};
    }

    void migrateLegacy() {
        for (const QString& settingsKey : settings.keysWithPrefix(kLegacyPrefix)) {
            const std::optional<QString> value = settings.get(settingsKey);
            if (!settings.remove(settingsKey))
                return;
            if (!value || value->isEmpty())
                continue;
            const QString key = settingsKey.mid(kLegacyPrefix.size());
            if (map.index.contains(key))
                continue; // what the database holds is newer
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(value->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return;
            const QJsonObject entry = doc.object();
            Slot slot{key,
                      entry.value(QLatin1String("cachedAt")).toString(),
                      entry.value(QLatin1String("endpoint")).toString(),
                      entry.value(QLatin1String("data")),
                      {},
                      false,
                      false};
            if (slot.data.isUndefined())
                slot.data = QJsonValue::Null;
            store(slot);
            insert(std::move(slot));
        }
    }
};

OfflineCache::OfflineCache(QString databasePath, LocalSettings& settings, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(settings)) {
    if (databasePath.isEmpty())
        return;
    SqliteOpenOptions options;
    options.path = std::move(databasePath);
    options.connectionName = uniqueSqliteConnectionName(QStringLiteral("zentrova-offline"));
    options.logPrefix = kLog;
    options.migrations = schema();
    options.mmapBytes = qint64(1) << 30; // the whole table is read at every start
    d->worker = std::make_unique<SqliteWorker>(std::move(options), [](const QString& error) {
        qWarning().noquote() << kLog
                             << QStringLiteral("Database unavailable (%1); using memory only").arg(error);
    });
    // Reading starts now, so that it overlaps whatever the program does before it calls loadCache.
    d->prefetched = d->worker->submit(&Impl::readAll);
}

OfflineCache::~OfflineCache() = default;

QCoro::Task<> OfflineCache::loadCache() {
    QPointer<OfflineCache> self(this);
    if (d->worker) {
        QFuture<Impl::Loaded> reading =
            d->prefetched ? *std::exchange(d->prefetched, std::nullopt) : d->worker->submit(&Impl::readAll);
        const quint64 clears = d->clears;
        const Impl::Loaded loaded = co_await reading;
        if (!self)
            co_return;
        if (d->clears == clears) // what was read before a clear is gone
            d->merge(std::move(*loaded));
    }
    d->migrateLegacy();
}

void OfflineCache::putCached(const QString& key, const QJsonValue& data, const QString& path) {
    Impl::Slot slot{
        key,  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), endpointOf(path), data, {}, false,
        false};
    if (slot.data.isUndefined())
        slot.data = QJsonValue::Null;
    d->store(slot);
    d->insert(std::move(slot));
}

std::optional<CacheEntry> OfflineCache::getCached(const QString& key) const {
    const auto it = d->map.index.constFind(key);
    if (it == d->map.index.cend())
        return std::nullopt;
    return d->entryAt(*it);
}

std::optional<CacheEntry> OfflineCache::findApproximate(const QString& path) const {
    const QString endpoint = endpointOf(path);
    for (;;) {
        const Impl::Slot* best = nullptr;
        size_t bestIndex = 0;
        for (size_t i = 0; i < d->map.entries.size(); ++i) {
            const Impl::Slot& slot = d->map.entries[i];
            if (slot.broken || slot.endpoint != endpoint)
                continue;
            if (!best || slot.cachedAt > best->cachedAt) {
                best = &slot;
                bestIndex = i;
            }
        }
        if (!best)
            return std::nullopt;
        if (std::optional<CacheEntry> entry = d->entryAt(bestIndex))
            return entry;
        // That one could not be read; it is now marked and the next newest is tried.
    }
}

QCoro::Task<> OfflineCache::clearCache() {
    QPointer<OfflineCache> self(this);
    d->map.entries.clear();
    d->map.index.clear();
    d->prefetched.reset();
    ++d->clears;
    if (d->worker) {
        co_await d->worker->submit(&clearAll);
        if (!self)
            co_return;
    }
    for (const QString& key : d->settings.keysWithPrefix(kLegacyPrefix))
        d->settings.remove(key);
}

int OfflineCache::size() const {
    return static_cast<int>(d->map.entries.size());
}

QCoro::Task<> OfflineCache::flush() {
    if (d->worker)
        co_await d->worker->submit([](QSqlDatabase*) {});
}

} // namespace zentrova
