// Writes logos/logo-*.svg, icons/app/icon-*.png, icon.ico and icon.icns under the given resources folder.
// The wordmark is drawn as outlines of Poppins SemiBold so that it renders the same with any SVG renderer.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

// The mark on a 64 x 64 grid: a rounded indigo tile with a calm "Z" whose lower stroke runs on as a
// soft underline, and a small spark in the upper corner.
QString markBody(bool forDark) {
    const QString top = forDark ? QStringLiteral("#818CF8") : QStringLiteral("#6366F1");
    const QString bottom = forDark ? QStringLiteral("#4F46E5") : QStringLiteral("#4338CA");
    // The gradient id ends in d or l, so the dark and the light mark can stand in one HTML page
    // without one taking the other's gradient.
    return QStringLiteral(
               "<defs><linearGradient id=\"zg%3\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
               "<stop offset=\"0\" stop-color=\"%1\"/><stop offset=\"1\" stop-color=\"%2\"/>"
               "</linearGradient></defs>"
               "<rect width=\"64\" height=\"64\" rx=\"16\" fill=\"url(#zg%3)\"/>"
               "<path d=\"M19 19h25L19.5 42.5H45\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"5.5\" "
               "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
               "<path d=\"M19.5 49.5H45\" fill=\"none\" stroke=\"#C7D2FE\" stroke-width=\"3\" "
               "stroke-linecap=\"round\" opacity=\"0.85\"/>"
               "<circle cx=\"50\" cy=\"14\" r=\"3.25\" fill=\"#C7D2FE\"/>")
        .arg(top, bottom, forDark ? QStringLiteral("d") : QStringLiteral("l"));
}

QString num(qreal v) {
    QString s = QString::number(v, 'f', 2);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A tiny negative such as -0.001 is printed as -0.00 and trimmed to -0.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Turns the outline into SVG path commands with absolute coordinates. No closing command is
// written, because an SVG fill closes open contours by itself.
QString svgPathData(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += u'M' + num(e.x) + u' ' + num(e.y);
            break;
        case QPainterPath::LineToElement:
            d += u'L' + num(e.x) + u' ' + num(e.y);
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores one cubic curve as three elements: this one holds the first control point,
            // the next two the second control point and the end. Skipping them with i += 2 keeps
            // them from being read again.
            const auto c2 = path.elementAt(i + 1);
            const auto end = path.elementAt(i + 2);
            d += u'C' + num(e.x) + u' ' + num(e.y) + u' ' + num(c2.x) + u' ' + num(c2.y) + u' ' + num(end.x) +
                 u' ' + num(end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return d;
}

// A short write counts as failure too. QFile creates no folders, so main() makes them first.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(data.size()));
    return true;
}

QByteArray logoSvg(const QPainterPath& word, bool forDark) {
    // Mark 40 px high, 12 px gap, wordmark centred on the mark by its cap height.
    const qreal markSize = 40;
    // The word was laid out with its baseline at 0, so the box's top is negative. With top -19 and
    // height 19, y is (40 - 19) / 2 + 19 = 29.5, and the letters span 10.5 to 29.5. Subtracting
    // the left edge makes the ink start 12 px after the mark.
    const QRectF wb = word.boundingRect();
    const qreal x = markSize + 12 - wb.left();
    const qreal y = (markSize - wb.height()) / 2 - wb.top();
    const qreal width = markSize + 12 + wb.width() + 2;
    const QString ink = forDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1B2030");
    // The scale is written with four decimals because num() would round 40 / 64 = 0.625 to two,
    // and the mark would miss its 40 px.
    const QString svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
            "<title>Zentrova</title><g transform=\"scale(%3)\">%4</g>"
            "<path transform=\"translate(%5 %6)\" fill=\"%7\" d=\"%8\"/></svg>\n")
            .arg(num(width), num(markSize), QString::number(markSize / 64, 'f', 4), markBody(forDark), num(x),
                 num(y), ink, svgPathData(word));
    return svg.toUtf8();
}

QByteArray markSvg() {
    return (QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                           "viewBox=\"0 0 64 64\"><title>Zentrova</title>") +
            markBody(false) + QStringLiteral("</svg>\n"))
        .toUtf8();
}

