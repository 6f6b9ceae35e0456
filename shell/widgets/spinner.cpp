/*
 * Draws a 100 degree arc over a faint full ring. While the widget is shown, a timer advances the
 * angle by 12 degrees every 40 ms, about 1.2 seconds a turn; the show and hide events start and
 * stop it. The widget and the static frame function share one drawing routine, so both look alike.
 */
#include "shell/widgets/spinner.h"

#include "shell/theme.h"

#include <QPainter>

namespace zentrova {

namespace {

void drawArc(QPainter& p, const QRectF& box, const QColor& colour, int angle) {
    const qreal pen = qMax<qreal>(2.0, box.width() / 9.0);
    // A stroke is centred on its outline, so the box shrinks by half the pen on each side to keep
    // the ring from being clipped.
    const QRectF r = box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = colour;
    track.setAlphaF(0.18f);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(track, pen));
    p.drawEllipse(r);
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The minus
    // sign makes a growing angle turn clockwise.
    p.drawArc(r, -angle * 16, 100 * 16);
}

} // namespace

Spinner::Spinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter) {
    setAccessibleName(tr("Loading"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void Spinner::setColor(const QColor& colour) {
    m_colour = colour;
    update();
}

QSize Spinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

QPixmap Spinner::frame(int diameter, qreal devicePixelRatio, const QColor& colour, int angle) {
    // The size is in device pixels: 20 at a ratio of 2 gives a 40 by 40 pixmap, on which the
    // painter still works in 20 by 20 units.
    QPixmap pm(QSize(diameter, diameter) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawArc(p, QRectF(0, 0, diameter, diameter), colour, angle);
    return pm;
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int side = qMin(width(), height());
    // The largest centred square, so the ring stays round in a widget that is not square.
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    drawArc(p, box, m_colour.isValid() ? m_colour : Theme::tokens().accent, m_angle);
}

void Spinner::showEvent(QShowEvent* event) {
    m_timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace zentrova
