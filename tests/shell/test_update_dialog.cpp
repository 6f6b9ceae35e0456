// The update notice: its texts in every state of the updater, and what its buttons and the backdrop do.
#include "core/updater_store.h"
#include "shell/theme.h"
#include "shell/update/update_dialog.h"
#include "shell/update/update_texts.h"
#include "shell/widgets/busy_button.h"
#include "support/golden.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <qcoro/qcorosignal.h>

using namespace zentrova;
using update_text::Button;
using Status = UpdaterStore::Status;

namespace {

// An installer that offers what the test says and downloads only as far as the test lets it.
class ScriptedInstaller : public QObject, public UpdateInstaller {
    Q_OBJECT
public:
    // What check() returns; left empty, it plays a check that finds no release.
    std::optional<UpdateHandle> offer;
    QString checkError;              // set: the check fails with it
    std::optional<qint64> announced; // Started's content length
    QList<qint64> chunks;            // Progress events before the download waits
    QString installError;            // set: the download fails with it once released
    // Counted on entry, so failed attempts are included.
    int checks = 0;
    int installs = 0;

    // Being a coroutine, it does not throw at the call: the exception is kept in the task and
    // comes out where the caller awaits it.
    QCoro::Task<std::optional<UpdateHandle>> check() override {
        ++checks;
        if (!checkError.isEmpty())
            throw UpdateError(checkError);
        co_return offer;
    }
    // QCoro tasks start running at once, so Started and the Progress events are delivered before
    // this call returns. The handler is taken by value and therefore stays alive in the coroutine
    // while the download waits.
    QCoro::Task<> downloadAndInstall(UpdateHandle, UpdateEventHandler onEvent) override {
        ++installs;
        // Progress carries the size of one chunk, not a running total: two chunks of 256 KB have
        // to be added up by the receiver to 512 KB.
        onEvent({UpdateEvent::Kind::Started, announced, 0});
        for (qint64 c : chunks)
            onEvent({UpdateEvent::Kind::Progress, std::nullopt, c});
        // Holds the download open so that a test can look at the dialog midway. The signal must be
        // emitted after this point, because one sent earlier is not remembered.
        co_await qCoro(this, &ScriptedInstaller::proceed);
        if (!installError.isEmpty())
            throw UpdateError(installError);
        // Reached only on success; the throw above leaves without a Finished event.
        onEvent({UpdateEvent::Kind::Finished, std::nullopt, 0});
    }
    // Only counts the call, so the test process keeps running and can inspect the dialog
    // afterwards.
    void relaunch() override { ++relaunches; }
    int relaunches = 0;

signals:
    void proceed();
};

// Versions are fixed because the expected texts contain v1.2.0. Body and date default to empty,
// for tests in which the release notes do not matter.
UpdateHandle release(QString body = {}, QString date = {}) {
    UpdateHandle h;
    h.version = QStringLiteral("1.2.0");
    h.currentVersion = QStringLiteral("1.1.0");
    h.body = std::move(body);
    h.date = std::move(date);
    return h;
}

// Saves a picture of the window under the build folder once queued layout passes have run, so that it
// shows what a person would see.
bool savePng(QWidget& window, const QString& name) {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/root");
    const QString problem = golden::check(window, dir + u'/' + name + QStringLiteral(".png"));
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    return problem.isEmpty();
}

// Member order matters: the store points to the installer, and the dialog, a child of the window,
// uses the store. Destruction runs in reverse, so the window deletes the dialog first, then the
// store goes, then the installer.
struct Fixture {
    ScriptedInstaller installer;
    UpdaterStore store{&installer, [] {
                           return true;
                       }};
    QWidget window;
    UpdateDialog* dialog = nullptr;

