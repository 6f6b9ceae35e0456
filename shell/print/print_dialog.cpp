#include "shell/print/print_dialog.h"
#include "core/log.h"

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace zentrova {

namespace {

PrintDialogStandIn& standInOverride() {
    static PrintDialogStandIn standIn;
    return standIn;
}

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

void printDocument(QWidget* parent, PrintDocument document, const QString& title,
                   std::function<void(PrintOutcome)> done) {
    // Shared with the dialog's connection, so it lives exactly as long as the dialog.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setCreator(QStringLiteral("Zentrova"));
    printer->setPageLayout(PrintDocument::pageLayout());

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
        const PrintOutcome outcome =
            result == QDialog::Accepted ? printOn(*printer, document) : PrintOutcome::Cancelled;
        if (done)
            done(outcome);
    });
    dialog->open();
}

void printHtml(QWidget* parent, const QString& html, const QString& title,
               std::function<void(PrintOutcome)> done) {
    printDocument(parent, PrintDocument::fromHtml(html), title, std::move(done));
}

} // namespace zentrova
