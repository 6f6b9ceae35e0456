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

// Write-through cache of successful reads: an in-memory map answers every lookup; a SQLite mirror
// (database "zentrova-offline", store "entries") is written off the caller's path and read back at start.
// Database work runs on a worker thread in the order it was started. Construction already begins reading the
// file, so build the cache early and call loadCache when the map is needed. Stored bodies are parsed on
// their first lookup.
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
    // Completes when every database write started so far has finished (tests, orderly shut-down).
    QCoro::Task<> flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zentrova