    Fixture() {
        window.resize(1000, 700);
        dialog = new UpdateDialog(store, &window);
        // The window has to be shown, because isVisible() is false for every child of a hidden
        // window and the visibility checks would mean nothing.
        window.show();
    }
    // A button the dialog does not have counts as not visible, so tests can ask for any of them in
    // any state.
    bool visible(Button b) const { return dialog->button(b) && dialog->button(b)->isVisible(); }
    // Hidden labels are skipped, so texts belonging to another state do not count. The release
    // notes are in a QTextEdit and are not part of the result; tests read them separately.
    QString bodyText() const {
        QStringList texts;
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                texts << l->text();
        return texts.join(u'\n');
    }
    // The point is in the dialog's own coordinates, near its top left corner, and has to stay
    // clear of the notice and its buttons.
    void clickBackdrop() const { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); }
};

} // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::applyScheme(*qApp, Theme::Scheme::Light); }

    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0 B";
        QTest::newRow("negative") << qint64(-10) << "0 B";
        QTest::newRow("one byte") << qint64(1) << "1 B";
        QTest::newRow("just under a KB") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1 KB";
        // 1536 / 1024 = 1.5 keeps its decimal, while whole results such as 1 KB are written
        // without one.
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("512 KB") << qint64(512 * 1024) << "512 KB";
        QTest::newRow("one MB exactly") << qint64(1024 * 1024) << "1 MB";
        QTest::newRow("2097152") << qint64(2097152) << "2 MB";
        // 1324 KB / 1024 is about 1.293, which rounds to 1.3.
        QTest::newRow("rounded to one decimal") << qint64(1024 * 1024 + 300 * 1024) << "1.3 MB";
        // The cast on the first factor makes the whole product 64-bit; 3221225472 would overflow
        // an int.
        QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << "3 GB";
        QTest::newRow("beyond GB stays in GB") << qint64(1024) * 1024 * 1024 * 1024 << "1024 GB";
    }
    void sizeText() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(update_text::sizeText(bytes), text);
    }

    // Installed by the package manager: the notice tells how to update there and offers no "Update Now".
    void offeredReleaseInstalledByPackageManager() {
        Fixture f;
        const QString note = QStringLiteral("Use the system's software updater.");
        f.store.deferInstallTo(note);
        f.installer.offer = release(QString(), QStringLiteral("2025-03-01"));
        QVERIFY(QCoro::waitFor(f.store.checkForUpdates(false)));
        QVERIFY(f.dialog->isOpen());
        const QString body = f.bodyText();
        QVERIFY(body.contains(note));
        QVERIFY(!body.contains(update_text::seamlessNote()));
        QVERIFY(f.visible(Button::Later));
        QVERIFY(!f.visible(Button::UpdateNow));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(savePng(f.window, QStringLiteral("update-available-package-manager")));
    }

    void offeredRelease() {
        Fixture f;
        f.installer.offer = release(QStringLiteral("Faster report sheets.\nFixed the term filter."),
                                    QStringLiteral("2025-03-01"));
        // False means the check is not silent, so a found release opens the dialog by itself.
        // waitFor() spins the event loop until the task ends and hands back its result.
        QVERIFY(QCoro::waitFor(f.store.checkForUpdates(false)));
        QVERIFY(f.dialog->isOpen());
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("New Update Available"));
        QCOMPARE(f.dialog->versionText(), QStringLiteral("Zentrova Desktop v1.2.0 • Released 2025-03-01"));
        const auto* notes = f.dialog->findChild<QTextEdit*>(QStringLiteral("updateNotes"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Faster report sheets.\nFixed the term filter."));
        const QString body = f.bodyText();
        QVERIFY(body.contains(QStringLiteral("What's New in this Release:")));
        QVERIFY(body.contains(QStringLiteral("Seamless Upgrade")));
        QVERIFY(body.contains(update_text::seamlessNote()));
        QVERIFY(f.visible(Button::Later));
        QVERIFY(f.visible(Button::UpdateNow));
        QVERIFY(!f.visible(Button::RetryCheck));
        QVERIFY(f.dialog->closeButton()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(savePng(f.window, QStringLiteral("update-available")));

        // The backdrop does nothing here; "Later" closes.
        f.clickBackdrop();
        QVERIFY(f.dialog->isOpen());
        // The open flag lives in the store and the dialog follows it, so both are checked before
        // and after the click.
        QVERIFY(f.store.state().isModalOpen);
        QTest::mouseClick(f.dialog->button(Button::Later), Qt::LeftButton);
        QVERIFY(!f.store.state().isModalOpen);
        QVERIFY(!f.dialog->isOpen());
    }

    void openedWithoutReleaseShowsDefaultNotesAndNoVersion() {
        Fixture f;
        // Opened through the store without any check, so there is no release to describe: the
        // title is that of an offer, the version line is empty and the standing notes fill the
        // box.
        f.store.setModalOpen(true);
        QVERIFY(f.dialog->isOpen());
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("New Update Available"));
        QCOMPARE(f.dialog->versionText(), QString());
        const auto* notes = f.dialog->findChild<QTextEdit*>(QStringLiteral("updateNotes"));
        QCOMPARE(
            notes->toPlainText().split(u'\n'),
            (QStringList{QStringLiteral("• Continuous Assessment enhancements with 2 CA and 3 CA options"),
                         QStringLiteral("• Comprehensive pagination controls across all tables"),
                         QStringLiteral("• Enhanced offline sync and security improvements")}));
    }

    void failedCheckOffersRetry() {
        Fixture f;
        f.installer.checkError = QStringLiteral("The release feed could not be read.");
        // The store catches the installer's exception and answers false; if it let it through,
        // waitFor() would throw here.
        QVERIFY(!QCoro::waitFor(f.store.checkForUpdates(false)));
        QVERIFY(f.dialog->isOpen()); // a check the person asked for says why it failed
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("Update Error"));
        QCOMPARE(f.dialog->versionText(), QString()); // no release, no version line
        const auto* error = f.dialog->findChild<QLabel*>(QStringLiteral("updateErrorText"));
        // The label holds rich text, so the comparison includes the tags of the bold prefix.
        QCOMPARE(error->text(),
                 QStringLiteral("<b>Failed to complete update:</b> The release feed could not be read."));
        QVERIFY(f.visible(Button::Later));
        QVERIFY(f.visible(Button::RetryCheck));
        QVERIFY(!f.visible(Button::UpdateNow));
        QVERIFY(savePng(f.window, QStringLiteral("update-error")));

        // Both fields must be set before the click, because check() reads them as soon as it is
        // called.
        f.installer.checkError.clear();
        f.installer.offer = release();
        QTest::mouseClick(f.dialog->button(Button::RetryCheck), Qt::LeftButton);
        QTRY_COMPARE(f.store.state().status, Status::Available);
        // One failed check and one retry make 2, which shows that the button really asked the
        // installer again.
        QCOMPARE(f.installer.checks, 2);
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("New Update Available"));
    }

    void errorWithoutMessageUsesTheStandingText() {
        // The state is filled by hand, with no store or dialog, since errorText() needs nothing
        // else.
        UpdaterStore::State s;
        s.status = Status::Error;
        QCOMPARE(update_text::errorText(s),
                 QStringLiteral("Unable to download update package. Please check your network connection."));
    }

    void downloadingCannotBeClosed_data() {
        QTest::addColumn<qint64>("announced"); // negative: no length announced
        QTest::addColumn<QList<qint64>>("chunks");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("sizes");
        // With no announced length there is nothing to divide by: the percentage stays at 0 and
        // only the received sum, 256 KB + 256 KB, is shown.
        QTest::newRow("size unknown") << qint64(-1) << QList<qint64>{256 * 1024, 256 * 1024} << "Progress: 0%"
                                      << "512 KB";
        // 1048576 of 2097152 bytes is 50%, and both sizes appear.
        QTest::newRow("size announced") << qint64(2097152) << QList<qint64>{1048576} << "Progress: 50%"
                                        << "1 MB / 2 MB";
    }
    void downloadingCannotBeClosed() {
        QFETCH(qint64, announced);
        QFETCH(QList<qint64>, chunks);
        QFETCH(QString, progress);
        QFETCH(QString, sizes);
        Fixture f;
        f.installer.offer = release();
        // A negative row value leaves the optional empty, which is how the installer reports an
        // unknown length.
        if (announced >= 0)
            f.installer.announced = announced;
        f.installer.chunks = chunks;
        QVERIFY(QCoro::waitFor(f.store.checkForUpdates(true)));
        QVERIFY(!f.dialog->isOpen()); // silent: the footer says so, the notice stays shut

        // Runs up to the installer's wait before returning, so the checks below see a download in
        // progress without an event loop pass. Starting also opens the notice that the silent
        // check left shut.
        QCoro::Task<> installing = f.store.startUpdate();
        QVERIFY(f.dialog->isOpen());
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("Downloading Zentrova Update..."));
        QCOMPARE(f.dialog->findChild<QLabel*>(QStringLiteral("updateProgress"))->text(), progress);
        QCOMPARE(f.dialog->findChild<QLabel*>(QStringLiteral("updateSizes"))->text(), sizes);
        QVERIFY(f.bodyText().contains(update_text::downloadingNote()));
        QVERIFY(!f.dialog->closeButton()->isVisible());
        QVERIFY(!f.visible(Button::Later));
        QVERIFY(!f.visible(Button::Close));
        QVERIFY(!f.visible(Button::UpdateNow));
        QVERIFY(f.visible(Button::Installing));
        QVERIFY(!f.dialog->button(Button::Installing)->isEnabled());
        // The number is taken from the store, so the same line serves both rows: 0% and 50%.
        QCOMPARE(f.dialog->button(Button::Installing)->text(),
                 QStringLiteral("Installing... %1%").arg(f.store.state().downloadProgress));
        // The row name goes into the file name; otherwise the second row would overwrite the
        // picture of the first.
        QVERIFY(savePng(f.window, QStringLiteral("update-downloading-") + QTest::currentDataTag()));

        // Neither Escape nor the backdrop closes it.
        QTest::keyClick(f.dialog, Qt::Key_Escape);
        f.clickBackdrop();
        QVERIFY(f.dialog->isOpen());
        QVERIFY(f.store.state().isModalOpen);

        emit f.installer.proceed();
        // The relaunch follows the finished download without a click. The dialog outlives it here
        // and shows its final state.
        QTRY_COMPARE(f.installer.relaunches, 1);
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("Update Ready to Install"));
        QVERIFY(f.bodyText().contains(update_text::verifiedTitle()));
        QVERIFY(f.visible(Button::Close));
        QVERIFY(f.visible(Button::Relaunch));
        QCOMPARE(f.dialog->button(Button::Relaunch)->accessibleName(), QStringLiteral("Relaunch & Apply"));
        QVERIFY(f.dialog->closeButton()->isVisible());
    }

    void failedInstallationShowsTheInstallerText() {
        Fixture f;
        f.installer.offer = release();
        f.installer.installError = QStringLiteral("The update signature does not match.");
        QVERIFY(QCoro::waitFor(f.store.checkForUpdates(false)));
        QTest::mouseClick(f.dialog->button(Button::UpdateNow), Qt::LeftButton);
        // No waiting is needed: the click runs through to the installer before it returns.
        QCOMPARE(f.installer.installs, 1);
        QVERIFY(!f.dialog->closeButton()->isVisible());
        emit f.installer.proceed();
        QTRY_COMPARE(f.store.state().status, Status::Error);
        QCOMPARE(f.dialog->headTitle(), QStringLiteral("Update Error"));
        // The release was made without a date, so the expected text takes the one in the store's
        // state. Unlike after a failed check, the release is still known and the version line
        // stays.
        QCOMPARE(f.dialog->versionText(),
                 QStringLiteral("Zentrova Desktop v1.2.0 • Released ") + f.store.state().updateInfo->date);
        QVERIFY(f.bodyText().contains(QStringLiteral("The update signature does not match.")));
        QVERIFY(f.visible(Button::RetryCheck));
        // A failed installation must never lead to a restart.
        QCOMPARE(f.installer.relaunches, 0);
        // Escape closes it again once nothing runs.
        QTest::keyClick(f.dialog, Qt::Key_Escape);
        QVERIFY(!f.store.state().isModalOpen);
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "test_update_dialog.moc"
