/*
 * Shows as much of a text as fits, falling back to a shorter one. Setters, resizes and font or
 * style changes lead to refit, which picks the visible string, while the size hint keeps measuring
 * the full text.
 */
#include "shell/workspace/eliding_label.h"

#include <QEvent>

namespace zentrova {

namespace {

constexpr int kMinimumWidth = 48;

} // namespace

ElidingLabel::ElidingLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidingLabel::setFullText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    refit();
}

void ElidingLabel::setShortText(const QString& text) {
    m_short = text;
    refit();
}

QSize ElidingLabel::minimumSizeHint() const {
    // A text narrower than 48 pixels asks just for its own width.
    return {std::min(kMinimumWidth, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

QSize ElidingLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    // QLabel's own width would come from the cut text, and the label would never ask for its room
    // back.
    return {metrics.horizontalAdvance(m_text) + m.left() + m.right() + 2, QLabel::sizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        refit();
    }
}

void ElidingLabel::refit() {
    const int room = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    // Order of choice: whole text, short text, then the short text cut.
    QString shown = metrics.elidedText(m_text, Qt::ElideRight, room);
    if (shown != m_text && !m_short.isEmpty())
        shown = metrics.elidedText(m_short, Qt::ElideRight, room);
    if (shown != QLabel::text())
        setText(shown);
    setToolTip(shown == m_text ? QString() : m_text);
}

} // namespace zentrova
