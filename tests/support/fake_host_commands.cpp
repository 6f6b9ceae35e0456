#include "support/fake_host_commands.h"

#include <QJsonObject>
#include <qcoro/qcorotimer.h>

namespace zentrova::test {

QCoro::Task<CommandResult> FakeHostCommands::invoke(QString command, QJsonObject args) {
    if (m_delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
    co_return run(command, args);
}

CommandResult FakeHostCommands::run(const QString& command, const QJsonObject& args) {
    // Recorded before the failure checks, so refused calls also show up in calls().
    m_calls.append({command, args});
    // The blanket failure wins over one set by name. An empty text means it is off.
    if (!m_failAll.isEmpty())
        return CommandResult::failure(m_failAll);
    if (const auto it = m_failing.constFind(command); it != m_failing.cend())
        return CommandResult::failure(*it);
    // Like the host: arguments are checked before the store is touched.
    const QJsonValue key = args.value(QLatin1String("key"));
    if (!key.isString())
        return CommandResult::failure(QStringLiteral("invalid args: key"));
    if (command == QLatin1String("secure_set")) {
        const QJsonValue value = args.value(QLatin1String("value"));
        if (!value.isString())
            return CommandResult::failure(QStringLiteral("invalid args: value"));
        m_items.insert(key.toString(), value.toString());
        return CommandResult::success();
    }
    if (command == QLatin1String("secure_get")) {
        const auto it = m_items.constFind(key.toString());
        // A missing key is a success carrying null, not a failure.
        return CommandResult::success(it == m_items.cend() ? QJsonValue(QJsonValue::Null) : QJsonValue(*it));
    }
    if (command == QLatin1String("secure_delete")) {
        m_items.remove(key.toString());
        return CommandResult::success();
    }
    return CommandResult::failure(QStringLiteral("unknown command: ") + command);
}

} // namespace zentrova::test
