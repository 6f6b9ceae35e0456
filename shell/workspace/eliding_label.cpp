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

QSize ElidingLabel::minimumSizeHint() const {
    return {std::min(kMinimumWidth, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

QSize ElidingLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(m_text) + m.left() + m.right() + 2, QLabel::sizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

void ElidingLabel::refit() {
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width());
    if (shown != QLabel::text())
        setText(shown);
    setToolTip(shown == m_text ? QString() : m_text);
}

} // namespace zentrova
