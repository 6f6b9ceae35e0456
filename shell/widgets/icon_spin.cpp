#include "shell/widgets/icon_spin.h"

#include "shell/theme.h"

#include <QAbstractButton>
#include <QPainter>

namespace zentrova {

IconSpin::IconSpin(QAbstractButton* button, const QString& icon, int size, ColourOf colour)
    : QObject(button)
    , m_button(button)
    , m_icon(icon)
    , m_size(size)
    , m_colour(std::move(colour)) {
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 15) % 360;
        render();
    });
    connect(Theme::instance(), &Theme::changed, this, &IconSpin::render);
    m_button->setIconSize(QSize(size, size));
    render();
}

void IconSpin::setIconName(const QString& icon) {
    if (m_icon == icon)
        return;
    m_icon = icon;
    render();
}

void IconSpin::setColour(ColourOf colour) {
    m_colour = std::move(colour);
    render();
}

void IconSpin::setSpinning(bool spinning) {
    if (m_spinning == spinning)
        return;
    m_spinning = spinning;
    m_angle = 0;
    if (spinning)
        m_timer.start();
    else
        m_timer.stop();
    render();
}

void IconSpin::render() {
    if (!m_button)
        return;
    if (m_icon.isEmpty()) {
        m_button->setIcon(QIcon());
        return;
    }
    const QColor colour = m_colour ? m_colour(Theme::tokens()) : Theme::tokens().text;
    const QIcon base = Theme::icon(m_icon, colour);
    if (m_angle == 0) {
        m_button->setIcon(base);
        return;
    }
    const qreal dpr = m_button->devicePixelRatioF();
    QIcon turned;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap frame(QSize(m_size, m_size) * dpr);
        frame.setDevicePixelRatio(dpr);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(m_size / 2.0, m_size / 2.0);
        p.rotate(m_angle);
        p.translate(-m_size / 2.0, -m_size / 2.0);
        base.paint(&p, QRect(0, 0, m_size, m_size), Qt::AlignCenter, mode);
        p.end();
        turned.addPixmap(frame, mode);
    }
    m_button->setIcon(turned);
}

} // namespace zentrova
