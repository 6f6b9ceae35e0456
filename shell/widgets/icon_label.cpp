/*
 * Draws a theme icon into a label's pixmap, and again whenever the name, the colour function or
 * the theme changes; each of these ends in refresh.
 */
#include "shell/widgets/icon_label.h"

#include "shell/theme.h"

namespace zentrova {

IconLabel::IconLabel(const QString& icon, int size, ColourOf colour, QWidget* parent)
    : QLabel(parent)
    , m_icon(icon)
    , m_size(size)
    , m_colour(std::move(colour)) {
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(Theme::instance(), &Theme::changed, this, &IconLabel::refresh);
    refresh();
}

void IconLabel::setIconName(const QString& icon) {
    m_icon = icon;
    refresh();
}

void IconLabel::setColour(ColourOf colour) {
    m_colour = std::move(colour);
    refresh();
}

void IconLabel::refresh() {
    // The function is asked again with the current tokens, so the tint follows the theme; an empty
    // one falls back to the text colour.
    const QColor c = m_colour ? m_colour(Theme::tokens()) : Theme::tokens().text;
    setPixmap(Theme::icon(m_icon, c).pixmap(QSize(m_size, m_size), devicePixelRatioF()));
    // A larger minimum set by the owner is kept.
    if (minimumWidth() < m_size)
        setMinimumSize(m_size, m_size);
}

} // namespace zentrova
