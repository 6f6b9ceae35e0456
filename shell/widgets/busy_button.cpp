#include "shell/widgets/busy_button.h"

#include "shell/theme.h"
#include "shell/widgets/spinner.h"

namespace zentrova {

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, &BusyButton::nextFrame);
}

void BusyButton::setBusy(bool busy, const QString& busyText) {
    if (busy == m_busy) {
        if (busy && !busyText.isEmpty())
            setText(busyText);
        return;
    }
    m_busy = busy;
    if (busy) {
        m_idleText = text();
        m_idleIcon = icon();
        m_wasEnabled = isEnabled();
        if (!busyText.isEmpty())
            setText(busyText);
        setEnabled(false);
        m_angle = 0;
        nextFrame();
        m_timer.start();
    } else {
        m_timer.stop();
        setText(m_idleText);
        setIcon(m_idleIcon);
        setEnabled(m_wasEnabled);
    }
}

void BusyButton::nextFrame() {
    const ThemeTokens& t = Theme::tokens();
    const QString cls = property("class").toString();
    const bool filled = cls == QLatin1String("primary") || cls == QLatin1String("danger");
    const QPixmap frame = Spinner::frame(14, devicePixelRatioF(), filled ? t.onAccent : t.textMuted, m_angle);
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    icon.addPixmap(frame, QIcon::Disabled);
    setIcon(icon);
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
