/*
 * Draws the start-up splash, a centred column of logo, three pulsing dots and a line of text. A
 * timer asks only the dot strip to repaint, and each paint works out the opacities from the
 * elapsed time, not from a frame count, so late frames do not slow the pulse. The timer runs only
 * between show and hide, while the clock keeps going once started.
 */
#include "shell/root/splash_screen.h"

#include "shell/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zentrova {

namespace {

constexpr int kLogoSize = 64;
constexpr int kDotSize = 8;
constexpr int kDotGap = 8;

// Paints the three dots of its splash; a child so that only this strip repaints each frame.
class PulsingDots : public QWidget {
public:
    PulsingDots(const QElapsedTimer& clock, QWidget* parent)
        : QWidget(parent)
        , m_clock(clock) {
        // 3 * 8 + 2 * 8 = 40 pixels wide and 12 high; the extra 4 leave 2 pixels above and below
        // the dots, which are drawn at y = 2.
        setFixedSize(3 * kDotSize + 2 * kDotGap, kDotSize + 4);
        setAccessibleName(QStringLiteral("Loading"));
        setAccessibleDescription(SplashScreen::text());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The clock belongs to the splash and starts at its first show, so a paint before that
        // uses time 0.
        const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
        const QList<int> delays = SplashScreen::dotDelaysMs();
        for (int i = 0; i < delays.size(); ++i) {
            QColor c = Theme::tokens().accent;
            c.setAlphaF(float(SplashScreen::dotOpacity(now, delays[i])));
            p.setBrush(c);
            p.drawEllipse(QRectF(i * (kDotSize + kDotGap), 2, kDotSize, kDotSize));
        }
    }

private:
    const QElapsedTimer& m_clock;
};

} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("splashScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(metrics::space4);
    layout->addStretch();

    auto* logo = new QLabel(this);
    logo->setPixmap(QIcon(QStringLiteral(":/logos/logo-mark.svg")).pixmap(QSize(kLogoSize, kLogoSize)));
    logo->setAlignment(Qt::AlignCenter);
    logo->setAccessibleName(QStringLiteral("Zentrova"));
    layout->addWidget(logo);

    m_dots = new PulsingDots(m_clock, this);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);

    auto* label = new QLabel(text(), this);
    label->setObjectName(QStringLiteral("splashText"));
    label->setAlignment(Qt::AlignCenter);
    Theme::setStyleClass(label, QStringLiteral("muted"));
    layout->addWidget(label);
    layout->addStretch();

    // About 30 frames a second.
    m_frame.setInterval(33);
    connect(&m_frame, &QTimer::timeout, m_dots, qOverload<>(&QWidget::update));
}

QString SplashScreen::text() {
    return QStringLiteral("Unlocking Secure Session...");
}

qreal SplashScreen::dotOpacity(qint64 elapsedMs, int delayMs) {
    // A raised-cosine bump over the first half of each period, rest for the second half.
    const qint64 t = elapsedMs - delayMs;
    // A dot whose delay has not passed rests. This also keeps a negative t away from the % below,
    // which would give a negative phase.
    if (t < 0)
        return 0.3;
    const qreal phase = qreal(t % kPulsePeriodMs) / kPulsePeriodMs;
    // For a dot without delay: at 150 ms the phase is 0.125 and the lift 0.5, giving 0.65; at 300
    // ms the lift is 1, giving full opacity; from 600 to 1200 ms it stays at 0.3.
    const qreal lift = phase < 0.5 ? (1.0 - std::cos(phase * 2.0 * 2.0 * M_PI)) / 2.0 : 0.0;
    return 0.3 + 0.7 * lift;
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::tokens().bg);
}

void SplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Started once only, so a splash that is hidden and shown again does not restart the pulse.
    if (!m_clock.isValid())
        m_clock.start();
    m_frame.start();
}

void SplashScreen::hideEvent(QHideEvent* event) {
    m_frame.stop();
    QWidget::hideEvent(event);
}

} // namespace zentrova
