#pragma once

#include <QFrame>
#include <QWidget>

class QVBoxLayout;

namespace zentrova {

// The frame of the screens before the workspace: a dark brand panel with the dark logo on the left, and
// on the right the form card centred on the window background, with room for a line under the card.
class AuthFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 464;

    explicit AuthFrame(QWidget* parent = nullptr);

    QFrame* card() const { return m_card; }
    QVBoxLayout* cardLayout() const { return m_cardLayout; }
    // Under the card, centred (the sign-in screen's security line).
    void setBelowCard(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLook();

    QWidget* m_brand;
    QFrame* m_card;
    QVBoxLayout* m_cardLayout;
    QVBoxLayout* m_formColumn;
};

} // namespace zentrova
