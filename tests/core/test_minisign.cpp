/*
 * Checks that minisign public keys and signatures are parsed, that good signatures are accepted,
 * and that malformed or forged ones are refused with a fitting error. Key pairs are generated once
 * in initTestCase, before the data functions run, because those build their rows from m_key and
 * from signatures made on the spot. Bad input is mostly made by splitting a good text with lines,
 * altering one part and joining it again, so that the other parts give no reason to refuse it. The
 * error fragment in a row tells which check is expected to object.
 */
#include "build_config.h"
#include "core/minisign.h"
#include "support/minisign_tool.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using namespace zentrova::test;

namespace {

// Drops the empty items at the end, so a final newline adds no line: "a\nb\n" splits into a, b and
// an empty item, and gives a, b. An empty text gives an empty list, so at() needs a text known to
// have enough lines.
QList<QByteArray> lines(const QByteArray& text) {
    QList<QByteArray> out = text.split('\n');
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

QByteArray joinLines(const QList<QByteArray>& parts) {
    return parts.join('\n') + '\n';
}

// Decodes a Base64 line, lets edit change the bytes, and encodes it again.
QByteArray editBase64Line(const QByteArray& line, const std::function<void(QByteArray&)>& edit) {
    QByteArray bytes = QByteArray::fromBase64(line);
    edit(bytes);
    return bytes.toBase64();
}

} // namespace

class TestMinisign : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MinisignKeyPair m_key;
    MinisignKeyPair m_otherKey;

