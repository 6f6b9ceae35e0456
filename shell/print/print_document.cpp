#include "shell/print/print_document.h"

#include "shell/kit/text_safety.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

constexpr qreal kBodyPoints = 10;
constexpr int kPdfResolution = 300;

// Pages that hold something: a trailing page break or empty paragraphs after the last text would
// otherwise print a blank sheet.
int contentPages(const QTextDocument& document, qreal pageHeight) {
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    qreal bottom = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Only blocks with visible text move the bottom down. A block holding just an image counts
        // too, as its text is an object replacement character, not white space.
        if (block.text().trimmed().isEmpty())
            continue;
        bottom = std::max(bottom, layout->blockBoundingRect(block).bottom());
    }
    // The small subtraction absorbs rounding: text ending exactly at 2000 on pages 1000 high gives
    // 2 pages even if the division comes out a hair above 2, while 2100 gives 3. An empty document
    // gives 0, which the clamp raises to 1.
    const int pages = int(std::ceil(bottom / pageHeight - 1e-6));
    return std::clamp(pages, 1, std::max(1, document.pageCount()));
}

// Paints `html` page by page: QTextDocument::print() would add its own 2 cm margins and page numbers.
bool paintHtml(QPainter& painter, QPagedPaintDevice& device, const QString& html, bool* firstPage) {
    const QSizeF page(device.width(), device.height());
    kit::SafeTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    document.setDefaultFont(QFont(QStringLiteral("Poppins"), int(kBodyPoints)));
    document.setPageSize(page);
    document.setHtml(html);
    const int pages = contentPages(document, page.height());
    for (int i = 0; i < pages; ++i) {
        if (!*firstPage && !device.newPage())
            return false;
        *firstPage = false;
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return true;
}

} // namespace

PrintDocument PrintDocument::fromHtml(const QString& html) {
    return fromSheets(QStringList{html});
}

PrintDocument PrintDocument::fromSheets(const QStringList& sheets) {
    return PrintDocument([sheets](QPagedPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        bool firstPage = true;
        // An empty list is painted as one empty sheet, giving a single blank page.
        for (const QString& sheet : sheets.isEmpty() ? QStringList{QString()} : sheets) {
            if (!paintHtml(painter, device, sheet, &firstPage))
                return false;
        }
        return painter.end();
    });
}

PrintDocument PrintDocument::fromPages(int pageCount, PagePainter pagePainter) {
    return PrintDocument([pageCount, pagePainter](QPagedPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        const QRectF page(0, 0, device.width(), device.height());
        // A count of zero or less still paints one page, with index 0.
        for (int i = 0; i < std::max(1, pageCount); ++i) {
            if (i > 0 && !device.newPage())
                return false;
            // Saving and restoring keeps a pen, transform or clip set by one page from carrying
            // over to the next.
            painter.save();
            painter.setPen(Qt::black);
            pagePainter(painter, page, i);
            painter.restore();
        }
        return painter.end();
    });
}

PrintDocument PrintDocument::fromPainter(DevicePainter painter) {
    return PrintDocument(std::move(painter));
}

QPageLayout PrintDocument::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

bool PrintDocument::paint(QPagedPaintDevice& device) const {
    // A document holding an empty function returns false here; calling that function would throw.
    return m_painter && m_painter(device);
}

QString PrintDocument::writePdf(const QString& path, const QString& title) const {
    const QString failed = QStringLiteral("Could not write %1.").arg(QFileInfo(path).fileName());
    // Whole or not at all: a file already there stays as it was when painting fails half way.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(pageLayout());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Zentrova"));
        painted = paint(writer);
    } // the writer finishes the file when it goes
    if (!painted || !file.commit())
        return failed;
    return {};
}

QString writeHtmlPdf(const QString& path, const QString& html, const QString& title) {
    return PrintDocument::fromHtml(html).writePdf(path, title);
}

} // namespace zentrova
