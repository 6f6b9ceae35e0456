#include "academic/timetable_sheet.h"

#include "academic/timetable_rules.h"
#include "core/school_logo.h"
#include "shell/kit/text_safety.h"
#include "shell/theme.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace zentrova {

namespace {

// Sizes in points, so the sheet looks the same at any printer resolution.
constexpr qreal kTitlePt = 16;
constexpr qreal kDetailPt = 9.5;
constexpr qreal kHeadPt = 10;
constexpr qreal kCellPt = 9;
constexpr qreal kRulePt = 0.6;

// Takes the family and digit style from the theme but replaces its size and weight, so the printed
// text does not follow the screen's text size.
QFont fontAt(qreal points, QFont::Weight weight, bool tabular = false) {
    QFont f = Theme::font(TextRole::Body, tabular);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

} // namespace

// Days with 3, 5 and 0 periods give 5 rows. With no periods at all the answer is 1, which leaves
// paint a row in which to write the empty-day texts.
int TimetableSheet::rowCount() const {
    int rows = 1;
    for (const Day& d : days)
        rows = std::max(rows, int(d.periods.size()));
    return rows;
}

// headingHeight is everything above the first row, the day names included. A page 800 high with
// 100 used and rows of 60 gives 700 / 60, cut down to 11. The result is never below 1, because
// paint moves on by this number and would add pages without end if a row taller than the page gave
// 0.
int TimetableSheet::rowsPerPage(qreal pageHeight, qreal headingHeight, qreal rowHeight) {
    if (rowHeight <= 0)
        return 1;
    return std::max(1, int((pageHeight - headingHeight) / rowHeight));
}

bool TimetableSheet::paint(QPagedPaintDevice& device) const {
    QPainter p;
    if (!p.begin(&device))
        return false;
    const qreal dpi = device.logicalDpiY();
    const auto pt = [dpi](qreal points) {
        return points * dpi / 72.0;
    };
    // The painter's origin is the top left of the printable area inside the margins.
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const QColor ink(Qt::black);
    const QColor muted(0x44, 0x44, 0x44);

    const QFont titleFont = fontAt(kTitlePt, QFont::DemiBold);
    const QFont detailFont = fontAt(kDetailPt, QFont::Normal);
    const QFont headFont = fontAt(kHeadPt, QFont::DemiBold);
    const QFont timeFont = fontAt(kCellPt, QFont::Normal, true);
    const QFont subjectFont = fontAt(kCellPt, QFont::Medium);
    const qreal rowHeight =
        QFontMetricsF(timeFont, &device).height() + QFontMetricsF(subjectFont, &device).height() * 2 + pt(8);
    const qreal headRow = QFontMetricsF(headFont, &device).height() + pt(10);
    const int columns = std::max<int>(1, int(days.size()));
    const qreal columnWidth = page.width() / columns;
    const int rows = rowCount();

    int row = 0;
    bool first = true;
    while (first || row < rows) {
        if (!first && !device.newPage())
            break;
        qreal y = 0;
        if (first) {
            // The school's logo in the top right corner, beside the school's name and the title.
            if (const QImage logo = kit::allowedImage(school_logo::current()); !logo.isNull()) {
                const qreal h = QFontMetricsF(titleFont, &device).height() * 2;
                const qreal w = logo.width() * h / std::max(1, logo.height());
                p.drawImage(QRectF(page.width() - w, 0, w, h), logo);
            }
            if (!school.isEmpty()) {
                p.setFont(detailFont);
                p.setPen(muted);
                const qreal h = QFontMetricsF(detailFont, &device).height();
                p.drawText(QRectF(0, y, page.width(), h), Qt::AlignLeft | Qt::AlignVCenter, school.toUpper());
                y += h + pt(2);
            }
            p.setFont(titleFont);
            p.setPen(ink);
            const qreal th = QFontMetricsF(titleFont, &device).height();
            p.drawText(QRectF(0, y, page.width(), th), Qt::AlignLeft | Qt::AlignVCenter, title);
            y += th + pt(4);
            p.setFont(detailFont);
            p.setPen(muted);
            const qreal dh = QFontMetricsF(detailFont, &device).height();
            p.drawText(QRectF(0, y, page.width(), dh), Qt::AlignLeft | Qt::AlignVCenter,
                       details.join(QStringLiteral("    ")));
            y += dh + pt(10);
        }
        // The column heads, on every page.
        p.setPen(QPen(ink, pt(kRulePt)));
        p.drawLine(QPointF(0, y), QPointF(page.width(), y));
        p.setFont(headFont);
        for (int c = 0; c < columns && c < days.size(); ++c) {
            const QRectF cell(c * columnWidth + pt(4), y, columnWidth - pt(8), headRow);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, days[c].name);
        }
        y += headRow;
        p.drawLine(QPointF(0, y), QPointF(page.width(), y));
        const qreal gridTop = y;

        const int fit = rowsPerPage(page.height(), y, rowHeight);
        const int last = std::min(rows, row + fit);
        for (; row < last; ++row) {
            for (int c = 0; c < columns && c < days.size(); ++c) {
                const Day& d = days[c];
                if (row >= d.periods.size()) {
                    if (row == 0) {
                        p.setFont(detailFont);
                        p.setPen(muted);
                        p.drawText(QRectF(c * columnWidth + pt(4), y + pt(4), columnWidth - pt(8),
                                          rowHeight - pt(8)),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                   timetable::emptyDayText(d.name));
                    }
                    continue;
                }
                const Period& period = d.periods[row];
                const qreal x = c * columnWidth + pt(4);
                const qreal w = columnWidth - pt(8);
                p.setFont(timeFont);
                p.setPen(muted);
                const qreal timeHeight = QFontMetricsF(timeFont, &device).height();
                p.drawText(QRectF(x, y + pt(4), w, timeHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           period.times);
                p.setFont(subjectFont);
                p.setPen(ink);
                p.drawText(QRectF(x, y + pt(4) + timeHeight, w, rowHeight - timeHeight - pt(8)),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, period.subject);
            }
            y += rowHeight;
            p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), pt(kRulePt * 0.6)));
            p.drawLine(QPointF(0, y), QPointF(page.width(), y));
        }
        // Column rules down the grid.
        p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), pt(kRulePt * 0.6)));
        for (int c = 1; c < columns; ++c)
            p.drawLine(QPointF(c * columnWidth, gridTop - headRow), QPointF(c * columnWidth, y));
        first = false;
    }
    return p.end();
}

} // namespace zentrova
