#include "finance/ledger_document.h"

#include "core/formatting.h"
#include "core/school_logo.h"
#include "shell/kit/text_safety.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace zentrova::ledger {

QString title() {
    return QStringLiteral("Expenses Ledger");
}

// Carries no extension, so a caller that needs one has to add it.
QString fileName() {
    return QStringLiteral("Zentrova_Expenses_Ledger");
}

namespace {

// The ledger painted page by page: QTextDocument lays a 200-row table out several times slower. Each cell
// is laid out once into lines, which both measure the row and paint it. A row that does not fit in the
// space left on a page moves to the next; a row taller than a whole page (a long reason) is cut between
// lines and continues on the next page, each cell where it stopped. Everything is drawn as text, so the
// PDF stays searchable.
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

    bool run() {
        if (!m_painter.begin(&m_device))
            return false;
        m_rows.reserve(m_c.rows.size());
        for (const Expense& e : m_c.rows)
            m_rows.push_back(layRow(e));
        const double footer = lineHeight(m_small) + points(4);
        const double bottom = m_page.height() - footer;
        const double heads = headHeight();
        const QList<QList<Piece>> pages = cut(headingHeight() + heads, heads, bottom);
        double end = headingHeight() + heads;
        if (!pages.constLast().isEmpty()) {
            end = pages.size() == 1 ? end : heads;
            for (const Piece& piece : pages.constLast())
                end += piece.height;
        }
        if (m_c.rows.isEmpty())
            end += lineHeight(m_body) + 2 * m_pad;
        const double closing = lineHeight(m_bodyBold) * 2;
        const bool closingFits = end + closing <= bottom;
        const int pageCount = int(pages.size()) + (closingFits ? 0 : 1);

        for (int p = 0; p < pages.size(); ++p) {
            if (p > 0 && !m_device.newPage())
                return false;
            double top = p == 0 ? paintHeading() : 0;
            top = paintHeads(top);
            if (m_c.rows.isEmpty())
                top = paintEmpty(top);
            for (const Piece& piece : pages[p]) {
                paintPiece(piece, top);
                top += piece.height;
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
    // One laid-out line of a cell: its layout, its index there, and where it sits in the cell's text.
    struct Line {
        const QTextLayout* layout;
        int index;
        double y;
        double height;
        bool muted;
    };
    struct Cell {
        std::vector<std::unique_ptr<QTextLayout>> layouts; // the value, then the muted line under it
        std::vector<Line> lines;
        double height = 0;
    };
    struct Row {
        std::vector<Cell> cells;
        double height = 0; // the whole row, padding included
    };
    // The part of one row on one page: for each cell, the lines [from, to).
    struct Piece {
        int row = 0;
        std::vector<std::pair<int, int>> spans;
        double height = 0;
    };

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

    static QStringList cells(const Expense& e) {
        return {expenses::datePart(e.createdAt), e.reason,
                expenses::orDash(e.sectionName), expenses::amountText(e.amount),
                expenses::statusWord(e.status),  expenses::decidedBy(e)};
    }
    static QStringList unders(const Expense& e) {
        return {QString(),
                QStringLiteral("Req by: ") + e.createdBy,
                expenses::orDash(termLabel(e.term)),
                QString(),
                QString(),
                QString()};
    }

    // Lays `text` out in the cell's width below what the cell holds already.
    void layText(Cell& cell, int column, const QString& text, const QFont& f, bool muted) {
        if (text.isEmpty())
            return;
        auto layout = std::make_unique<QTextLayout>(text, f, &m_device);
        QTextOption option(column == 3 ? Qt::AlignRight : Qt::AlignLeft);
        // A word wider than the column (a long reference) breaks rather than running out of it.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        const double width = cellWidth(column);
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, cell.height));
            cell.lines.push_back({layout.get(), line.lineNumber(), cell.height, line.height(), muted});
            cell.height += line.height();
        }
        layout->endLayout();
        cell.layouts.push_back(std::move(layout));
    }

    Row layRow(const Expense& e) {
        const QStringList main = cells(e);
        const QStringList under = unders(e);
        Row row;
        row.cells.resize(main.size());
        double h = 0;
        for (int c = 0; c < main.size(); ++c) {
            layText(row.cells[c], c, main[c], m_body, false);
            layText(row.cells[c], c, under[c], m_small, true);
            h = std::max(h, row.cells[c].height);
        }
        row.height = h + 2 * m_pad;
        return row;
    }

