/*
 * Turns a button into a progress indicator and back. setBusy(true) saves the idle text, icon, icon
 * size and enabled state, then a timer redraws a rotating arc as the button's icon until
 * setBusy(false) puts the saved values back. Scope ties the two calls to a lifetime, so an early
 * return ends the busy state too.
 */
#include "shell/widgets/busy_button.h"

#include "shell/theme.h"
#include "shell/widgets/spinner.h"

#include <QPainter>

namespace zentrova {

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, &BusyButton::nextFrame);
}

void BusyButton::setBusy(bool busy, const QString& busyText) {
    // A repeated call must not save again, or the busy text and arc would become the idle state;
    // it can only change the busy text.
    if (busy == m_busy) {
        if (busy && !busyText.isEmpty())
            setText(busyText);
        return;
    }
    m_busy = busy;
    if (busy) {
        m_idleText = text();
        m_idleIcon = icon();
        m_idleIconSize = iconSize();
        m_wasEnabled = isEnabled();
        if (!busyText.isEmpty())
            setText(busyText);
        setEnabled(false);
        m_angle = 0;
        // The first frame is drawn at once, as the timer first fires after 40 ms.
        nextFrame();
        m_timer.start();
    } else {
        m_timer.stop();
        setText(m_idleText);
        setIcon(m_idleIcon);
        setIconSize(m_idleIconSize);
        setEnabled(m_wasEnabled);
    }
}

void BusyButton::nextFrame() {
    const ThemeTokens& t = Theme::tokens();
    const QString cls = property("class").toString();
    const bool filled = cls == QLatin1String("primary") || cls == QLatin1String("danger");
    // The arc plus a little room before the text, which the style's own icon spacing does not give.
    constexpr int arc = 14;
    constexpr int gap = 4;
    const qreal dpr = devicePixelRatioF();
    QPixmap frame(QSize(arc + gap, arc) * dpr);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        p.drawPixmap(0, 0, Spinner::frame(arc, dpr, filled ? t.onAccent : t.textMuted, m_angle));
    }
    if (iconSize() != QSize(arc + gap, arc))
        setIconSize(QSize(arc + gap, arc));
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    // The button is disabled while busy; without this copy the style would grey the arc.
    icon.addPixmap(frame, QIcon::Disabled);
    setIcon(icon);
    // 12 degrees every 40 ms makes a full turn in 30 frames, or 1.2 seconds.
    m_angle = (m_angle + 12) % 360;
}

BusyButton::Scope::Scope(BusyButton* button, const QString& busyText)
    : m_button(button) {
    if (m_button)
        m_button->setBusy(true, busyText);
}

BusyButton::Scope::~Scope() {
    if (m_button)
        m_button->setBusy(false);
}

} // namespace zentrova
