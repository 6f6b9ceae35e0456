/*
 * Checks where a secret is kept and which copy is read back when the host's credential commands
 * work or refuse. A test builds a Run over a fake host and a temporary folder, calls SecureStorage
 * through blocking wrappers, then inspects the host's call list, the settings and the value
 * returned. Building a second Run on the same folder and host acts as a restart: values held in
 * memory are gone, while the host's items and the settings file remain. Warnings fail a test, so
 * an expected one must be announced before the call that logs it.
 */
#include "core/local_settings.h"
#include "core/secure_storage.h"
#include "support/fake_host_commands.h"
#include "support/log_lines.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using zentrova::LocalSettings;
using zentrova::SecureStorage;
using zentrova::test::FakeHostCommands;

namespace {

const QString kAccess = QStringLiteral("zentrova_access_token");
const QString kProfile = QStringLiteral("zentrova_staff_member");
const QString kLegacyPrefix = QStringLiteral("zentrova-secure-fallback:");

// One run of the interface; the fake host's items outlive it like the OS credential store does.
struct Run {
    // The file name is fixed, so two Runs on one folder open the same settings.
    Run(const QTemporaryDir& dir, FakeHostCommands& host)
        : settings(dir.filePath(QStringLiteral("zentrova-settings.sqlite")))
        , storage(host, settings) {}

    // waitFor runs an event loop until the coroutine ends and hands back its result, which lets
    // the tests read as plain sequential code.
    bool set(const QString& name, const QString& secret) {
        return QCoro::waitFor(storage.secureSet(name, secret));
    }
    std::optional<QString> get(const QString& name) { return QCoro::waitFor(storage.secureGet(name)); }
    void remove(const QString& name) { QCoro::waitFor(storage.secureDelete(name)); }

    // Must stay above storage: members are built in this order, and storage receives settings in
    // its constructor.
    LocalSettings settings;
    SecureStorage storage;
};

// The whole text must match, and QtTest also fails the test if the message never comes. For
// example, a verb of read "x" from and the error gone expect: [secureStorage] Failed to read "x"
// from native OS keychain: gone.
void expectWarning(const char* verbAndName, const QString& error) {
    QTest::ignoreMessage(QtWarningMsg,
                         (QStringLiteral("[secureStorage] Failed to ") + QString::fromUtf8(verbAndName) +
                          QStringLiteral(" native OS keychain: ") + error)
                             .toUtf8()
                             .constData());
}

} // namespace

class TestSecureStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        zentrova::test::seeLogLinesAsPrinted();
    }
    // Warning patterns last for one test function, so they are set again before each. The single
    // dot matches a message of at least one character; messages announced through ignoreMessage
    // are exempt.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    void workingStoreKeepsNothingInSettings() {
        QTemporaryDir dir;
        FakeHostCommands host;
        // Over 6000 characters, to show that a long value comes back whole.
        const QString profile =
            QStringLiteral("{\"name\":\"Ada Obi\",\"bio\":\"%1\"}").arg(QString(6000, 'x'));
        {
            Run run(dir, host);
            // Planted before the write; the empty prefix list checked in the second Run shows that
            // it did not survive.
            run.settings.set(kLegacyPrefix + kAccess, QStringLiteral("old-plain-token"));
            QVERIFY(run.set(kAccess, QStringLiteral("tok-1")));
            QVERIFY(run.set(kProfile, profile));
            // The first recorded call is the write itself, so storing does not begin with a read
            // or a probe.
            QCOMPARE(host.calls().first().command, QStringLiteral("secure_set"));
            QCOMPARE(host.calls().first().args, QJsonObject({{"key", kAccess}, {"value", "tok-1"}}));
        }
        Run run(dir, host);
        QCOMPARE(run.get(kAccess), QStringLiteral("tok-1"));
        QCOMPARE(run.get(kProfile), profile);
        QCOMPARE(run.settings.keysWithPrefix(kLegacyPrefix), QStringList());
        QCOMPARE(host.calls().last().command, QStringLiteral("secure_get"));
        QCOMPARE(host.calls().last().args, QJsonObject({{"key", kProfile}}));
    }

    void refusingStoreServesThisRunOnly_data() {
        QTest::addColumn<bool>("readsFail");
        // In this row a read is refused too and logs its own warning; in the next row it succeeds,
        // finds no item and stays quiet.
        QTest::newRow("every command refused") << true;
        QTest::newRow("only writes refused") << false;
    }
    void refusingStoreServesThisRunOnly() {
        QFETCH(bool, readsFail);
        const QString error = QStringLiteral("Platform secure storage failure: locked");
        QTemporaryDir dir;
        FakeHostCommands host;
        if (readsFail)
            host.failAll(error);
        else
            host.failCommand(QStringLiteral("secure_set"), error);
        {
            Run run(dir, host);
            expectWarning("store \"zentrova_access_token\" in", error);
            // The refusal is reported; the secret is held for this run only.
            QVERIFY(!run.set(kAccess, QStringLiteral("secret-token-value")));
            // The host is asked before the held value is used, so its refusal is logged even
            // though the caller still gets the secret.
            if (readsFail)
                expectWarning("read \"zentrova_access_token\" from", error);
            QCOMPARE(run.get(kAccess), QStringLiteral("secret-token-value"));
            QCOMPARE(run.settings.keysWithPrefix(kLegacyPrefix), QStringList()); // never written to a file
            QVERIFY(host.items().isEmpty());
        }
        Run run(dir, host);
        if (readsFail)
            expectWarning("read \"zentrova_access_token\" from", error);
        QCOMPARE(run.get(kAccess), std::nullopt);
    }

    // The order is the host's item, then the value held after a refused write, then the legacy
    // settings entry. The test starts from the last source and adds the stronger ones one at a
    // time.
    void sourcesAreReadInOrder() {
        QTemporaryDir dir;
        FakeHostCommands host;
        Run run(dir, host);
        run.settings.set(kLegacyPrefix + kAccess, QStringLiteral("legacy"));
        QCOMPARE(run.get(kAccess), QStringLiteral("legacy"));

        host.failCommand(QStringLiteral("secure_set"), QStringLiteral("denied"));
        expectWarning("store \"zentrova_access_token\" in", QStringLiteral("denied"));
        run.set(kAccess, QStringLiteral("held"));
        QCOMPARE(run.get(kAccess), QStringLiteral("held")); // the store has no item: the fallback map answers

        // Put straight into the fake host, since a successful secureSet would drop the held value
        // that this step has to outrank.
        host.items().insert(kAccess, QStringLiteral("stored"));
        QCOMPARE(run.get(kAccess), QStringLiteral("stored"));
    }

    void successfulWriteDropsEveryFallback() {
        QTemporaryDir dir;
        FakeHostCommands host;
        Run run(dir, host);
        run.settings.set(kLegacyPrefix + kAccess, QStringLiteral("legacy"));
        host.failCommand(QStringLiteral("secure_set"), QStringLiteral("denied"));
        expectWarning("store \"zentrova_access_token\" in", QStringLiteral("denied"));
        run.set(kAccess, QStringLiteral("held"));

        // Ends the refusal, so the next write reaches the host while a held value and a legacy
        // entry may both still exist.
        host.succeed();
        QVERIFY(run.set(kAccess, QStringLiteral("stored")));
        QVERIFY(!run.settings.get(kLegacyPrefix + kAccess));
        // With the store refusing to read now, nothing stale may answer in its place.
        host.failCommand(QStringLiteral("secure_get"), QStringLiteral("gone"));
        expectWarning("read \"zentrova_access_token\" from", QStringLiteral("gone"));
        QCOMPARE(run.get(kAccess), std::nullopt);
    }

    void legacyEntryServedUntilDelete() {
        QTemporaryDir dir;
        FakeHostCommands host;
        {
            // Scoped so that this connection is closed before Run opens the same file.
            LocalSettings earlier(dir.filePath(QStringLiteral("zentrova-settings.sqlite")));
            earlier.set(kLegacyPrefix + kProfile, QStringLiteral("{\"name\":\"Ada\"}"));
        }
        Run run(dir, host);
        QCOMPARE(run.get(kProfile), QStringLiteral("{\"name\":\"Ada\"}"));
        run.remove(kProfile);
        QVERIFY(!run.settings.get(kLegacyPrefix + kProfile));
        QCOMPARE(run.get(kProfile), std::nullopt);
    }

    void deleteStillClearsWhenStoreRefuses() {
        QTemporaryDir dir;
        FakeHostCommands host;
        Run run(dir, host);
        // Refusal comes first so that the write below leaves a held value. With the legacy entry,
        // remove() then has two local copies to clear although the host's own delete fails.
        host.failAll(QStringLiteral("no bus"));
        run.settings.set(kLegacyPrefix + kAccess, QStringLiteral("legacy"));
        expectWarning("store \"zentrova_access_token\" in", QStringLiteral("no bus"));
        run.set(kAccess, QStringLiteral("held"));
        expectWarning("delete \"zentrova_access_token\" from", QStringLiteral("no bus"));
        run.remove(kAccess);
        expectWarning("read \"zentrova_access_token\" from", QStringLiteral("no bus"));
        QCOMPARE(run.get(kAccess), std::nullopt);
        QVERIFY(!run.settings.get(kLegacyPrefix + kAccess));
    }

    void deleteOfUnknownNameIsQuiet() {
        QTemporaryDir dir;
        FakeHostCommands host;
        Run run(dir, host);
        run.remove(QStringLiteral("zentrova_never_written")); // any warning fails the test
        // One call in total: deleting does not first look up whether the item exists.
        QCOMPARE(host.calls().size(), 1);
        QCOMPARE(host.calls().first().command, QStringLiteral("secure_delete"));
        QCOMPARE(host.calls().first().args, QJsonObject({{"key", "zentrova_never_written"}}));
    }
};

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "test_secure_storage.moc"
