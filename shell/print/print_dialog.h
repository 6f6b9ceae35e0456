#pragma once

#include "shell/print/print_document.h"

#include <QString>

#include <functional>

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

// Tests (which have no printer to show a dialog for) stand in for the dialog: the function gets the
// printer, set up as the dialog would get it, may send its output to a PDF file, and returns whether
// to print. An empty function brings the dialog back.
using PrintDialogStandIn = std::function<bool(QPrinter& printer)>;
void setPrintDialogStandIn(PrintDialogStandIn standIn);

} // namespace zentrova
