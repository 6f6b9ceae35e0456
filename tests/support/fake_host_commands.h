#pragma once

#include "core/host_commands.h"

#include <QHash>
#include <QList>
#include <QString>

namespace zentrova::test {

// The host's credential commands over an in-memory store. Keeps its items across SecureStorage instances
// (a "restart" of the interface), can be told to fail every command or one by name, and records each call.
class FakeHostCommands : public HostCommands {
public:
    struct Call {
        QString command;
        QJsonObject args;
    };

    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) override;

    void failAll(QString error) { m_failAll = std::move(error); }
    void failCommand(const QString& command, QString error) { m_failing.insert(command, std::move(error)); }
    void succeed() {
        m_failAll.clear();
        m_failing.clear();
    }

    QHash<QString, QString>& items() { return m_items; }
    const QList<Call>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Every answer comes this much later, as from a credential store that takes its time.
    void setAnswerDelay(int ms) { m_delayMs = ms; }

private:
    CommandResult run(const QString& command, const QJsonObject& args);

    QHash<QString, QString> m_items;
    QList<Call> m_calls;
    QString m_failAll;
    QHash<QString, QString> m_failing;
    int m_delayMs = 0;
};

} // namespace zentrova::test
