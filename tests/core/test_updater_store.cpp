/*
 * Exercises the updater store against an installer that follows a script instead of touching the
 * network or the disk. Each test sets the installer's result, events or failures, builds a store
 * with a lambda that answers whether there is a network, and then checks the store's state and its
 * changed() signals. An installation needs the handle found by an earlier check, so those tests
 * call checkForUpdates() before startUpdate(). Steps in the middle of an operation are made
 * visible by holding the installer until its released() signal is emitted.
 */
#include "core/updater_store.h"

#include "support/log_lines.h"
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <numeric>

using namespace zentrova;
using Status = UpdaterStore::Status;

namespace {

// An installer that answers from a script and counts what it was asked.
class ScriptedInstaller : public QObject, public UpdateInstaller {
    Q_OBJECT
public:
    // Left empty, a check reports that nothing newer exists.
    std::optional<UpdateHandle> checkResult;
    std::function<void()> checkFailure;   // throws, when set
    std::function<void()> installFailure; // throws, when set
    std::function<void()> relaunchFailure;
    // Replayed to the store in this order during an installation; nothing is added, so a script
    // without a finished() event never reports one.
    QList<UpdateEvent> events;
    // Suspends a check after it was counted, which leaves the store in its Checking state until
    // released() is emitted.
    bool holdCheck = false;
    bool holdBeforeFinished = false;
    int checks = 0;
    int installs = 0;
    int relaunches = 0;
    // Shows which release the store passed on, so a test can compare it with the one the check
    // found.
    std::optional<UpdateHandle> installedHandle;

    // Any failure is thrown after the optional wait, so it reaches the store where the task is
    // awaited, as a real installer's error would.
    QCoro::Task<std::optional<UpdateHandle>> check() override {
        ++checks;
        // Only an emission made while the coroutine waits here resumes it. Tests must therefore
        // start the check first and emit released() afterwards.
        if (holdCheck)
            co_await qCoro(this, &ScriptedInstaller::released);
        if (checkFailure)
            checkFailure();
        co_return checkResult;
    }

    // Handle and callback are taken by value, so they live in the coroutine frame and remain
    // usable across the wait, even when the store that passed them is gone.
    QCoro::Task<> downloadAndInstall(UpdateHandle handle, UpdateEventHandler onEvent) override {
        ++installs;
        installedHandle = handle;
        for (const UpdateEvent& event : events) {
            // Stops just before Finished is delivered, so the earlier events have already reached
            // the store and their progress can be read.
            if (holdBeforeFinished && event.kind == UpdateEvent::Kind::Finished)
                co_await qCoro(this, &ScriptedInstaller::released);
            onEvent(event);
        }
        // Fails after the whole script has been replayed, so the byte counts from the events are
        // already in the store when the error arrives.
        if (installFailure)
            installFailure();
    }

    void relaunch() override {
        // Counted before the possible throw, so a failed relaunch still shows up as one attempt.
        ++relaunches;
        if (relaunchFailure)
            relaunchFailure();
    }

signals:
    void released();
};

// The defaults describe an ordinary release; only tests about missing notes or dates need to pass
// empty strings.
UpdateHandle release(const QString& version, const QString& notes = QStringLiteral("Fixes"),
                     const QString& date = QStringLiteral("2025-03-01T10:00:00Z")) {
    UpdateHandle handle;
    handle.version = version;
    handle.currentVersion = QStringLiteral("1.1.0");
    handle.body = notes;
    handle.date = date;
    handle.target = QStringLiteral("linux-x86_64");
    return handle;
}

// An empty length stands for a download whose size was not announced, which is different from a
// length of zero.
UpdateEvent started(std::optional<qint64> length) {
    return {UpdateEvent::Kind::Started, length, 0};
}
UpdateEvent progress(qint64 chunk) {
    return {UpdateEvent::Kind::Progress, std::nullopt, chunk};
}
UpdateEvent finished() {
    return {UpdateEvent::Kind::Finished, std::nullopt, 0};
}

// The distinct ways in which an installer call can fail, each of which the store has to turn into
// a readable message.
enum class Failure { UpdateErrorText, UpdateErrorEmpty, StdException, NonException };

void throwFailure(Failure kind) {
    switch (kind) {
    case Failure::UpdateErrorText:
        throw UpdateError(QStringLiteral("The update signature does not match the downloaded package."));
    case Failure::UpdateErrorEmpty:
        // An error without text must make the store use its own fallback message, not show an
        // empty one.
        throw UpdateError(QString());
    case Failure::StdException:
        throw std::runtime_error("socket closed");
    case Failure::NonException:
        // An int does not derive from std::exception, so only a catch-all handler can stop it; it
        // carries no text, so the fallback is expected.
        throw 42;
    }
}

// Copies the two values at each signal, because the store's state is overwritten by the next step.
struct Snapshot {
    Status status;
    int progress;
};

} // namespace

