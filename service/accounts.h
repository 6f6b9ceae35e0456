#pragma once

#include <QString>

#include <optional>

namespace zentrova::service {

class Db;

struct TokenPair {
    QString access;
    QString refresh;
};

enum class TokenState { Valid, Missing, Expired, Unknown };

struct TokenCheck {
    TokenState state = TokenState::Missing;
    QString staffId;
};

struct Lifetimes {
    qint64 accessSeconds = 900;
    qint64 refreshSeconds = 30 * 24 * 3600;
};

// Sign-in accounts of staff members and the tokens issued to them. Passwords are kept as Argon2id hashes,
// tokens as digests; neither is ever written in clear.
class Accounts {
public:
    Accounts(Db& db, Lifetimes lifetimes);

    // Creates or replaces the sign-in of a staff member. An empty password leaves the account unable to sign
    // in.
    void setPassword(const QString& staffId, const QString& school, const QString& email,
                     const QString& password, bool demo = false);
    // As setPassword, with a hash computed beforehand (the demo seed derives one hash for its shared
    // password).
    void setPasswordHash(const QString& staffId, const QString& school, const QString& email,
                         const QString& hash, bool demo = false);
    void changePassword(const QString& staffId, const QString& password);

    std::optional<QString> signIn(const QString& email, const QString& password);
    bool checkPassword(const QString& staffId, const QString& password);

    TokenPair issueTokens(const QString& staffId);
    TokenCheck checkAccess(const QString& token);
    // Trades a valid refresh token for a new pair; the old refresh token stops working.
    std::optional<std::pair<QString, TokenPair>> renew(const QString& refreshToken);
    // refreshToo: the sessions cannot be renewed either.
    void expireAccessTokens(bool refreshToo = false);

    // Demo accounts whose password nobody has changed get `password` again (the demo password may differ
    // from the one of an earlier run on the same data file).
    void refreshDemoPasswords(const QString& password);

    Lifetimes lifetimes() const { return lifetimes_; }

private:
    QString storeToken(const QString& kind, const QString& staffId, qint64 lifetime);

    Db& db_;
    Lifetimes lifetimes_;
};

} // namespace zentrova::service
