#pragma once

#include "shell/print/print_document.h"
#include "shell/save_file.h"

#include <QRect>
#include <QString>

#include <functional>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace zentrova {

enum class PrintOutcome {
    Printed,
    Cancelled,
    Failed,
};

// Opens the system print dialog and prints the document on A4 portrait pages with 10 mm margins (set
// again after the dialog, whatever page set-up it offered). Returns at once; `done` runs when the dialog
// has closed and the pages have gone to the printer, and not at all if `parent` is destroyed first.
void printDocument(QWidget* parent, PrintDocument document, const QString& title,
                   std::function<void(PrintOutcome)> done = {});
void printHtml(QWidget* parent, const QString& html, const QString& title,
               std::function<void(PrintOutcome)> done = {});

// Opens the print preview of the document: the person pages through it and zooms, and prints from there
// through the system print dialog (A4 portrait, 10 mm margins, whatever page set-up the preview offered).
// Returns at once; `done` runs when the preview closes: Printed when it printed, else Cancelled.
void previewDocument(QWidget* parent, PrintDocument document, const QString& title,
                     std::function<void(PrintOutcome)> done = {});

// Where the preview opens on a screen whose free area is `available`: 900 × 1000 px at most, a margin
// inside the area, centred on it.
QRect previewGeometry(const QRect& available);
// Sizes and centres the preview within the free area of its screen, zooms it to show the whole page,
// and gives its zoom box room for its whole figure.
void fitPreview(QPrintPreviewDialog* dialog, QWidget* parent);

// Asks where to save the document as a PDF file ("<suggestedName>.pdf", made safe) and writes it there
// whole or not at all. Returns at once; `done` as for saveFileAs.
void saveDocumentAsPdf(QWidget* parent, PrintDocument document, const QString& suggestedName,
                       const QString& title, SaveDone done = {});

// Tests (which have no printer to show a dialog for) stand in for the dialog: the function gets the
// printer, set up as the dialog would get it, may send its output to a PDF file, and returns whether
// to print. An empty function brings the dialog back.
using PrintDialogStandIn = std::function<bool(QPrinter& printer)>;
void setPrintDialogStandIn(PrintDialogStandIn standIn);
// The same for the preview: the function gets the printer the preview would print on and returns whether
// the person printed from it.
void setPrintPreviewStandIn(PrintDialogStandIn standIn);

} // namespace zentrova
