/*
 * Paints a dot in a colour asked from the theme tokens at each paint, so a theme change needs only
 * a repaint. While pulsing, a timer steps m_phase and paintEvent derives the halo and the dot's
 * strength from it. setPulsing, showEvent and hideEvent lead to updateTimer, which weighs both
 * conditions for ticking.
 */
#include "shell/workspace/pulse_dot.h"

#include "shell/theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace zentrova {

namespace {

constexpr int kSteps = 40; // one pulse: 40 frames of 50 ms
constexpr int kFrameMs = 50;

} // namespace

PulseDot::PulseDot(ColourOf colour, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_colour(std::move(colour))
    , m_diameter(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % kSteps;
        update();
    });
    connect(Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void PulseDot::setColour(ColourOf colour) {
    m_colour = std::move(colour);
    update();
}

void PulseDot::setPulsing(bool pulsing) {
    // StatusFooter::render calls this on each model change; without the early return, every call
    // would throw the pulse back to phase 0.
    if (m_pulsing == pulsing)
        return;
    m_pulsing = pulsing;
    m_phase = 0;
    updateTimer();
    update();
}

QSize PulseDot::sizeHint() const {
    // Room for the halo around the dot.
    return {m_diameter * 2, m_diameter * 2};
}

void PulseDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // An empty colour function is allowed, as when StatusFooter builds its dots with {}.
    const QColor base = m_colour ? m_colour(Theme::tokens()) : Theme::tokens().good.text;
    const QPointF centre = QRectF(rect()).center();
    const qreal r = m_diameter / 2.0;
    if (m_pulsing) {
        // A halo that grows and fades, and a dot whose strength breathes with it.
        const qreal t = qreal(m_phase) / kSteps;
        // At phase 20, t is 0.5: the halo has alpha 0.175 and radius 1.5 r, the dot alpha 0.5. At
        // the last phase, 39, the halo reaches 1.975 r, still inside the 2 r that sizeHint leaves
        // around the centre.
        QColor halo = base;
        halo.setAlphaF(0.35 * (1.0 - t));
        p.setBrush(halo);
        p.drawEllipse(centre, r * (1.0 + t), r * (1.0 + t));
        QColor dot = base;
        dot.setAlphaF(0.75 + 0.25 * std::cos(t * 2 * std::numbers::pi));
        p.setBrush(dot);
    } else {
        p.setBrush(base);
    }
    p.drawEllipse(centre, r, r);
}

void PulseDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void PulseDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void PulseDot::updateTimer() {
    if (m_pulsing && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}

} // namespace zentrova