QImage render(const QByteArray& svg, int size) {
    QSvgRenderer renderer(svg);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the rounded tile are not
    // painted, so it has to be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

void appendBE32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}
void appendLE16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void appendLE32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Windows icon: a directory of PNG-compressed images.
QByteArray ico(const QByteArray& svg) {
    const QList<int> sizes{16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (int s : sizes)
        images << png(render(svg, s));
    QByteArray out;
    appendLE16(out, 0);
    appendLE16(out, 1);
    appendLE16(out, static_cast<quint16>(sizes.size()));
    // The first image follows the 6-byte header and seven 16-byte entries, at 6 + 112 = 118. If it
    // takes 500 bytes, the second starts at 618.
    quint32 offset = 6 + 16 * sizes.size();
    for (int i = 0; i < sizes.size(); ++i) {
        // Width and height have one byte each; the format writes 256 as 0.
        out.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        out.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        out.append(char(0));
        out.append(char(0));
        appendLE16(out, 1);
        appendLE16(out, 32);
        appendLE32(out, static_cast<quint32>(images[i].size()));
        appendLE32(out, offset);
        offset += images[i].size();
    }
    for (const QByteArray& image : images)
        out += image;
    return out;
}

// macOS icon: PNG entries for every size the Finder and the Dock ask for.
QByteArray icns(const QByteArray& svg) {
    // Sizes that occur twice differ in their type: ic11 to ic14 are double-resolution entries, so
    // ic11 is a 16-point icon in 32 pixels.
    const QList<QPair<const char*, int>> entries{{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                                                 {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                                                 {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
    QByteArray body;
    for (const auto& [type, size] : entries) {
        const QByteArray data = png(render(svg, size));
        body.append(type, 4);
        // The length covers the 8 bytes of type and length as well: 1000 bytes of PNG are entered
        // as 1008. The file header below counts itself the same way.
        appendBE32(body, static_cast<quint32>(data.size() + 8));
        body += data;
    }
    QByteArray out("icns");
    appendBE32(out, static_cast<quint32>(body.size() + 8));
    return out + body;
}

} // namespace

// Exits with 2 for a wrong call and with 1 for a missing font or a failed write. The application
// object comes first because the font database needs it.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_app_assets <resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const int fontId =
        QFontDatabase::addApplicationFont(root.filePath(QStringLiteral("fonts/Poppins-SemiBold.ttf")));
    // Without this stop Qt would quietly use another font for the wordmark.
    if (fontId < 0) {
        std::fprintf(stderr, "Poppins SemiBold not found under %s/fonts\n", argv[1]);
        return 1;
    }
    QFont font(QStringLiteral("Poppins"));
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(26);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    // Hinting would fit the outlines to the pixel grid at 26 px, and the distortion would show
    // when the logo is scaled up.
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath word;
    word.addText(0, 0, font, QStringLiteral("Zentrova"));

    root.mkpath(QStringLiteral("logos"));
    root.mkpath(QStringLiteral("icons/app"));
    const QByteArray mark = markSvg();
    // The chain stops at the first file that cannot be written; ok then keeps the later steps from
    // rendering or writing anything.
    bool ok = writeFile(root.filePath(QStringLiteral("logos/logo-mark.svg")), mark) &&
              writeFile(root.filePath(QStringLiteral("logos/logo-light.svg")), logoSvg(word, false)) &&
              writeFile(root.filePath(QStringLiteral("logos/logo-dark.svg")), logoSvg(word, true));
    const QList<QPair<QString, int>> pngs{{QStringLiteral("icon-32.png"), 32},
                                          {QStringLiteral("icon-128.png"), 128},
                                          {QStringLiteral("icon-128@2x.png"), 256},
                                          {QStringLiteral("icon-512.png"), 512}};
    for (const auto& [name, size] : pngs)
        ok = ok && writeFile(root.filePath(QStringLiteral("icons/app/") + name), png(render(mark, size)));
    ok = ok && writeFile(root.filePath(QStringLiteral("icon.ico")), ico(mark)) &&
         writeFile(root.filePath(QStringLiteral("icon.icns")), icns(mark));
    return ok ? 0 : 1;
}
