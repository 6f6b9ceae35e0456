#pragma once

#include "shell/print/print_document.h"

#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace zentrova {

class Modal;

namespace kit {

// What one press prints: the document, laid out afresh (its date is the day it is printed), its title
// and the name a saved PDF is offered under.
struct DocumentJob {
    PrintDocument document;
    QString title;
    QString fileName;
};

struct DocumentButtons {
    QPushButton* preview;
    QPushButton* pdf;
    QPushButton* print; // primary, pressed by Enter
};

// The footer of a dialog that shows a document: Close, "Print Preview", "Save as PDF" and the print button.
// `job` is asked at each press; nothing happens while it has none.
DocumentButtons addDocumentButtons(Modal* modal, QWidget* anchor, const QString& printText,
                                   std::function<std::optional<DocumentJob>()> job);

} // namespace kit

} // namespace zentrova
