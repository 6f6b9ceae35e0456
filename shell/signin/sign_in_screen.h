/*
 * Declares the sign-in form: the constructor takes the account store and the network status, and
 * the inline accessors hand out the inner widgets and the model without giving up ownership. The
 * pointer members have no initialisers, so the constructor must set each one before an accessor is
 * used.
 */
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrova {

class Banner;

class AuthStore;
class BusyButton;
class ErrorBanner;
class NetworkStatus;
class SignInModel;

// Signs a staff member in, or starts the offline demo. Enter in either field submits.
class SignInScreen : public QWidget {
    Q_OBJECT
public:
    SignInScreen(AuthStore& auth, NetworkStatus& network, QWidget* parent = nullptr);

    SignInModel& model() const { return *m_model; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    // Defined in the source file because BusyButton is only forward-declared here, and converting
    // it to a QPushButton pointer needs the full type.
    QPushButton* submitButton() const;
    QPushButton* demoButton() const { return m_demo; }
    QPushButton* showPasswordButton() const { return m_toggle; }
    QWidget* offlineNotice() const { return m_offline; }
    ErrorBanner* errorBanner() const { return m_error; }
    Banner* noticeBanner() const { return m_notice; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void refreshLook();
    void submit();

    SignInModel* m_model;
    QWidget* m_offline;
    ErrorBanner* m_error;
    Banner* m_notice;
    QLineEdit* m_email;
    QLabel* m_emailProblem;
    QLineEdit* m_password;
    QLabel* m_passwordProblem;
    QPushButton* m_toggle;
    BusyButton* m_submit;
    QPushButton* m_demo;
};

} // namespace zentrova
