#pragma once

#include "shell/theme_tokens.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace zentrova {

// A small round dot in a status colour that can pulse gently (live connection, replay running). Decorative:
// the text beside it says what it means. The timer runs only while the dot pulses and is visible.
class PulseDot : public QWidget {
    Q_OBJECT
public:
    using ColourOf = std::function<QColor(const ThemeTokens&)>;

    explicit PulseDot(ColourOf colour, int diameter = 8, QWidget* parent = nullptr);

    void setColour(ColourOf colour);
    void setPulsing(bool pulsing);
    bool isPulsing() const { return m_pulsing; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    ColourOf m_colour;
    int m_diameter;
    bool m_pulsing = false;
    int m_phase = 0; // 0..kSteps-1
    QTimer m_timer;
};

} // namespace zentrova
