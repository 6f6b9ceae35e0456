#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace zentrova {

// Something to print, laid out for A4 portrait pages with 10 mm margins. The same document goes to a
// printer (print_dialog.h) or into a PDF file, so what tests read from the PDF is what paper shows.
// Pages are painted black on white whatever the screen's theme, and never end on a blank page.
class PrintDocument {
public:
    // Paints one page. The painter's origin is the top left of the printable area, `page` is that area in
    // device pixels (fonts given in points come out right at any resolution).
    using PagePainter = std::function<void(QPainter& painter, const QRectF& page, int index)>;
    // Paints the whole document on the device, starting its own painter and calling newPage() between
    // pages. False when the device refused.
    using DevicePainter = std::function<bool(QPagedPaintDevice& device)>;

    // HTML that flows over as many pages as it needs; CSS page-break-before/after start new pages.
    static PrintDocument fromHtml(const QString& html);
    // One sheet per page: each sheet starts on a page of its own (and flows on if it does not fit).
    static PrintDocument fromSheets(const QStringList& sheets);
    // `pageCount` pages drawn by `painter` (at least one).
    static PrintDocument fromPages(int pageCount, PagePainter painter);
    // A document that paints itself, such as a sheet that lays out its own pages.
    static PrintDocument fromPainter(DevicePainter painter);

    // A4 portrait, 10 mm margins on every side.
    static QPageLayout pageLayout();

    bool paint(QPagedPaintDevice& device) const;
    // Writes the document as a PDF file; the title goes into the file's properties. Error text, empty on
    // success.
    QString writePdf(const QString& path, const QString& title = {}) const;

private:
    explicit PrintDocument(DevicePainter painter)
        : m_painter(std::move(painter)) {}
    DevicePainter m_painter;
};

// Shorthand for the common case.
QString writeHtmlPdf(const QString& path, const QString& html, const QString& title = {});

} // namespace zentrova
