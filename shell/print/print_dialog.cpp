#include "shell/print/print_dialog.h"
#include "core/log.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

#include <QStyle>

#include <algorithm>
#include <memory>

namespace zentrova {

namespace {

// A static inside the function is built on first use, so a setter can be called at any point. It
// starts as an empty function, which tests false and means that the real dialog is shown.
PrintDialogStandIn& standInOverride() {
    static PrintDialogStandIn standIn;
    return standIn;
}

PrintDialogStandIn& previewStandInOverride() {
    static PrintDialogStandIn standIn;
    return standIn;
}

std::shared_ptr<QPrinter> documentPrinter(const QString& title) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setCreator(QStringLiteral("Zentrova"));
    printer->setPageLayout(PrintDocument::pageLayout());
    return printer;
}

// Both checks are needed: painting can run to its end while the printer has gone into its error
// state. The state is read after the painting, since && evaluates left to right.
PrintOutcome printOn(QPrinter& printer, const PrintDocument& document) {
    printer.setPageLayout(PrintDocument::pageLayout());
    if (document.paint(printer) && printer.printerState() != QPrinter::Error)
        return PrintOutcome::Printed;
    qCWarning(lcPrint).noquote() << "Printing failed on" << printer.printerName();
    return PrintOutcome::Failed;
}

} // namespace

void setPrintDialogStandIn(PrintDialogStandIn standIn) {
    standInOverride() = std::move(standIn);
}

void setPrintPreviewStandIn(PrintDialogStandIn standIn) {
    previewStandInOverride() = std::move(standIn);
}

void printDocument(QWidget* parent, PrintDocument document, const QString& title,
                   std::function<void(PrintOutcome)> done) {
    // Shared with the dialog's connection, so it lives exactly as long as the dialog.
    auto printer = documentPrinter(title);

    if (const PrintDialogStandIn& standIn = standInOverride()) {
        const PrintOutcome outcome =
            standIn(*printer) ? printOn(*printer, document) : PrintOutcome::Cancelled;
        if (done)
            done(outcome);
        return;
    }
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print"));
    // Modal but asynchronous: no nested event loop.
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, document, done](int result) {
        // The lambda holds its own copies of the document and `done`, because the parameters are
        // gone by the time the dialog finishes. Any result but Accepted counts as cancelled, and
        // nothing is painted.
        const PrintOutcome outcome =
            result == QDialog::Accepted ? printOn(*printer, document) : PrintOutcome::Cancelled;
        if (done)
            done(outcome);
    });
    dialog->open();
}

void previewDocument(QWidget* parent, PrintDocument document, const QString& title,
                     std::function<void(PrintOutcome)> done) {
    auto printer = documentPrinter(title);
    if (const PrintDialogStandIn& standIn = previewStandInOverride()) {
        const PrintOutcome outcome =
            standIn(*printer) ? printOn(*printer, document) : PrintOutcome::Cancelled;
        if (done)
            done(outcome);
        return;
    }
    auto* dialog = new QPrintPreviewDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title.isEmpty() ? QStringLiteral("Print preview")
                                           : QStringLiteral("Print preview — %1").arg(title));
    fitPreview(dialog, parent);
    // The preview paints once to show the pages and again when the person prints from it; the page
    // set-up goes back to A4 portrait each time, as on paper.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [document](QPrinter* target) {
        target->setPageLayout(PrintDocument::pageLayout());
        document.paint(*target);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, done](int result) {
        if (done)
            done(result == QDialog::Accepted ? PrintOutcome::Printed : PrintOutcome::Cancelled);
    });
    dialog->open();
}

QRect previewGeometry(const QRect& available) {
    constexpr int kWidth = 900;
    constexpr int kHeight = 1000;
    constexpr int kMargin = 24; // room for the window's frame and title
    const int w = std::max(0, std::min(kWidth, available.width() - 2 * kMargin));
    const int h = std::max(0, std::min(kHeight, available.height() - 2 * kMargin));
    QRect r(0, 0, w, h);
    r.moveCenter(available.center());
    return r;
}

void fitPreview(QPrintPreviewDialog* dialog, QWidget* parent) {
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog->setGeometry(previewGeometry(screen->availableGeometry()));
    if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
    // The zoom box is sized for the platform's font; with the program's it would cut its figure.
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
        if (!box->isEditable())
            continue;
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("1000.0%")) +
                             box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 2);
    }
}

void saveDocumentAsPdf(QWidget* parent, PrintDocument document, const QString& suggestedName,
                       const QString& title, SaveDone done) {
    QString name = suggestedName;
    // The suffix is added only when missing, in any letter case: "Receipt" becomes "Receipt.pdf",
    // while "Receipt.PDF" stays as it is.
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    // The writer hands on writePdf's text, so an empty string means the file was written.
    saveFileAs(
        parent, safeFileName(name), QStringLiteral("PDF document (*.pdf)"),
        [document, title](const QString& path) { return document.writePdf(path, title); }, std::move(done));
}

void printHtml(QWidget* parent, const QString& html, const QString& title,
               std::function<void(PrintOutcome)> done) {
    printDocument(parent, PrintDocument::fromHtml(html), title, std::move(done));
}

} // namespace zentrova
