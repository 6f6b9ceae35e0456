// The credential commands against the Secret Service of the test session, and against stores that fail.
#include "host/keychain_commands.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <pwd.h>
#include <unistd.h>

using namespace zentrova;

namespace {

// Runs credential commands through KeychainCommands and checks the ok, value and error of their
// results. The executable has three roles: main looks at two environment variables and either runs
// one command as a child, writes raw bytes as a child, or runs the tests. Tests that need another
// bus address or a foreign writer start this same program again with one of those variables set,
// and read back its JSON output or exit code. The tests inside the main process share one
// KeychainCommands object and one random key, which cleanup deletes after each of them.
const char* const childCommandVar = "ZENTROVA_TEST_KEYCHAIN_CHILD";

// waitFor spins an event loop until the coroutine has finished, so a test can use the asynchronous
// command like an ordinary function.
CommandResult call(KeychainCommands& commands, const QString& name, const QJsonObject& args) {
    return QCoro::waitFor(commands.invoke(name, args));
}

// Child mode: runs one command with a short time-out and prints the result as JSON.
int runChild() {
    // The 1500 ms appears word for word in the errors expected by failingStore_data, so the two
    // must change together.
    KeychainCommands commands(nullptr, std::chrono::milliseconds(1500));
    // Missing or malformed JSON gives an empty object here, which the command then sees as missing
    // arguments.
    const QJsonObject args = QJsonDocument::fromJson(qgetenv("ZENTROVA_TEST_KEYCHAIN_ARGS")).object();
    const CommandResult r = call(commands, QString::fromUtf8(qgetenv(childCommandVar)), args);
    const QJsonObject out{{"ok", r.ok}, {"value", r.value}, {"error", r.error}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    // The exit code is 0 even when the command failed; the parent reads the outcome from the "ok"
    // field.
    return 0;
}

// Child mode: writes raw bytes under a key with QtKeychain itself, as another program would. A process of
// its own, because the store's client library keeps its connection in the thread that first used it.
const char* const rawWriteVar = "ZENTROVA_TEST_KEYCHAIN_RAW_WRITE";

int runRawWrite() {
    auto* job = new QKeychain::WritePasswordJob(KeychainCommands::serviceName());
    // A job deletes itself after finishing by default, but its error is still read after the wait,
    // so it is kept and deleted by hand.
    job->setAutoDelete(false);
    job->setKey(QString::fromUtf8(qgetenv(rawWriteVar)));
    // Without a secure store the write must fail instead of falling back to unprotected storage.
    job->setInsecureFallback(false);
    // The length is given explicitly: two bytes, a space, five letters, a space and one last byte
    // make 10. The bytes 0xff and 0xfe never occur in UTF-8, and 0xc3 at the end lacks its
    // continuation byte.
    job->setBinaryData(QByteArray("\xff\xfe token \xc3", 10));
    job->start();
    // The wait gives an empty optional if 30 seconds pass without the signal, so finished is then
    // false and the child exits with 1.
    const bool finished =
        QCoro::waitFor(qCoro(job, &QKeychain::Job::finished, std::chrono::seconds(30))).has_value();
    const int status = finished && job->error() == QKeychain::NoError ? 0 : 1;
    delete job;
    return status;
}

} // namespace

class TestKeychainCommands : public QObject {
    Q_OBJECT

    KeychainCommands m_commands;
    // The random part keeps runs that share a keyring from touching each other's items.
    const QString m_key = QStringLiteral("zentrova_test_") + QUuid::createUuid().toString(QUuid::Id128);

    // The leading :: is needed because this member hides the free function of the same name.
    CommandResult call(const QString& name, const QJsonObject& args) {
        return ::call(m_commands, name, args);
    }
    // Returns the whole result, as callers must tell an absent item (ok with a null value) from a
    // failed read.
    CommandResult get(const QString& key) { return call("secure_get", {{"key", key}}); }
    void set(const QString& key, const QString& value) {
        const CommandResult r = call("secure_set", {{"key", key}, {"value", value}});
        QVERIFY2(r.ok, qPrintable(r.error));
    }

private slots:
    void initTestCase() {
        // Never touch the keyring of the person running the tests.
        const passwd* pw = getpwuid(getuid());
        // getpwuid takes the home directory from the account database, not from HOME, so equal
        // paths mean that the real home is in use. A failure here makes Qt Test skip the test
        // functions.
        QVERIFY2(pw && qEnvironmentVariable("HOME") != QString::fromLocal8Bit(pw->pw_dir),
                 "run under a throw-away HOME and a private D-Bus session (./scripts/test)");
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
                 "needs the private D-Bus session with an unlocked keyring (./scripts/test)");
    }

