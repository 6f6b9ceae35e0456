/*
 * Parses minisign public keys and signatures and checks content against them with libsodium. The
 * two parse functions turn text into fixed-size fields, or give none and an error text. A
 * MinisignVerifier then takes the content through addData, in order and in as many pieces as
 * needed. finish() compares the key ids, checks the signature of the content and last the one over
 * the trusted comment. Call it once, after all data.
 */
#include "core/minisign.h"

#include <QList>

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace zentrova {

namespace {

constexpr QByteArrayView kUntrustedPrefix = "untrusted comment:";
// This prefix includes its blank, the other does not. The trusted comment is signed, so exactly
// the prefix may be cut off; the untrusted one is simply trimmed.
constexpr QByteArrayView kTrustedPrefix = "trusted comment: ";
// Algorithm mark, key id, then the Ed25519 key: 42 bytes. A signature has the same first 10 bytes
// and then 64 of its own, 74 in all.
constexpr qsizetype kKeyBytes = 2 + 8 + 32;
constexpr qsizetype kSignatureBytes = 2 + 8 + 64;
// Far above any real signature file; keeps hostile input from costing anything.
constexpr qsizetype kMaxTextBytes = 64 * 1024;

bool sodiumReady() {
    // The static runs the initialisation once. sodium_init() returns 1 when the library was
    // already set up, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Lines without their trailing CR; a final empty line after the last newline is dropped.
QList<QByteArrayView> splitLines(QByteArrayView text) {
    // The views point into the caller's bytes, which must outlive the returned list.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // The <= allows a pass after a final newline: "a\r\nb\n" gives "a", "b" and an empty line,
    // which the loop below removes.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QByteArray> decodeBase64(QByteArrayView text) {
    const QByteArray trimmed = text.trimmed().toByteArray();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict decoding: by default Qt skips characters outside the alphabet, and a mistyped key
    // could then decode to other bytes.
    auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// minisign's own rendering of a key id: the 8 bytes read as a little-endian number, in upper-case hex.
QString keyIdToText(const std::array<std::uint8_t, 8>& id) {
    // The bytes 01 02 03 04 05 06 07 08 are shown as 0807060504030201.
    QByteArray reversed(reinterpret_cast<const char*>(id.data()), 8);
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

// Does no bounds check: callers must first make sure that bytes holds at least offset + N bytes.
template <std::size_t N>
void copyInto(std::array<std::uint8_t, N>& out, const QByteArray& bytes, qsizetype offset) {
    std::memcpy(out.data(), bytes.constData() + offset, N);
}

} // namespace

QString MinisignPublicKey::keyIdText() const {
    return keyIdToText(m_keyId);
}
QString MinisignSignature::keyIdText() const {
    return keyIdToText(m_keyId);
}

// Accepts three forms: the two-line key file, that whole file wrapped in Base64, or the bare key
// line.
std::optional<MinisignPublicKey> MinisignPublicKey::parse(QByteArrayView input, QString* error) {
    QByteArrayView text = input.trimmed();
    if (text.isEmpty()) {
        setError(error, QStringLiteral("The update public key is empty."));
        return std::nullopt;
    }
    if (text.size() > kMaxTextBytes) {
        setError(error, QStringLiteral("The update public key is too long."));
        return std::nullopt;
    }

    QByteArray keyLine;
    QByteArray unwrapped;
    if (!text.startsWith(kUntrustedPrefix)) {
        const auto decoded = decodeBase64(text);
        if (!decoded) {
            setError(error, QStringLiteral("The update public key is not in minisign format."));
            return std::nullopt;
        }
        // The decoded size tells the two Base64 forms apart: 42 bytes are the key itself, anything
        // else is read as a wrapped file.
        if (decoded->size() == kKeyBytes) {
            keyLine = text.toByteArray(); // the bare key line
        } else {
            // text becomes a view into unwrapped, which is declared outside this block so that the
            // bytes still exist when the lines are split.
            unwrapped = *decoded;
            text = QByteArrayView(unwrapped).trimmed();
        }
    }
    if (keyLine.isEmpty()) {
        const QList<QByteArrayView> lines = splitLines(text);
        if (lines.size() != 2 || !lines[0].startsWith(kUntrustedPrefix)) {
            setError(error, QStringLiteral("The update public key is not in minisign format."));
            return std::nullopt;
        }
        keyLine = lines[1].toByteArray();
    }

    // A bare key line is decoded a second time here, so that all three forms pass the same length
    // and algorithm checks.
    const auto bytes = decodeBase64(keyLine);
    if (!bytes) {
        setError(error, QStringLiteral("The update public key is not valid Base64."));
        return std::nullopt;
    }
    if (bytes->size() != kKeyBytes) {
        setError(error, QStringLiteral("The update public key has the wrong length."));
        return std::nullopt;
    }
    if (!bytes->startsWith("Ed")) {
        setError(error, QStringLiteral("The update public key uses an unsupported algorithm."));
        return std::nullopt;
    }
    MinisignPublicKey key;
    // Offset 2 skips the algorithm mark, 10 skips mark and key id. The length check above keeps
    // both copies in range.
    copyInto(key.m_keyId, *bytes, 2);
    copyInto(key.m_key, *bytes, 10);
    return key;
}

// Accepts the signature file as it is or wrapped in Base64.
std::optional<MinisignSignature> MinisignSignature::parse(QByteArrayView input, QString* error) {
    QByteArrayView text = input.trimmed();
    if (text.isEmpty()) {
        setError(error, QStringLiteral("The update signature is empty."));
        return std::nullopt;
    }
    if (text.size() > kMaxTextBytes) {
        setError(error, QStringLiteral("The update signature is too long."));
        return std::nullopt;
    }
    QByteArray unwrapped;
    if (!text.startsWith(kUntrustedPrefix)) {
        const auto decoded = decodeBase64(text);
        if (!decoded || !decoded->startsWith(kUntrustedPrefix)) {
            setError(error, QStringLiteral("The update signature is not in minisign format."));
            return std::nullopt;
        }
        unwrapped = *decoded;
        text = QByteArrayView(unwrapped);
    }

    // Four lines in fixed order: untrusted comment, signature, trusted comment, global signature.
    // The first line's prefix was already checked on either path above.
    const QList<QByteArrayView> lines = splitLines(text);
    if (lines.size() != 4 || !lines[2].startsWith(kTrustedPrefix)) {
        setError(error, QStringLiteral("The update signature is not in minisign format."));
        return std::nullopt;
    }
    const auto sigBytes = decodeBase64(lines[1]);
    const auto globalBytes = decodeBase64(lines[3]);
    if (!sigBytes || !globalBytes) {
        setError(error, QStringLiteral("The update signature is not valid Base64."));
        return std::nullopt;
    }
    if (sigBytes->size() != kSignatureBytes || globalBytes->size() != 64) {
        setError(error, QStringLiteral("The update signature has the wrong length."));
        return std::nullopt;
    }

    MinisignSignature sig;
    // The two marks differ only in the case of the second letter: "ED" signs a BLAKE2b hash of the
    // content, "Ed" the content itself.
    if (sigBytes->startsWith("ED")) {
        sig.m_prehashed = true;
    } else if (sigBytes->startsWith("Ed")) {
        sig.m_prehashed = false;
    } else {
        setError(error, QStringLiteral("The update signature uses an unsupported algorithm."));
        return std::nullopt;
    }
    copyInto(sig.m_keyId, *sigBytes, 2);
    copyInto(sig.m_signature, *sigBytes, 10);
    copyInto(sig.m_globalSignature, *globalBytes, 0);
    sig.m_untrustedComment = lines[0].sliced(kUntrustedPrefix.size()).trimmed().toByteArray();
    // Kept byte for byte, without trimming, because the global signature covers exactly these
    // bytes.
    sig.m_trustedComment = lines[2].sliced(kTrustedPrefix.size()).toByteArray();
    return sig;
}

// Only one of hashState and content is used, depending on the signature. A prehashed one needs
// constant memory; a legacy one holds the whole content until finish().
struct MinisignVerifier::Private {
    MinisignPublicKey key;
    MinisignSignature signature;
    crypto_generichash_state hashState{};
    QByteArray content; // legacy signatures sign the content itself
};

MinisignVerifier::MinisignVerifier(MinisignPublicKey key, MinisignSignature signature)
    : d(std::make_unique<Private>(Private{std::move(key), std::move(signature), {}, {}})) {
    // libsodium must be initialised before the hash starts. A failure is reported by finish(),
    // which asks again.
    sodiumReady();
    if (d->signature.isPrehashed())
        crypto_generichash_init(&d->hashState, nullptr, 0, crypto_generichash_BYTES_MAX);
}

MinisignVerifier::~MinisignVerifier() = default;

void MinisignVerifier::addData(QByteArrayView data) {
    if (d->signature.isPrehashed())
        crypto_generichash_update(&d->hashState, reinterpret_cast<const unsigned char*>(data.data()),
                                  static_cast<unsigned long long>(data.size()));
    else
        d->content.append(data);
}

MinisignResult MinisignVerifier::finish() {
    MinisignResult result;
    if (!sodiumReady()) {
        result.error = QStringLiteral("The signature library could not be initialised.");
        return result;
    }
    const MinisignSignature& sig = d->signature;
    // Checked before the signature so that a different key gets its own message instead of a plain
    // mismatch.
    if (sig.keyId() != d->key.keyId()) {
        result.error = QStringLiteral("The update was signed with another key (key id %1, expected %2).")
                           .arg(sig.keyIdText(), d->key.keyIdText());
        return result;
    }

    int status = -1;
    if (sig.isPrehashed()) {
        // Uses the same 64-byte size as the init call. Finalising ends the hash state, so it
        // cannot take more data or be finalised again.
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&d->hashState, digest, sizeof digest);
        status =
            crypto_sign_verify_detached(sig.signature().data(), digest, sizeof digest, d->key.key().data());
    } else {
        status = crypto_sign_verify_detached(
            sig.signature().data(), reinterpret_cast<const unsigned char*>(d->content.constData()),
            static_cast<unsigned long long>(d->content.size()), d->key.key().data());
    }
    if (status != 0) {
        result.error = QStringLiteral("The update signature does not match the downloaded package.");
        return result;
    }

    // The global signature covers the 64 signature bytes followed by the trusted comment, which
    // ties the comment to this signature: one copied from another file does not verify.
    QByteArray global(reinterpret_cast<const char*>(sig.signature().data()), 64);
    global.append(sig.trustedComment());
    if (crypto_sign_verify_detached(
            sig.globalSignature().data(), reinterpret_cast<const unsigned char*>(global.constData()),
            static_cast<unsigned long long>(global.size()), d->key.key().data()) != 0) {
        result.error = QStringLiteral("The trusted comment of the update signature does not verify.");
        return result;
    }
    // ok and trustedComment are set only here, after both checks, so a failed result carries no
    // comment text.
    result.ok = true;
    result.trustedComment = QString::fromUtf8(sig.trustedComment());
    return result;
}

// For content already in memory as a whole; use MinisignVerifier directly when it arrives in
// pieces.
MinisignResult verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                              QByteArrayView content) {
    MinisignVerifier verifier(key, signature);
    verifier.addData(content);
    return verifier.finish();
}

} // namespace zentrova
