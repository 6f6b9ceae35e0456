#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

// Reads back what a PDF file holds with poppler's tools, as a person opening it would see it.
namespace test {

struct PdfPages {
    int count = 0;
    QList<QSizeF> sizes; // points
};

inline constexpr double kA4WidthPoints = 595.276;
inline constexpr double kA4HeightPoints = 841.89;
inline constexpr double kTenMillimetresPoints = 28.3465;

PdfPages pdfPages(const QString& path);
// The text of one page (1-based), whitespace simplified.
QString pdfPageText(const QString& path, int page);
// Top left corner of the first word on page 1, in points; (-1, -1) when there is none.
QPointF pdfFirstWordCorner(const QString& path);
// Renders one page (1-based) to a PNG at `png` (without the extension poppler adds). False on failure.
bool pdfPageToPng(const QString& path, int page, const QString& png, int dpi = 60);

} // namespace test
