#pragma once

#include "shell/print/print_document.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QWidget;

namespace zentrova {

// The window's one print service: it holds at most one job, and 50 ms after the newest request opens the
// system print dialog (or the print preview) for it, so a burst of requests prints only the last. The job
// is dropped when printing ends or is cancelled. It lives in the signed-in workspace; before that exists
// (the sign-in screen) a request does nothing.
class PrintService : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 50;
    enum class Show { PrintDialog, Preview };

    // The service of the workspace `widget` sits in, made on first use; none outside a workspace.
    static PrintService* of(QWidget* widget);

    explicit PrintService(QWidget* window);

    // A prepared document (report sheets, a receipt, ...), shown in the system print dialog or the preview.
    void print(PrintDocument document, const QString& title, Show show = Show::PrintDialog);

    bool holdsJob() const { return m_job.has_value(); }
    QString heldTitle() const { return m_job ? m_job->title : QString(); }

signals:
    // The dialog (or preview) opened for the held job.
    void jobStarted(const QString& title);
    // The held job was printed or cancelled and dropped.
    void jobDropped();

private:
    struct Job {
        PrintDocument document;
        QString title;
        Show show = Show::PrintDialog;
        int serial = 0;
    };
    void hold(Job job);
    void start();

    QPointer<QWidget> m_window;
    QTimer m_wait;
    std::optional<Job> m_job;
    int m_serial = 0;
};

// The shorthand that does nothing outside a workspace.
void printThroughService(QWidget* from, PrintDocument document, const QString& title,
                         PrintService::Show show = PrintService::Show::PrintDialog);

} // namespace zentrova
