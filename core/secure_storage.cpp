#include "core/secure_storage.h"

#include "core/host_commands.h"
#include "core/local_settings.h"

#include <QJsonObject>
#include <QtDebug>

namespace zentrova {

namespace {

// Texts are built here rather than in the coroutines: GCC 12 cannot compile QStringLiteral in a coroutine
// body.
const QString kSet = QStringLiteral("secure_set");
const QString kGet = QStringLiteral("secure_get");
const QString kDelete = QStringLiteral("secure_delete");

QJsonObject keyArgs(const QString& name) {
    return {{QStringLiteral("key"), name}};
}

QJsonObject setArgs(const QString& name, const QString& secret) {
    return {{QStringLiteral("key"), name}, {QStringLiteral("value"), secret}};
}

// Left by earlier installations that kept secrets in plain settings: read and removed, never written.
QString legacyKey(const QString& name) {
    return QStringLiteral("zentrova-secure-fallback:") + name;
}

// Warnings name the item, never its value.
void warnFailure(const char* what, const QString& name, const QString& error) {
    qWarning().noquote() << QStringLiteral("[secureStorage] Failed to %1 native OS keychain:")
                                .arg(QString::fromLatin1(what).arg(name))
                         << error;
}

} // namespace

SecureStorage::SecureStorage(HostCommands& commands, LocalSettings& settings)
    : m_commands(commands)
    , m_settings(settings) {}

QCoro::Task<bool> SecureStorage::secureSet(QString name, QString secret) {
    const CommandResult result = co_await m_commands.invoke(kSet, setArgs(name, secret));
    if (result.ok) {
        m_fallback.remove(name);
        m_settings.remove(legacyKey(name));
        co_return true;
    }
    warnFailure("store \"%1\" in", name, result.error);
    m_fallback.insert(name, secret);
    co_return true;
}

QCoro::Task<std::optional<QString>> SecureStorage::secureGet(QString name) {
    const CommandResult result = co_await m_commands.invoke(kGet, keyArgs(name));
    if (result.ok && result.value.isString())
        co_return result.value.toString();
    if (!result.ok)
        warnFailure("read \"%1\" from", name, result.error);
    const auto held = m_fallback.constFind(name);
    if (held != m_fallback.cend())
        co_return *held;
    co_return m_settings.get(legacyKey(name));
}

QCoro::Task<> SecureStorage::secureDelete(QString name) {
    const CommandResult result = co_await m_commands.invoke(kDelete, keyArgs(name));
    if (!result.ok)
        warnFailure("delete \"%1\" from", name, result.error);
    m_fallback.remove(name);
    m_settings.remove(legacyKey(name));
}

} // namespace zentrova
