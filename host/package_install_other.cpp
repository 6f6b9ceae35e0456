// Installing an update on macOS and Windows. The Linux path is in package_install.cpp.
#include "host/package_install.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#if defined(Q_OS_MACOS)
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace zentrova {

#if defined(Q_OS_MACOS)

namespace {

QString run(const QString& program, const QStringList& arguments, int* status) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300000)) {
        process.kill();
        *status = -1;
        return QStringLiteral("%1 did not finish").arg(program);
    }
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll()).trimmed();
}

QString bundleIdentifier(const QString& bundle) {
    int status = 0;
    const QString id = run(QStringLiteral("/usr/bin/defaults"),
                           {QStringLiteral("read"), QDir(bundle).filePath(QStringLiteral("Contents/Info")),
                            QStringLiteral("CFBundleIdentifier")},
                           &status);
    return status == 0 ? id : QString();
}

} // namespace

std::optional<QString> StagedPackage::swapAppBundle(const QString& archive, const QString& installedProgram) {
    const QString failed = QStringLiteral("Could not install the update: %1");
    // .../Zentrova.app/Contents/MacOS/Zentrova
    QDir bundleDir = QFileInfo(installedProgram).absoluteDir();
    if (!bundleDir.cdUp() || !bundleDir.cdUp() || !bundleDir.dirName().endsWith(QLatin1String(".app")))
        return failed.arg(QStringLiteral("Zentrova is not running from an application bundle."));
    const QString installed = bundleDir.absolutePath();
    const QDir parent = QFileInfo(installed).absoluteDir();

    // Unpacked beside the installed bundle (same volume, so the swap is one rename). bsdtar refuses
    // absolute names, ".." and writing through links unless told otherwise (-P); no option here does.
    const QString unpack = parent.filePath(
        QStringLiteral(".zentrova-update-%1").arg(QRandomGenerator::global()->generate64(), 0, 16));
    if (!QDir().mkdir(unpack))
        return failed.arg(QStringLiteral("cannot create %1").arg(unpack));
    const auto cleanUp = [&unpack] {
        QDir(unpack).removeRecursively();
    };
    int status = 0;
    QString output = run(QStringLiteral("/usr/bin/tar"),
                         {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), unpack}, &status);
    if (status != 0) {
        cleanUp();
        return failed.arg(QStringLiteral("the archive could not be unpacked (%1)").arg(output));
    }
    const QString fresh = QDir(unpack).filePath(bundleDir.dirName());
    if (!QFileInfo(fresh).isDir() || QFileInfo(fresh).isSymLink()) {
        cleanUp();
        return failed.arg(QStringLiteral("the archive holds no %1").arg(bundleDir.dirName()));
    }
    // The signature of every file in it, and the same application.
    output = run(QStringLiteral("/usr/bin/codesign"),
                 {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), fresh},
                 &status);
    if (status != 0) {
        cleanUp();
        return failed.arg(QStringLiteral("its code signature is not valid (%1)").arg(output));
    }
    if (bundleIdentifier(fresh) != bundleIdentifier(installed) || bundleIdentifier(fresh).isEmpty()) {
        cleanUp();
        return failed.arg(QStringLiteral("it is another application"));
    }
    const QByteArray from = QFile::encodeName(fresh);
    const QByteArray to = QFile::encodeName(installed);
    if (::renamex_np(from.constData(), to.constData(), RENAME_SWAP) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        cleanUp();
        return failed.arg(error);
    }
    cleanUp(); // now holds the old bundle
    return std::nullopt;
}

#elif defined(Q_OS_WIN)

std::optional<QString> StagedPackage::scheduleInstaller(const QString& installer,
                                                        const QString& installedProgram) {
    // A running .exe and its DLLs cannot be overwritten: the installer waits for this process to end,
    // replaces the folder's files in silent mode, and starts the new program.
    const QString dir = QDir::toNativeSeparators(QFileInfo(installedProgram).absolutePath());
    const QString exe = QDir::toNativeSeparators(QFileInfo(installedProgram).absoluteFilePath());
    // Windows starts programs by their extension.
    const QString named = installer + QStringLiteral(".exe");
    if (!QFile::rename(installer, named))
        return QStringLiteral("Could not install the update: the installer could not be prepared.");
    const QString staged = QDir::toNativeSeparators(named);
    const auto quoted = [](QString text) {
        return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    const QString script =
        QStringLiteral("Wait-Process -Id %1 -ErrorAction SilentlyContinue; "
                       "$p = Start-Process -FilePath %2 -ArgumentList '/S','/D=%3' -Wait -PassThru; "
                       "Remove-Item -LiteralPath %2 -ErrorAction SilentlyContinue; "
                       "Start-Process -FilePath %4")
            .arg(QCoreApplication::applicationPid())
            .arg(quoted(staged), QString(dir).replace(u'\'', QStringLiteral("''")), quoted(exe));
    if (!QProcess::startDetached(QStringLiteral("powershell.exe"),
                                 {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                  QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                                  QStringLiteral("-Command"), script}))
        return QStringLiteral("Could not install the update: the installer could not be started.");
    return std::nullopt;
}

#endif

} // namespace zentrova
