#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace zentrova {

// A minisign (Ed25519) public key. Accepted forms: the two-line public-key file, its Base64 wrapping (how the
// build setting stores it), or the bare key line.
class MinisignPublicKey {
public:
    static std::optional<MinisignPublicKey> parse(QByteArrayView text, QString* error = nullptr);

    const std::array<std::uint8_t, 8>& keyId() const { return m_keyId; }
    const std::array<std::uint8_t, 32>& key() const { return m_key; }
    // The id as minisign prints it (upper-case hex of the little-endian number).
    QString keyIdText() const;

private:
    std::array<std::uint8_t, 8> m_keyId{};
    std::array<std::uint8_t, 32> m_key{};
};

// A parsed .minisig file: untrusted comment, signature line, trusted comment, global signature.
class MinisignSignature {
public:
    // Also accepts the Base64 wrapping of the whole file, as release manifests often carry it.
    static std::optional<MinisignSignature> parse(QByteArrayView text, QString* error = nullptr);

    bool isPrehashed() const { return m_prehashed; } // "ED": BLAKE2b-512 of the content is signed
    const std::array<std::uint8_t, 8>& keyId() const { return m_keyId; }
    QString keyIdText() const;
    const std::array<std::uint8_t, 64>& signature() const { return m_signature; }
    const QByteArray& untrustedComment() const { return m_untrustedComment; }
    const QByteArray& trustedComment() const { return m_trustedComment; }
    const std::array<std::uint8_t, 64>& globalSignature() const { return m_globalSignature; }

private:
    bool m_prehashed = true;
    std::array<std::uint8_t, 8> m_keyId{};
    std::array<std::uint8_t, 64> m_signature{};
    QByteArray m_untrustedComment;
    QByteArray m_trustedComment;
    std::array<std::uint8_t, 64> m_globalSignature{};
};

struct MinisignResult {
    bool ok = false;
    QString trustedComment; // set when ok
    QString error;          // set when !ok
};

// Verifies content fed in pieces, so a large package need not be held in memory when it is prehashed.
class MinisignVerifier {
public:
    MinisignVerifier(MinisignPublicKey key, MinisignSignature signature);
    ~MinisignVerifier();
    MinisignVerifier(const MinisignVerifier&) = delete;
    MinisignVerifier& operator=(const MinisignVerifier&) = delete;

    void addData(QByteArrayView data);
    MinisignResult finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

MinisignResult verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                              QByteArrayView content);

} // namespace zentrova
