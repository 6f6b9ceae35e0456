#pragma once

#include "core/grading.h"
#include "shell/theme_tokens.h"

#include <QWidget>

class QPainter;

namespace zentrova {

// The badge colours of a grade's rank: green, blue, amber, orange, and red for the lowest band.
TonePair gradeColours(grading::GradeTone tone);
// The badge as painted in a table cell or a card: a rounded pill with the text, centred left in `rect`.
void paintGradeBadge(QPainter* painter, const QRect& rect, const QString& text, grading::GradeTone tone);
QSize gradeBadgeSize(const QString& text);

// The badge as a widget (the cards); its accessible name is its text.
class GradeBadge : public QWidget {
    Q_OBJECT
public:
    explicit GradeBadge(QWidget* parent = nullptr);
    void setGrade(const QString& text, grading::GradeTone tone);
    QString text() const { return m_text; }
    grading::GradeTone tone() const { return m_tone; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    grading::GradeTone m_tone = grading::GradeTone::Lowest;
};

} // namespace zentrova
