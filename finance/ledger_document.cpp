/*
 * Produces the printable expenses ledger, from the heading block to the closing total. document()
 * wraps the content in a PrintDocument whose paint function runs a LedgerPainter on the device it
 * is given. The painter works in two passes: it first measures the rows and divides them into
 * pages, then paints page by page, since the footer states the total number of pages. Measuring
 * and painting share the same fonts, padding and column widths; a change to one side has to be
 * made on the other, or text will run into its neighbour.
 */
#include "finance/ledger_document.h"

#include "core/formatting.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace zentrova::ledger {

QString title() {
    return QStringLiteral("Expenses Ledger");
}

// Carries no extension, so a caller that needs one has to add it.
QString fileName() {
    return QStringLiteral("Zentrova_Expenses_Ledger");
}

namespace {

// The ledger painted page by page: QTextDocument lays a 200-row table out several times slower, and the
// rows here never split over a page break. Everything is drawn as text, so the PDF stays searchable.
class LedgerPainter {
public:
    // Sizes are in the device's own units and depend on its resolution and page size, so a painter
    // belongs to the one device it was built for. m_pad has to be set before anything is measured,
    // as cellWidth() subtracts it.
    LedgerPainter(const LedgerContent& content, QPagedPaintDevice& device)
        : m_c(content)
        , m_device(device)
        , m_page(0, 0, device.width(), device.height()) {
        m_body = font(8, QFont::Normal);
        m_bodyBold = font(8, QFont::DemiBold);
        m_small = font(7, QFont::Normal);
        m_pad = points(3);
        // Shares of the page width in the order of kHeads. They add up to 1.00, so the table fills
        // the page exactly: the second column starts at 0.11, the third at 0.42 and the last at
        // 0.83.
        const double widths[] = {0.11, 0.31, 0.17, 0.14, 0.10, 0.17};
        double x = 0;
        for (double w : widths) {
            m_columns.append({x, w * m_page.width()});
            x += w * m_page.width();
        }
    }

