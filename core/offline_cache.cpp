#include "core/offline_cache.h"
#include "core/log.h"

#include "core/cache_sqlite.h"
#include "core/local_settings.h"
#include "core/sqlite_worker.h"

#include <QCache>
#include <QCoroFuture>
#include <QDateTime>
#include <QFutureWatcher>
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

#include <algorithm>
#include <mutex>
#include <vector>

namespace zentrova {

namespace {

const QString kLegacyPrefix = QStringLiteral("zentrova-cache:");

QList<QStringList> schema() {
    return {
        // 1: one row per cache key; the body is kept as JSON text and parsed when first looked up.
        {QStringLiteral(
            "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL, "
            "cachedAt TEXT NOT NULL, endpoint TEXT NOT NULL)")},
        // 2: what start-up reads, so that reading it never touches the bodies.
        {QStringLiteral("CREATE INDEX IF NOT EXISTS entries_lookup ON entries (key, cachedAt, endpoint)")},
    };
}

// Parsed bodies kept for repeated lookups, counted in bytes of their JSON text plus a little per entry.
constexpr int kMemoCost = 512 * 1024;
constexpr int kMemoEntryCost = 64;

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

void warnTransactionFailed(const QString& error) {
    qCWarning(lcOfflineCache).noquote() << QStringLiteral("Transaction failed: %1").arg(error);
}

void warnTransactionFailed(const QSqlError& error) {
    warnTransactionFailed(error.text());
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
    enum class Body : quint8 {
        Held,     // in data: memory only, or written in this run and not yet known to be on disk
        Stored,   // on disk, read by key when looked up
        Unusable, // damaged, gone from disk or unreadable: never answers
    };

    struct Slot {
        QString key;
        QString cachedAt;
        QString endpoint;
        QJsonValue data;
        quint64 write = 0; // the write of this body still under way; 0: none
        Body body = Body::Held;
    };

    // Entries in insertion order (a replaced key keeps its place), and where each key sits. What start-up
    // read comes in key order and is found by bisection, so that loading builds no hash of ten thousand keys.
    struct Map {
        std::vector<Slot> entries;
        size_t sorted = 0;            // entries[0, sorted) are in strictly increasing key order
        QHash<QString, size_t> index; // every later key
        // Per endpoint, the usable entry findApproximate answers with (newest cachedAt, the first of equal
        // ones). Built with the start-up read on the worker and kept up by every write; rebuilt by one scan
        // only after the entry it points at turned unusable or older.
        QHash<QString, size_t> newest;
        bool newestValid = true;

        std::optional<size_t> find(const QString& key) const {
            const auto end = entries.begin() + qsizetype(sorted);
            const auto it = std::lower_bound(entries.begin(), end, key,
                                             [](const Slot& slot, const QString& k) { return slot.key < k; });
            if (it != end && it->key == key)
                return size_t(it - entries.begin());
            const auto found = index.constFind(key);
            if (found != index.cend())
                return *found;
            return std::nullopt;
        }

        void append(Slot slot) {
            index.insert(slot.key, entries.size());
            entries.push_back(std::move(slot));
            if (newestValid)
                offer(entries.size() - 1);
        }

        void replace(size_t at, Slot slot) {
            const Slot& old = entries[at];
            const bool mayLower =
                newestValid && (old.endpoint != slot.endpoint || slot.cachedAt < old.cachedAt);
            const auto best = newestValid ? newest.constFind(old.endpoint) : newest.cend();
            if (mayLower && best != newest.cend() && *best == at)
                newestValid = false;
            entries[at] = std::move(slot);
            if (newestValid)
                offer(at);
        }

        // Entry `at` turned unusable.
        void dropped(size_t at) {
            const auto best = newest.constFind(entries[at].endpoint);
            if (best != newest.cend() && *best == at)
                newestValid = false;
        }

        // Whether entry `at` beats the endpoint's current answer.
        void offer(size_t at) {
            const Slot& slot = entries[at];
            if (slot.body == Body::Unusable)
                return;
            auto best = newest.find(slot.endpoint);
            if (best == newest.end()) {
                newest.insert(slot.endpoint, at);
                return;
            }
            const Slot& current = entries[*best];
            if (slot.cachedAt > current.cachedAt || (slot.cachedAt == current.cachedAt && at < *best))
                *best = at;
        }

        std::optional<size_t> newestOf(const QString& endpoint) {
            if (!newestValid) {
                newest.clear();
                for (size_t i = 0; i < entries.size(); ++i)
                    offer(i);
                newestValid = true;
            }
            const auto best = newest.constFind(endpoint);
            if (best == newest.cend())
                return std::nullopt;
            return *best;
        }

        void clear() {
            entries.clear();
            sorted = 0;
            index.clear();
            newest.clear();
            newestValid = true;
        }
    };
    using Loaded = std::shared_ptr<Map>;

    // What became of one write; collected on the worker thread and handed over in batches.
    struct Outcome {
        QString key;
        quint64 write = 0;
        bool stored = false;
    };
    using Outcomes = std::vector<Outcome>;

    Impl(QString path, LocalSettings& s)
        : settings(s)
        , databasePath(std::move(path)) {
        QObject::connect(&commits, &QFutureWatcherBase::finished, &commits, [this] { commitsArrived(); });
    }

    LocalSettings& settings;
    const QString databasePath;
    std::unique_ptr<SqliteWorker> worker;                              // none: memory only
    std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>(); // touched on the worker thread only
    QFutureWatcher<Outcomes> commits;
    bool watchingCommits = false;
    bool writtenSinceWatch = false;
    quint64 writes = 0;
    std::unique_ptr<CacheBodyReader> reader; // opened on the first body read from disk
    QCache<QString, QJsonValue> memo{kMemoCost};
    Map map;
    std::optional<QFuture<Loaded>> prefetched; // the read started at construction, until loadCache takes it
    // How opening the file went, written once on the worker before its first job; read after that job.
    struct Opened {
        std::mutex mutex;
        std::optional<SqliteOpenResult> result;
    };
    std::shared_ptr<Opened> opened = std::make_shared<Opened>();
    bool persistent = true;
    QString movedAside;
    quint64 clears = 0;

    // Runs on the worker: the whole map is built there, so the caller's thread only swaps it in.
    static Loaded readIndex(QSqlDatabase* db) {
        auto loaded = std::make_shared<Map>();
        if (!db)
            return loaded;
        std::vector<Slot>& entries = loaded->entries;
        bool sorted = true;
        const auto expect = [&entries](qsizetype rows) {
            entries.reserve(size_t(rows));
        };
        const QString error = readCacheIndex(*db, expect, [&entries, &sorted](CacheIndexRow&& row) {
            // SQLite orders the UTF-8 bytes; only rare characters make that differ from the order of QString.
            sorted = sorted && (entries.empty() || entries.back().key < row.key);
            entries.push_back(Slot{std::move(row.key), std::move(row.cachedAt), std::move(row.endpoint),
                                   QJsonValue(), 0, Body::Stored});
        });
        if (!error.isEmpty())
            warnTransactionFailed(error);
        if (sorted) {
            loaded->sorted = entries.size();
        } else {
            for (size_t i = 0; i < entries.size(); ++i)
                loaded->index.insert(entries[i].key, i);
        }
        for (size_t i = 0; i < entries.size(); ++i)
            loaded->offer(i);
        return loaded;
    }

    void merge(Map&& loaded) {
        if (map.entries.empty()) {
            map = std::move(loaded);
            return;
        }
        for (Slot& slot : loaded.entries) {
            // A key already in the map was written in this run, after the read began: it is newer.
            if (!map.find(slot.key))
                map.append(std::move(slot));
        }
    }

    void insert(Slot slot) {
        memo.remove(slot.key);
        if (const std::optional<size_t> at = map.find(slot.key))
            map.replace(*at, std::move(slot));
        else
            map.append(std::move(slot));
    }

    void store(Slot& slot) {
        if (!worker)
            return;
        slot.write = ++writes;
        worker->post([outcomes = outcomes, key = slot.key, data = slot.data, cachedAt = slot.cachedAt,
                      endpoint = slot.endpoint, write = slot.write](QSqlDatabase* db) {
            bool stored = false;
            if (db) {
                QSqlQuery query(*db);
                query.prepare(
                    QStringLiteral("INSERT INTO entries (key, data, cachedAt, endpoint) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT (key) DO UPDATE SET data = excluded.data, "
                                   "cachedAt = excluded.cachedAt, endpoint = excluded.endpoint"));
                query.addBindValue(nonNull(key));
                query.addBindValue(toStoredText(data));
                query.addBindValue(nonNull(cachedAt));
                query.addBindValue(nonNull(endpoint));
                stored = query.exec();
                if (!stored)
                    warnTransactionFailed(query.lastError());
            }
            outcomes->push_back(Outcome{key, write, stored});
        });
        watchCommits();
    }

    // Completes after every write posted so far, with what became of those not yet reported.
    QFuture<Outcomes> takeOutcomes() {
        return worker->submit([outcomes = outcomes](QSqlDatabase*) { return std::exchange(*outcomes, {}); });
    }

    // One batch in flight at a time, so that a burst of writes costs a single hand-over.
    void watchCommits() {
        if (watchingCommits) {
            writtenSinceWatch = true;
            return;
        }
        watchingCommits = true;
        commits.setFuture(takeOutcomes());
    }

    void commitsArrived() {
        watchingCommits = false;
        apply(commits.result());
        if (std::exchange(writtenSinceWatch, false))
            watchCommits();
    }

    // A body that reached the file is read from there from now on; one whose write failed stays in memory.
    void apply(const Outcomes& done) {
        for (const Outcome& outcome : done) {
            const std::optional<size_t> at = map.find(outcome.key);
            if (!at)
                continue;
            Slot& slot = map.entries[*at];
            if (slot.write != outcome.write)
                continue; // written again since, or cleared and written anew
            slot.write = 0;
            if (outcome.stored) {
                slot.data = QJsonValue();
                slot.body = Body::Stored;
            }
        }
    }

    std::optional<QJsonValue> readBody(const QString& key) {
        if (!reader)
            reader = std::make_unique<CacheBodyReader>(databasePath);
        const CacheBodyReader::Result read = reader->read(key);
        switch (read.status) {
        case CacheBodyReader::Result::Missing:
            qCWarning(lcOfflineCache).noquote()
                << QStringLiteral("Entry \"%1\" is no longer in the database").arg(key);
            return std::nullopt;
        case CacheBodyReader::Result::Failed:
            qCWarning(lcOfflineCache).noquote()
                << QStringLiteral("Could not read entry \"%1\" (%2)").arg(key, read.error);
            return std::nullopt;
        case CacheBodyReader::Result::Found:
            break;
        }
        std::optional<QJsonValue> data = fromStoredText(read.body);
        if (!data) {
            qCWarning(lcOfflineCache).noquote() << QStringLiteral("Ignoring damaged entry \"%1\"").arg(key);
            return std::nullopt;
        }
        memo.insert(key, new QJsonValue(*data),
                    int(std::min<qsizetype>(read.body.size(), kMemoCost)) + kMemoEntryCost);
        return data;
    }

    std::optional<CacheEntry> entryAt(size_t i) {
        Slot& slot = map.entries[i];
        switch (slot.body) {
        case Body::Held:
            return CacheEntry{slot.data, slot.cachedAt, slot.endpoint};
        case Body::Unusable:
            return std::nullopt;
        case Body::Stored:
            break;
        }
        if (const QJsonValue* memoized = memo.object(slot.key))
            return CacheEntry{*memoized, slot.cachedAt, slot.endpoint};
        std::optional<QJsonValue> data = readBody(slot.key);
        if (!data) {
            slot.body = Body::Unusable; // reported once; the entry answers nothing from now on
            map.dropped(i);
            return std::nullopt;
        }
        return CacheEntry{std::move(*data), slot.cachedAt, slot.endpoint};
    }

    void migrateLegacy() {
        for (const QString& settingsKey : settings.keysWithPrefix(kLegacyPrefix)) {
            const std::optional<QString> value = settings.get(settingsKey);
            if (!settings.remove(settingsKey))
                return;
            if (!value || value->isEmpty())
                continue;
            const QString key = settingsKey.mid(kLegacyPrefix.size());
            if (map.find(key))
                continue; // what the database holds is newer
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(value->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return;
            const QJsonObject entry = doc.object();
            Slot slot{key, entry.value(QLatin1String("cachedAt")).toString(),
                      entry.value(QLatin1String("endpoint")).toString(), entry.value(QLatin1String("data"))};
            if (slot.data.isUndefined())
                slot.data = QJsonValue::Null;
            store(slot);
            insert(std::move(slot));
        }
    }
};

OfflineCache::OfflineCache(QString databasePath, LocalSettings& settings, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(databasePath, settings)) {
    if (databasePath.isEmpty())
        return;
    SqliteOpenOptions options;
    options.path = std::move(databasePath);
    options.connectionName = uniqueSqliteConnectionName(QStringLiteral("zentrova-offline"));
    options.log = &lcOfflineCache;
    options.migrations = schema();
    // No memory map: start-up reads only the small index, and mapped pages would count as resident memory.
    options.mmapBytes = 0;
    d->worker = std::make_unique<SqliteWorker>(
        std::move(options), [opened = d->opened](const SqliteOpenResult& result) {
            if (!result.ok)
                qCWarning(lcOfflineCache).noquote()
                    << QStringLiteral("Database unavailable (%1); using memory only").arg(result.error);
            std::lock_guard lock(opened->mutex);
            opened->result = result;
        });
    // Reading starts now, so that it overlaps whatever the program does before it calls loadCache.
    d->prefetched = d->worker->submit(&Impl::readIndex);
}

OfflineCache::~OfflineCache() = default;

QCoro::Task<> OfflineCache::loadCache() {
    QPointer<OfflineCache> self(this);
    if (d->worker) {
        QFuture<Impl::Loaded> reading =
            d->prefetched ? *std::exchange(d->prefetched, std::nullopt) : d->worker->submit(&Impl::readIndex);
        const quint64 clears = d->clears;
        const Impl::Loaded loaded = co_await reading;
        if (!self)
            co_return;
        if (d->clears == clears) // what was read before a clear is gone
            d->merge(std::move(*loaded));
        std::optional<SqliteOpenResult> opened;
        {
            std::lock_guard lock(d->opened->mutex);
            opened = d->opened->result;
        }
        if (opened && (opened->ok != d->persistent || opened->movedAsidePath != d->movedAside)) {
            d->persistent = opened->ok;
            d->movedAside = opened->movedAsidePath;
            emit storageChanged();
        }
    } else if (d->persistent) {
        d->persistent = false;
        emit storageChanged();
    }
    d->migrateLegacy();
}

void OfflineCache::putCached(const QString& key, const QJsonValue& data, const QString& path) {
    Impl::Slot slot{key, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), endpointOf(path), data};
    if (slot.data.isUndefined())
        slot.data = QJsonValue::Null;
    d->store(slot);
    d->insert(std::move(slot));
}

std::optional<CacheEntry> OfflineCache::getCached(const QString& key) const {
    const std::optional<size_t> at = d->map.find(key);
    return at ? d->entryAt(*at) : std::nullopt;
}

std::optional<CacheEntry> OfflineCache::findApproximate(const QString& path) const {
    const QString endpoint = endpointOf(path);
    for (;;) {
        const std::optional<size_t> best = d->map.newestOf(endpoint);
        if (!best)
            return std::nullopt;
        if (std::optional<CacheEntry> entry = d->entryAt(*best))
            return entry;
        // That one could not be read; it is now marked and the next newest is tried.
    }
}

QCoro::Task<> OfflineCache::clearCache() {
    QPointer<OfflineCache> self(this);
    d->map.clear();
    d->memo.clear();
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

bool OfflineCache::isPersistent() const {
    return d->persistent;
}

QString OfflineCache::damagedFilePath() const {
    return d->movedAside;
}

int OfflineCache::size() const {
    return static_cast<int>(d->map.entries.size());
}

QCoro::Task<> OfflineCache::flush() {
    if (!d->worker)
        co_return;
    QPointer<OfflineCache> self(this);
    const Impl::Outcomes done = co_await d->takeOutcomes();
    if (self)
        d->apply(done);
}

} // namespace zentrova
