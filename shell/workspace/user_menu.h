#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace zentrova {

// The drop-down under the header's initials badge: who is signed in, " School Settings" and " Sign Out".
// A popup: a press outside closes it without reaching what lies beneath.
class UserMenu : public QFrame {
    Q_OBJECT
public:
    explicit UserMenu(QWidget* parent = nullptr);

    void setUser(const QString& name, const QString& email, const QString& role);
    // Opens below `anchor`, right edges aligned.
    void popupBelow(QWidget* anchor);

    QLabel* nameLabel() const { return m_name; }
    QLabel* emailLabel() const { return m_email; }
    QLabel* roleLabel() const { return m_role; }
    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* signOutButton() const { return m_signOut; }

signals:
    void settingsChosen();
    void signOutChosen();

private:
    void refreshLook();

    QLabel* m_name;
    QLabel* m_email;
    QLabel* m_role;
    QPushButton* m_settings;
    QPushButton* m_signOut;
};

} // namespace zentrova
