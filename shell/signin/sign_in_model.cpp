/*
 * Keeps the typed sign-in details and their field problems, and passes a checked pair on to the
 * auth store. The state has two homes: m_state holds what belongs to the form, while loading,
 * error and notice are read from the store on each call. Changes in either, and in the network,
 * end in changed(), so a view needs that one signal. submit() refuses a form that fails check()
 * before the store is asked, whereas startDemo() skips the form altogether.
 */
#include "shell/signin/sign_in_model.h"

#include "core/api_error.h"
#include "core/auth_store.h"
#include "core/network_status.h"

#include <QRegularExpression>
#include <QtDebug>

namespace zentrova {

SignInModel::SignInModel(AuthStore& auth, NetworkStatus& network, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_network(network) {
    m_state.offline = !network.isConnected();
    connect(&auth, &AuthStore::changed, this, &SignInModel::changed);
    // Both signals lead to the same step, which asks for the current connection again instead of
    // trusting which signal came.
    const auto follow = [this] {
        m_state.offline = !m_network.isConnected();
        emit changed();
    };
    connect(&network, &NetworkStatus::networkGone, this, follow);
    connect(&network, &NetworkStatus::networkBack, this, follow);
}

bool SignInModel::isLoading() const {
    return m_auth.state().isLoading;
}

QString SignInModel::error() const {
    return m_auth.state().error.value_or(QString());
}

QString SignInModel::notice() const {
    return m_auth.state().notice.value_or(QString());
}

void SignInModel::setEmail(const QString& email) {
    // Setting the same text again keeps the problem on show; a real change clears this field's
    // problem but leaves the other field's alone.
    if (m_state.email == email)
        return;
    m_state.email = email;
    m_state.emailProblem.clear();
    emit changed();
}

void SignInModel::setPassword(const QString& password) {
    if (m_state.password == password)
        return;
    m_state.password = password;
    m_state.passwordProblem.clear();
    emit changed();
}

void SignInModel::toggleShowPassword() {
    m_state.showPassword = !m_state.showPassword;
    emit changed();
}

// Each host label has 1 to 63 characters: one at the start, up to 61 inside and one at the end.
// Labels after the first are optional, so "ada@school" passes, while "ada@-school.ng" fails on the
// leading hyphen and an empty string on the missing local part. Spaces are not accepted, so
// callers trim first.
bool SignInModel::isValidEmail(const QString& email) {
    // The address syntax browsers accept for an e-mail field: a local part of the permitted characters,
    // then a host of dot-separated labels of letters, digits and inner hyphens.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return pattern.match(email).hasMatch();
}

// Fills both problems in one go, so that two faulty fields are reported together. The e-mail is
// trimmed for the test only; the state keeps it as typed, which is why submit() trims again.
bool SignInModel::check() {
    const QString email = m_state.email.trimmed();
    m_state.emailProblem = email.isEmpty()        ? QStringLiteral("Enter your staff e-mail address.")
                           : !isValidEmail(email) ? QStringLiteral("Enter a valid e-mail address, such as "
                                                                   "name@school.edu.ng.")
                                                  : QString();
    m_state.passwordProblem = m_state.password.isEmpty() ? QStringLiteral("Enter your password.") : QString();
    return m_state.emailProblem.isEmpty() && m_state.passwordProblem.isEmpty();
}

QCoro::Task<bool> SignInModel::submit() {
    if (isLoading())
        co_return false;
    if (!check()) {
        emit changed();
        co_return false;
    }
    // After the wait below, no member of this object is read or written, which is why there is no
    // guard pointer here. Code added after it that uses members would need one.
    m_auth.clearError();
    try {
        co_await m_auth.login(m_state.email.trimmed(), m_state.password);
        co_return true;
    } catch (const ApiError& e) {
        // The store keeps the text to show; the log gets the failure, never what was typed.
        qCritical().noquote() << "Login attempt failed:" << e.message()
                              << (e.hasResponse() ? QStringLiteral("(status %1)").arg(e.status()) : e.code());
    } catch (const std::exception& e) {
        qCritical().noquote() << "Login attempt failed:" << e.what();
    }
    co_return false;
}

QCoro::Task<> SignInModel::startDemo() {
    if (isLoading())
        co_return;
    co_await m_auth.demoLogin();
}

QString SignInModel::heading() {
    return QStringLiteral("School Login");
}

QString SignInModel::subheading() {
    return QStringLiteral("Sign in with your staff, principal, or director credentials");
}

QString SignInModel::offlineLead() {
    return QStringLiteral("Offline:");
}

QString SignInModel::offlineDetail() {
    // Starts with a space because it is joined directly to offlineLead().
    return QStringLiteral(
        " Internet connection is currently unavailable. Existing sessions stored in Keychain "
        "will resume automatically once connected.");
}

QString SignInModel::emailLabel() {
    return QStringLiteral("Staff Email Address");
}

QString SignInModel::emailPlaceholder() {
    return QStringLiteral("principal@yourschool.edu.ng");
}

QString SignInModel::passwordLabel() {
    return QStringLiteral("Password");
}

QString SignInModel::passwordPlaceholder() {
    return QString(12, QChar(0x2022));
}

QString SignInModel::showPasswordText(bool shown) {
    return shown ? QStringLiteral("Hide") : QStringLiteral("Show");
}

QString SignInModel::submitText(bool loading) {
    return loading ? QStringLiteral("Authenticating...") : QStringLiteral("Sign In to School");
}

QString SignInModel::demoText() {
    return QStringLiteral("Explore Dashboard as School Director (Offline Demo)");
}

QString SignInModel::footerText() {
    return QStringLiteral("Encrypted with OS Keyring & Biometric Security");
}

} // namespace zentrova