    // Replaces a file of the same name, so data rows can reuse one name. It stops with qFatal
    // because a failing QVERIFY returns without a value, which a function returning a QString
    // can't do.
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        auto key = minisignGenerate(m_dir.path(), QStringLiteral("release"));
        auto other = minisignGenerate(m_dir.path(), QStringLiteral("other"));
        QVERIFY(key && other);
        m_key = *key;
        m_otherKey = *other;
    }

    // The rows hold one key in four wrappings, and the same key id is expected from each. The bare
    // key line comes without a comment, so the id has to be taken from the key bytes.
    void parsesEveryPublicKeyForm_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray file = m_key.publicKeyFile;
        QTest::newRow("base64 of the file (build setting)") << m_key.publicKeyBase64();
        QTest::newRow("two-line file") << file;
        QTest::newRow("file with CRLF line ends") << QByteArray(file).replace("\n", "\r\n");
        QTest::newRow("bare key line") << lines(file).at(1);
    }
    void parsesEveryPublicKeyForm() {
        QFETCH(QByteArray, text);
        QString error;
        const auto key = MinisignPublicKey::parse(text, &error);
        QVERIFY2(key, qPrintable(error));
        // minisign names the key id in the file's comment line (as a number, without leading zeros); ours
        // must read the same.
        bool ok = false;
        // The last word of the comment line is read as base 16. Without ok, a word that isn't a
        // hex number would pass as 0.
        const quint64 named =
            lines(m_key.publicKeyFile).at(0).split(' ').last().trimmed().toULongLong(&ok, 16);
        QVERIFY(ok);
        QCOMPARE(key->keyIdText().toULongLong(nullptr, 16), named);
    }

    void builtInKeyParses() {
        QString error;
        const QByteArray setting(build::updatePublicKey);
        // 152 Base64 characters carry 112 to 114 bytes. That fits a key file: a 55-character
        // comment line, a newline and a 56-character key line make 112, or 113 with a final
        // newline.
        QCOMPARE(setting.size(), 152);
        const auto key = MinisignPublicKey::parse(setting, &error);
        QVERIFY2(key, qPrintable(error));
        QVERIFY(QByteArray::fromBase64(setting).startsWith("untrusted comment: minisign public key " +
                                                           key->keyIdText().toLatin1()));
    }

    void rejectsMalformedPublicKeys_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QList<QByteArray> file = lines(m_key.publicKeyFile);
        QTest::newRow("empty") << QByteArray("  \n") << "empty";
        QTest::newRow("not base64") << QByteArray("not a key!") << "not in minisign format";
        QTest::newRow("comment only") << file.at(0) << "not in minisign format";
        QTest::newRow("extra line") << joinLines({file.at(0), file.at(1), "RWQ="})
                                    << "not in minisign format";
        // The cut is at a multiple of four characters, so what is left is valid Base64, 30 bytes
        // instead of 42, and the length is the one thing wrong with it.
        QTest::newRow("key line truncated") << joinLines({file.at(0), file.at(1).left(40)}) << "wrong length";
        QTest::newRow("key line garbage") << joinLines({file.at(0), "%%%%"}) << "not valid Base64";
        QTest::newRow("other algorithm")
            << joinLines({file.at(0), editBase64Line(file.at(1), [](QByteArray& b) { b[1] = 'X'; })})
            << "unsupported algorithm";
    }
    void rejectsMalformedPublicKeys() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QString actual;
        QVERIFY(!MinisignPublicKey::parse(text, &actual));
        // Comparing the message keeps a row from passing because some other check refused the
        // text.
        QVERIFY2(actual.contains(error), qPrintable(actual));
    }

    void verifiesSignaturesMadeByMinisign_data() {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QByteArray>("content");
        // The size is 3145745 bytes. In pieces of 65537 that makes 47 full ones and a last one of
        // 65506, so the streaming loop below ends on a short piece. The fixed seed produces the
        // same random words in each run.
        QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(large.data()), large.size() / 4);
        QTest::newRow("prehashed, text") << false << QByteArray("#!/bin/sh\necho new\n");
        // With empty content the addData loop runs zero times, so finish has to accept the
        // signature with no data fed in.
        QTest::newRow("prehashed, empty") << false << QByteArray();
        QTest::newRow("prehashed, 3 MB binary") << false << large;
        QTest::newRow("legacy, text") << true << QByteArray("#!/bin/sh\necho new\n");
        QTest::newRow("legacy, 3 MB binary") << true << large;
    }
    void verifiesSignaturesMadeByMinisign() {
        QFETCH(bool, legacy);
        QFETCH(QByteArray, content);
        const QString path = writeFile(QStringLiteral("package"), content);
        const QString comment = QStringLiteral("version:1.2.0\ttarget:linux-x86_64 note:ünïcode");
        const auto text = minisignSign(m_key, path, comment, legacy);
        QVERIFY(text);

        QString error;
        const auto key = MinisignPublicKey::parse(m_key.publicKeyBase64());
        const auto sig = MinisignSignature::parse(*text, &error);
        QVERIFY2(key && sig, qPrintable(error));
        // Without this check, a row labelled legacy could pass with a prehashed signature.
        QCOMPARE(sig->isPrehashed(), !legacy);

        const MinisignResult whole = verifyMinisign(*key, *sig, content);
        QVERIFY2(whole.ok, qPrintable(whole.error));
        QCOMPARE(whole.trustedComment, comment);

        // Fed in uneven pieces, as a download arrives, the result is the same.
        MinisignVerifier verifier(*key, *sig);
        for (qsizetype at = 0; at < content.size(); at += 65537)
            verifier.addData(
                QByteArrayView(content).sliced(at, std::min<qsizetype>(65537, content.size() - at)));
        QVERIFY(verifier.finish().ok);

        // The manifest may carry the signature file Base64-wrapped.
        const auto wrapped = MinisignSignature::parse(text->toBase64(), &error);
        QVERIFY2(wrapped, qPrintable(error));
        QVERIFY(verifyMinisign(*key, *wrapped, content).ok);
    }

    // Every forgery is refused by us and, as a cross-check, by minisign itself.
    void refusesForgeries_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("error");

        const QByteArray content("#!/bin/sh\necho genuine\n");
        const QString path = writeFile(QStringLiteral("genuine"), content);
        const QString otherPath = writeFile(QStringLiteral("other"), "#!/bin/sh\necho other\n");
        const QString comment = QStringLiteral("version:1.2.0\ttarget:linux-x86_64");
        const QByteArray good = minisignSign(m_key, path, comment).value_or(QByteArray());
        const QByteArray goodLegacy = minisignSign(m_key, path, comment, true).value_or(QByteArray());
        const QByteArray otherContent =
            minisignSign(m_key, otherPath, QStringLiteral("version:1.0.0")).value_or(QByteArray());
        const QByteArray otherKey = minisignSign(m_otherKey, path, comment).value_or(QByteArray());
        // A failed signing was turned into an empty array above. Stopping here keeps the at()
        // calls below from reaching into an empty list.
        QVERIFY(!good.isEmpty() && !goodLegacy.isEmpty() && !otherContent.isEmpty() && !otherKey.isEmpty());
        const QList<QByteArray> g = lines(good);
        const QByteArray keyId = QByteArray::fromBase64(g.at(1)).mid(2, 8);

        QByteArray tampered = content;
        // Byte 12 is the h of echo; 0x68 ^ 0x01 is 0x69, so the text now says "ecio". The length
        // stays the same.
        tampered[12] = tampered[12] ^ 0x01;
        QTest::newRow("one byte changed") << tampered << good << "does not match";
        QTest::newRow("one byte appended") << content + '\n' << good << "does not match";
        QTest::newRow("legacy, one byte changed") << tampered << goodLegacy << "does not match";
        QTest::newRow("another key") << content << otherKey << "another key";
        // With our key id copied in, the id no longer gives the forgery away, and the signature
        // itself has to fail against our key. The row before keeps the foreign id and expects the
        // message about another key.
        QTest::newRow("another key under our key id")
            << content
            << joinLines(
                   {lines(otherKey).at(0),
                    editBase64Line(lines(otherKey).at(1), [&](QByteArray& b) { b.replace(2, 8, keyId); }),
                    lines(otherKey).at(2), lines(otherKey).at(3)})
            << "does not match";
        // A lower-case d as second byte marks a legacy signature, which is made over the content
        // itself. This one was made over a hash of the content, so it can't match under that
        // label.
        QTest::newRow("prehashed signature relabelled legacy")
            << content
            << joinLines(
                   {g.at(0), editBase64Line(g.at(1), [](QByteArray& b) { b[1] = 'd'; }), g.at(2), g.at(3)})
            << "does not match";
        // The signature of the content is still good here. The fourth line signs that signature
        // together with the trusted comment, so it no longer fits the edited text.
        QTest::newRow("trusted comment edited")
            << content
            << joinLines({g.at(0), g.at(1), "trusted comment: version:9.9.9\ttarget:linux-x86_64", g.at(3)})
            << "trusted comment";
        // Comment and fourth line do fit each other, but the fourth line also covers the signature
        // they were made with, so the pair can't be moved to this one.
        QTest::newRow("trusted comment grafted from another signature")
            << content << joinLines({g.at(0), g.at(1), lines(otherContent).at(2), lines(otherContent).at(3)})
            << "trusted comment";
    }
    void refusesForgeries() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, signature);
        QFETCH(QString, error);
        QString parseError;
        const auto key = MinisignPublicKey::parse(m_key.publicKeyFile);
        const auto sig = MinisignSignature::parse(signature, &parseError);
        QVERIFY2(key && sig, qPrintable(parseError));
        const MinisignResult result = verifyMinisign(*key, *sig, content);
        QVERIFY(!result.ok);
        // A refused signature must not hand out its comment, or a caller could act on a version or
        // target that was not verified.
        QVERIFY(result.trustedComment.isEmpty());
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QVERIFY(!minisignVerifies(m_key, writeFile(QStringLiteral("checked"), content), signature));
    }

    void rejectsMalformedSignatures_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QString path = writeFile(QStringLiteral("small"), "x");
        const QList<QByteArray> g =
            lines(minisignSign(m_key, path, QStringLiteral("t")).value_or(QByteArray()));
        QVERIFY(g.size() == 4);
        QTest::newRow("empty") << QByteArray() << "empty";
        QTest::newRow("random text") << QByteArray("hello") << "not in minisign format";
        QTest::newRow("three lines") << joinLines({g.at(0), g.at(1), g.at(2)}) << "not in minisign format";
        QTest::newRow("five lines") << joinLines({g.at(0), g.at(1), g.at(2), g.at(3), g.at(3)})
                                    << "not in minisign format";
        QTest::newRow("no untrusted comment")
            << joinLines({"comment: x", g.at(1), g.at(2), g.at(3)}) << "not in minisign format";
        QTest::newRow("no trusted comment prefix")
            << joinLines({g.at(0), g.at(1), "trusted: t", g.at(3)}) << "not in minisign format";
        QTest::newRow("signature line garbage")
            << joinLines({g.at(0), "!!!", g.at(2), g.at(3)}) << "not valid Base64";
        // 60 characters decode to 45 bytes where the line should hold 74: two for the algorithm,
        // eight for the key id and 64 for the signature.
        QTest::newRow("signature line short")
            << joinLines({g.at(0), g.at(1).left(60), g.at(2), g.at(3)}) << "wrong length";
        QTest::newRow("global signature short")
            << joinLines({g.at(0), g.at(1), g.at(2), g.at(3).left(40)}) << "wrong length";
        QTest::newRow("unknown algorithm")
            << joinLines(
                   {g.at(0), editBase64Line(g.at(1), [](QByteArray& b) { b[0] = 'X'; }), g.at(2), g.at(3)})
            << "unsupported algorithm";
        QTest::newRow("huge") << QByteArray(100 * 1024, 'A') << "too long";
    }
    void rejectsMalformedSignatures() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QString actual;
        QVERIFY(!MinisignSignature::parse(text, &actual));
        QVERIFY2(actual.contains(error), qPrintable(actual));
    }
};

// Sets up a QCoreApplication, so the tests run without a display. The moc include is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMinisign)
#include "test_minisign.moc"
