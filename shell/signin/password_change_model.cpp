/*
 * Holds what is typed on the temporary-password form and turns a submit into a checked request to
 * the auth store. The setters, submit() and signOut() change m_state and emit changed(), which
 * tells a view to read state() again; the store's own changes arrive through the same signal.
 * submit() and signOut() are coroutines, so busy and signingOut are raised before the wait and
 * lowered after it, once a QPointer has shown that the model still exists.
 */
#include "shell/signin/password_change_model.h"

#include "core/api_error.h"
#include "core/auth_store.h"

#include <QPointer>
#include <QtDebug>

namespace zentrova {

PasswordChangeModel::PasswordChangeModel(AuthStore& auth, QObject* parent)
    : QObject(parent)
    , m_auth(auth) {
    // One signal feeds another here: subheading() reads the user from the store, so a view has to
    // redraw when the store changes too.
    connect(&auth, &AuthStore::changed, this, &PasswordChangeModel::changed);
}

void PasswordChangeModel::setTemporaryPassword(const QString& text) {
    m_state.temporaryPassword = text;
    emit changed();
}

void PasswordChangeModel::setNewPassword(const QString& text) {
    m_state.newPassword = text;
    emit changed();
}

void PasswordChangeModel::setConfirmation(const QString& text) {
    m_state.confirmation = text;
    emit changed();
}

// The order decides which single message is shown. With the temporary password "Temp1234", a new
// "short" stops at the length check (5 < 8), while "Temp1234" typed twice passes length and match
// and stops at the last check. The 8 in the text is written out, so it has to change together with
// kMinimumLength.
std::optional<QString> PasswordChangeModel::checkPasswords(const QString& temporary,
                                                           const QString& newPassword,
                                                           const QString& confirmation) {
    // The fields are required; an empty one stops the form before the rules are checked.
    if (temporary.isEmpty())
        return QStringLiteral("Enter your temporary password.");
    if (newPassword.size() < kMinimumLength)
        return QStringLiteral("Choose a password with at least 8 characters.");
    if (newPassword != confirmation)
        return QStringLiteral("The new passwords do not match.");
    if (newPassword == temporary)
        return QStringLiteral("Your new password must be different from the temporary one.");
    return std::nullopt;
}

QString PasswordChangeModel::failureText(const ApiError& error) {
    if (error.isNoAnswer())
        return QStringLiteral("You need an internet connection to set your password.");
    // The service's own words win when there are any; the fixed text covers an answer without a
    // message.
    const QString service = error.serviceMessage();
    return service.isEmpty() ? QStringLiteral("Could not update your password.") : service;
}

QCoro::Task<bool> PasswordChangeModel::submit() {
    if (m_state.busy || m_state.signingOut)
        co_return false;
    m_state.message.reset();
    if (auto problem = checkPasswords(m_state.temporaryPassword, m_state.newPassword, m_state.confirmation)) {
        m_state.message = *problem;
        emit changed();
        co_return false;
    }
    m_state.busy = true;
    emit changed();

    // The model can be destroyed while the coroutine waits. self and failure are locals of the
    // coroutine, so they can still be read when the members cannot.
    QPointer<PasswordChangeModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_auth.completePasswordUpdate(m_state.temporaryPassword, m_state.newPassword);
    } catch (const ApiError& e) {
        failure = failureText(e);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Password change failed:" << e.what();
        failure = QStringLiteral("Could not update your password.");
    }
    // On success the root shows the workspace and this screen is already on its way out.
    if (!self)
        co_return !failure;
    m_state.busy = false;
    m_state.message = failure;
    emit changed();
    co_return !failure;
}

QCoro::Task<> PasswordChangeModel::signOut() {
    if (m_state.signingOut)
        co_return;
    m_state.signingOut = true;
    emit changed();
    QPointer<PasswordChangeModel> self(this);
    co_await m_auth.logout();
    if (!self)
        co_return;
    m_state.signingOut = false;
    emit changed();
}

QString PasswordChangeModel::heading() {
    return QStringLiteral("Choose your own password");
}

QString PasswordChangeModel::subheading() const {
    // No user, or a user without a name, gives an empty string and so the sentence without a
    // greeting.
    const QString name =
        m_auth.state().user ? m_auth.state().user->value(QLatin1String("name")).toString() : QString();
    if (name.trimmed().isEmpty())
        return QStringLiteral("You're signed in with a temporary password. Set a new one to continue.");
    return QStringLiteral("%1, you're signed in with a temporary password. Set a new one to continue.")
        .arg(name);
}

QString PasswordChangeModel::temporaryLabel() {
    return QStringLiteral("Temporary password");
}

QString PasswordChangeModel::newLabel() {
    return QStringLiteral("New password");
}

QString PasswordChangeModel::confirmLabel() {
    return QStringLiteral("Confirm new password");
}

QString PasswordChangeModel::saveText() {
    return QStringLiteral("Save password and continue");
}

QString PasswordChangeModel::signOutText() {
    return QStringLiteral("Sign out");
}

} // namespace zentrova
