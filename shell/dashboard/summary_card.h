#pragma once

#include <QFrame>

class QLabel;

namespace zentrova {

class IconLabel;
struct SummaryCardView;

// One of the dashboard's four figures: title and icon, the big figure with an optional note beside it, and
// a footer line. The whole card is one button when its tab is open to the user (click, Enter or Space).
class SummaryCard : public QFrame {
    Q_OBJECT
public:
    explicit SummaryCard(QWidget* parent = nullptr);

    void setView(const SummaryCardView& view);
    bool isClickable() const { return m_clickable; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* figureLabel() const { return m_figure; }
    QLabel* besideLabel() const { return m_beside; }
    QLabel* footerLabel() const { return m_footer; }

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_figure;
    QLabel* m_beside;
    QLabel* m_footer;
    bool m_clickable = false;
};

} // namespace zentrova