    // The pieces of every row, page by page; the first page's rows start at `firstTop`, the others' at
    // `top`, and none reaches below `bottom`.
    QList<QList<Piece>> cut(double firstTop, double top, double bottom) const {
        QList<QList<Piece>> pages{{}};
        double y = firstTop;
        const double room = bottom - top; // a whole page
        const auto newPage = [&] {
            pages.append(QList<Piece>());
            y = top;
        };
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const Row& row = m_rows[r];
            if (y + row.height <= bottom) {
                pages.last().append(whole(r));
                y += row.height;
                continue;
            }
            // It fits a page of its own: it moves there whole.
            if (row.height <= room && !pages.last().isEmpty()) {
                newPage();
                pages.last().append(whole(r));
                y += row.height;
                continue;
            }
            // Taller than a page: as many lines as fit here, the rest on the following pages.
            std::vector<int> next(row.cells.size(), 0);
            for (;;) {
                Piece piece = part(r, next, bottom - y - 2 * m_pad);
                if (!piece.height) {
                    if (pages.last().isEmpty()) // not even one line on an empty page: it goes anyway
                        piece = part(r, next, 1e9, 1);
                    else {
                        newPage();
                        continue;
                    }
                }
                pages.last().append(piece);
                y += piece.height;
                if (done(row, next))
                    break;
                newPage();
            }
        }
        return pages;
    }

    Piece whole(int r) const {
        Piece piece{r, {}, m_rows[r].height};
        for (const Cell& cell : m_rows[r].cells)
            piece.spans.emplace_back(0, int(cell.lines.size()));
        return piece;
    }

    // The lines of each cell from `next` that fit in `space` (at most `limit` lines a cell); moves `next`
    // on. A piece of no line has height 0.
    Piece part(int r, std::vector<int>& next, double space, int limit = INT_MAX) const {
        const Row& row = m_rows[r];
        Piece piece{r, {}, 0};
        double used = 0;
        bool any = false;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const std::vector<Line>& lines = row.cells[c].lines;
            const int from = next[c];
            int to = from;
            double h = 0;
            while (to < int(lines.size()) && to - from < limit && h + lines[to].height <= space) {
                h += lines[to].height;
                ++to;
            }
            any = any || to > from;
            used = std::max(used, h);
            piece.spans.emplace_back(from, to);
            next[c] = to;
        }
        piece.height = any ? used + 2 * m_pad : 0;
        return piece;
    }

    static bool done(const Row& row, const std::vector<int>& next) {
        for (size_t c = 0; c < row.cells.size(); ++c) {
            if (next[c] < int(row.cells[c].lines.size()))
                return false;
        }
        return true;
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
        // The school's logo in the top right corner, as tall as the name and the title beside it.
        if (const QImage logo = kit::allowedImage(school_logo::current()); !logo.isNull()) {
            const double h = lineHeight(font(14, QFont::DemiBold)) + lineHeight(font(12, QFont::DemiBold));
            const double w = logo.width() * h / std::max(1, logo.height());
            m_painter.drawImage(QRectF(m_page.width() - w, 0, w, h), logo);
        }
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
                m_painter.drawText(
                    QRectF(inner.left(), ty, inner.width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(tf, &m_device).elidedText(figures[i][k], Qt::ElideRight, inner.width()));
                ty += lh;
            }
        }
        y += h + points(8);
        m_painter.setFont(m_body);
        m_painter.setPen(Qt::black);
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

    void paintPiece(const Piece& piece, double top) {
        const Row& row = m_rows[piece.row];
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const auto [from, to] = piece.spans[c];
            if (from == to)
                continue;
            const std::vector<Line>& lines = row.cells[c].lines;
            const double shift = top + m_pad - lines[from].y;
            for (int i = from; i < to; ++i) {
                const Line& line = lines[i];
                // The value in black, the line under it muted.
                m_painter.setPen(line.muted ? kMuted : QColor(Qt::black));
                line.layout->lineAt(line.index).draw(&m_painter, QPointF(m_columns[c].first + m_pad, shift));
            }
        }
        m_painter.setPen(QPen(kRule, points(0.5)));
        m_painter.drawLine(QPointF(0, top + piece.height), QPointF(m_page.width(), top + piece.height));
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

    const LedgerContent& m_c;
    QPagedPaintDevice& m_device;
    std::vector<Row> m_rows;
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
