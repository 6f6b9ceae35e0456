#pragma once

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace zentrova {

// A release the installer offers. The first five fields are what the update store shows; the rest is the
// installer's own reference to the package it will fetch.
struct UpdateHandle {
    QString version;
    QString currentVersion;
    QString date;        // publication date as the feed gives it; may be empty
    QString body;        // release notes; may be empty
    QJsonObject rawJson; // the whole manifest
    QString target;      // platform key the package was chosen for, e.g. "linux-x86_64"
    QString packageUrl;
    QString signature; // minisign signature text of the package
};

struct UpdateEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<qint64> contentLength; // Started: the announced size, when there is one
    qint64 chunkLength = 0;              // Progress: bytes received since the last event
};

using UpdateEventHandler = std::function<void(const UpdateEvent&)>;

// Every installer failure carries a text meant for the person updating.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Reads the release feed, fetches, verifies and installs a package, and restarts the program.
// Implementations answer on the caller's (event) thread and throw UpdateError.
class UpdateInstaller {
public:
    virtual ~UpdateInstaller() = default;
    // nullopt when the feed offers nothing newer than the running version.
    virtual QCoro::Task<std::optional<UpdateHandle>> check() = 0;
    // Emits Started, Progress... and Finished (after the package is downloaded and verified), then installs.
    // Nothing is installed unless the package's signature verifies.
    virtual QCoro::Task<> downloadAndInstall(UpdateHandle handle, UpdateEventHandler onEvent) = 0;
    // Starts the installed program anew and ends this process; throws when the new process cannot start.
    virtual void relaunch() = 0;
};

} // namespace zentrova
