/*
 * Makes keys, signs files and checks signatures by running the minisign program. The three public
 * functions build an argument list and pass it to one helper, which reports only success and, on
 * request, the printed text. Signatures pass through files in a temporary folder that lives as
 * long as the call, so callers deal in bytes.
 */
#include "support/minisign_tool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtDebug>

namespace zentrova::test {

namespace {

bool run(const QStringList& args, QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("minisign"), args);
    process.closeWriteChannel(); // never wait for a password prompt
    // Also false at once when the program could not be started, so a missing minisign ends here
    // too. Otherwise the limit is 60 seconds.
    if (!process.waitForFinished(60000)) {
        qWarning() << "minisign did not finish:" << args;
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        return false;
    }
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    // A crashed process has no meaningful exit code, so the exit status is checked as well.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

std::optional<MinisignKeyPair> minisignGenerate(const QString& dir, const QString& name) {
    MinisignKeyPair pair;
    pair.publicKeyPath = QDir(dir).filePath(name + QStringLiteral(".pub"));
    pair.secretKeyPath = QDir(dir).filePath(name + QStringLiteral(".key"));
    QByteArray output;
    // -W leaves the secret key without a password, so signing later needs no prompt. -f overwrites
    // an existing pair of the same name.
    if (!run({QStringLiteral("-G"), QStringLiteral("-f"), QStringLiteral("-W"), QStringLiteral("-p"),
              pair.publicKeyPath, QStringLiteral("-s"), pair.secretKeyPath},
             &output)) {
        qWarning().noquote() << "minisign -G failed:" << output;
        return std::nullopt;
    }
    QFile file(pair.publicKeyPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    pair.publicKeyFile = file.readAll();
    return pair;
}

std::optional<QByteArray> minisignSign(const MinisignKeyPair& key, const QString& file,
                                       const QString& trustedComment, bool legacy) {
    QTemporaryDir dir;
    const QString sigPath = dir.filePath(QStringLiteral("package.minisig"));
    QStringList args{QStringLiteral("-S"),
                     QStringLiteral("-s"),
                     key.secretKeyPath,
                     QStringLiteral("-m"),
                     file,
                     QStringLiteral("-x"),
                     sigPath,
                     QStringLiteral("-t"),
                     trustedComment};
    if (legacy)
        args.prepend(QStringLiteral("-l"));
    QByteArray output;
    if (!run(args, &output)) {
        qWarning().noquote() << "minisign -S failed:" << output;
        return std::nullopt;
    }
    QFile sig(sigPath);
    if (!sig.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read before returning, because the temporary folder and the signature in it are removed with
    // `dir`.
    return sig.readAll();
}

bool minisignVerifies(const MinisignKeyPair& key, const QString& file, const QByteArray& signature) {
    QTemporaryDir dir;
    const QString sigPath = dir.filePath(QStringLiteral("check.minisig"));
    QFile sig(sigPath);
    // A partial write counts as a failure, so minisign is not run on a cut signature.
    if (!sig.open(QIODevice::WriteOnly) || sig.write(signature) != signature.size())
        return false;
    // Closing writes out the buffered bytes; minisign, a separate process, would otherwise find an
    // incomplete file.
    sig.close();
    // False means either a rejected signature or a minisign run that failed.
    return run({QStringLiteral("-V"), QStringLiteral("-q"), QStringLiteral("-p"), key.publicKeyPath,
                QStringLiteral("-m"), file, QStringLiteral("-x"), sigPath});
}

} // namespace zentrova::test