    // Runs after each test function and each data row. It also passes when the test has already
    // removed the item, because deleting an absent key succeeds.
    void cleanup() { QVERIFY(call("secure_delete", {{"key", m_key}}).ok); }

    void setGetDelete() {
        set(m_key, QStringLiteral("first"));
        set(m_key, QStringLiteral("second"));
        CommandResult r = get(m_key);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The second write must replace the first under the same key, not fail or add a second
        // item.
        QCOMPARE(r.value, QJsonValue(QStringLiteral("second")));

        r = call("secure_delete", {{"key", m_key}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.value.isNull());
        r = get(m_key);
        // Reading a deleted item is a success with a null value, not an error.
        QVERIFY(r.ok);
        QVERIFY(r.value.isNull());
    }

    void absentItem() {
        // This key is never written, so cleanup has nothing to remove for it.
        const QString never = m_key + QStringLiteral("_never");
        CommandResult r = get(never);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.value.isNull());
        r = call("secure_delete", {{"key", never}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.value.isNull());
    }

    void largeUnicodeValue() {
        // Combining marks and an emoji outside the 16-bit range show up any step that normalises
        // or cuts the text, since the comparison at the end is exact.
        QJsonObject profile{{"name", QStringLiteral("Adaẹ̀zè Ọ̀kọ́nkwọ́ ₦ 😀")}, {"email", "ada@example.org"}};
        QJsonArray permissions;
        for (int i = 0; i < 400; ++i)
            permissions.append(QStringLiteral("permission-%1-ñ").arg(i));
        profile.insert("permissions", permissions);
        const QString value = QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact));
        // Guards the test's own premise. An entry takes at least 15 bytes of text plus quotes and
        // a comma, so 400 of them exceed 7000 bytes.
        QVERIFY(value.toUtf8().size() > 4000);

