#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace zentrova {

// A not-yet-trusted file written next to the installed program, readable and writable by this user only, so
// that installing it is one rename on the same file system. Removed unless installed.
class StagedPackage {
public:
    // Null, with a reason, when nothing can be written next to installPath.
    static std::unique_ptr<StagedPackage> create(const QString& installPath, QString* error);
    ~StagedPackage();
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;

    QFile& file() { return m_file; }
    QString path() const { return m_path; }
    // Flushes it to disk, makes it executable with the installed file's permissions and renames it over the
    // installed file. Call only after its signature verified. Error text on failure, the target untouched.
    std::optional<QString> installOver(const QString& installPath);

private:
    explicit StagedPackage(QString path);
#if defined(Q_OS_MACOS)
    // Zentrova.app.tar.gz: unpacked beside the installed bundle, checked, and swapped with it in one step.
    static std::optional<QString> swapAppBundle(const QString& archive, const QString& installedProgram);
#elif defined(Q_OS_WIN)
    // The signed NSIS installer: run silently into the program's folder once this process has ended, then
    // the new program is started.
    static std::optional<QString> scheduleInstaller(const QString& installer,
                                                    const QString& installedProgram);
#endif
    QString m_path;
    QFile m_file;
    bool m_installed = false;
};

// When the system's package manager installed the program at `programPath`, what the update notice tells
// the user instead of installing the release itself (the manager would overwrite, or refuse, a file it owns);
// empty otherwise. On Linux a file listed in dpkg's record of the zentrova package counts.
QString packageManagerNote(const QString& programPath,
                           const QString& dpkgInfoDir = QStringLiteral("/var/lib/dpkg/info"));

// The installed program file behind a path (symbolic links resolved); nullopt with a reason when it is
// missing.
std::optional<QString> resolveInstalledProgram(const QString& path, QString* error);

} // namespace zentrova
