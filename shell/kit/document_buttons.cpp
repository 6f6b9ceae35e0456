#include "shell/kit/document_buttons.h"

#include "shell/print/print_dialog.h"
#include "shell/widgets/modal.h"

#include <QPushButton>

namespace zentrova::kit {

DocumentButtons addDocumentButtons(Modal* modal, QWidget* anchor, const QString& printText,
                                   std::function<std::optional<DocumentJob>()> job) {
    QPushButton* close = modal->addButton(QStringLiteral("Close"));
    QObject::connect(close, &QPushButton::clicked, modal, &Modal::requestClose);
    DocumentButtons b{modal->addButton(QStringLiteral("Print Preview")),
                      modal->addButton(QStringLiteral("Save as PDF")),
                      modal->addButton(printText, QStringLiteral("primary"))};
    modal->setDefaultButton(b.print);
    QObject::connect(b.print, &QPushButton::clicked, modal, [anchor, job] {
        if (std::optional<DocumentJob> j = job())
            printDocument(anchor, std::move(j->document), j->title);
    });
    QObject::connect(b.preview, &QPushButton::clicked, modal, [anchor, job] {
        if (std::optional<DocumentJob> j = job())
            previewDocument(anchor, std::move(j->document), j->title);
    });
    QObject::connect(b.pdf, &QPushButton::clicked, modal, [anchor, job] {
        if (std::optional<DocumentJob> j = job())
            saveDocumentAsPdf(anchor, std::move(j->document), j->fileName, j->title);
    });
    return b;
}

} // namespace zentrova::kit
