/*
 * Draws one SVG in one colour as the engine behind a QIcon. paint converts the target rectangle to
 * device pixels, pixmap renders that size or takes it from the cache, and the result is drawn back
 * into the logical rectangle.
 */
#include "shell/theme_icon_engine.h"

#include "shell/theme_tokens.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace zentrova {

ThemeIconEngine::ThemeIconEngine(QByteArray svg, QColor colour)
    : m_colour(colour) {
    // Opacity is applied when painting, so the SVG gets the opaque colour.
    m_svg = svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
}

QPixmap ThemeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) {
    if (size.isEmpty() || m_svg.isEmpty())
        return {};
    const bool faded = mode == QIcon::Disabled;
    // Width fills the upper half, height sits above the lowest bit, and that bit marks the faded
    // form: a disabled 16 by 16 icon has a lower half of 33.
    const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 1) | (faded ? 1 : 0);
    if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache.
        QSvgRenderer renderer(m_svg);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_colour.alphaF() * (faded ? metrics::disabledOpacity : 1.0));
        // Keep the icon square and centred in whatever size is asked for.
        const int side = qMin(size.width(), size.height());
        // A request of 24 by 16 gives a side of 16, shifted 4 to the right.
        renderer.render(&p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
    }
    m_cache.insert(key, pm);
    return pm;
}

void ThemeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state);
    pm.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect, pm);
}

QSize ThemeIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return size;
}

QIconEngine* ThemeIconEngine::clone() const {
    return new ThemeIconEngine(*this);
}

QString ThemeIconEngine::key() const {
    return QStringLiteral("zentrova-theme-icon");
}

bool ThemeIconEngine::isNull() {
    return m_svg.isEmpty();
}

} // namespace zentrova
