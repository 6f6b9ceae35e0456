// Sign-in, token renewal and the own password change.
#include "accounts.h"
#include "collections.h"
#include "db.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "routes.h"
#include "server.h"

#include <httplib.h>

namespace zentrova::service {

namespace {

// The staff record as sign-in returns it: with the school record and the school's features.
QJsonObject profile(const QJsonObject& staff, Embeds& embeds) {
    // The base record comes from staffRecord; the keys inserted below are sign-in extras laid on
    // top of it.
    QJsonObject out = staffRecord(staff, embeds);
    const QJsonObject* school =
        embeds.record(collections::Schools, staff.value(QLatin1String("schoolId")).toString());
    // When the staff member's school has no record, neither school nor features is added here, so
    // sign-in still succeeds without them.
    if (school) {
        out.insert(QStringLiteral("school"), schoolBrief(*school));
        // A school without a stored features list yields an empty array rather than a missing key.
        out.insert(QStringLiteral("features"), school->value(QLatin1String("features")).toArray());
    }
    // toBool gives false for a missing or non-boolean value, so the key is present in every
    // profile.
    out.insert(QStringLiteral("passwordUpdateRequired"),
               staff.value(QLatin1String("passwordUpdateRequired")).toBool());
    return out;
}

// Reads the school straight from the accounts table, because the public routes know only a staff
// id while Db::find also wants the school. The result is a null string when no account has that
// id.
QString schoolOf(Db& db, const QString& staffId) {
    // The guard lives until the return, so preparing, stepping and reading the row all happen
    // under the lock.
    auto guard = db.lock();
    Statement st = db.prepare("SELECT school FROM accounts WHERE staff_id = ?");
    st.bind(1, staffId);
    return st.step() ? st.text(0) : QString();
}

// Shared by sign-in and renewal, so both answer with the same two key names.
QJsonObject tokenData(const TokenPair& tokens) {
    return QJsonObject{{QStringLiteral("token"), tokens.access},
                       {QStringLiteral("refresh_token"), tokens.refresh}};
}

Reply login(Call& call) {
    const QJsonValue email = call.body().value(QLatin1String("email"));
    const QJsonValue password = call.body().value(QLatin1String("password"));
    // The type test refuses values such as the number 123456 before any conversion. Trimming
    // serves only the emptiness test: signIn receives the email as it was sent, and a password
    // made of spaces counts as given.
    if (!email.isString() || !password.isString() || email.toString().trimmed().isEmpty() ||
        password.toString().isEmpty())
        return Reply::refuse(400, QStringLiteral("Email and password are required."));

    const std::optional<QString> staffId = call.accounts().signIn(email.toString(), password.toString());
    if (!staffId)
        return Reply::refuse(401, QStringLiteral("Invalid email or password."));
    // From here on the credentials have been accepted. The staff record is looked up within the
    // school that the account row names.
    const QString school = schoolOf(call.db(), *staffId);
    const std::optional<QJsonObject> staff = call.db().find(collections::Staff, school, *staffId);
    // An account without a staff record gets the same words as a wrong password, so the reply
    // doesn't tell the two cases apart.
    if (!staff)
        return Reply::refuse(401, QStringLiteral("Invalid email or password."));
    // This check stands after signIn on purpose of order: only someone who gave the right password
    // learns that the account is deactivated.
    if (staff->value(QLatin1String("status")).toString() == QLatin1String("inactive"))
        return Reply::refuse(
            403, QStringLiteral("This account has been deactivated. Contact your school administrator."));

    // Tokens are issued last, once each refusal above has been passed, so a refused sign-in
    // creates none here.
    const TokenPair tokens = call.accounts().issueTokens(*staffId);
    Embeds embeds(call.db(), school);
    QJsonObject data = tokenData(tokens);
    data.insert(QStringLiteral("staffMember"), profile(*staff, embeds));
    // The flag is sent twice, here at the top level and again inside staffMember by way of
    // profile.
    data.insert(QStringLiteral("passwordUpdateRequired"),
                staff->value(QLatin1String("passwordUpdateRequired")).toBool());
    return Reply::ok(data, QStringLiteral("Login successful"));
}

// Trades a refresh token for a new pair. The token travels in the Authorization header, not in a
// body, as this is a GET route.
Reply refreshAccessToken(Call& call) {
    QString token = call.header("Authorization").trimmed();
    // The prefix matches in any letter case and includes its space, seven characters in all, which
    // is what mid(7) drops: "Bearer abc" leaves "abc". A header of just "Bearer " is trimmed to
    // "Bearer" first and is refused here.
    if (!token.startsWith(QLatin1String("bearer "), Qt::CaseInsensitive))
        return Reply::refuse(401, QStringLiteral("A refresh token is required."));
    token = token.mid(7).trimmed();
    const auto renewed = call.accounts().renew(token);
    // On success the pair holds the staff id in first and the new tokens in second.
    if (!renewed)
        return Reply::refuse(401, QStringLiteral("Invalid or expired refresh token. Please sign in again."));
    const QString school = schoolOf(call.db(), renewed->first);
    const std::optional<QJsonObject> staff = call.db().find(collections::Staff, school, renewed->first);
    // The staff record is read again at each renewal, so someone deactivated after signing in gets
    // no new tokens from this reply even though the refresh token itself was accepted.
    if (!staff || staff->value(QLatin1String("status")).toString() == QLatin1String("inactive"))
        return Reply::refuse(401, QStringLiteral("This account is no longer active."));
    return Reply::ok(tokenData(renewed->second), QStringLiteral("Access token renewed"));
}

Reply updatePassword(Call& call) {
    const QJsonValue current = call.body().value(QLatin1String("currentPassword"));
    const QJsonValue next = call.body().value(QLatin1String("newPassword"));
    if (!current.isString() || !next.isString() || current.toString().isEmpty() || next.toString().isEmpty())
        return Reply::refuse(400, QStringLiteral("Current password and new password are required."));
    // The length counts UTF-16 units of the untrimmed text: "abcde" is refused and "abcdef"
    // passes, and spaces count too.
    if (next.toString().size() < 6)
        return Reply::refuse(400, QStringLiteral("The new password must be at least 6 characters."));
    // A signed-in caller must still prove the current password. The answer is 400, where sign-in
    // and renewal use 401 for failed credentials.
    if (!call.accounts().checkPassword(call.staffId(), current.toString()))
        return Reply::refuse(400, QStringLiteral("Current password is incorrect."));
    call.accounts().changePassword(call.staffId(), next.toString());
    // The flag that asks for a new password is cleared only after changePassword has returned, so
    // an exception there would leave it set.
    call.update(collections::Staff, call.staffId(),
                QJsonObject{{QStringLiteral("passwordUpdateRequired"), false}});
    return Reply::ok(QJsonValue::Null, QStringLiteral("Password updated successfully"));
}

} // namespace

// The two routes used to obtain tokens are marked Access::Public. The password change names no
// access level and takes the default of put, and its handler relies on call.staffId().
void registerAuthRoutes(Server& server) {
    server.post(QStringLiteral("/staff/login"), login, Access::Public);
    server.get(QStringLiteral("/staff/refresh-access-token"), refreshAccessToken, Access::Public);
    server.put(QStringLiteral("/staff/update-password"), updatePassword);
}

} // namespace zentrova::service
