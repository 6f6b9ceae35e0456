/*
 * Draws a grade as a rounded pill in colours chosen by its rank. A table painter can call
 * paintGradeBadge directly, while the widget calls it from paintEvent; both take their size from
 * gradeBadgeSize, so the room a layout reserves matches the pill drawn.
 */
#include "assessment/grade_badge.h"

#include "shell/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace zentrova {

namespace {

// Averages each channel with whole-number division, so 245 and 220 give 232. Alpha is not carried
// over: the result is opaque.
QColor mix(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QFont badgeFont() {
    QFont f = Theme::font(TextRole::Caption);
    f.setWeight(QFont::DemiBold);
    return f;
}

constexpr int kPadX = 10;
constexpr int kHeight = 22;

} // namespace

TonePair gradeColours(grading::GradeTone tone) {
    const ThemeTokens& t = Theme::tokens();
    switch (tone) {
    case grading::GradeTone::First:
        return t.good;
    case grading::GradeTone::Second:
        return t.info;
    case grading::GradeTone::Third:
        return t.waiting;
    case grading::GradeTone::Lower:
        // The theme has no orange of its own: halfway between amber and red.
        return {mix(t.waiting.text, t.bad.text), mix(t.waiting.background, t.bad.background)};
    case grading::GradeTone::Lowest:
        return t.bad;
    }
    return t.neutral;
}

QSize gradeBadgeSize(const QString& text) {
    return {QFontMetrics(badgeFont()).horizontalAdvance(text) + 2 * kPadX, kHeight};
}

void paintGradeBadge(QPainter* painter, const QRect& rect, const QString& text, grading::GradeTone tone) {
    const TonePair colours = gradeColours(tone);
    const QSize size = gradeBadgeSize(text);
    // Centres the pill vertically: in a row 40 high it starts (40 - 22) / 2 = 9 below the top. The
    // width is capped at the cell's, so a long text cannot widen the pill into the next column.
    const QRect pill(rect.left(), rect.top() + (rect.height() - size.height()) / 2,
                     std::min(size.width(), rect.width()), size.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colours.background);
    painter->drawRoundedRect(pill, kHeight / 2.0, kHeight / 2.0);
    painter->setPen(colours.text);
    painter->setFont(badgeFont());
    painter->drawText(pill, Qt::AlignCenter, text);
    painter->restore();
}

GradeBadge::GradeBadge(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GradeBadge::setGrade(const QString& text, grading::GradeTone tone) {
    if (text == m_text && tone == m_tone)
        return;
    m_text = text;
    m_tone = tone;
    setAccessibleName(text);
    // A new text can need another width, so the layout has to ask sizeHint() again; update() alone
    // would repaint at the old size.
    updateGeometry();
    update();
}

QSize GradeBadge::sizeHint() const {
    return gradeBadgeSize(m_text);
}

void GradeBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintGradeBadge(&p, rect(), m_text, m_tone);
}

} // namespace zentrova