// Required for using these types as test data columns.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestUpdaterStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zentrova::test::seeLogLinesAsPrinted(); }
    // Set before each test function because Qt Test drops the setting when a function ends. Tests
    // that expect a message announce it with ignoreMessage().
    void init() {
        // Only a failed check or installation may log anything.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void checkFindsRelease_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shownDate");
        // Built with the default locale's short format, which is what the store must show for a
        // release that carries no date.
        const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        QTest::newRow("asked for") << false << "Faster sync"
                                   << "2025-03-01"
                                   << "Faster sync"
                                   << "2025-03-01";
        QTest::newRow("silent: the notice stays closed") << true << "Faster sync"
                                                         << "2025-03-01"
                                                         << "Faster sync"
                                                         << "2025-03-01";
        // Empty fields are filled in: the notes by a sentence that names the version, the date by
        // today's.
        QTest::newRow("no notes, no date")
            << false << ""
            << ""
            << "Zentrova Desktop v1.2.0 is now available with new features and stability improvements."
            << today;
    }
    void checkFindsRelease() {
        QFETCH(bool, silent);
        QFETCH(QString, notes);
        QFETCH(QString, date);
        QFETCH(QString, body);
        QFETCH(QString, shownDate);
        ScriptedInstaller installer;
        installer.checkResult = release(QStringLiteral("1.2.0"), notes, date);
        UpdaterStore store(&installer, [] { return true; });
        QList<Status> seen;
        // Connected before the check, so the list holds each status in the order it was announced.
        connect(&store, &UpdaterStore::changed, this, [&] { seen.append(store.state().status); });

        QVERIFY(QCoro::waitFor(store.checkForUpdates(silent)));
        const auto& s = store.state();
        // Exactly two signals: one on starting and one with the result. A listener that sees
        // Available can therefore rely on the release details being there.
        QCOMPARE(seen, (QList<Status>{Status::Checking, Status::Available}));
        QVERIFY(s.updateInfo);
        QCOMPARE(s.updateInfo->version, QStringLiteral("1.2.0"));
        QCOMPARE(s.updateInfo->body, body);
        QCOMPARE(s.updateInfo->date, shownDate);
        QVERIFY(s.updateRef);
        QCOMPARE(s.updateRef->version, QStringLiteral("1.2.0"));
        // A silent check still stores the offer but leaves the notice closed.
        QCOMPARE(s.isModalOpen, !silent);
        QVERIFY(!s.errorMessage);
        QVERIFY(s.lastCheckedAt);
    }

    // Finds a release first, so that the second, empty answer has something to remove. A stale
    // handle would otherwise let an installation start for an offer that no longer stands.
    void checkWithNothingNewClearsTheOffer() {
        ScriptedInstaller installer;
        installer.checkResult = release(QStringLiteral("1.2.0"));
        UpdaterStore store(&installer, [] { return true; });
        QVERIFY(QCoro::waitFor(store.checkForUpdates(true)));

        installer.checkResult.reset();
        QVERIFY(!QCoro::waitFor(store.checkForUpdates(false)));
        const auto& s = store.state();
        QCOMPARE(s.status, Status::NotAvailable);
        QVERIFY(!s.updateInfo);
        QVERIFY(!s.updateRef);
        QVERIFY(!s.errorMessage);
        QVERIFY(s.lastCheckedAt);
        // Finding nothing does not open the notice, even though the person asked for this check.
        QVERIFY(!s.isModalOpen);
    }

    void checkFailure_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("message");
        const QString fallback = QStringLiteral("Could not connect to update servers.");
        QTest::newRow("installer text") << Failure::UpdateErrorText << false
                                        << "The update signature does not match the downloaded package.";
        QTest::newRow("silent: still an error")
            << Failure::UpdateErrorText << true
            << "The update signature does not match the downloaded package.";
        QTest::newRow("empty text") << Failure::UpdateErrorEmpty << false << fallback;
        QTest::newRow("other exception") << Failure::StdException << false << "socket closed";
        QTest::newRow("not an exception") << Failure::NonException << false << fallback;
    }
    // Covers the message, the notice and the recovery after a failed check. The failure kind
    // decides the text: an error's own words when there are some, otherwise the fallback.
    void checkFailure() {
        QFETCH(Failure, failure);
        QFETCH(bool, silent);
        QFETCH(QString, message);
        ScriptedInstaller installer;
        installer.checkFailure = [failure] {
            throwFailure(failure);
        };
        UpdaterStore store(&installer, [] { return true; });

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[Zentrova Updater\\] Check error:")));
        QVERIFY(!QCoro::waitFor(store.checkForUpdates(silent)));
        QCOMPARE(store.state().status, Status::Error);
        QCOMPARE(store.state().errorMessage, std::optional<QString>(message));
        // A failed attempt counts as a check here, unlike one that is refused for lack of a
        // network in noNetwork().
        QVERIFY(store.state().lastCheckedAt);
        // A check the person asked for opens the notice with the reason; a silent one does not.
        QCOMPARE(store.state().isModalOpen, !silent);
        store.setModalOpen(false);

        // A new check leaves the error behind at once.
        installer.checkFailure = nullptr;
        // Holding the check keeps it at its start, so the cleared error can be seen before any
        // result replaces the status.
        installer.holdCheck = true;
        auto next = store.checkForUpdates(false);
        QCOMPARE(store.state().status, Status::Checking);
        QVERIFY(!store.state().errorMessage);
        emit installer.released();
        // The scripted result is still empty, so the check ends with false and NotAvailable. The
        // task can only be moved, not copied.
        QVERIFY(!QCoro::waitFor(std::move(next)));
        QCOMPARE(store.state().status, Status::NotAvailable);
    }

    // With updates disabled, a silent check changes nothing, while one the person asked for shows
    // the stored reason. In both cases the installer is never called.
    void disabledUpdatesSayWhy() {
        ScriptedInstaller installer;
        UpdaterStore store(&installer, [] { return true; });
        const QString reason = QStringLiteral("Updates are turned off: the feed must use https://");
        store.disable(reason);
        QVERIFY(!QCoro::waitFor(store.checkForUpdates(true)));
        QCOMPARE(store.state().status, Status::Idle);
        QVERIFY(!QCoro::waitFor(store.checkForUpdates(false)));
        QCOMPARE(installer.checks, 0);
        QCOMPARE(store.state().status, Status::Error);
        QCOMPARE(store.state().errorMessage.value_or(""), reason);
        QVERIFY(store.state().isModalOpen);
    }

    void noNetwork_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<Status>("status");
        QTest::addColumn<std::optional<QString>>("message");
        // A start-up check without a connection must not bother anyone, so the status stays Idle
        // and there is no message.
        QTest::newRow("silent start-up check: nothing changes")
            << true << Status::Idle << std::optional<QString>();
        QTest::newRow("asked for") << false << Status::Error
                                   << std::optional<QString>(QStringLiteral(
                                          "No internet connection. Please check your network connectivity."));
    }
    void noNetwork() {
        QFETCH(bool, silent);
        QFETCH(Status, status);
        QFETCH(std::optional<QString>, message);
        ScriptedInstaller installer;
        // A release is on offer, so the false result below can only come from the missing network.
        installer.checkResult = release(QStringLiteral("1.2.0"));
        UpdaterStore store(&installer, [] { return false; });
        int changes = 0;
        connect(&store, &UpdaterStore::changed, this, [&] { ++changes; });

        QVERIFY(!QCoro::waitFor(store.checkForUpdates(silent)));
        QCOMPARE(installer.checks, 0);
        QCOMPARE(store.state().status, status);
        QCOMPARE(store.state().errorMessage, message);
        // A refused check skips the Checking step: there is one signal for the error when asked
        // for, and none when silent.
        QCOMPARE(changes, silent ? 0 : 1);
        QVERIFY(!store.state().lastCheckedAt);
        // Unlike a failed check, this error does not open the notice.
        QVERIFY(!store.state().isModalOpen);
    }

    // No check has run, so there is no handle; the store must report that itself without calling
    // the installer.
    void startWithoutHandle() {
        ScriptedInstaller installer;
        UpdaterStore store(&installer, [] { return true; });
        QCoro::waitFor(store.startUpdate());
        QCOMPARE(store.state().status, Status::Error);
        QCOMPARE(store.state().errorMessage,
                 std::optional<QString>(QStringLiteral("No update package handle available.")));
        QCOMPARE(installer.installs, 0);
    }

    void downloadProgress_data() {
        QTest::addColumn<std::optional<qint64>>("length");
        QTest::addColumn<QList<qint64>>("chunks");
        QTest::addColumn<QList<int>>("percents"); // after each chunk
        QTest::addColumn<qint64>("total");
        // The percentage comes from the running sum. Of 1000 bytes, 4 give 0.4 and round to 0, 5
        // give 0.5 and round to 1, 995 give 99.5 and round to 100, and the last 5 keep it there.
        QTest::newRow("rounded to the nearest percent")
            << std::optional<qint64>(1000) << QList<qint64>{4, 1, 990, 5} << QList<int>{0, 1, 100, 100}
            << qint64(1000);
        // After 250 of 200 announced bytes the ratio would be 125 percent, so it is capped. The
        // byte count itself is not, and ends at 250.
        QTest::newRow("more than announced stays at 100")
            << std::optional<qint64>(200) << QList<qint64>{100, 150} << QList<int>{50, 100} << qint64(200);
        // Without a total there is nothing to divide by, so progress stays at 0 and the total is
        // stored as 0.
        QTest::newRow("no content length: 0 until Finished")
            << std::optional<qint64>() << QList<qint64>{512 * 1024, 512 * 1024, 1} << QList<int>{0, 0, 0}
            << qint64(0);
    }
    void downloadProgress() {
        QFETCH(std::optional<qint64>, length);
        QFETCH(QList<qint64>, chunks);
        QFETCH(QList<int>, percents);
        QFETCH(qint64, total);
        ScriptedInstaller installer;
        installer.checkResult = release(QStringLiteral("1.2.0"));
        installer.events.append(started(length));
        for (qint64 chunk : chunks)
            installer.events.append(progress(chunk));
        installer.events.append(finished());
        UpdaterStore store(&installer, [] { return true; });
        QVERIFY(QCoro::waitFor(store.checkForUpdates(true)));

        QList<Snapshot> seen;
        // Connected after the check, so its Checking and Available signals do not shift the
        // positions used below.
        connect(&store, &UpdaterStore::changed, this, [&] {
            seen.append({store.state().status, store.state().downloadProgress});
        });
        QCoro::waitFor(store.startUpdate());

        // downloading (start), Started, one per chunk, Finished, done.
        QCOMPARE(seen.size(), chunks.size() + 4);
        QCOMPARE(seen.at(0).status, Status::Downloading);
        QCOMPARE(seen.at(0).progress, 0);
        // The first two entries belong to the start and the Started event, so chunk i is found at
        // i + 2. With four chunks, Finished sits at index 6 of 8 entries.
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            QCOMPARE(seen.at(i + 2).status, Status::Downloading);
            QCOMPARE(seen.at(i + 2).progress, percents.at(i));
        }
        QCOMPARE(seen.at(chunks.size() + 2).status, Status::Downloaded);
        // Finished sets 100 by itself, which matters for the row without a length, where the
        // chunks never moved the percentage.
        QCOMPARE(seen.at(chunks.size() + 2).progress, 100);
        const auto& s = store.state();
        QCOMPARE(s.status, Status::Downloaded);
        QCOMPARE(s.totalBytes, total);
        QCOMPARE(s.downloadedBytes, std::accumulate(chunks.begin(), chunks.end(), qint64(0)));
        QVERIFY(s.isModalOpen);
        QCOMPARE(installer.installedHandle->version, QStringLiteral("1.2.0"));
        // The store restarts the application on its own once the installation has succeeded.
        QCOMPARE(installer.relaunches, 1);
    }

    // Lets one installation fail after 100 of 100 bytes, then starts another and checks that
    // nothing from the first is added to it.
    void restartResetsProgress() {
        ScriptedInstaller installer;
        installer.checkResult = release(QStringLiteral("1.2.0"));
        installer.events = {started(100), progress(100)};
        installer.installFailure = [] {
            throw UpdateError(QStringLiteral("The update package download timed out."));
        };
        UpdaterStore store(&installer, [] { return true; });
        QVERIFY(QCoro::waitFor(store.checkForUpdates(true)));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Installation failed")));
        QCoro::waitFor(store.startUpdate());
        // The failure leaves the old byte count in place, so the reset has to happen when the next
        // attempt starts.
        QCOMPARE(store.state().downloadedBytes, 100);

        installer.installFailure = nullptr;
        installer.events = {started(std::nullopt), progress(10), finished()};
        installer.holdBeforeFinished = true;
        auto task = store.startUpdate();
        QCOMPARE(store.state().status, Status::Downloading);
        QVERIFY(!store.state().errorMessage);
        // Must be 10 rather than 110, and the total below must be 0 rather than the earlier 100,
        // since this download announces no length.
        QCOMPARE(store.state().downloadedBytes, 10);
        QCOMPARE(store.state().totalBytes, 0);
        QCOMPARE(store.state().downloadProgress, 0);
        emit installer.released();
        QCoro::waitFor(std::move(task));
        // Only the second attempt gets as far as the relaunch; the first one threw before it.
        QCOMPARE(installer.relaunches, 1);
    }

    void installFailure_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("inRelaunch");
        QTest::addColumn<QString>("message");
        const QString fallback = QStringLiteral("Failed to install update package.");
        QTest::newRow("signature refused") << Failure::UpdateErrorText << false
                                           << "The update signature does not match the downloaded package.";
        QTest::newRow("empty text") << Failure::UpdateErrorEmpty << false << fallback;
        QTest::newRow("other exception") << Failure::StdException << false << "socket closed";
        QTest::newRow("not an exception") << Failure::NonException << false << fallback;
        // Here the installation itself succeeds and the restart throws, which must be reported in
        // the same way.
        QTest::newRow("relaunch failed") << Failure::StdException << true << "socket closed";
    }
    void installFailure() {
        QFETCH(Failure, failure);
        QFETCH(bool, inRelaunch);
        QFETCH(QString, message);
        ScriptedInstaller installer;
        installer.checkResult = release(QStringLiteral("1.2.0"));
        installer.events = {started(10), progress(10)};
        (inRelaunch ? installer.relaunchFailure : installer.installFailure) = [failure] {
            throwFailure(failure);
        };
        UpdaterStore store(&installer, [] { return true; });
        QVERIFY(QCoro::waitFor(store.checkForUpdates(true)));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                                                "^\\[Zentrova Updater\\] Installation failed:")));
        QCoro::waitFor(store.startUpdate());
        QCOMPARE(store.state().status, Status::Error);
        QCOMPARE(store.state().errorMessage, std::optional<QString>(message));
        // A failed installation must not restart the application; in the relaunch row the single
        // count is the attempt that threw.
        QCOMPARE(installer.relaunches, inRelaunch ? 1 : 0);
        QVERIFY(store.state().isModalOpen);
        QVERIFY(store.state().updateRef); // "Retry" and a new attempt stay possible
    }

    // Four calls give only two signals... the repeated true is silent, because changed() is sent
    // for a real change and not for every call.
    void modalFlag() {
        ScriptedInstaller installer;
        UpdaterStore store(&installer, [] { return true; });
        int changes = 0;
        connect(&store, &UpdaterStore::changed, this, [&] { ++changes; });
        store.setModalOpen(true);
        store.setModalOpen(true);
        QVERIFY(store.state().isModalOpen);
        store.setModalOpen(false);
        QVERIFY(!store.state().isModalOpen);
        QCOMPARE(changes, 2);
    }

    // The store may go away while the installer is still working; the late answer must not touch it.
    void storeDestroyedWhileBusy() {
        ScriptedInstaller installer;
        installer.holdCheck = true;
        auto store = std::make_unique<UpdaterStore>(&installer, [] { return true; });
        auto check = store->checkForUpdates(false);
        // Destroys the store while its check is suspended inside the installer, which lives on and
        // resumes the coroutine afterwards.
        store.reset();
        emit installer.released();
        QVERIFY(!QCoro::waitFor(std::move(check)));

        installer.holdCheck = false;
        installer.checkResult = release(QStringLiteral("1.2.0"));
        // Half of the announced 10 bytes arrive before the hold, so the store stands at 50 percent
        // when it is destroyed.
        installer.events = {started(10), progress(5), finished()};
        installer.holdBeforeFinished = true;
        store = std::make_unique<UpdaterStore>(&installer, [] { return true; });
        QVERIFY(QCoro::waitFor(store->checkForUpdates(true)));
        auto update = store->startUpdate();
        QCOMPARE(store->state().downloadProgress, 50);
        store.reset();
        emit installer.released();
        QCoro::waitFor(std::move(update));
        // The installer finishes normally, but with its store gone the update must not go on to
        // restart the application.
        QCOMPARE(installer.relaunches, 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdaterStore)
#include "test_updater_store.moc"
