/*
 * Keeps sign-in accounts and tokens in the database. Passwords are hashed and verified outside the
 * database lock because that is slow, while rows are read and written under it. issueTokens()
 * hands out an access and a refresh token, checkAccess() judges the first and renew() swaps the
 * second for a new pair. Tokens are looked up by digest, so the caller gets the only copy of a
 * token's text.
 */
#include "accounts.h"

#include "db.h"
#include "secrets.h"

#include <QDateTime>

namespace zentrova::service {

namespace {
qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}
} // namespace

Accounts::Accounts(Db& db, Lifetimes lifetimes)
    : db_(db)
    , lifetimes_(lifetimes) {}

void Accounts::setPassword(const QString& staffId, const QString& school, const QString& email,
                           const QString& password, bool demo) {
    setPasswordHash(staffId, school, email, password.isEmpty() ? QString() : hashPassword(password), demo);
}

void Accounts::setPasswordHash(const QString& staffId, const QString& school, const QString& email,
                               const QString& hash, bool demo) {
    auto guard = db_.lock();
    // For a staff member who already has an account only email and hash are replaced; school and
    // the demo mark keep their first values. An empty hash is stored as NULL, which
    // refreshDemoPasswords() passes over when it looks for a sample.
    Statement st = db_.prepare(
        "INSERT INTO accounts (staff_id, school, email, password_hash, demo) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (staff_id) DO UPDATE SET email = excluded.email, password_hash = "
        "excluded.password_hash");
    st.bind(1, staffId).bind(2, school).bind(3, email.trimmed());
    if (hash.isEmpty())
        st.bindNull(4);
    else
        st.bind(4, hash);
    st.bind(5, qint64(demo ? 1 : 0));
    st.run();
}

void Accounts::changePassword(const QString& staffId, const QString& password) {
    const QString hash = hashPassword(password);
    // An empty hash means hashing failed; throwing here leaves the old password in force.
    // password_changed = 1 below takes the account out of refreshDemoPasswords().
    if (hash.isEmpty())
        throw DbError("password hashing failed");
    auto guard = db_.lock();
    Statement st =
        db_.prepare("UPDATE accounts SET password_hash = ?, password_changed = 1 WHERE staff_id = ?");
    st.bind(1, hash).bind(2, staffId);
    st.run();
}

std::optional<QString> Accounts::signIn(const QString& email, const QString& password) {
    QString staffId;
    QString hash;
    {
        auto guard = db_.lock();
        Statement st = db_.prepare("SELECT staff_id, password_hash FROM accounts WHERE email = ?");
        st.bind(1, email.trimmed());
        if (!st.step())
            return std::nullopt;
        staffId = st.text(0);
        hash = st.text(1);
    }
    // Verified outside the lock: Argon2id takes a tenth of a second and other requests need not wait for it.
    if (!verifyPassword(hash, password))
        return std::nullopt;
    return staffId;
}

bool Accounts::checkPassword(const QString& staffId, const QString& password) {
    QString hash;
    {
        auto guard = db_.lock();
        Statement st = db_.prepare("SELECT password_hash FROM accounts WHERE staff_id = ?");
        st.bind(1, staffId);
        if (!st.step())
            return false;
        hash = st.text(0);
    }
    return verifyPassword(hash, password);
}

// Expects the caller to hold the lock. Only the digest is stored, so the returned text cannot be
// read back later.
QString Accounts::storeToken(const QString& kind, const QString& staffId, qint64 lifetime) {
    const QString token = randomToken();
    Statement st = db_.prepare("INSERT INTO tokens (digest, kind, staff_id, expires_at) VALUES (?, ?, ?, ?)");
    st.bind(1, tokenDigest(token)).bind(2, kind).bind(3, staffId).bind(4, nowSeconds() + lifetime);
    st.run();
    return token;
}

TokenPair Accounts::issueTokens(const QString& staffId) {
    auto guard = db_.lock();
    // Expired tokens are of no further use; dropping them here keeps the table small.
    Statement purge = db_.prepare("DELETE FROM tokens WHERE expires_at < ?");
    // Tokens stay for a day after they expire, so that checkAccess() can still answer Expired
    // instead of Unknown.
    purge.bind(1, nowSeconds() - 24 * 3600);
    purge.run();
    TokenPair pair;
    pair.access = storeToken(QStringLiteral("access"), staffId, lifetimes_.accessSeconds);
    pair.refresh = storeToken(QStringLiteral("refresh"), staffId, lifetimes_.refreshSeconds);
    return pair;
}

TokenCheck Accounts::checkAccess(const QString& token) {
    if (token.isEmpty())
        return {TokenState::Missing, {}};
    auto guard = db_.lock();
    Statement st =
        db_.prepare("SELECT staff_id, expires_at FROM tokens WHERE digest = ? AND kind = 'access'");
    st.bind(1, tokenDigest(token));
    if (!st.step())
        return {TokenState::Unknown, {}};
    // The moment of expiry already counts as expired: a token issued at 1000 for 900 seconds is
    // valid through 1899.
    if (st.integer(1) <= nowSeconds())
        return {TokenState::Expired, {}};
    return {TokenState::Valid, st.text(0)};
}

std::optional<std::pair<QString, TokenPair>> Accounts::renew(const QString& refreshToken) {
    if (refreshToken.isEmpty())
        return std::nullopt;
    // The lock is held from the check to the new pair, so two requests cannot trade the same
    // refresh token at once. issueTokens() takes it again, which relies on the lock admitting the
    // same thread twice.
    auto guard = db_.lock();
    const QString digest = tokenDigest(refreshToken);
    QString staffId;
    {
        Statement st =
            db_.prepare("SELECT staff_id, expires_at FROM tokens WHERE digest = ? AND kind = 'refresh'");
        st.bind(1, digest);
        if (!st.step() || st.integer(1) <= nowSeconds())
            return std::nullopt;
        staffId = st.text(0);
    }
    Statement drop = db_.prepare("DELETE FROM tokens WHERE digest = ?");
    drop.bind(1, digest);
    drop.run();
    return std::make_pair(staffId, issueTokens(staffId));
}

void Accounts::expireAccessTokens(bool refreshToo) {
    auto guard = db_.lock();
    Statement st = db_.prepare(refreshToo ? "UPDATE tokens SET expires_at = ?"
                                          : "UPDATE tokens SET expires_at = ? WHERE kind = 'access'");
    // Tokens are dated one second back rather than deleted, so checkAccess() reports Expired and
    // not Unknown.
    st.bind(1, nowSeconds() - 1);
    st.run();
}

void Accounts::refreshDemoPasswords(const QString& password) {
    QString stale;
    {
        auto guard = db_.lock();
        Statement st =
            db_.prepare("SELECT password_hash FROM accounts WHERE demo = 1 AND password_changed = 0 "
                        "AND password_hash IS NOT NULL LIMIT 1");
        if (!st.step())
            return;
        stale = st.text(0);
    }
    // One unchanged demo account serves as the sample for all of them; if the password still fits,
    // no slow hashing and no write follow.
    if (verifyPassword(stale, password))
        return;
    const QString hash = hashPassword(password);
    auto guard = db_.lock();
    Statement st =
        db_.prepare("UPDATE accounts SET password_hash = ? WHERE demo = 1 AND password_changed = 0");
    st.bind(1, hash);
    st.run();
}

} // namespace zentrova::service
