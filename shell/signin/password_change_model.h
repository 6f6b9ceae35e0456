#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class ApiError;
class AuthStore;

// Replacing a temporary password: the three fields, the checks in order, and the service's answer.
class PasswordChangeModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumLength = 8;

    struct State {
        QString temporaryPassword;
        QString newPassword;
        QString confirmation;
        bool busy = false;
        bool signingOut = false;
        std::optional<QString> message; // shown in red
    };

    explicit PasswordChangeModel(AuthStore& auth, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    void setTemporaryPassword(const QString& text);
    void setNewPassword(const QString& text);
    void setConfirmation(const QString& text);

    // Checks, then asks the service. True when the password was changed.
    QCoro::Task<bool> submit();
    QCoro::Task<> signOut();

    // The first check the three values fail, or nothing.
    static std::optional<QString> checkPasswords(const QString& temporary, const QString& newPassword,
                                                 const QString& confirmation);
    static QString failureText(const ApiError& error);

    // Display values.
    static QString heading();
    QString subheading() const; // with the profile's name
    static QString temporaryLabel();
    static QString newLabel();
    static QString confirmLabel();
    static QString saveText();
    static QString signOutText();

signals:
    void changed();

private:
    AuthStore& m_auth;
    State m_state;
};

} // namespace zentrova
