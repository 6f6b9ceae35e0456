#include "finance/receipt_document.h"

#include "core/formatting.h"
#include "core/school_logo.h"
#include "shell/kit/text_safety.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace zentrova::receipt {

namespace {

// Printed colours: black on white; the status word keeps its meaning's text colour.
const QColor kInk(0x1B, 0x20, 0x30);
const QColor kMuted(0x5E, 0x66, 0x7A);
const QColor kBand(0xF1, 0xF3, 0xF8);
const QColor kGood(0x15, 0x80, 0x3D);
const QColor kWaiting(0xB4, 0x53, 0x09);

constexpr double kColumnMm = 120;
// The page's width in device units is taken to stand for this many millimetres, and every other
// measure follows from that.
constexpr double kPageWidthMm = 190;

QFont font(double points, int weight = QFont::Normal, bool italic = false, bool fixed = false) {
    QFont f = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(QStringLiteral("Poppins"));
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

class Painter {
public:
    // For a page 1900 units wide, one millimetre is 10 units, the column is 1200 wide and it
    // starts 350 in from the page's left edge.
    Painter(QPainter& p, const QRectF& page)
        : m_p(p)
        , m_mm(page.width() / kPageWidthMm) {
        const double width = std::min(page.width(), kColumnMm * m_mm);
        m_left = page.left() + (page.width() - width) / 2;
        m_width = width;
        m_y = page.top();
    }

    double mm(double v) const { return v * m_mm; }

    void centred(const QString& text, const QFont& f, const QColor& colour = kInk, double after = 1.5) {
        m_p.setFont(f);
        m_p.setPen(colour);
        // The height of 10000 is only room to wrap in. boundingRect reports what the text really
        // takes, and it needs the same font and flags as drawText for m_y to land just below the
        // text.
        const QRectF area(m_left, m_y, m_width, 10000);
        const QRectF used = m_p.boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, text);
        m_p.drawText(area, Qt::AlignHCenter | Qt::TextWordWrap, text);
        m_y += used.height() + mm(after);
    }

    // Only the two gaps move m_y; the pen's thickness is not added, so a thick rule needs gaps
    // wide enough to hold it.
    void rule(double widthMm, Qt::PenStyle style, double before = 1.5, double after = 2) {
        m_y += mm(before);
        QPen pen(style == Qt::SolidLine ? kInk : kMuted);
        pen.setWidthF(mm(widthMm));
        pen.setStyle(style);
        m_p.setPen(pen);
        m_p.drawLine(QPointF(m_left, m_y), QPointF(m_left + m_width, m_y));
        m_y += mm(after);
    }

    void line(const ReceiptLine& l) {
        const QFont labelFont = font(9);
        const QFont valueFont = font(9, QFont::Medium, false, l.fixedWidth);
        // In a column of 1200 units the label gets 456 and the value the remaining 744. Either may
        // wrap, and the row ends below the taller of the two.
        const double labelWidth = m_width * 0.38;
        const QRectF labelArea(m_left, m_y, labelWidth, 10000);
        const QRectF valueArea(m_left + labelWidth, m_y, m_width - labelWidth, 10000);
        const int valueFlags = Qt::AlignRight | Qt::TextWordWrap;
        m_p.setFont(labelFont);
        m_p.setPen(kMuted);
        const QRectF labelUsed = m_p.boundingRect(labelArea, Qt::AlignLeft | Qt::TextWordWrap, l.label);
        m_p.drawText(labelArea, Qt::AlignLeft | Qt::TextWordWrap, l.label);
        m_p.setFont(valueFont);
        m_p.setPen(kInk);
        const QRectF valueUsed = m_p.boundingRect(valueArea, valueFlags, l.value);
        m_p.drawText(valueArea, valueFlags, l.value);
        m_y += std::max(labelUsed.height(), valueUsed.height());
    }

    void band(const QString& amount) {
        m_y += mm(3);
        const QFont labelFont = font(10, QFont::Bold);
        const QFont amountFont = font(18, QFont::Bold);
        // Passing the painter's device gives metrics at the printer's resolution instead of the
        // screen's. The band is one line of the larger font plus 6 mm, and both texts are centred
        // vertically in it.
        const double height = QFontMetricsF(amountFont, m_p.device()).height() + mm(6);
        const QRectF area(m_left, m_y, m_width, height);
        m_p.fillRect(area, kBand);
        const QRectF inner = area.adjusted(mm(4), 0, -mm(4), 0);
        m_p.setPen(kInk);
        m_p.setFont(labelFont);
        m_p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("AMOUNT PAID"));
        m_p.setFont(amountFont);
        m_p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, amount);
        m_y += height + mm(4);
    }

    void status(const QString& status) {
        const QFont f = font(10, QFont::Bold);
        m_p.setFont(f);
        const QString head = QStringLiteral("STATUS: ");
        const QString word = status.toUpper();
        const QFontMetricsF metrics(f, m_p.device());
        const double headWidth = metrics.horizontalAdvance(head);
        const double total = headWidth + metrics.horizontalAdvance(word);
        // The two parts differ in colour and must be drawn separately, so their widths are added
        // first and the pair is centred as one phrase.
        const double x = m_left + (m_width - total) / 2;
        // The spare millimetre keeps a small rounding difference in the measured width from
        // cutting off the last letter.
        const QRectF area(x, m_y, total + mm(1), metrics.height());
        m_p.setPen(kInk);
        m_p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, head);
        // The status is compared as received, not in its upper-case form; every value other than
        // exactly "successful" gets the waiting colour.
        m_p.setPen(status == QLatin1String("successful") ? kGood : kWaiting);
        m_p.drawText(area.adjusted(headWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, word);
        m_y += metrics.height() + mm(5);
    }

    void logo(const QString& source) {
        // Only the program's own pictures and data: images. A path from the service's answer is never
        // opened, and printing never waits for a download.
        const QImage image = kit::allowedImage(source);
        if (image.isNull())
            return;
        const double height = mm(18);
        const double width = image.width() * height / std::max(1, image.height());
        m_p.drawImage(QRectF(m_left + (m_width - width) / 2, m_y, width, height), image);
        m_y += height + mm(2);
    }

