#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class HostCommands;
class LocalSettings;

// The interface's only way to the OS credential store. Never raises: a refusing store falls back to memory.
class SecureStorage {
public:
    SecureStorage(HostCommands& commands, LocalSettings& settings);

    QCoro::Task<bool> secureSet(QString name, QString secret);
    QCoro::Task<std::optional<QString>> secureGet(QString name);
    QCoro::Task<> secureDelete(QString name);

private:
    HostCommands& m_commands;
    LocalSettings& m_settings;
    QHash<QString, QString> m_fallback; // process memory only
};

} // namespace zentrova
