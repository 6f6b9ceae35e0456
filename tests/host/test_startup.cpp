// The built program's fatal start-up path, and relaunching a process.
#include "host/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zentrova;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // The variable name serves twice: it is set in the child's environment and then expected at
    // the end of the error message.
    void refusedConfigurationIsFatal_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("clear-text service") << "ZENTROVA_API_BASE_URL"
                                            << "http://example.com/api/v1";
    }

    // A refused feed turns updates off; the program itself starts.
    void refusedFeedOnlyTurnsUpdatesOff() {
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child start without a display, and the temporary data
        // folder keeps it away from the user's own data.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZENTROVA_DATA_DIR", dir.path());
        env.insert("ZENTROVA_API_BASE_URL", "http://127.0.0.1:9/api/v1");
        env.insert("ZENTROVA_UPDATE_FEED_URL", "http://example.com/latest.json");
        app.setProcessEnvironment(env);
        // With both channels merged, the message is found whichever stream it was written to.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(ZENTROVA_APP_BIN), {});
        QVERIFY(app.waitForStarted());
        QString out;
        // The macro evaluates its expression again on each try. Every try appends the new output
        // to out, so a message split over two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += QString::fromUtf8(app.readAll())).contains(QLatin1String("Updates are off")), 30000);
        // Checked after the message, so the program has already refused the feed and carried on.
        QCOMPARE(app.state(), QProcess::Running);
        app.terminate();
        QVERIFY(app.waitForFinished(30000));
    }

    void refusedConfigurationIsFatal() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZENTROVA_DATA_DIR", dir.path());
        env.insert(variable, value);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(ZENTROVA_APP_BIN), {});
        // Also false when the program could not be started at all, so no separate start check is
        // needed.
        QVERIFY2(app.waitForFinished(60000), "the program kept running with a refused configuration");
        // The exit code means something only after a normal exit; a crash would be caught here
        // first.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 101);
        const QString err = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(err.contains(QLatin1String("error while running Zentrova desktop application: ") + variable),
                 qPrintable(err));
    }

    // Started from a menu there is no console: on a display the reason shows in a window.
    void refusedConfigurationIsShownInAWindow() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test command provides one)");
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Forces a real X11 window, which the window listing below can see; an offscreen one would
        // not appear there.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ZENTROVA_DATA_DIR", dir.path());
        env.insert("ZENTROVA_API_BASE_URL", "http://example.com/api/v1");
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(ZENTROVA_APP_BIN), {});
        QVERIFY(app.waitForStarted());
        // Each call lists the whole window tree as text, so the title can be searched for. If
        // xwininfo cannot run, the text is empty and the wait times out.
        const auto windows = [] {
            QProcess tree;
            tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
            tree.waitForFinished(10000);
            return QString::fromUtf8(tree.readAllStandardOutput());
        };
        QTRY_VERIFY_WITH_TIMEOUT(windows().contains(QLatin1String("Zentrova could not start")), 30000);
        QCOMPARE(app.state(), QProcess::Running); // waits for the person to read it
        app.kill();
        QVERIFY(app.waitForFinished(30000));
        // The window does not replace the console message: the variable must still be named on
        // standard error.
        QVERIFY(
            QString::fromUtf8(app.readAllStandardError()).contains(QLatin1String("ZENTROVA_API_BASE_URL")));
    }

    void relaunchStartsTheSameCommandAndQuits() {
        QTemporaryDir dir;
        // The shell takes "sh" as $0, "two words" as $1 and this path as $2. It writes to a .tmp
        // file and renames it, so once this file exists its content is complete.
        const QString out = dir.filePath(QStringLiteral("relaunched.txt"));
        qputenv("ZENTROVA_TEST_RELAUNCH_MARK", "carried over");
        // Records its arguments, the environment and the working folder it was started with.
        ProcessControl control(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("printf '%s|%s|%s' \"$1\" \"$ZENTROVA_TEST_RELAUNCH_MARK\" \"$(pwd)\" "
                            "> \"$2.tmp\" && mv \"$2.tmp\" \"$2\""),
             QStringLiteral("sh"), QStringLiteral("two words"), out});
        // The mark is set only while ProcessControl is constructed. The new process can see it
        // only if the environment was captured then and not at relaunch().
        qunsetenv("ZENTROVA_TEST_RELAUNCH_MARK");

        bool relaunched = false;
        // relaunch() has to run inside the event loop, since a quit requested before exec() would
        // have no effect.
        QTimer::singleShot(0, [&] { relaunched = control.relaunch(); });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(99); }); // guard: the loop did not end
        // 0 means that relaunch() ended the loop; 99 would come from the guard timer.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(relaunched);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The space in "two words" shows that the argument was passed whole and not split.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("two words|carried over|") + QDir::currentPath());
    }

    void failedRelaunchKeepsRunning() {
        ProcessControl control(QStringLiteral("/nonexistent/zentrova"), {});
        // Starts as true, so the final check fails if relaunch() was not called at all.
        bool relaunched = true;
        QTimer::singleShot(0, [&] { relaunched = control.relaunch(); });
        // Runs only when relaunch() left the loop alone.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        // A quit from relaunch() would make this 0; 7 shows that the loop was still running for
        // the second timer.
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(!relaunched);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
