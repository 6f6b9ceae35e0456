#pragma once

#include "core/host_commands.h"

#include <QList>
#include <QObject>

#include <chrono>

namespace zentrova {

// secure_set, secure_get and secure_delete on the OS credential store (QtKeychain), one generic password
// item per key under the service com.zentrova.desktop. Commands reach the store one at a time, in the order
// they arrive; a store that does not answer (a keyring waiting on an unlock prompt) fails the command after
// the time-out instead of holding the caller. Secrets are never logged.
class KeychainCommands : public QObject, public HostCommands {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60000};

    explicit KeychainCommands(QObject* parent = nullptr, std::chrono::milliseconds timeout = defaultTimeout);

    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) override;

    static QString serviceName();

signals:
    void turnPassed(); // the command at the head of the queue has finished

private:
    enum class Op { Set, Get, Delete };
    QCoro::Task<CommandResult> run(Op op, QString key, QString value);
    QCoro::Task<CommandResult> runJob(Op op, QString key, QString value, std::chrono::milliseconds timeout);
    QString timeoutText() const;

    std::chrono::milliseconds m_timeout;
    quint64 m_nextTicket = 0;
    QList<quint64> m_queue; // tickets of the commands waiting for or holding the store, head first
};

} // namespace zentrova
