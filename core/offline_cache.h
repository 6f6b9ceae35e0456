#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zentrova {

class LocalSettings;

struct CacheEntry {
    QJsonValue data;
    QString cachedAt; // ISO 8601 UTC with milliseconds, e.g. 2026-01-31T08:15:00.000Z
    QString endpoint; // path without query
};

// Write-through cache of successful reads, mirrored in SQLite (database "zentrova-offline", store "entries").
// Memory holds every entry's key, time and endpoint, which is all that finding an entry needs; a body stays
// in memory only while its write is under way (or always, without a usable database). Other bodies are
// read by key from the file on the caller's thread, through a read-only connection opened on the first such
// lookup, and parsed; a few hundred kilobytes of recently parsed bodies are kept. Writes and the start-up
// read run on a worker thread in the order they were started. Construction already begins reading, so build
// the cache early and call loadCache when the map is needed. Use the object on the thread that built it.
class OfflineCache : public QObject {
    Q_OBJECT
public:
    // databasePath empty: memory only. settings: where legacy "zentrova-cache:" entries live.
    OfflineCache(QString databasePath, LocalSettings& settings, QObject* parent = nullptr);
    ~OfflineCache() override;

    QCoro::Task<> loadCache();
    void putCached(const QString& key, const QJsonValue& data, const QString& path);
    std::optional<CacheEntry> getCached(const QString& key) const;
    std::optional<CacheEntry> findApproximate(const QString& path) const;
    QCoro::Task<> clearCache();

    int size() const;
    // Known once loadCache has finished. False when entries live in memory only (no file, or it could not
    // be opened): nothing read in this run is there for the next one.
    bool isPersistent() const;
    // Where a damaged cache file found at start was moved (empty when none was); its entries are gone.
    QString damagedFilePath() const;
    // Completes when every database write started so far has finished (tests, orderly shut-down).
    QCoro::Task<> flush();

signals:
    // isPersistent or damagedFilePath changed.
    void storageChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zentrova
