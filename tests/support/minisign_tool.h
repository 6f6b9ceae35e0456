#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::test {

// The real minisign command line, used to make keys and signatures the way a release is signed.
struct MinisignKeyPair {
    QString publicKeyPath;
    QString secretKeyPath;
    QByteArray publicKeyFile;                                               // the two-line public-key file
    QByteArray publicKeyBase64() const { return publicKeyFile.toBase64(); } // the build-setting form
};

// A new unencrypted key pair in dir; nullopt (with a warning) when minisign fails.
std::optional<MinisignKeyPair> minisignGenerate(const QString& dir, const QString& name);

// Signs file with the pair's secret key and returns the .minisig text; legacy makes an "Ed" signature.
std::optional<QByteArray> minisignSign(const MinisignKeyPair& key, const QString& file,
                                       const QString& trustedComment, bool legacy = false);

// Whether `minisign -V` accepts signature for file with the pair's public key.
bool minisignVerifies(const MinisignKeyPair& key, const QString& file, const QByteArray& signature);

} // namespace zentrova::test
