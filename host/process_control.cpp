/*
 * Starts a detached second copy of the program from values captured at construction, then asks
 * this one's event loop to end.
 */
#include "host/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace zentrova {

ProcessControl::ProcessControl()
    : ProcessControl(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1)) {}

ProcessControl::ProcessControl(QString program, QStringList arguments)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_workingDirectory(QDir::currentPath())
    , m_environment(QProcessEnvironment::systemEnvironment()) {}

bool ProcessControl::relaunch() {
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(m_arguments);
    process.setWorkingDirectory(m_workingDirectory);
    process.setProcessEnvironment(m_environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return false;
    // This is the member below, not the C library's exit(): it only tells the event loop to
    // return, so relaunch() still gets to report true.
    exit(0);
    return true;
}

void ProcessControl::exit(int status) {
    QCoreApplication::exit(status);
}

} // namespace zentrova
