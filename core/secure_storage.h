#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class HostCommands;
class LocalSettings;

// A read that tells a missing item from a store that could not be asked.
struct SecureRead {
    std::optional<QString> value;
    bool storeFailed = false;
};

// The interface's only way to the OS credential store. Never raises: a refusing store falls back to memory.
class SecureStorage {
public:
    // Items whose deletion failed (a locked or absent store, a time-out); deleted again before any restore.
    static constexpr const char* kPendingDeletionKey = "zentrova-secure-pending-deletion";

    SecureStorage(HostCommands& commands, LocalSettings& settings);

    // False when the credential store refused: the secret is then held in memory only.
    QCoro::Task<bool> secureSet(QString name, QString secret);
    QCoro::Task<std::optional<QString>> secureGet(QString name);
    QCoro::Task<SecureRead> secureRead(QString name);
    // False when the store refused; the item is then remembered and deleted again at the next start.
    QCoro::Task<bool> secureDelete(QString name);

    bool hasPendingDeletions() const;
    // Deletes the items a failed deletion left behind; true when none are left.
    QCoro::Task<bool> retryPendingDeletions();

private:
    HostCommands& m_commands;
    LocalSettings& m_settings;
    QHash<QString, QString> m_fallback; // process memory only
};

} // namespace zentrova
