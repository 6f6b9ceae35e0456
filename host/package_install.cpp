#include "host/package_install.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zentrova {

namespace {

#ifdef Q_OS_LINUX
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens the path afresh since fsync() needs a descriptor; a read-only one is enough on Linux,
// which lets the same helper serve files and folders.
bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif

} // namespace

QString packageManagerNote(const QString& programPath, const QString& dpkgInfoDir) {
#ifdef Q_OS_LINUX
    QFile list(QDir(dpkgInfoDir).filePath(QStringLiteral("zentrova.list")));
    if (!list.open(QIODevice::ReadOnly))
        return {};
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    const QString given = QFileInfo(programPath).absoluteFilePath();
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // dpkg records the path as unpacked; /bin may be a link to /usr/bin.
        const QString listed = QFileInfo(line).canonicalFilePath();
        if (line == given || (!listed.isEmpty() && listed == canonical))
            return QStringLiteral(
                "This copy of Zentrova was installed with the system's package manager, which also installs "
                "its updates. Use the system's software updater, or run: "
                "sudo apt update && sudo apt install --only-upgrade zentrova");
    }
#else
    Q_UNUSED(programPath)
    Q_UNUSED(dpkgInfoDir)
#endif
    return {};
}

std::optional<QString> resolveInstalledProgram(const QString& path, QString* error) {
    const QFileInfo info(path);
    // Empty for a missing file and for a dangling link alike; the isFile() test then turns away a
    // folder.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
        if (error)
            *error = QStringLiteral("The installed program was not found at %1.")
                         .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    return canonical;
}

StagedPackage::StagedPackage(QString path)
    : m_path(std::move(path))
    , m_file(m_path) {}

StagedPackage::~StagedPackage() {
    m_file.close();
    if (!m_installed)
        QFile::remove(m_path);
}

std::unique_ptr<StagedPackage> StagedPackage::create(const QString& installPath, QString* error) {
    const QDir dir = QFileInfo(installPath).absoluteDir();
    QString lastError;
    // NewOnly makes open() fail if the name exists, so another attempt draws a new one. Other
    // failures, such as a read-only folder, repeat too, and the last reason is reported.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = QStringLiteral(".zentrova-update-%1")
                                 .arg(QString::number(QRandomGenerator::global()->generate64(), 16));
        std::unique_ptr<StagedPackage> staged(new StagedPackage(dir.filePath(name)));
        if (staged->m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly,
                                QFile::ReadOwner | QFile::WriteOwner))
            return staged;
        lastError = staged->m_file.errorString();
        staged->m_installed = true; // not ours: never remove what we did not create
    }
    if (error)
        *error = QStringLiteral("Cannot write the update next to the installed program (%1): %2")
                     .arg(QDir::toNativeSeparators(dir.path()), lastError);
    return nullptr;
}

std::optional<QString> StagedPackage::installOver(const QString& installPath) {
#ifdef Q_OS_LINUX
    const QString failed = QStringLiteral("Could not install the update: %1");
    if (m_file.isOpen() && !m_file.flush())
        return failed.arg(m_file.errorString());
    m_file.close();

    const QByteArray staged = QFile::encodeName(m_path);
    const QByteArray target = QFile::encodeName(installPath);
    struct stat targetStat {};
    if (::stat(target.constData(), &targetStat) != 0)
        return failed.arg(systemError());
    // The installed file's permissions, executable wherever it is readable.
    mode_t mode = targetStat.st_mode & 0777;
    mode |= S_IRUSR | S_IWUSR | S_IXUSR;
    if (mode & S_IRGRP)
        mode |= S_IXGRP;
    if (mode & S_IROTH)
        mode |= S_IXOTH;

    if (!syncPath(staged, O_RDONLY) || ::chmod(staged.constData(), mode) != 0)
        return failed.arg(systemError());
    if (::rename(staged.constData(), target.constData()) != 0)
        return failed.arg(systemError());
    m_installed = true;
    // The rename itself must survive a power cut too.
    syncPath(QFile::encodeName(QFileInfo(installPath).absolutePath()), O_RDONLY | O_DIRECTORY);
    return std::nullopt;
#elif defined(Q_OS_MACOS)
    if (m_file.isOpen() && !m_file.flush())
        return QStringLiteral("Could not install the update: %1").arg(m_file.errorString());
    m_file.close();
    const std::optional<QString> failure = swapAppBundle(m_path, installPath);
    m_installed = !failure; // the archive is removed by the swap either way
    QFile::remove(m_path);
    return failure;
#elif defined(Q_OS_WIN)
    if (m_file.isOpen() && !m_file.flush())
        return QStringLiteral("Could not install the update: %1").arg(m_file.errorString());
    m_file.close();
    const std::optional<QString> failure = scheduleInstaller(m_path, installPath);
    m_installed = !failure; // the installer stays until it has run
    return failure;
#else
    Q_UNUSED(installPath)
    return QStringLiteral("Installing updates is not supported on this platform.");
#endif
}

} // namespace zentrova
