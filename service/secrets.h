#pragma once

#include <QString>

namespace zentrova::service {

bool initCrypto();

// A new record id: 24 lower-case hex digits.
QString newId();
// An unguessable bearer token (256 random bits, URL-safe base64).
QString randomToken();
// What the database keeps of a token: its BLAKE2b-256 digest in hex, so a copied data file grants nothing.
QString tokenDigest(const QString& token);
// A temporary password to hand over: ten letters and digits without look-alikes.
QString temporaryPassword();

enum class HashCost {
    SignIn, // staff passwords: libsodium's interactive limits
    Portal, // student portal passwords, issued by the hundred in imports: a cheaper Argon2id setting
};
// Argon2id password hash string (crypto_pwhash_str); empty when hashing failed (out of memory).
QString hashPassword(const QString& password, HashCost cost = HashCost::SignIn);
bool verifyPassword(const QString& hash, const QString& password);

} // namespace zentrova::service
