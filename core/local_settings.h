#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// Persistent string key-value store (the interface's settings) on one SQLite file in WAL mode.
// Calls are synchronous and cheap; a damaged or unavailable file degrades to an in-memory store with a warning.
class LocalSettings {
public:
    explicit LocalSettings(QString databasePath); // empty path: memory only
    ~LocalSettings();
    LocalSettings(const LocalSettings&) = delete;
    LocalSettings& operator=(const LocalSettings&) = delete;

    std::optional<QString> get(const QString& key) const;
    bool set(const QString& key, const QString& value); // false when it could not be stored durably
    bool remove(const QString& key);
    QStringList keysWithPrefix(const QString& prefix) const;
    bool isPersistent() const;

    // Persisted store records: {"state": {...}, "version": 0}.
    bool writeRecord(const QString& key, const QJsonObject& state);
    std::optional<QJsonObject> readRecord(const QString& key) const; // the `state`, or none when absent/damaged

private:
    struct Impl;
    Impl* d;
};

} // namespace zentrova