private:
    QPainter& m_p;
    double m_mm;
    double m_left = 0;
    double m_width = 0;
    double m_y = 0;
};

} // namespace

PrintDocument document(const ReceiptView& r) {
    return PrintDocument::fromPages(1, [r](QPainter& p, const QRectF& page, int) {
        Painter out(p, page);
        out.logo(school_logo::embedded(r.school.logo));
        out.centred(fees::schoolNameText(r.school), font(15, QFont::Bold));
        if (!r.school.motto.trimmed().isEmpty())
            out.centred(QStringLiteral("\u201C%1\u201D").arg(r.school.motto.trimmed()),
                        font(9, QFont::Normal, true), kMuted);
        const QString contact = fees::contactLine(r.school);
        if (!contact.isEmpty())
            out.centred(contact, font(8), kMuted);
        out.centred(QStringLiteral("SCHOOL FEES RECEIPT"), font(8, QFont::Bold), kInk, 0);
        out.rule(0.8, Qt::SolidLine, 2, 3);
        const QList<ReceiptLine> lines = fees::receiptLines(r);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            out.line(lines.at(i));
            if (i + 1 < lines.size())
                out.rule(0.2, Qt::DashLine, 1.5, 1.5);
        }
        out.band(formatNaira(r.amount));
        out.status(r.status);
        out.centred(fees::footLine(), font(7), kMuted, 0);
    });
}

QString documentTitle(const ReceiptView& r) {
    return QStringLiteral("Receipt %1").arg(r.reference);
}

} // namespace zentrova::receipt
