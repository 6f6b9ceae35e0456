/*
 * Declares a widget that owns the model behind it and hands out its model, fields, message label
 * and buttons, so that callers can drive and inspect the form without searching for child widgets.
 */
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AuthStore;
class BusyButton;
class PasswordChangeModel;

// Shown instead of the workspace while the profile still uses a temporary password.
class PasswordChangeScreen : public QWidget {
    Q_OBJECT
public:
    explicit PasswordChangeScreen(AuthStore& auth, QWidget* parent = nullptr);

    PasswordChangeModel& model() const { return *m_model; }
    QLineEdit* temporaryField() const { return m_temporary; }
    QLineEdit* newField() const { return m_new; }
    QLineEdit* confirmField() const { return m_confirm; }
    QLabel* messageLabel() const { return m_message; }
    // Defined in the source file because BusyButton is only declared here, and turning it into a
    // QPushButton pointer needs the full class.
    QPushButton* saveButton() const;
    QPushButton* signOutButton() const { return m_signOut; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void refreshLook();

    PasswordChangeModel* m_model;
    QLabel* m_keyTile;
    QLabel* m_subheading;
    QLineEdit* m_temporary;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QLabel* m_message;
    BusyButton* m_save;
    QPushButton* m_signOut;
};

} // namespace zentrova
