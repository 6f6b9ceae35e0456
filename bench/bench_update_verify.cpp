// Verifying a 50 MB release package with the built-in verifier against `minisign -V` on the same file, in the
// same run. Prints "update.verify_50mb.ratio_vs_minisign <ratio>" (ours ÷ minisign; lower is better).
#include "core/minisign.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zentrova;

namespace {

// The ll suffix makes the product 64-bit. The size is a whole number of the 1 MB blocks written in
// main(), so the file comes out at exactly 52,428,800 bytes.
constexpr qint64 kPackageBytes = 50ll * 1024 * 1024;
constexpr int kRuns = 5;

// True only for a normal exit with code 0. A program that can't be started, crashes or takes over
// two minutes gives false.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Sorts its own copy, so the caller's samples keep their order. It needs at least one value; with
// five runs it returns index 2, the middle one.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Streams the file through the verifier in 1 MB pieces, as the installer does.
bool verifyFile(const MinisignPublicKey& key, const MinisignSignature& sig, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A new verifier for each call, so no state passes from one timed run to the next.
    MinisignVerifier verifier(key, sig);
    QByteArray chunk;
    // An empty chunk means the end of the file or a read error. The verdict comes from finish(),
    // over whatever was added until then.
    while (!(chunk = f.read(1 << 20)).isEmpty())
        verifier.addData(chunk);
    return verifier.finish().ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pub = dir.filePath(QStringLiteral("k.pub"));
    const QString sec = dir.filePath(QStringLiteral("k.sec"));
    const QString pkg = dir.filePath(QStringLiteral("package"));
    // -W makes a key without a password, so neither this command nor the signing below stops at a
    // prompt.
    if (!run(QStringLiteral("minisign"), {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                                          pub, QStringLiteral("-s"), sec})) {
        std::fprintf(stderr, "bench_update_verify: the minisign command is needed\n");
        return 1;
    }
    {
        // The enclosing block closes the file, which flushes Qt's write buffer before minisign
        // reads the package.
        QFile f(pkg);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // 2^18 words of four bytes make 1 MB, so the loop below runs 50 times, with new random
        // content in each block.
        std::vector<quint32> block(1 << 18);
        for (qint64 written = 0; written < kPackageBytes; written += qint64(block.size() * 4)) {
            QRandomGenerator::global()->fillRange(block.data(), block.size());
            f.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 4));
        }
    }
    if (!run(QStringLiteral("minisign"),
             {QStringLiteral("-S"), QStringLiteral("-s"), sec, QStringLiteral("-m"), pkg,
              QStringLiteral("-t"), QStringLiteral("version:9.9.9 target:linux-x86_64")}))
        return 1;
    QFile pubFile(pub), sigFile(pkg + QStringLiteral(".minisig"));
    if (!pubFile.open(QIODevice::ReadOnly) || !sigFile.open(QIODevice::ReadOnly))
        return 1;
    const auto key = MinisignPublicKey::parse(pubFile.readAll());
    const auto sig = MinisignSignature::parse(sigFile.readAll());
    if (!key || !sig)
        return 1;

    std::vector<double> ours, theirs;
    for (int i = 0; i < kRuns; ++i) {
        // Our time includes opening and reading the file, and minisign's also includes starting
        // its process. Both run in each round, so they meet similar conditions.
        QElapsedTimer t;
        t.start();
        if (!verifyFile(*key, *sig, pkg))
            return 1;
        ours.push_back(double(t.nsecsElapsed()));
        t.restart();
        if (!run(QStringLiteral("minisign"), {QStringLiteral("-V"), QStringLiteral("-q"),
                                              QStringLiteral("-p"), pub, QStringLiteral("-m"), pkg}))
            return 1;
        theirs.push_back(double(t.nsecsElapsed()));
    }
    std::printf("update.verify_50mb.ms %.1f\n", median(ours) / 1e6);
    std::printf("update.verify_50mb.minisign_ms %.1f\n", median(theirs) / 1e6);
    // The nanoseconds cancel out: 60 ms against 80 ms prints 0.750.
    std::printf("update.verify_50mb.ratio_vs_minisign %.3f\n", median(ours) / median(theirs));
    return 0;
}
