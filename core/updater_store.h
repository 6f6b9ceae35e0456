#pragma once

#include "core/update_installer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

// The self-update state shown by the footer, the update notice and the settings screen.
class UpdaterStore : public QObject {
    Q_OBJECT
public:
    enum class Status { Idle, Checking, Available, NotAvailable, Downloading, Downloaded, Error };
    Q_ENUM(Status)

    struct UpdateInfo {
        QString version;
        QString body;
        QString date;
    };

    struct State {
        Status status = Status::Idle;
        std::optional<UpdateInfo> updateInfo;
        std::optional<UpdateHandle> updateRef;
        int downloadProgress = 0; // 0..100
        qint64 downloadedBytes = 0;
        qint64 totalBytes = 0; // 0 when the download announced no size
        std::optional<QString> errorMessage;
        bool isModalOpen = false;
        std::optional<QDateTime> lastCheckedAt;
    };

    // Whether the operating system reports a network connection at all.
    using NetworkCheck = std::function<bool()>;

    // The installer must outlive the store. Without a network check, QNetworkInformation is asked where a
    // backend exists; with no backend the network counts as present.
    explicit UpdaterStore(UpdateInstaller* installer, NetworkCheck networkAvailable = {},
                          QObject* parent = nullptr);

    const State& state() const { return m_state; }
    static QString statusName(Status status); // "idle", "checking", "not-available", ...

    void setModalOpen(bool open);
    // Updates are off for this run (e.g. the feed address was refused); a check the user asks for says why.
    void disable(QString reason);
    const QString& disabledReason() const { return m_disabledReason; }
    // This copy is installed and updated by a package manager: checks still tell about new releases, but
    // installing is left to that manager and `note` says how.
    void deferInstallTo(QString note);
    const QString& installDeferredNote() const { return m_installDeferredNote; }
    // True when a newer release is available. A silent check does not open the notice.
    QCoro::Task<bool> checkForUpdates(bool silent = false);
    // Downloads, verifies, installs and relaunches; returns only when something failed.
    QCoro::Task<> startUpdate();

    static bool systemReportsNetwork();

signals:
    void changed();

private:
    void onInstallEvent(const UpdateEvent& event);

    UpdateInstaller* m_installer;
    NetworkCheck m_networkAvailable;
    QString m_disabledReason;
    QString m_installDeferredNote;
    State m_state;
};

} // namespace zentrova
