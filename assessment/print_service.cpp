/*
 * Turns print requests into one held job and opens the dialog or preview for it after a short
 * wait. A request finds the service through the widget's parents, is built into a document at
 * once, and passes through hold() and the timer to start(). The serial number ties the end of a
 * print run to the job that began it.
 */
#include "assessment/print_service.h"

#include "assessment/report_sheet.h"
#include "shell/print/print_dialog.h"
#include "shell/workspace/workspace.h"

#include <QWidget>

namespace zentrova::reportcards {

namespace {

Workspace* workspaceOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* workspace = qobject_cast<Workspace*>(w))
            return workspace;
    }
    return nullptr;
}

// Several records are named after the first one's class, session and term; the others are not
// looked at.
QString sheetsTitle(const QList<QJsonObject>& records) {
    if (records.size() == 1)
        return studentFileName(records.constFirst());
    if (records.isEmpty())
        return QStringLiteral("Report Cards");
    const QJsonObject& first = records.constFirst();
    return classFileName(
        classLabel(first),
        first.value(QLatin1String("session")).toObject().value(QLatin1String("session")).toString(),
        first.value(QLatin1String("term")).toObject().value(QLatin1String("term")).toString());
}

} // namespace

PrintService* PrintService::of(QWidget* widget) {
    Workspace* workspace = workspaceOf(widget);
    if (!workspace)
        return nullptr;
    // The service is a direct child of the workspace: later requests find it here, and it is
    // deleted together with the workspace.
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

void PrintService::printReportSheets(const QList<QJsonObject>& records, const QString& schoolName,
                                     Show show) {
    hold({sheetsDocument(records, schoolName), sheetsTitle(records), show, 0});
}

void PrintService::printPage(PrintDocument page, const QString& title) {
    hold({std::move(page), title, Show::PrintDialog, 0});
}

void PrintService::hold(Job job) {
    job.serial = ++m_serial;
    m_job = std::move(job);
    m_wait.start(); // restarts the wait: only the newest request prints
}

void PrintService::start() {
    if (!m_job)
        return;
    // Captured by value for the callback: if job 1 is open and a request makes the held job number
    // 2, the end of job 1 compares 2 with 1 and leaves it alone. The QPointer covers a service
    // deleted before the callback runs.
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
    // Comes before the dialog call, since a run that ends at once calls `dropped` inside it and
    // jobDropped would otherwise be sent first.
    emit jobStarted(job.title);
    if (job.show == Show::Preview)
        previewDocument(m_window, job.document, job.title, dropped);
    else
        printDocument(m_window, job.document, job.title, dropped);
}

void printReportSheets(QWidget* from, const QList<QJsonObject>& records, const QString& schoolName,
                       PrintService::Show show) {
    if (PrintService* service = PrintService::of(from))
        service->printReportSheets(records, schoolName, show);
}

void printPage(QWidget* from, PrintDocument page, const QString& title) {
    if (PrintService* service = PrintService::of(from))
        service->printPage(std::move(page), title);
}

} // namespace zentrova::reportcards
