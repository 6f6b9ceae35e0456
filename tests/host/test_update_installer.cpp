#include "core/updater_store.h"
#include "host/package_install.h"
#include "host/update_installer_impl.h"
#include "support/await_task.h"
#include "support/log_lines.h"
#include "support/minisign_tool.h"
#include "support/release_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using namespace zentrova::test;

namespace {

// The running version passed by makeInstaller() is 1.1.0 as well, so 1.2.0 counts as an upgrade.
const QByteArray kOldProgram("#!/bin/sh\necho 1.1.0\n");
// The padding brings the package to 307221 bytes, enough to arrive in more than one piece yet far
// below the 4 MB limit.
const QByteArray kNewProgram = QByteArray("#!/bin/sh\necho 1.2.0\n") + QByteArray(300 * 1024, 'x');

// Builds the trusted comment the installer reads: two fields separated by a tab. As minisign signs
// this comment too, version and target are bound to the package.
QString stamp(const QString& version, const QString& target) {
    return QStringLiteral("version:%1\ttarget:%2").arg(version, target);
}

// Platforms are keyed by target name. The caller passes them in, so a test can leave its own
// target out or give a broken entry.
QByteArray manifestJson(const QString& version, const QJsonObject& platforms) {
    return QJsonDocument(QJsonObject{{"version", version},
                                     {"notes", "Faster sync"},
                                     {"pub_date", "2025-03-01T10:00:00Z"},
                                     {"platforms", platforms}})
        .toJson();
}

// Dropping the trailing empty lines leaves the four lines of a minisign signature: 0 the untrusted
// comment, 1 the signature, 2 the trusted comment, 3 the signature over the signature and trusted
// comment.
QList<QByteArray> sigLines(const QByteArray& text) {
    QList<QByteArray> out = text.split('\n');
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Adds up the events of one download and notes any that come out of order. orderBroken stays set
// once it is true, so a test can check it at the end.
struct EventLog {
    // Two levels: the outer optional tells whether Started came at all, the inner one whether it
    // announced a size. A chunked download leaves the outer set and the inner empty.
    std::optional<std::optional<qint64>> startedWith;
    qint64 received = 0;
    int finished = 0;
    bool orderBroken = false;
    // The handler keeps a pointer to this log, so the log has to outlive the download; the tests
    // await the task before it leaves scope.
    UpdateEventHandler handler() {
        return [this](const UpdateEvent& event) {
            switch (event.kind) {
            case UpdateEvent::Kind::Started:
                // Started has to be the first event and may come once. The test runs before the
                // assignment, or the event would flag itself.
                orderBroken = orderBroken || startedWith || finished;
                startedWith = event.contentLength;
                break;
            case UpdateEvent::Kind::Progress:
                orderBroken = orderBroken || !startedWith || finished;
                received += event.chunkLength;
                break;
            case UpdateEvent::Kind::Finished:
                // A second Finished is not flagged here; it shows as a count of 2.
                orderBroken = orderBroken || !startedWith;
                ++finished;
                break;
            }
        };
    }
};

} // namespace

class TestUpdateInstaller : public QObject {
    Q_OBJECT

private:
    // Holds the key files and the file being signed for the whole run, apart from the program
    // folder, which is searched for leftovers.
    QTemporaryDir m_keys;
    MinisignKeyPair m_key;
    MinisignKeyPair m_otherKey;
    // Taken from the installer itself, so manifests and signatures match whatever computer runs
    // the tests.
    const QString m_target = HostUpdateInstaller::currentTarget();

    std::unique_ptr<QTemporaryDir> m_app;
    QString m_program;
    std::unique_ptr<ReleaseServer> m_server;
    // Stands for a real restart: the relaunch option only counts, so the test process keeps
    // running.
    int m_relaunches = 0;

