#pragma once

#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace zentrova {

// A turning arc that says "working". Runs only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 20, QWidget* parent = nullptr);

    // Colour of the arc; invalid means the accent colour of the theme.
    void setColor(const QColor& colour);
    QSize sizeHint() const override;

    // One frame of the arc at `angle` degrees (for buttons that show it as their icon).
    static QPixmap frame(int diameter, qreal devicePixelRatio, const QColor& colour, int angle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QColor m_colour;
    QTimer m_timer;
};

} // namespace zentrova
