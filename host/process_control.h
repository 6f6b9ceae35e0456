#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zentrova {

// Relaunch and exit. The program path, arguments, working folder and environment are taken when this is
// created at start-up, before an update can replace the executable on disk.
class ProcessControl {
public:
    ProcessControl();
    ProcessControl(QString program, QStringList arguments); // tests: another program

    // Starts a detached copy of the program with the same arguments and environment, then ends the event
    // loop. False, and nothing ends, when the new process could not be started.
    bool relaunch();
    void exit(int status = 0);

    const QString& program() const { return m_program; }
    const QStringList& arguments() const { return m_arguments; }

private:
    QString m_program;
    QStringList m_arguments;
    QString m_workingDirectory;
    QProcessEnvironment m_environment;
};

} // namespace zentrova
