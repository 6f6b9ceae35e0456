#include "shell/dashboard/glance_report.h"

#include "shell/dashboard/dashboard_model.h"
#include "shell/theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zentrova::dashboard {

namespace {

QFont pointFont(TextRole role, qreal points, QFont::Weight weight = QFont::Normal) {
    QFont f = Theme::font(role);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

// The chart's table as text rows: the heads in bold, numbers right-aligned. Returns the height used.
qreal paintTable(QPainter& p, const QRectF& area, const ChartData& chart) {
    const QFont body = pointFont(TextRole::Body, 8);
    const QFont head = pointFont(TextRole::Body, 8, QFont::DemiBold);
    const qreal line = QFontMetricsF(body, p.device()).height() * 1.25;
    const qsizetype n = std::max<qsizetype>(1, chart.columns.size());
    // The first text column takes what the figures leave.
    QList<qreal> widths;
    const qreal numberWidth = area.width() * (n > 3 ? 0.13 : 0.24);
    qreal rest = area.width();
    int texts = 0;
    for (qsizetype c = 0; c < n; ++c) {
        if (chart.numberColumns.contains(int(c)))
            rest -= numberWidth;
        else
            ++texts;
    }
    for (qsizetype c = 0; c < n; ++c)
        widths << (chart.numberColumns.contains(int(c)) ? numberWidth : rest / std::max(1, texts));
    const auto row = [&](qreal y, const QStringList& cells, const QFont& font) {
        p.setFont(font);
        const QFontMetricsF fm(font, p.device());
        qreal x = area.left();
        for (qsizetype c = 0; c < n; ++c) {
            const Qt::Alignment align =
                (chart.numberColumns.contains(int(c)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.drawText(QRectF(x, y, widths[c] - 4, line), align,
                       fm.elidedText(cells.value(c), Qt::ElideRight, widths[c] - 4));
            x += widths[c];
        }
    };
    p.setPen(Qt::black);
    qreal y = area.top();
    if (chart.isEmpty()) {
        p.setFont(body);
        p.drawText(QRectF(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                   chart.emptyText);
        y += line;
    } else {
        row(y, chart.columns, head);
        y += line;
        p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 0));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Qt::black);
        for (const QStringList& cells : chart.rows) {
            if (y + line > area.bottom())
                break;
            row(y, cells, body);
            y += line;
        }
    }
    p.setFont(body);
    for (const QString& note : chart.notes) {
        if (y + line > area.bottom())
            break;
        p.drawText(QRectF(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, note);
        y += line;
    }
    return y - area.top();
}

} // namespace

PrintDocument glanceReport(const DashboardView& view, const QString& schoolName, const QDate& printedOn) {
    return PrintDocument::fromPages(1, [view, schoolName, printedOn](QPainter& p, const QRectF& page, int) {
        const auto height = [&p](const QFont& f) {
            return QFontMetricsF(f, p.device()).height();
        };
        qreal y = page.top();
        const QFont name = pointFont(TextRole::PageTitle, 16, QFont::DemiBold);
        const QFont title = pointFont(TextRole::CardTitle, 12, QFont::DemiBold);
        const QFont body = pointFont(TextRole::Body, 9);
        const QFont small = pointFont(TextRole::Caption, 8);
        const QFont big = pointFont(TextRole::Figure, 14, QFont::DemiBold);
        p.setPen(Qt::black);
        p.setFont(name);
        p.drawText(QRectF(page.left(), y, page.width(), height(name)), Qt::AlignLeft, schoolName);
        y += height(name);
        p.setFont(title);
        p.drawText(QRectF(page.left(), y, page.width(), height(title)), Qt::AlignLeft, glanceTitle());
        p.setFont(small);
        p.drawText(QRectF(page.left(), y, page.width(), height(title)), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Printed ") + printedOn.toString(QStringLiteral("d MMMM yyyy")));
        y += height(title);
        p.setFont(body);
        p.drawText(QRectF(page.left(), y, page.width(), height(body)), Qt::AlignLeft, view.schoolLine);
        y += height(body) * 1.4;
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
        y += height(body) * 0.8;

        // The four figures in a row.
        const qreal cell = page.width() / std::max<qsizetype>(1, view.cards.size());
        for (qsizetype i = 0; i < view.cards.size(); ++i) {
            const SummaryCardView& c = view.cards[i];
            const qreal x = page.left() + i * cell;
            p.setFont(small);
            p.drawText(QRectF(x, y, cell - 8, height(small)), Qt::AlignLeft, c.title);
            p.setFont(big);
            p.drawText(QRectF(x, y + height(small), cell - 8, height(big)), Qt::AlignLeft, c.figure);
            p.setFont(small);
            p.drawText(QRectF(x, y + height(small) + height(big), cell - 8, height(small)), Qt::AlignLeft,
                       c.beside.isEmpty() ? c.footer : c.beside);
        }
        y += height(small) * 2 + height(big) + height(body);

        // Each chart beside its table, sharing what is left of the page.
        const qreal gap = height(body);
        const qreal block = (page.bottom() - y) / std::max<qsizetype>(1, view.charts.size());
        const ChartPalette palette = ChartPalette::print();
        for (const ChartData& chart : view.charts) {
            const qreal top = y;
            p.setPen(Qt::black);
            p.setFont(title);
            p.drawText(QRectF(page.left(), y, page.width(), height(title)), Qt::AlignLeft, chart.title);
            y += height(title);
            p.setFont(small);
            p.drawText(QRectF(page.left(), y, page.width(), height(small)), Qt::AlignLeft, chart.subtitle);
            y += height(small) * 1.4;
            const QRectF rest(page.left(), y, page.width(), top + block - gap - y);
            const QRectF drawing(rest.left(), rest.top(), rest.width() * 0.48, rest.height());
            const QRectF table(rest.left() + rest.width() * 0.52, rest.top(), rest.width() * 0.48,
                               rest.height());
            p.setFont(small);
            charts::paint(p, drawing, chart, palette);
            paintTable(p, table, chart);
            y = top + block;
        }
    });
}

} // namespace zentrova::dashboard
