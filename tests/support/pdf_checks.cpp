/*
 * Runs poppler's command-line tools on a PDF and parses what they print into page counts, sizes,
 * text and positions. One helper starts the program and returns its output, or a text describing
 * the failure. Functions that parse with a pattern then find no match and fall back to their empty
 * result.
 */
#include "pdf_checks.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace test {

namespace {

QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(60000) && process.exitCode() == 0;
    if (ok)
        *ok = done;
    // The message stands in for the output, so a failed text comparison shows why the tool failed.
    if (!done)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

PdfPages pdfPages(const QString& path) {
    PdfPages pages;
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // Without a match the captured text is empty and toInt() gives 0, so an unreadable file has
    // count 0.
    pages.count = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    // With a page range pdfinfo prints a size line for each page. The lower bound of 1 keeps the
    // range valid when the count is 0.
    const QString sizes =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QString::number(std::max(1, pages.count)), path});
    // "Page 1 size: 595.276 x 841.89 pts" gives QSizeF(595.276, 841.89).
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = size.globalMatch(sizes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pages.sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return pages;
}

QString pdfPageText(const QString& path, int page) {
    const QString n = QString::number(page);
    // The same number as first and last page selects one page, and the final "-" sends the text to
    // standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                             QStringLiteral("-layout"), path, QStringLiteral("-")})
        .simplified();
}

QPointF pdfFirstWordCorner(const QString& path) {
    const QString boxes = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                               QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"")).match(boxes);
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

bool pdfPageToPng(const QString& path, int page, const QString& png, int dpi) {
    bool ok = false;
    const QString n = QString::number(page);
    // -singlefile leaves the page number out of the file name, so `png` "out" becomes "out.png".
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"), QString::number(dpi),
         QStringLiteral("-f"), n, QStringLiteral("-l"), n, path, png},
        &ok);
    return ok;
}

} // namespace test
