// Which service and feed addresses the program accepts, and where it keeps its files.
#include "core/app_config.h"

#include "build_config.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;

// Passes hand-built process environments to resolveAppConfig and checks the AppConfigResult that
// comes back: either it holds a config, or the config is missing and the error text says why. The
// table test sends one variable at a time through env(), which also points the data directory at a
// temporary folder; tests about the data directory itself build their own environment. A refused
// service address fails the whole result, while a refused feed address still gives a config, with
// updates turned off. initTestCase has to run first, because the default data directory depends on
// the test mode and application name it sets.
class TestAppConfig : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Starts from an empty environment rather than the system one, so variables set in the
    // caller's shell cannot change a result. The data directory goes in first, so a pair with the
    // same name in vars would replace it.
    QProcessEnvironment env(std::initializer_list<std::pair<QString, QString>> vars) const {
        QProcessEnvironment e;
        e.insert(QStringLiteral("ZENTROVA_DATA_DIR"), m_dir.path());
        for (const auto& [k, v] : vars)
            e.insert(k, v);
        return e;
    }

private slots:
    void initTestCase() {
        // In test mode QStandardPaths answers with separate test locations, which keeps
        // buildSettings out of the user's real application data.
        QStandardPaths::setTestModeEnabled(true);
        // The application name is part of the AppDataLocation path, so it must be set before that
        // path is looked up.
        QCoreApplication::setApplicationName(QStringLiteral("ZentrovaConfigTest"));
        QVERIFY(m_dir.isValid());
    }

    void buildSettings() {
        QProcessEnvironment empty;
        empty.insert(QStringLiteral("ZENTROVA_API_BASE_URL"), QString()); // set but empty: not an override
        const AppConfigResult r = resolveAppConfig(empty);
        QVERIFY2(r.config, qPrintable(r.error));
        // The build settings supply only the host; the https scheme and the /api/v1 path are fixed
        // around it.
        QCOMPARE(r.config->apiBaseUrl,
                 QStringLiteral("https://%1/api/v1").arg(QString::fromUtf8(build::apiHost)));
        QCOMPARE(r.config->updateFeedUrl, QString::fromUtf8(build::updateFeedUrl));
        // ZENTROVA_DATA_DIR is not set in this environment, so the standard location must be used.
        QCOMPARE(r.config->dataDir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(QDir(r.config->dataDir).exists());
    }

    void dataDirOverrideIsCreated() {
        // filePath joins the text without resolving "..", so resolveAppConfig receives a/b/../c
        // and has to clean it to a/c itself. The folder a is not there yet, so parents must be
        // created too.
        const QString nested = m_dir.filePath(QStringLiteral("a/b/../c"));
        QProcessEnvironment e;
        e.insert(QStringLiteral("ZENTROVA_DATA_DIR"), nested);
        const AppConfigResult r = resolveAppConfig(e);
        QVERIFY2(r.config, qPrintable(r.error));
        QCOMPARE(r.config->dataDir, m_dir.filePath(QStringLiteral("a/c")));
        QVERIFY(QDir(r.config->dataDir).exists());
    }

    void overrides_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("accepted"); // the resulting value, empty when refused

        const QString base = QStringLiteral("ZENTROVA_API_BASE_URL");
        const QString feed = QStringLiteral("ZENTROVA_UPDATE_FEED_URL");
        QTest::newRow("https host") << base << "https://school.example.org/api/v1"
                                    << "https://school.example.org/api/v1";
        QTest::newRow("trailing slash dropped") << base << "https://school.example.org/api/v1/"
                                                << "https://school.example.org/api/v1";
        // The scheme is matched without regard to case, yet the address comes back as it was
        // typed, not in lower case.
        QTest::newRow("HTTPS upper case") << base << "HTTPS://school.example.org/api/v1"
                                          << "HTTPS://school.example.org/api/v1";
        QTest::newRow("http 127.0.0.1") << base << "http://127.0.0.1:8080/api/v1"
                                        << "http://127.0.0.1:8080/api/v1";
        QTest::newRow("http 127.x.y.z") << base << "http://127.45.6.7/api/v1"
                                        << "http://127.45.6.7/api/v1";
        QTest::newRow("http ::1") << base << "http://[::1]:9000/api/v1"
                                  << "http://[::1]:9000/api/v1";
        QTest::newRow("http localhost") << base << "http://localhost:9000/api/v1"
                                        << "http://localhost:9000/api/v1";
        QTest::newRow("http LOCALHOST") << base << "http://LOCALHOST:9000/api/v1"
                                        << "http://LOCALHOST:9000/api/v1";

        QTest::newRow("http remote host") << base << "http://example.com/api/v1"
                                          << "";
        // A private network address is still another machine, so plain http is refused.
        QTest::newRow("http private address") << base << "http://10.0.0.1/api/v1"
                                              << "";
        QTest::newRow("http 0.0.0.0") << base << "http://0.0.0.0:9000/api/v1"
                                      << "";
        // This row and the next fail if the host is matched by its beginning instead of as a
        // whole.
        QTest::newRow("localhost as a subdomain") << base << "http://localhost.example.com/api/v1"
                                                  << "";
        QTest::newRow("127.0.0.1 as a subdomain") << base << "http://127.0.0.1.example.com/api/v1"
                                                  << "";
        // Being loopback lifts the need for https only in favour of http, not of other schemes.
        QTest::newRow("loopback but ftp") << base << "ftp://127.0.0.1/api/v1"
                                          << "";
        QTest::newRow("no scheme") << base << "example.com/api/v1"
                                   << "";
        // The scheme is acceptable here, but there is no host after it.
        QTest::newRow("not a URL") << base << "https://"
                                   << "";

        QTest::newRow("feed https") << feed << "https://dl.example.org/latest.json"
                                    << "https://dl.example.org/latest.json";
        QTest::newRow("feed loopback") << feed << "http://127.0.0.1:7000/latest.json"
                                       << "http://127.0.0.1:7000/latest.json";
        QTest::newRow("feed http remote") << feed << "http://dl.example.org/latest.json"
                                          << "";
    }

    void overrides() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, accepted);
        const AppConfigResult r = resolveAppConfig(env({{variable, value}}));
        // This case must be handled before the general refusal below, which expects no config at
        // all.
        if (accepted.isEmpty() && variable.endsWith(QLatin1String("FEED_URL"))) {
            // A refused feed turns updates off; the program still runs.
            QVERIFY2(r.config, qPrintable(r.error));
            QVERIFY(r.config->updateFeedUrl.isEmpty());
            QVERIFY2(r.config->updatesDisabledReason.contains(variable),
                     qPrintable(r.config->updatesDisabledReason));
            return;
        }
        if (accepted.isEmpty()) {
            QVERIFY(!r.config);
            // The message opens with the variable's name, so the user can tell which setting to
            // correct.
            QVERIFY2(r.error.startsWith(variable), qPrintable(r.error));
            return;
        }
        QVERIFY2(r.config, qPrintable(r.error));
        // The variable's suffix also picks the field to compare, since a row overrides only one of
        // the two addresses.
        QCOMPARE(variable.endsWith(QLatin1String("FEED_URL")) ? r.config->updateFeedUrl
                                                              : r.config->apiBaseUrl,
                 accepted);
    }

    // The address is refused for using http with a remote host, and it carries a user name and
    // password so that the error text can be checked for leaks. The text must name both permitted
    // forms and the offending host.
    void refusalMessageNamesTheRule() {
        const AppConfigResult r =
            resolveAppConfig(env({{QStringLiteral("ZENTROVA_API_BASE_URL"),
                                   QStringLiteral("http://user:pw@example.com/api/v1")}}));
        QVERIFY(!r.config);
        QVERIFY2(r.error.contains(QLatin1String("https://")) && r.error.contains(QLatin1String("loopback")),
                 qPrintable(r.error));
        QVERIFY(r.error.contains(QLatin1String("example.com")));
        // In the input the password is directly followed by "@", so finding "pw@" means the user
        // information was copied into the message.
        QVERIFY2(!r.error.contains(QLatin1String("pw@")), "credentials in the URL must not be echoed");
    }
};

// Runs the private slots in declaration order under a QCoreApplication, with no display needed.
// The moc include after it is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
