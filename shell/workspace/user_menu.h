#pragma once

#include <QMenu>

class QLabel;
class QWidgetAction;

namespace zentrova {

// The drop-down under the header's initials badge: who is signed in, "School Settings" and "Sign Out".
// A real menu, so the two entries are menu items a screen reader announces and can press; a press
// outside closes it without reaching what lies beneath.
class UserMenu : public QMenu {
    Q_OBJECT
public:
    explicit UserMenu(QWidget* parent = nullptr);

    void setUser(const QString& name, const QString& email, const QString& role);
    // Opens below `anchor`, right edges aligned.
    void popupBelow(QWidget* anchor);

    QLabel* nameLabel() const { return m_name; }
    QLabel* emailLabel() const { return m_email; }
    QLabel* roleLabel() const { return m_role; }
    QAction* settingsAction() const { return m_settings; }
    QAction* signOutAction() const { return m_signOut; }

signals:
    void settingsChosen();
    void signOutChosen();

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    void refreshLook();

    QWidgetAction* m_who;
    QLabel* m_name;
    QLabel* m_email;
    QLabel* m_role;
    QAction* m_settings;
    QAction* m_signOut;
};

} // namespace zentrova
