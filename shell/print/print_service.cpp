#include "shell/print/print_service.h"

#include "shell/print/print_dialog.h"
#include "shell/workspace/workspace.h"

#include <QWidget>

namespace zentrova {

namespace {

Workspace* workspaceOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* workspace = qobject_cast<Workspace*>(w))
            return workspace;
    }
    return nullptr;
}

} // namespace

PrintService* PrintService::of(QWidget* widget) {
    Workspace* workspace = workspaceOf(widget);
    if (!workspace)
        return nullptr;
    if (auto* existing = workspace->findChild<PrintService*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new PrintService(workspace);
}

PrintService::PrintService(QWidget* window)
    : QObject(window)
    , m_window(window) {
    m_wait.setSingleShot(true);
    m_wait.setInterval(kHoldMs);
    connect(&m_wait, &QTimer::timeout, this, &PrintService::start);
}

void PrintService::print(PrintDocument document, const QString& title, Show show) {
    hold({std::move(document), title, show, 0});
}

void PrintService::hold(Job job) {
    job.serial = ++m_serial;
    m_job = std::move(job);
    m_wait.start(); // restarts the wait: only the newest request prints
}

void PrintService::start() {
    if (!m_job)
        return;
    const int serial = m_job->serial;
    QPointer<PrintService> self(this);
    const auto dropped = [self, serial](PrintOutcome) {
        // A job requested while this one was printing stays held.
        if (!self || !self->m_job || self->m_job->serial != serial)
            return;
        self->m_job.reset();
        emit self->jobDropped();
    };
    const Job job = *m_job; // a stand-in finishes at once and drops the held job
    emit jobStarted(job.title);
    if (job.show == Show::Preview)
        previewDocument(m_window, job.document, job.title, dropped);
    else
        printDocument(m_window, job.document, job.title, dropped);
}

void printThroughService(QWidget* from, PrintDocument document, const QString& title,
                         PrintService::Show show) {
    if (PrintService* service = PrintService::of(from))
        service->print(std::move(document), title, show);
}

} // namespace zentrova