        set(m_key, value);
        const CommandResult r = get(m_key);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.value.toString(), value);
    }

    // An item another program wrote with bytes that are not UTF-8 is an error, not mangled text.
    void secretThatIsNotUtf8() {
        QProcess child;
        // The child inherits the session's bus address and HOME, so it writes to the same keyring
        // that get() reads below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(rawWriteVar, m_key);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // This limit is longer than the child's own 30 seconds, so a stalled store shows up as
        // exit code 1 rather than as a time-out here.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        const CommandResult r = get(m_key);
        QVERIFY(!r.ok);
        QCOMPARE(r.error,
                 QStringLiteral("Platform secure storage failure: the stored secret is not valid UTF-8"));
    }

    // Refused calls must leave an existing item exactly as it was: neither written nor deleted.
    void refusedBeforeTheStore_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("error");
        const QString k = m_key;
        QTest::newRow("unknown command")
            << "secure_put" << QJsonObject{{"key", k}, {"value", "x"}} << "command secure_put not found";
        QTest::newRow("name is case-sensitive")
            << "Secure_Delete" << QJsonObject{{"key", k}} << "command Secure_Delete not found";
        QTest::newRow("set without value")
            << "secure_set" << QJsonObject{{"key", k}} << "invalid args `value` for command `secure_set`";
        // A number is refused, not converted to the text "42".
        QTest::newRow("set with number value") << "secure_set" << QJsonObject{{"key", k}, {"value", 42}}
                                               << "invalid args `value` for command `secure_set`";
        QTest::newRow("set with null value")
            << "secure_set" << QJsonObject{{"key", k}, {"value", QJsonValue()}}
            << "invalid args `value` for command `secure_set`";
        // Argument names are case-sensitive too: "Key" counts as a missing "key", although the
        // value is valid.
        QTest::newRow("misspelt key name") << "secure_set" << QJsonObject{{"Key", k}, {"value", "x"}}
                                           << "invalid args `key` for command `secure_set`";
        QTest::newRow("delete with object key")
            << "secure_delete" << QJsonObject{{"key", QJsonObject{{"k", k}}}}
            << "invalid args `key` for command `secure_delete`";
        QTest::newRow("get without key")
            << "secure_get" << QJsonObject{} << "invalid args `key` for command `secure_get`";
        // Only the beginning of the message is compared, so this row leaves the detail after the
        // prefix open.
        QTest::newRow("empty key") << "secure_set" << QJsonObject{{"key", ""}, {"value", "x"}}
                                   << "Platform secure storage failure: ";
    }

    void refusedBeforeTheStore() {
        QFETCH(QString, command);
        QFETCH(QJsonObject, args);
        QFETCH(QString, error);
        set(m_key, QStringLiteral("original"));

        const CommandResult r = call(command, args);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));

        // Reading the item back proves both halves: a write would have changed "original", and a
        // delete would have given null.
        const CommandResult after = get(m_key);
        QVERIFY2(after.ok, qPrintable(after.error));
        QCOMPARE(after.value, QJsonValue(QStringLiteral("original")));
    }

    // Sent without waiting, as the interface does: each reaches the store in arrival order.
    void arrivalOrder() {
        // Holds the started commands, so that their results can be collected by position once all
        // have been sent.
        std::vector<QCoro::Task<CommandResult>> tasks;
        // Takes args by value so that the shared key can be added to a temporary.
        const auto send = [&](const QString& name, QJsonObject args) {
            args.insert("key", m_key);
            tasks.push_back(m_commands.invoke(name, args));
        };
        // Expected course: a, then b, read b (index 2), delete, read null (index 4), write c, read
        // c (index 6). A read that overtook a write or the delete would return a different value.
        send("secure_set", {{"value", "a"}});
        send("secure_set", {{"value", "b"}});
        send("secure_get", {});
        send("secure_delete", {});
        send("secure_get", {});
        send("secure_set", {{"value", "c"}});
        send("secure_get", {});

        QList<CommandResult> results;
        for (auto& task : tasks)
            results.append(QCoro::waitFor(std::move(task)));
        for (const CommandResult& r : std::as_const(results))
            QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(results[2].value, QJsonValue(QStringLiteral("b")));
        QVERIFY(results[4].value.isNull());
        QCOMPARE(results[6].value, QJsonValue(QStringLiteral("c")));
    }

    // A store that cannot be reached, or that never answers, fails the command with a descriptive text.
    void failingStore_data() {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("error");
        // With "missing" no socket exists at the bus path, so connecting fails at once. The
        // expected text is only a prefix; failingStore also demands some detail after it.
        QTest::newRow("no bus, get") << "missing"
                                     << "secure_get"
                                     << "Platform secure storage failure: ";
        QTest::newRow("no bus, set") << "missing"
                                     << "secure_set"
                                     << "Platform secure storage failure: ";
        QTest::newRow("no bus, delete") << "missing"
                                        << "secure_delete"
                                        << "Platform secure storage failure: ";
        QTest::newRow("silent bus, get")
            << "silent"
            << "secure_get"
            << "Couldn't access platform secure storage: the credential store did not answer within 1500 ms";
        QTest::newRow("silent bus, set")
            << "silent"
            << "secure_set"
            << "Couldn't access platform secure storage: the credential store did not answer within 1500 ms";
    }

    void failingStore() {
        QFETCH(QString, bus);
        QFETCH(QString, command);
        QFETCH(QString, error);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString socketPath = dir.filePath(QStringLiteral("bus"));
        // Accepts connections and never says a word: like a keyring stuck behind an unlock prompt.
        QLocalServer silent;
        // Only the silent rows create the socket; for the others the path in the fresh directory
        // stays unused.
        if (bus == QLatin1String("silent"))
            QVERIFY(silent.listen(socketPath));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Replaces the inherited address, so the child cannot reach the working keyring of the
        // test session.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socketPath);
        env.insert(childCommandVar, command);
        // The same arguments serve all three commands. The value is a marker that is searched for
        // in the error text afterwards.
        env.insert("ZENTROVA_TEST_KEYCHAIN_ARGS",
                   QString::fromUtf8(
                       QJsonDocument(QJsonObject{{"key", m_key}, {"value", "never stored"}}).toJson()));
        env.remove("DISPLAY"); // no bus auto-launch
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // No event loop runs here meanwhile, but the system still completes the child's connection
        // to the listening socket. The child therefore connects and gets no reply.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QJsonObject out = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
        // Output that is not a JSON object parses to an empty one, and the child's error stream is
        // then shown as the reason.
        QVERIFY2(!out.isEmpty(), child.readAllStandardError().constData());
        // The default of true makes a missing "ok" field fail the check instead of passing as a
        // refusal.
        QCOMPARE(out.value("ok").toBool(true), false);
        const QString text = out.value("error").toString();
        QVERIFY2(text.startsWith(error), qPrintable(text));
        // The silent rows already expect the full message, so only the missing-bus rows must have
        // more text than the prefix.
        QVERIFY2(text.size() > error.size() || bus == QLatin1String("silent"),
                 "the store's detail is missing");
        // The secret being stored must not turn up in an error message.
        QVERIFY(!text.contains(QLatin1String("never stored")));
    }
};

int main(int argc, char** argv) {
    // Created before the roles split, because the child modes wait on an event loop as well.
    QCoreApplication app(argc, argv);
    // Both child checks must come before the tests; otherwise a child would run the whole suite
    // and start further children.
    if (qEnvironmentVariableIsSet(childCommandVar))
        return runChild();
    if (qEnvironmentVariableIsSet(rawWriteVar))
        return runRawWrite();
    TestKeychainCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_keychain_commands.moc"
