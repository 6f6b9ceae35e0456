#pragma once

#include "core/host_commands.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

namespace zentrova {

// secure_set, secure_get and secure_delete on the OS credential store (QtKeychain), one generic password
// item per key under the service com.zentrova.desktop. Commands reach the store in the order they arrive:
// each write waits for everything before it, and reads that follow one another run together. The store is
// talked to from a thread of its own, so that its round trips (a D-Bus session with key exchange on Linux)
// go on while the interface is being built. That thread is one per process, as the store's client library
// keeps its connection in the thread that first used it. A store that does not answer (a keyring waiting on
// an unlock prompt) fails the command after the time-out instead of holding the caller. Secrets are never
// logged.
// QtKeychain picks the store by platform when it is built: the Keychain on macOS, the Credential Manager
// (CredWrite/CredRead, never its DPAPI file fallback) on Windows, the Secret Service through libsecret on
// Linux. The Windows workflow builds QtKeychain with USE_CREDENTIAL_STORE=ON for that reason.
class KeychainCommands : public QObject, public HostCommands {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60000};

    explicit KeychainCommands(QObject* parent = nullptr, std::chrono::milliseconds timeout = defaultTimeout);
    ~KeychainCommands() override;

    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) override;

    // "Keychain", "Credential Manager" or "Secret Service": the store of this platform.
    static QString storeName();

    static QString serviceName();

signals:
    void turnPassed(); // a command has finished: those waiting behind it look again

private:
    enum class Op { Set, Get, Delete };
    struct Ticket {
        quint64 id;
        bool read;
    };
    QCoro::Task<CommandResult> run(Op op, QString key, QString value);
    QCoro::Task<CommandResult> runJob(Op op, QString key, QString value, std::chrono::milliseconds timeout);
    bool mayStart(quint64 id) const;
    QString timeoutText() const;

    std::chrono::milliseconds m_timeout;
    quint64 m_nextTicket = 0;
    QList<Ticket> m_queue;         // the commands waiting for or holding the store, in arrival order
    QPointer<QObject> m_storeSide; // lives in the store's thread: the context of this object's jobs
};

} // namespace zentrova
