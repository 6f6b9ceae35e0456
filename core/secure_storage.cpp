#include "core/secure_storage.h"
#include "core/log.h"

#include "core/host_commands.h"
#include "core/local_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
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
    qCWarning(lcSecureStorage).noquote()
        << QStringLiteral("Failed to %1 native OS keychain:").arg(QString::fromLatin1(what).arg(name))
        << error;
}

QStringList pendingNames(const LocalSettings& settings) {
    QStringList names;
    const std::optional<QString> raw = settings.get(QString::fromLatin1(SecureStorage::kPendingDeletionKey));
    if (!raw)
        return names;
    for (const QJsonValue& v : QJsonDocument::fromJson(raw->toUtf8()).array()) {
        if (v.isString())
            names.append(v.toString());
    }
    return names;
}

void writePendingNames(LocalSettings& settings, const QStringList& names) {
    const QString key = QString::fromLatin1(SecureStorage::kPendingDeletionKey);
    if (names.isEmpty()) {
        settings.remove(key);
        return;
    }
    settings.set(key, QString::fromUtf8(
                          QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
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
    co_return false;
}

QCoro::Task<std::optional<QString>> SecureStorage::secureGet(QString name) {
    const SecureRead read = co_await secureRead(name);
    co_return read.value;
}

QCoro::Task<SecureRead> SecureStorage::secureRead(QString name) {
    const CommandResult result = co_await m_commands.invoke(kGet, keyArgs(name));
    if (result.ok && result.value.isString())
        co_return SecureRead{result.value.toString(), false};
    if (!result.ok)
        warnFailure("read \"%1\" from", name, result.error);
    const auto held = m_fallback.constFind(name);
    if (held != m_fallback.cend())
        co_return SecureRead{*held, !result.ok};
    co_return SecureRead{m_settings.get(legacyKey(name)), !result.ok};
}

QCoro::Task<bool> SecureStorage::secureDelete(QString name) {
    const CommandResult result = co_await m_commands.invoke(kDelete, keyArgs(name));
    m_fallback.remove(name);
    m_settings.remove(legacyKey(name));
    QStringList pending = pendingNames(m_settings);
    if (!result.ok) {
        warnFailure("delete \"%1\" from", name, result.error);
        if (!pending.contains(name)) {
            pending.append(name);
            writePendingNames(m_settings, pending);
        }
        co_return false;
    }
    if (pending.removeAll(name) > 0)
        writePendingNames(m_settings, pending);
    co_return true;
}

bool SecureStorage::hasPendingDeletions() const {
    return !pendingNames(m_settings).isEmpty();
}

QCoro::Task<bool> SecureStorage::retryPendingDeletions() {
    const QStringList names = pendingNames(m_settings);
    bool ok = true;
    for (const QString& name : names) {
        const bool deleted = co_await secureDelete(name);
        ok = deleted && ok;
    }
    co_return ok;
}

} // namespace zentrova