    // Returns false when the painter cannot start or a new page cannot be opened, which ends the
    // painting at that point.
    bool run() {
        if (!m_painter.begin(&m_device))
            return false;
        QList<double> heights;
        heights.reserve(m_c.rows.size());
        for (const Expense& e : m_c.rows)
            heights.append(rowHeight(e));
        // Pages: the first after the heading block, the others from the top, each below the column heads.
        const double footer = lineHeight(m_small) + points(4);
        const double heads = headHeight();
        QList<QPair<int, int>> pages; // first row, row count
        double y = headingHeight() + heads;
        int first = 0;
        for (int i = 0; i < heights.size(); ++i) {
            // Breaks before a row that would reach into the footer. With a page of 1000, a footer
            // of 40, a heading of 200, column heads of 30 and rows of 100, seven rows end at 930;
            // the eighth would end at 1030, beyond 960, so it opens page two. The test `i > first`
            // keeps at least one row on each page: without it, a row too tall for any page would
            // add a page without rows.
            if (y + heights[i] > m_page.height() - footer && i > first) {
                pages.append({first, i - first});
                first = i;
                y = heads;
            }
            y += heights[i];
        }
        // The rows since the last break form the final page. An empty list gives {0, 0}, so one
        // page with the heading and column heads is still painted.
        pages.append({first, int(heights.size()) - first});
        const double closing = lineHeight(m_bodyBold) * 2;
        // `y` now stands at the bottom of the last page's rows. If the closing total does not fit
        // below them it gets a page of its own, which has to be in pageCount before the first
        // footer is painted.
        const bool closingFits = y + closing <= m_page.height() - footer;
        const int pageCount = int(pages.size()) + (closingFits ? 0 : 1);

        for (int p = 0; p < pages.size(); ++p) {
            // Starting the painter already opens the first page, so newPage() is called from the
            // second one on.
            if (p > 0 && !m_device.newPage())
                return false;
            double top = p == 0 ? paintHeading() : 0;
            top = paintHeads(top);
            if (m_c.rows.isEmpty())
                top = paintEmpty(top);
            for (int i = pages[p].first; i < pages[p].first + pages[p].second; ++i) {
                // Uses the height measured in the first pass, so the rows fall exactly where the
                // page division expects them.
                paintRow(m_c.rows[i], top, heights[i]);
                top += heights[i];
            }
            if (p + 1 == pages.size() && closingFits)
                paintClosing(top);
            paintFooter(p + 1, pageCount);
        }
        if (!closingFits) {
            if (!m_device.newPage())
                return false;
            paintClosing(0);
            paintFooter(pageCount, pageCount);
        }
        return m_painter.end();
    }

private:
    // Binding the font to the device makes Qt resolve the point size at the device's resolution
    // and not the screen's. If the family is not installed, Qt substitutes another one.
    QFont font(double pointSize, QFont::Weight weight) const {
        QFont f(QStringLiteral("Poppins"));
        f.setPointSizeF(pointSize);
        f.setWeight(weight);
        return QFont(f, &m_device);
    }
    // A point is 1/72 inch. On a device with 1200 dots per inch, 3 points become 3 * 1200 / 72 =
    // 50 units.
    double points(double pt) const { return pt * m_device.logicalDpiY() / 72.0; }
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, &m_device).height(); }
    // Height of the text once wrapped to the width. The rectangle is practically endless
    // downwards, so the height does not limit the result.
    double textHeight(const QFont& f, double width, const QString& text) const {
        return QFontMetricsF(f, &m_device)
            .boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text)
            .height();
    }
    double cellWidth(int column) const { return m_columns[column].second - 2 * m_pad; }

    // Two lines of a cell: the value, and under it a smaller muted one (may be empty).
    double cellHeight(int column, const QString& main, const QString& under) const {
        double h = textHeight(m_body, cellWidth(column), main);
        if (!under.isEmpty())
            h += textHeight(m_small, cellWidth(column), under);
        return h;
    }
    // The six values of a row in the order of kHeads. unders() must return a list of the same
    // length, because both are read with the same index.
    static QStringList cells(const Expense& e) {
        return {expenses::datePart(e.createdAt), e.reason,
                expenses::orDash(e.sectionName), expenses::amountText(e.amount),
                expenses::statusWord(e.status),  expenses::decidedBy(e)};
    }
    // An empty string means the column has no second line; cellHeight() then adds nothing for it
    // and paintRow() skips it.
    static QStringList unders(const Expense& e) {
        return {QString(),
                QStringLiteral("Req by: ") + e.createdBy,
                expenses::orDash(termLabel(e.term)),
                QString(),
                QString(),
                QString()};
    }
    // The tallest cell decides, plus padding above and below. paintRow() takes the same padding
    // off again.
    double rowHeight(const Expense& e) const {
        const QStringList main = cells(e);
        const QStringList under = unders(e);
        double h = 0;
        for (int c = 0; c < main.size(); ++c)
            h = std::max(h, cellHeight(c, main[c], under[c]));
        return h + 2 * m_pad;
    }

    // Has to equal the distance paintHeading() moves down: the first page's row space is worked
    // out from this sum, while the painting starts at the value paintHeading() returns.
    double headingHeight() const {
        return lineHeight(font(14, QFont::DemiBold)) + lineHeight(font(12, QFont::DemiBold)) +
               lineHeight(m_small) + points(6) + figuresHeight() + points(8) + lineHeight(m_body) + points(6);
    }
    double figuresHeight() const {
        return lineHeight(m_small) * 2 + lineHeight(font(12, QFont::DemiBold)) + 2 * m_pad;
    }

    double paintHeading() {
        double y = 0;
        // Captures `y` by reference and moves it down by one line, so successive calls stack up.
        const auto line = [&](const QFont& f, const QString& text, const QColor& colour = Qt::black) {
            m_painter.setFont(f);
            m_painter.setPen(colour);
            const double h = lineHeight(f);
            m_painter.drawText(QRectF(0, y, m_page.width(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += h;
        };
        line(font(14, QFont::DemiBold),
             m_c.schoolName.isEmpty() ? QStringLiteral("Zentrova") : m_c.schoolName);
        line(font(12, QFont::DemiBold), title());
        line(m_small, QStringLiteral("Printed ") + m_c.printedOn, kMuted);
        y += points(6);

        const expenses::Figures& f = m_c.figures;
        // Each box holds a caption, a value and a note. The loop below picks the larger font for
        // the middle entry by its index.
        const QString figures[4][3] = {
            {QStringLiteral("Total Recorded"), expenses::amountText(f.total), expenses::entriesText(f.count)},
            {QStringLiteral("Approved Outflow"), expenses::amountText(f.approved),
             QStringLiteral("Disbursed and accounted for")},
            {QStringLiteral("Pending Approvals"), expenses::amountText(f.pending),
             expenses::pendingCountText(f.pendingCount)},
            {QStringLiteral("Active Period"), m_c.activeSession, m_c.activeTerm}};
        const double w = m_page.width() / 4;
        const double h = figuresHeight();
        const QFont big = font(12, QFont::DemiBold);
        for (int i = 0; i < 4; ++i) {
            const QRectF box(i * w, y, w, h);
            m_painter.setPen(QPen(kRule, points(0.75)));
            m_painter.drawRect(box);
            double ty = box.top() + m_pad;
            const QRectF inner = box.adjusted(m_pad, 0, -m_pad, 0);
            for (int k = 0; k < 3; ++k) {
                const QFont& tf = k == 1 ? big : m_small;
                m_painter.setFont(tf);
                m_painter.setPen(k == 1 ? QColor(Qt::black) : kMuted);
                const double lh = lineHeight(tf);
                // Text too wide for its box is shortened with an ellipsis instead of wrapped,
                // because figuresHeight() allows exactly one line for each entry.
                m_painter.drawText(
                    QRectF(inner.left(), ty, inner.width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(tf, &m_device).elidedText(figures[i][k], Qt::ElideRight, inner.width()));
                ty += lh;
            }
        }
        y += h + points(8);
        m_painter.setFont(m_body);
        m_painter.setPen(Qt::black);
        // Passing both values in one arg() call replaces them together, so a "%2" inside the
        // filter text is left as it is.
        const QString filters =
            QStringLiteral("Filters: %1 \u2014 %2 listed").arg(m_c.filters, formatCount(m_c.rows.size()));
        m_painter.drawText(QRectF(0, y, m_page.width(), lineHeight(m_body)), Qt::AlignLeft | Qt::AlignVCenter,
                           filters);
        y += lineHeight(m_body) + points(6);
        return y;
    }

    double headHeight() const {
        double h = 0;
        for (int c = 0; c < kHeads.size(); ++c)
            h = std::max(h, textHeight(m_bodyBold, cellWidth(c), kHeads[c]));
        return h + 2 * m_pad;
    }

    double paintHeads(double top) {
        const double h = headHeight();
        m_painter.setFont(m_bodyBold);
        m_painter.setPen(Qt::black);
        for (int c = 0; c < kHeads.size(); ++c) {
            const QRectF r(m_columns[c].first + m_pad, top + m_pad, cellWidth(c), h - 2 * m_pad);
            // Column 3 is the amount. It is aligned right here and in paintRow(), so the head
            // stands over its figures.
            m_painter.drawText(r, (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap,
                               kHeads[c]);
        }
        m_painter.setPen(QPen(Qt::black, points(0.75)));
        m_painter.drawLine(QPointF(0, top + h), QPointF(m_page.width(), top + h));
        return top + h;
    }

    double paintEmpty(double top) {
        m_painter.setFont(m_body);
        m_painter.setPen(Qt::black);
        const double h = lineHeight(m_body) + 2 * m_pad;
        m_painter.drawText(QRectF(m_pad, top, m_page.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("No expense records found"));
        return top + h;
    }

    void paintRow(const Expense& e, double top, double height) {
        const QStringList main = cells(e);
        const QStringList under = unders(e);
        for (int c = 0; c < main.size(); ++c) {
            const Qt::Alignment align = (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
            QRectF r(m_columns[c].first + m_pad, top + m_pad, cellWidth(c), height - 2 * m_pad);
            m_painter.setFont(m_body);
            m_painter.setPen(Qt::black);
            QRectF used;
            // drawText() reports in `used` the area the value took up. The smaller line starts at
            // its bottom edge, directly below the value however many lines that wrapped to.
            m_painter.drawText(r, align | Qt::TextWordWrap, main[c], &used);
            if (under[c].isEmpty())
                continue;
            r.setTop(used.bottom());
            m_painter.setFont(m_small);
            m_painter.setPen(kMuted);
            m_painter.drawText(r, align | Qt::TextWordWrap, under[c]);
        }
        m_painter.setPen(QPen(kRule, points(0.5)));
        m_painter.drawLine(QPointF(0, top + height), QPointF(m_page.width(), top + height));
    }

    // Adds up the rows printed in this ledger, which need not equal the "Total Recorded" figure in
    // the heading, as that arrives ready-made in the content.
    void paintClosing(double top) {
        double listed = 0;
        for (const Expense& e : m_c.rows)
            listed += e.amount;
        m_painter.setFont(m_bodyBold);
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(0, top + points(4), m_page.width(), lineHeight(m_bodyBold)),
                           Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("Total of the listed expenses: ") + expenses::amountText(listed));
    }

    // Sits against the bottom edge of the page, in the strip that run() keeps free of rows.
    void paintFooter(int page, int pages) {
        m_painter.setFont(m_small);
        m_painter.setPen(kMuted);
        const double h = lineHeight(m_small);
        m_painter.drawText(QRectF(0, m_page.height() - h, m_page.width(), h),
                           Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("%1 \u2014 page %2 of %3").arg(title()).arg(page).arg(pages));
    }

    inline static const QColor kMuted{0x44, 0x44, 0x44};
    inline static const QColor kRule{0x99, 0x99, 0x99};
    // Six heads, matching the six widths in the constructor and the six entries of cells() and
    // unders(). A new column has to be added in all four places.
    inline static const QStringList kHeads{
        QStringLiteral("Date"),   QStringLiteral("Expense Details"), QStringLiteral("Section / Term"),
        QStringLiteral("Amount"), QStringLiteral("Status"),          QStringLiteral("Approved/Rejected By")};

    // Held by reference, so the content has to outlive the painter; in document() the lambda's own
    // copy does.
    const LedgerContent& m_c;
    QPagedPaintDevice& m_device;
    QRectF m_page;
    QPainter m_painter;
    QFont m_body;
    QFont m_bodyBold;
    QFont m_small;
    double m_pad = 0;
    QList<QPair<double, double>> m_columns; // left, width
};

} // namespace

PrintDocument document(const LedgerContent& content) {
    // The content is captured by value, so painting does not depend on the caller's object still
    // existing. Each call builds a new painter and divides the pages afresh for the device it
    // receives.
    return PrintDocument::fromPainter([content](QPagedPaintDevice& device) {
        LedgerPainter painter(content, device);
        return painter.run();
    });
}

} // namespace zentrova::ledger
