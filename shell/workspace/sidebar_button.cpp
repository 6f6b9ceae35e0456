/*
 * Paints a navigation row in layers: background, focus ring, marker, icon, then label. The setters
 * and mouse events change a flag and ask for a repaint, and paintEvent works out the look from
 * those flags and the current theme tokens. Changes of label or expansion also call
 * updateGeometry, so that the layout asks sizeHint again.
 */
#include "shell/workspace/sidebar_button.h"

#include "shell/theme.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace zentrova {

namespace {

constexpr int kHeight = 40;
constexpr int kIconGap = 12;
constexpr int kPadding = 12;

} // namespace

SidebarButton::SidebarButton(const QString& label, const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon) {
    setLabel(label);
    // Mouse users should not leave a focus ring behind; keyboard users still tab through the entries.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = Theme::font(TextRole::Body);
    f.setWeight(QFont::Medium);
    setFont(f);
    // The colours are read from the theme at each paint, so a repaint is enough to pick up new
    // ones.
    connect(Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void SidebarButton::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    refreshToolTip();
    updateGeometry();
    update();
}

void SidebarButton::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    // Starts from the current font so that only the weight changes.
    QFont f = font();
    f.setWeight(active ? QFont::DemiBold : QFont::Medium);
    setFont(f);
    update();
}

void SidebarButton::setExpanded(bool expanded) {
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    refreshToolTip();
    updateGeometry();
    update();
}

void SidebarButton::setIconName(const QString& icon) {
    m_icon = icon;
    update();
}

QSize SidebarButton::sizeHint() const {
    // Collapsed, the hint is 48 by 40 whatever the label. Expanded, a label 80 px wide needs 24 +
    // 12 + 80 = 116 px plus the icon.
    if (!m_expanded)
        return {kHeight + 8, kHeight};
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {kPadding * 2 + metrics::iconMedium + kIconGap + textWidth, kHeight};
}

void SidebarButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // Active wins over pressed, and pressed over hover. With none of them, alpha stays 0 and the
    // fill is skipped.
    QColor fill = Qt::transparent;
    if (m_active)
        fill = t.accentSoft;
    else if (isDown())
        fill = t.border;
    else if (m_hover)
        fill = t.surfaceMuted;
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(box, metrics::radiusControl, metrics::radiusControl);
        p.fillPath(path, fill);
    }
    // m_keyboardFocus keeps its value after the focus has left, so hasFocus() is needed too.
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(t.accent, 2));
        // The 2 px pen is centred on the path, so the inset keeps the whole stroke inside the
        // widget; the smaller radius keeps it parallel to the background's corner.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), metrics::radiusControl - 1, metrics::radiusControl - 1);
    }
    if (m_active && m_expanded && m_marker) {
        const qreal h = 20;
        // Without this the marker would be outlined with the current pen, which is the focus
        // ring's if that was just drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        p.drawRoundedRect(QRectF(0, (height() - h) / 2, 3, h), 1.5, 1.5);
    }

    const QColor ink = m_active ? t.accent : (m_hover ? t.text : t.textMuted);
    const int iconSize = metrics::iconMedium;
    const int iconX = m_expanded ? kPadding : (width() - iconSize) / 2;
    const QRect iconRect(iconX, (height() - iconSize) / 2, iconSize, iconSize);
    Theme::icon(m_icon, ink)
        .paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    if (m_expanded) {
        p.setPen(ink);
        p.setFont(font());
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. For an icon s px
        // wide at x 12, right() is 11 + s and the text starts at 24 + s.
        const QRect textRect(iconRect.right() + 1 + kIconGap, 0,
                             width() - iconRect.right() - kIconGap - kPadding, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }
}

void SidebarButton::focusInEvent(QFocusEvent* event) {
    // The ring marks where the keyboard is, not the focus a window hands out when it is activated.
    const Qt::FocusReason r = event->reason();
    m_keyboardFocus = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    // The base class asks for the repaint that shows or drops the ring.
    QAbstractButton::focusInEvent(event);
}

void SidebarButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarButton::refreshToolTip() {
    // An empty string removes the tooltip, since the expanded row already shows its label.
    setToolTip(m_expanded ? QString() : text());
}

} // namespace zentrova
