#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova {

class AuthStore;
class NetworkStatus;

// The sign-in form: what was typed, the checks before sending, and the session store's progress and error.
class SignInModel : public QObject {
    Q_OBJECT
public:
    struct State {
        QString email;
        QString password;
        bool showPassword = false;
        QString emailProblem; // shown under the field after a refused submit
        QString passwordProblem;
        bool offline = false; // the operating system reports no network
    };

    SignInModel(AuthStore& auth, NetworkStatus& network, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    bool isLoading() const;
    QString error() const; // the session store's, empty when none
    // Why the person is asked to sign in (the session expired, the keyring is locked, ...); empty when none.
    QString notice() const;

    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void toggleShowPassword();

    // Checks the form, then signs in with the e-mail trimmed and the password as typed. True when signed in.
    QCoro::Task<bool> submit();
    QCoro::Task<> startDemo();

    // Display values.
    static bool isValidEmail(const QString& email);
    static QString heading();
    static QString subheading();
    static QString offlineLead();   // "Offline:", in bold
    static QString offlineDetail(); // the rest of the notice
    static QString emailLabel();
    static QString emailPlaceholder();
    static QString passwordLabel();
    static QString passwordPlaceholder();
    static QString showPasswordText(bool shown); // "Show" / "Hide"
    static QString submitText(bool loading);     // "Sign In to School" / "Authenticating..."
    static QString demoText();
    static QString footerText();

signals:
    void changed();

private:
    bool check();

    AuthStore& m_auth;
    NetworkStatus& m_network;
    State m_state;
};

} // namespace zentrova
