#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova {

// Result of a host command: either a value (null allowed) or an error text.
struct CommandResult {
    bool ok = true;
    QJsonValue value; // Null when the command answers nothing
    QString error;    // set when !ok

    static CommandResult success(QJsonValue v = QJsonValue::Null) { return {true, std::move(v), {}}; }
    static CommandResult failure(QString e) { return {false, QJsonValue::Null, std::move(e)}; }
};

// The commands the host offers the interface by name: secure_set, secure_get, secure_delete.
// Unknown names and bad arguments are refused before any store is touched.
class HostCommands {
public:
    virtual ~HostCommands() = default;
    virtual QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) = 0;
};

} // namespace zentrova