    std::unique_ptr<HostUpdateInstaller> makeInstaller(qint64 maxBytes = 4 << 20, QString feed = {},
                                                       QString packageManagerNote = {}) {
        UpdateInstallerOptions options;
        options.packageManagerNote = packageManagerNote;
        options.maxPackageBytes = maxBytes;
        options.transferTimeoutMs = 20000;
        options.relaunch = [this] {
            ++m_relaunches;
        };
        return std::make_unique<HostUpdateInstaller>(
            QUrl(feed.isEmpty() ? m_server->url("/latest.json") : feed), m_program, m_key.publicKeyBase64(),
            QStringLiteral("1.1.0"), options);
    }

    // Signs bytes as a release would and returns the .minisig text.
    QByteArray sign(const MinisignKeyPair& key, const QByteArray& bytes, const QString& comment,
                    bool legacy = false) {
        // The same file is reused for each signature. Opening it for writing empties it first, so
        // nothing of a longer earlier package remains.
        const QString path = m_keys.filePath(QStringLiteral("to-sign"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // Closing flushes the bytes to disk before the signing tool reads the file.
        file.close();
        // A failed signing gives an empty array; tests for refusals check for that, so that a row
        // cannot pass for the wrong reason.
        return minisignSign(key, path, comment, legacy).value_or(QByteArray());
    }

    // Nothing is checked for consistency: version, package and signature may contradict each
    // other, which is how the refusal tests build their cases.
    void publish(const QString& version, const QByteArray& package, const QByteArray& signature,
                 bool chunked = false) {
        m_server->put(QStringLiteral("/pkg/zentrova"), {package, chunked, {}});
        m_server->put(
            QStringLiteral("/latest.json"),
            {manifestJson(version,
                          QJsonObject{{m_target, QJsonObject{{"url", m_server->url("/pkg/zentrova")},
                                                             {"signature", QString::fromUtf8(signature)}}}}),
             false,
             {}});
    }

    QByteArray programBytes() const {
        QFile file(m_program);
        // An unreadable file gives an empty array, which differs from both program texts and so
        // fails the comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The names begin with a dot, so without QDir::Hidden they would be left out and the list
    // would look empty.
    QStringList leftovers() const {
        return QDir(m_app->path())
            .entryList({QStringLiteral(".zentrova-update-*")}, QDir::Files | QDir::Hidden);
    }
    // A failed compare returns from this helper alone and not from the test, so callers use it as
    // their last step.
    void verifyUntouched() {
        QCOMPARE(programBytes(), kOldProgram);
        // The User flags repeat the owner's rights because the test process owns the file. No
        // execute bit is expected, as init() sets none.
        QCOMPARE(QFileInfo(m_program).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                         QFile::WriteUser | QFile::ReadGroup |
                                                         QFile::ReadOther);
        QCOMPARE(leftovers(), QStringList());
    }

private slots:
    void initTestCase() {
        zentrova::test::seeLogLinesAsPrinted();
        // Generating keys runs once, as every test can share them. The second pair plays a signer
        // the installer does not know.
        auto key = minisignGenerate(m_keys.path(), QStringLiteral("release"));
        auto other = minisignGenerate(m_keys.path(), QStringLiteral("other"));
        QVERIFY(key && other);
        m_key = *key;
        m_otherKey = *other;
    }

    void init() {
        m_app = std::make_unique<QTemporaryDir>();
        m_program = m_app->filePath(QStringLiteral("zentrova"));
        QFile file(m_program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOldProgram);
        file.close();
        // The execute bits are left out on purpose of the later check: if they are there after an
        // install, the installer set them.
        QVERIFY(
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        m_server = std::make_unique<ReleaseServer>();
        QVERIFY(m_server->isListening());
        m_relaunches = 0;
    }
    void cleanup() {
        m_server.reset();
        m_app.reset();
    }

    // Order follows semantic versioning: 1.1.1-beta.1 is above 1.1.0, the build part of 1.1.0+7
    // does not count, and 1.1.0-rc.2 comes before 1.1.0.
    void checkOffersOnlyNewer_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer") << "1.2.0" << true;
        QTest::newRow("newer pre-release") << "1.1.1-beta.1" << true;
        QTest::newRow("equal") << "1.1.0" << false;
        QTest::newRow("equal but other build") << "1.1.0+7" << false;
        QTest::newRow("pre-release of the running version") << "1.1.0-rc.2" << false;
        QTest::newRow("older: no downgrade") << "1.0.9" << false;
    }
    void checkOffersOnlyNewer() {
        QFETCH(QString, version);
        QFETCH(bool, offered);
        // The package is signed correctly in every row, so the version alone decides whether it is
        // offered.
        publish(version, kNewProgram, sign(m_key, kNewProgram, stamp(version, m_target)));
        auto installer = makeInstaller();
        const auto handle = awaitTask(installer->check());
        QCOMPARE(bool(handle), offered);
        // The compare above has already confirmed that an empty handle was expected, so there is
        // nothing further to inspect.
        if (!handle)
            return;
        QCOMPARE(handle->version, version);
        QCOMPARE(handle->currentVersion, QStringLiteral("1.1.0"));
        QCOMPARE(handle->date, QStringLiteral("2025-03-01T10:00:00Z"));
        QCOMPARE(handle->body, QStringLiteral("Faster sync"));
        QCOMPARE(handle->rawJson.value("version").toString(), version);
        QCOMPARE(handle->packageUrl, m_server->url("/pkg/zentrova"));
        QCOMPARE(handle->target, m_target);
    }

    void checkRefusesBadFeeds_data() {
        QTest::addColumn<QString>("feedUrl"); // empty: the loopback feed
        QTest::addColumn<QByteArray>("feed"); // empty: nothing served (404)
        QTest::addColumn<QString>("error");
        const auto entry = [](const QString& url, const QString& sig) {
            return QJsonObject{{"url", url}, {"signature", sig}};
        };
        // The .invalid domain is reserved and does not resolve, so nothing could be fetched from
        // it by accident.
        const QString okUrl = QStringLiteral("https://releases.invalid/zentrova");
        QTest::newRow("plain http elsewhere")
            << "http://releases.invalid/latest.json" << QByteArray() << "only https://";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/latest.json" << QByteArray() << "only https://";
        QTest::newRow("missing feed") << "" << QByteArray() << "HTTP 404";
        QTest::newRow("not JSON") << "" << QByteArray("<html>maintenance</html>") << "not a valid manifest";
        QTest::newRow("JSON array") << "" << QByteArray("[]") << "not a valid manifest";
        // This manifest has no usable platforms either, so the row also shows that the version is
        // judged first.
        QTest::newRow("no version") << "" << QByteArray(R"({"platforms":{}})") << "valid version";
        QTest::newRow("version not semantic") << "" << manifestJson("latest", {}) << "valid version";
        QTest::newRow("version a number")
            << "" << QByteArray(R"({"version":2,"platforms":{}})") << "valid version";
        QTest::newRow("no platforms") << "" << QByteArray(R"({"version":"1.2.0"})") << "lists no platforms";
        QTest::newRow("no package for this target")
            << "" << manifestJson("1.2.0", {{"other-target", entry(okUrl, "sig")}})
            << "has no package for this computer";
        QTest::newRow("entry without signature")
            << "" << manifestJson("1.2.0", {{m_target, QJsonObject{{"url", okUrl}}}}) << "incomplete";
        QTest::newRow("entry not an object")
            << "" << manifestJson("1.2.0", {{m_target, "x"}}) << "incomplete";
        QTest::newRow("package over plain http elsewhere")
            << "" << manifestJson("1.2.0", {{m_target, entry("http://releases.invalid/zentrova", "sig")}})
            << "only https://";
        // 2 << 20 is 2097152 bytes, below the package limit of 4194304, so the feed must have a
        // smaller limit of its own.
        QTest::newRow("oversized feed") << "" << QByteArray(2 << 20, ' ') << "larger than";
    }
    void checkRefusesBadFeeds() {
        QFETCH(QString, feedUrl);
        QFETCH(QByteArray, feed);
        QFETCH(QString, error);
        // With an empty feed nothing is put at the path, which is how the missing-feed row gets
        // its 404.
        if (!feed.isEmpty())
            m_server->put(QStringLiteral("/latest.json"), {feed, false, {}});
        auto installer = makeInstaller(4 << 20, feedUrl);
        try {
            awaitTask(installer->check());
            QFAIL("the check succeeded");
        } catch (const UpdateError& e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        // An address refused outright must not make the installer fall back to the loopback feed.
        if (!feedUrl.isEmpty())
            QCOMPARE(m_server->requests(), QStringList());
    }

    // The loopback feed may use plain HTTP, but its redirect leads to another host. The message
    // has to name that host, which shows that the target was checked and not just the first
    // address.
    void checkRefusesRedirectToPlainHttp() {
        m_server->put(QStringLiteral("/latest.json"),
                      {{}, false, QStringLiteral("http://releases.invalid/latest.json")});
        auto installer = makeInstaller();
        try {
            awaitTask(installer->check());
            QFAIL("the check succeeded");
        } catch (const UpdateError& e) {
            QVERIFY2(e.message().contains("releases.invalid") && e.message().contains("only https://"),
                     qPrintable(e.message()));
        }
    }

    void installsVerifiedPackage_data() {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("wrapped"); // signature Base64-wrapped in the manifest
        QTest::addColumn<bool>("viaSymlink");
        // Each row after this plain case changes one property, so a failing row points at its
        // cause.
        QTest::newRow("prehashed") << false << false << false << false;
        QTest::newRow("legacy signature") << true << false << false << false;
        QTest::newRow("no content length") << false << true << false << false;
        QTest::newRow("signature wrapped in Base64") << false << false << true << false;
        QTest::newRow("program reached through a symlink") << false << false << false << true;
    }
    void installsVerifiedPackage() {
        QFETCH(bool, legacy);
        QFETCH(bool, chunked);
        QFETCH(bool, wrapped);
        QFETCH(bool, viaSymlink);
        const QByteArray signature = sign(m_key, kNewProgram, stamp("1.2.0", m_target), legacy);
        // The wrapped form encodes the complete signature text, comments included, and not just
        // its signature line.
        publish("1.2.0", kNewProgram, wrapped ? signature.toBase64() : signature, chunked);
        const QString realProgram = m_program;
        if (viaSymlink) {
            // The installer is handed the link as its program path, while realProgram keeps the
            // file behind it for the checks.
            m_program = m_app->filePath(QStringLiteral("zentrova-link"));
            QVERIFY(QFile::link(realProgram, m_program));
        }
        auto installer = makeInstaller();
        const auto handle = awaitTask(installer->check());
        QVERIFY(handle);

        EventLog log;
        awaitTask(installer->downloadAndInstall(*handle, log.handler()));
        QVERIFY(!log.orderBroken);
        QVERIFY(log.startedWith);
        // Without a Content-Length the size is unknown, so Started has to carry an empty value and
        // not 0.
        QCOMPARE(*log.startedWith,
                 chunked ? std::optional<qint64>() : std::optional<qint64>(kNewProgram.size()));
        QCOMPARE(log.received, kNewProgram.size());
        QCOMPARE(log.finished, 1);

        // Read by the real path: had the install replaced the link instead of its target, the old
        // bytes would still be here.
        QFile program(realProgram);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), kNewProgram);
        // The old file had no execute bits, so copying its permissions alone would leave a program
        // that cannot be started.
        QVERIFY(QFileInfo(realProgram)
                    .permissions()
                    .testFlags(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(!QFileInfo(realProgram).permissions().testFlag(QFile::WriteOther));
        if (viaSymlink)
            QCOMPARE(QFileInfo(m_program).symLinkTarget(), realProgram);
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(m_relaunches, 0); // the store asks for that
    }

    void refusesAndLeavesProgramUntouched_data() {
        QTest::addColumn<QByteArray>("package");   // what the release host serves
        QTest::addColumn<QByteArray>("signature"); // what the manifest says
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QString>("redirect"); // package path redirects here, when set
        QTest::addColumn<QString>("error");
        // False in the two rows where the manifest's signature is enough to refuse; the others
        // need a request for the package first.
        QTest::addColumn<bool>("downloaded"); // whether the package is fetched before the refusal

        const QByteArray good = sign(m_key, kNewProgram, stamp("1.2.0", m_target));
        QVERIFY(!good.isEmpty());
        const QList<QByteArray> g = sigLines(good);
        QByteArray tampered = kNewProgram;
        // Flipping one bit in the middle turns the filler 'x' into 'X'. The length is unchanged,
        // so only the signature can reveal it.
        tampered[tampered.size() / 2] = tampered[tampered.size() / 2] ^ 0x20;
        const QByteArray other = sign(m_otherKey, kNewProgram, stamp("1.2.0", m_target));
        // The decoded line holds 2 bytes of algorithm, 8 of key id and then the signature. Copying
        // our id over bytes 2 to 9 gets past the id comparison, so the refusal has to come from
        // the signature check after the download.
        QByteArray otherUnderOurId = QByteArray::fromBase64(sigLines(other).at(1));
        otherUnderOurId.replace(2, 8, QByteArray::fromBase64(g.at(1)).mid(2, 8));
        // The length 4 is given because the last byte is zero, where a plain C string would end.
        // The array is 1004 bytes long.
        const QByteArray gzip = QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(1000, '\0');
        // 5 << 20 is 5242880 bytes, about 1 MB over the limit.
        const QByteArray huge(5 << 20, 'z');

        QTest::newRow("one byte changed") << tampered << good << false << ""
                                          << "does not match" << true;
        QTest::newRow("another key") << kNewProgram << other << false << ""
                                     << "another key" << false;
        QTest::newRow("another key under our key id")
            << kNewProgram
            << sigLines(other).at(0) + '\n' + otherUnderOurId.toBase64() + '\n' + sigLines(other).at(2) +
                   '\n' + sigLines(other).at(3) + '\n'
            << false << ""
            << "does not match" << true;
        QTest::newRow("trusted comment edited")
            << kNewProgram
            << g.at(0) + '\n' + g.at(1) + "\ntrusted comment: " + stamp("1.3.0", m_target).toUtf8() + '\n' +
                   g.at(3) + '\n'
            << false << ""
            << "trusted comment" << true;
        // The signature is genuine, but the manifest offers 1.2.0. Comparing the signed version
        // with the offered one keeps an old package from being passed off as new.
        QTest::newRow("older signed package under a newer manifest")
            << kNewProgram << sign(m_key, kNewProgram, stamp("1.0.5", m_target)) << false << ""
            << "for version 1.0.5, not the offered version 1.2.0" << true;
        QTest::newRow("signed for another target")
            << kNewProgram << sign(m_key, kNewProgram, stamp("1.2.0", "windows-x86_64")) << false << ""
            << "for windows-x86_64, not for this computer" << true;
        QTest::newRow("trusted comment without release fields")
            << kNewProgram << sign(m_key, kNewProgram, "timestamp:1700000000\tfile:zentrova") << false << ""
            << "does not name" << true;
        // With two versions, 1.2.0 and 1.0.0, the answer would depend on which is read first, so
        // the comment has to be refused even though it was signed.
        QTest::newRow("version named twice")
            << kNewProgram << sign(m_key, kNewProgram, stamp("1.2.0", m_target) + "\tversion:1.0.0") << false
            << ""
            << "more than once" << true;
        QTest::newRow("signed bundle this build cannot install")
            << gzip << sign(m_key, gzip, stamp("1.2.0", m_target)) << false << ""
            << "compressed bundle" << true;
        QTest::newRow("signature not minisign") << kNewProgram << QByteArray("c2lnbmF0dXJl") << false << ""
                                                << "not in minisign format" << false;
        QTest::newRow("oversized, announced")
            << huge << sign(m_key, huge, stamp("1.2.0", m_target)) << false << ""
            << "larger than the allowed 4 MB" << true;
        // No size is announced, so the limit has to be applied to the bytes as they arrive.
        QTest::newRow("oversized, no content length")
            << huge << sign(m_key, huge, stamp("1.2.0", m_target)) << true << ""
            << "larger than the allowed 4 MB" << true;
        QTest::newRow("package missing") << QByteArray() << good << false << "/pkg/gone"
                                         << "HTTP 404" << true;
        // The first request goes to the loopback server and is counted; the redirect it gets is
        // what must be refused.
        QTest::newRow("package redirected to plain http")
            << kNewProgram << good << false << "http://releases.invalid/zentrova"
            << "only https://" << true;
    }
    void refusesAndLeavesProgramUntouched() {
        QFETCH(QByteArray, package);
        QFETCH(QByteArray, signature);
        QFETCH(bool, chunked);
        QFETCH(QString, redirect);
        QFETCH(QString, error);
        QFETCH(bool, downloaded);
        QVERIFY(!signature.isEmpty());
        publish("1.2.0", package, signature, chunked);
        // This second put() replaces the package just published. A path starting with '/' becomes
        // a full loopback address; others are used as they stand.
        if (!redirect.isEmpty())
            m_server->put(QStringLiteral("/pkg/zentrova"),
                          {{}, false, redirect.startsWith('/') ? m_server->url(redirect) : redirect});
        auto installer = makeInstaller();
        // The check succeeds in every row, because faults in the signature or package come to
        // light in downloadAndInstall().
        const auto handle = awaitTask(installer->check());
        QVERIFY(handle);

        EventLog log;
        try {
            awaitTask(installer->downloadAndInstall(*handle, log.handler()));
            QFAIL("the package was installed");
        } catch (const UpdateError& e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        // Finished must not be reported for a refused package, even if all its bytes had arrived.
        QCOMPARE(log.finished, 0);
        QCOMPARE(m_server->requests().contains(QStringLiteral("/pkg/zentrova")), downloaded);
        verifyUntouched();
    }

    void refusesHandleThatIsNoUpgrade() {
        // The package is signed for 1.0.0 to match the handle altered below, so the version
        // comparison with the running program is what has to stop it.
        publish("1.2.0", kNewProgram, sign(m_key, kNewProgram, stamp("1.0.0", m_target)));
        auto installer = makeInstaller();
        auto handle = awaitTask(installer->check());
        QVERIFY(handle);
        // check() would not have offered this version, so downloadAndInstall() has to repeat the
        // comparison and not rely on the handle.
        handle->version = QStringLiteral("1.0.0");
        try {
            awaitTask(installer->downloadAndInstall(*handle, {}));
            QFAIL("a downgrade was installed");
        } catch (const UpdateError& e) {
            QVERIFY2(e.message().contains("not newer"), qPrintable(e.message()));
        }
        verifyUntouched();
    }

    // A copy that apt installed is updated by apt: the check still offers the release, nothing is fetched
    // or written, and the store says why.
    void packageManagerInstallsUpdates() {
        QTemporaryDir dpkg;
        QFile list(dpkg.filePath(QStringLiteral("zentrova.list")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("/.\n/usr\n" + QFile::encodeName(m_program) + "\n/usr/share/applications\n");
        list.close();
        const QString note = packageManagerNote(m_program, dpkg.path());
        QVERIFY2(note.contains(QStringLiteral("package manager")), qPrintable(note));
        QCOMPARE(packageManagerNote(m_app->filePath(QStringLiteral("other")), dpkg.path()), QString());
        QCOMPARE(packageManagerNote(m_program, m_app->filePath(QStringLiteral("no-dpkg"))), QString());

        publish("1.2.0", kNewProgram, sign(m_key, kNewProgram, stamp("1.2.0", m_target)));
        auto installer = makeInstaller(4 << 20, {}, note);
        UpdaterStore store(installer.get(), [] { return true; });
        store.deferInstallTo(note);
        QVERIFY(awaitTask(store.checkForUpdates(true)));
        const QStringList fetchesAfterCheck = m_server->requests();
        awaitTask(store.startUpdate());
        QCOMPARE(store.state().status, UpdaterStore::Status::Error);
        QCOMPARE(store.state().errorMessage, note);
        QVERIFY(store.state().isModalOpen);
        try {
            awaitTask(installer->downloadAndInstall(*store.state().updateRef, {}));
            QFAIL("installed over a file the package manager owns");
        } catch (const UpdateError& e) {
            QCOMPARE(e.message(), note);
        }
        QCOMPARE(m_server->requests(), fetchesAfterCheck);
        QCOMPARE(m_relaunches, 0);
        verifyUntouched();
    }

    // The whole path as the program runs it: store, real installer, release host on loopback.
    void storeUpdatesThroughRealInstaller_data() {
        QTest::addColumn<bool>("genuine");
        QTest::newRow("signed with the built-in key") << true;
        QTest::newRow("signed with another key") << false;
    }
    void storeUpdatesThroughRealInstaller() {
        QFETCH(bool, genuine);
        // The final true selects chunked transfer, so no size is known during the download.
        publish("1.2.0", kNewProgram,
                sign(genuine ? m_key : m_otherKey, kNewProgram, stamp("1.2.0", m_target)), true);
        auto installer = makeInstaller();
        // The store holds a plain pointer to the installer. Declared after it, the store is
        // destroyed first.
        UpdaterStore store(installer.get(), [] { return true; });
        QVERIFY(awaitTask(store.checkForUpdates(true)));
        QCOMPARE(store.state().status, UpdaterStore::Status::Available);
        // The check ran with true as its argument, and an update found that way must not open the
        // dialog.
        QVERIFY(!store.state().isModalOpen);

        QList<int> progressWhileDownloading;
        // Connected after the check, so the list holds changes from startUpdate() alone.
        connect(&store, &UpdaterStore::changed, this, [&] {
            if (store.state().status == UpdaterStore::Status::Downloading)
                progressWhileDownloading.append(store.state().downloadProgress);
        });
        if (!genuine)
            QTest::ignoreMessage(
                QtCriticalMsg,
                QRegularExpression("Installation failed: The update was signed with another key"));
        awaitTask(store.startUpdate());

        // Holds for the refused row too: the store reports Downloading before the installer's
        // refusal comes back.
        QVERIFY(!progressWhileDownloading.isEmpty());
        QCOMPARE(std::count(progressWhileDownloading.begin(), progressWhileDownloading.end(), 0),
                 progressWhileDownloading.size()); // no size announced: 0 until Finished
        if (genuine) {
            QCOMPARE(store.state().status, UpdaterStore::Status::Downloaded);
            QCOMPARE(store.state().downloadProgress, 100);
            QCOMPARE(store.state().downloadedBytes, kNewProgram.size());
            // The installer alone asked for no restart in the earlier test, so this one comes from
            // the store after a successful install.
            QCOMPARE(m_relaunches, 1);
            QCOMPARE(programBytes(), kNewProgram);
        } else {
            QCOMPARE(store.state().status, UpdaterStore::Status::Error);
            QVERIFY(store.state().errorMessage->contains("another key"));
            QCOMPARE(m_relaunches, 0);
            verifyUntouched();
        }
    }
};

// No widgets are involved, so a core application gives the event loop the downloads need, without
// a display.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "test_update_installer.moc"
