#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// Persistent string key-value store (the interface's settings) on one SQLite file in WAL mode.
// Calls are synchronous and cheap; a damaged or unavailable file degrades to an in-memory store with a
// warning. A damaged file is moved aside (never deleted) and what can still be read from it is copied into a
// fresh one. Each commit is on disk before set() returns (synchronous=FULL). One instance per thread.
class LocalSettings {
public:
    explicit LocalSettings(QString databasePath); // empty path: memory only
    ~LocalSettings();
    LocalSettings(const LocalSettings&) = delete;
    LocalSettings& operator=(const LocalSettings&) = delete;

    std::optional<QString> get(const QString& key) const;
    // False when it could not be stored durably; in memory-only mode the value is still held for this run.
    bool set(const QString& key, const QString& value);
    bool remove(const QString& key);
    QStringList keysWithPrefix(const QString& prefix) const;
    bool isPersistent() const;

    // Persisted store records: {"state": {...}, "version": 0}.
    bool writeRecord(const QString& key, const QJsonObject& state);
    // The `state`, or none when absent or damaged.
    std::optional<QJsonObject> readRecord(const QString& key) const;

private:
    struct Impl;
    Impl* d;
};

} // namespace zentrova
