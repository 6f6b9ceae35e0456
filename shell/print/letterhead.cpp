#include "shell/print/letterhead.h"

#include "core/school_logo.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace zentrova::letterhead {

QString escaped(const QString& text) {
    // Escaping comes first; the other way round, the inserted line breaks would be escaped too and
    // print as text.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return out;
}

QString logoSource(int pixels) {
    static QHash<int, QString> drawn;
    if (const auto it = drawn.constFind(pixels); it != drawn.cend())
        return *it;
    QSvgRenderer renderer(QStringLiteral(":/logos/logo-mark.svg"));
    // An empty result is not kept in the hash, so a later call with the same size tries again.
    if (!renderer.isValid() || pixels <= 0)
        return {};
    // Drawn at four times the size it prints at, so it stays sharp at printer resolution.
    const int side = pixels * 4;
    // A mark of 56 pixels is drawn on a 224 by 224 image, which the img width and height in html
    // bring back to 56.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show around the mark without this fill.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    drawn.insert(pixels, source);
    return source;
}

QString html(const Letterhead& head) {
    QString text = QStringLiteral("<div style=\"font-size:17pt; font-weight:600;\">%1</div>")
                       .arg(escaped(head.schoolName));
    if (!head.motto.trimmed().isEmpty())
        text += QStringLiteral("<div style=\"font-size:9pt; font-style:italic; color:#333333;\">%1</div>")
                    .arg(escaped(head.motto.trimmed()));
    if (!head.contactLine.trimmed().isEmpty())
        text += QStringLiteral("<div style=\"font-size:8.5pt; color:#333333;\">%1</div>")
                    .arg(escaped(head.contactLine.trimmed()));
    if (!head.subheading.trimmed().isEmpty())
        text += QStringLiteral("<div style=\"font-size:10pt; font-weight:500; margin-top:2px;\">%1</div>")
                    .arg(escaped(head.subheading.trimmed()));
    // The school's own logo when it is held, else the program's mark.
    const QString schoolLogo = head.logoPixels > 0 ? school_logo::current() : QString();
    const QString logo = !schoolLogo.isEmpty() ? schoolLogo
                         : head.logoPixels > 0 ? logoSource(head.logoPixels)
                                               : QString();
    QString row;
    if (!schoolLogo.isEmpty()) {
        row = QStringLiteral("<td valign=\"middle\"><img src=\"%1\" height=\"%2\"/></td>"
                             "<td width=\"12\"></td><td valign=\"middle\">%3</td>")
                  .arg(schoolLogo, QString::number(head.logoPixels), text);
    } else if (logo.isEmpty()) {
        row = QStringLiteral("<td valign=\"middle\">%1</td>").arg(text);
    } else {
        row = QStringLiteral(
                  "<td width=\"%1\" valign=\"middle\"><img src=\"%2\" width=\"%1\" height=\"%1\"/></td>"
                  "<td width=\"12\"></td><td valign=\"middle\">%3</td>")
                  .arg(QString::number(head.logoPixels), logo, text);
    }
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" width=\"100%\"><tr>%1</tr></table>"
                          "<hr style=\"height:1px; background-color:#000000; border:none;\"/>")
        .arg(row);
}

} // namespace zentrova::letterhead
