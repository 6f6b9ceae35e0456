#pragma once

#include "core/minisign.h"
#include "core/update_installer.h"
#include "host/process_control.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zentrova {

struct UpdateInstallerOptions {
    QString target;                       // platform key in the manifest; empty: this build's own
    qint64 maxPackageBytes = 512LL << 20; // larger downloads are refused
    int transferTimeoutMs = 60000;        // without a byte received for this long, the download fails
    std::function<void()> relaunch;       // empty: start the installed program anew and leave
    QString packageManagerNote;           // not empty: a package manager installs updates; installing refuses
};

// The real update installer: reads latest.json from the release feed, downloads the package for this platform
// next to the installed program, verifies its minisign signature with the given public key (and that the
// signature's trusted comment names the offered version and this target), then renames it over the program.
class HostUpdateInstaller : public QObject, public UpdateInstaller {
    Q_OBJECT
public:
    // publicKey: any form MinisignPublicKey::parse accepts (the build setting is the Base64 of the key file).
    HostUpdateInstaller(QUrl feedUrl, QString installPath, QByteArray publicKey, QString currentVersion,
                        UpdateInstallerOptions options = {}, QObject* parent = nullptr);

    QCoro::Task<std::optional<UpdateHandle>> check() override;
    QCoro::Task<> downloadAndInstall(UpdateHandle handle, UpdateEventHandler onEvent) override;
    void relaunch() override;

    // "linux-x86_64", "darwin-aarch64", "darwin-x86_64", "windows-x86_64", ... for the running build.
    static QString currentTarget();
    // https anywhere; plain http only to this computer.
    static bool isAllowedUpdateUrl(const QUrl& url);

private:
    QUrl m_feedUrl;
    QString m_installPath;
    std::optional<MinisignPublicKey> m_key;
    QString m_keyError;
    QString m_currentVersion;
    UpdateInstallerOptions m_options;
    ProcessControl m_process; // taken at start-up: arguments, environment and folder of this run
};

} // namespace zentrova
