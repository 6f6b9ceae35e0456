/*
 * Wraps libsodium for record ids, bearer tokens, token digests and passwords. Random bytes and
 * hashes come back as printable text that can be stored as it is. Passwords are hashed with a salt
 * inside the result, so they are checked through verifyPassword and not by comparing two hashes.
 */
#include "secrets.h"

#include <QByteArray>

#include <sodium.h>

namespace zentrova::service {

// sodium_init gives 0 on the first success, 1 when already initialised and -1 on failure, so a
// repeated call still counts as success.
bool initCrypto() {
    return sodium_init() >= 0;
}

QString newId() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

QString randomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char out[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return QString::fromLatin1(out);
}

QString tokenDigest(const QString& token) {
    const QByteArray in = token.toUtf8();
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(in.constData()),
                       static_cast<unsigned long long>(in.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

QString temporaryPassword() {
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
    QString out;
    // sizeof counts the closing null byte, hence the minus one: the draw covers the 54 characters
    // and cannot put a null in the password.
    for (int i = 0; i < 10; ++i)
        out.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
    return out;
}

QString hashPassword(const QString& password, HashCost cost) {
    const QByteArray in = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        cost == HashCost::SignIn ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const size_t mem = cost == HashCost::SignIn ? crypto_pwhash_MEMLIMIT_INTERACTIVE : 1024 * 1024;
    if (crypto_pwhash_str(out, in.constData(), static_cast<unsigned long long>(in.size()), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password) {
    if (hash.isEmpty())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray in = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), in.constData(),
                                    static_cast<unsigned long long>(in.size())) == 0;
}

} // namespace zentrova::service
