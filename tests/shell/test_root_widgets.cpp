// The screens before the workspace, built offscreen: their key texts, the splash's dots, and a PNG of each
// under the build folder (tests/output/root) for a person to look at.
#include "core/auth_store.h"
#include "core/updater_store.h"
#include "shell/root/splash_screen.h"
#include "shell/signin/password_change_model.h"
#include "shell/signin/password_change_screen.h"
#include "shell/signin/sign_in_model.h"
#include "shell/signin/sign_in_screen.h"
#include "shell/theme.h"
#include "shell/update/update_dialog.h"
#include "shell/widgets/error_banner.h"
#include "support/core_harness.h"
#include "support/fake_network_status.h"
#include "support/golden.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

using namespace zentrova;
using namespace zentrova::test;

namespace {

// One size for all the screens keeps the pictures comparable from run to run.
const QSize kWindow(1280, 840);

void savePng(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/root");
    QDir().mkpath(dir);
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    for (int i = 0; i < 3; ++i) // queued layout passes, so the picture shows what a person would see
        QCoreApplication::processEvents();
    ZENTROVA_VERIFY_GOLDEN(w->window(), dir + u'/' + name + QStringLiteral(".png"));
}

// Collects the labels first and the buttons after them, so the list does not follow the order on
// the screen and callers should only ask whether it contains a text. Line edits are left out:
// their contents and placeholders have to be checked on the field.
QStringList visibleTexts(const QWidget* root) {
    QStringList out;
    // isVisibleTo asks whether the label would show if root were shown, so a text inside a hidden
    // banner or notice is skipped.
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty())
            out << l->text();
    for (const QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisibleTo(root) && !b->text().isEmpty())
            out << b->text();
    return out;
}

// Every wrapped text has the height its lines need: nothing is cut off at the bottom.
void verifyNoClippedText(const QWidget* root) {
    // Call this after the screen has been shown and laid out, since it compares the real height
    // with the height needed at the real width. A label 40 px high whose text wraps to 60 px at
    // its width fails, and the message gives both numbers.
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (l->isVisibleTo(root) && l->wordWrap() && !l->text().isEmpty())
            QVERIFY2(l->height() >= l->heightForWidth(l->width()),
                     qPrintable(QStringLiteral("%1: %2 px high, needs %3 at %4 px")
                                    .arg(l->text())
                                    .arg(l->height())
                                    .arg(l->heightForWidth(l->width()))
                                    .arg(l->width())));
    }
}

// A script answer for a sign-in that demands a new password.
void signInWithTemporaryPassword(CoreHarness& h, const QString& name) {
    // An empty name leaves the key out altogether, so the screen is tested with a profile that has
    // no name and not with a blank one.
    QJsonObject staff{{"_id", "staff-3"}, {"staffType", "teacher"}, {"passwordUpdateRequired", true}};
    if (!name.isEmpty())
        staff.insert("name", name);
    // The answer has to be queued before the login call that uses it.
    h.transport().enqueue(
        "POST", "/staff/login",
        ScriptedAnswer::json(
            200, QJsonObject{{"data", QJsonObject{{"token", "t"}, {"noOfCa", 2}, {"staffMember", staff}}}}));
    // Returns when the login has finished, so a screen built afterwards finds a signed-in user who
    // must change the password.
    awaitTask(h.services().auth().login(QStringLiteral("chidi@school.edu.ng"), QStringLiteral("temp")));
}

} // namespace

// The tests share one application object and with it one colour scheme, so a test that changes the
// scheme has to put Light back.
class TestRootWidgets : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves the standard folders away from the user's own, so a run does not touch real
    // settings or data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void splash() {
        SplashScreen splash;
        splash.resize(kWindow);
        splash.show();
        // The comparison is exact, and the text ends in three full stops, not in an ellipsis
        // character.
        QVERIFY(visibleTexts(&splash).contains(QStringLiteral("Unlocking Secure Session...")));
        savePng(&splash, QStringLiteral("splash"));
    }

    void splashDotsPulseInTurn() {
        // Each dot reaches the top of its pulse 150 ms after the one before it, then rests.
        const QList<int> delays = SplashScreen::dotDelaysMs();
        QCOMPARE(delays, (QList<int>{0, 150, 300}));
        // The top of the pulse comes a quarter of a period after a dot's own start.
        const int peak = SplashScreen::kPulsePeriodMs / 4;
        for (int i = 0; i < delays.size(); ++i) {
            // dotOpacity takes the time first and the dot's delay second. Shifting the time by the
            // same delay must give the same picture for each dot: the third is full at peak + 300
            // and still below 0.31 at 300.
            QCOMPARE(SplashScreen::dotOpacity(peak + delays[i], delays[i]), 1.0);
            QVERIFY(SplashScreen::dotOpacity(delays[i], delays[i]) < 0.31);
        }
        // At the first dot's peak the second is still rising and the third has not begun.
        const qreal first = SplashScreen::dotOpacity(peak, delays[0]);
        const qreal second = SplashScreen::dotOpacity(peak, delays[1]);
        const qreal third = SplashScreen::dotOpacity(peak, delays[2]);
        // Only the order is compared, so the curve may change as long as an earlier dot is the
        // brighter one at this moment.
        QVERIFY(first > second);
        QVERIFY(second > third);
    }

    // The row names also become the names of the PNG files, so they must be unique and fit for a
    // file name.
    void signIn_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("dark");
        QTest::newRow("sign-in") << false << QString() << false;
        QTest::newRow("sign-in-offline-error")
            << true << QStringLiteral("Invalid email or password") << false;
        QTest::newRow("sign-in-dark") << false << QString() << true;
    }
    void signIn() {
        QFETCH(bool, offline);
        QFETCH(QString, error);
        QFETCH(bool, dark);
        // The scheme is set before the screen is built, so the widgets start out with its colours.
        Theme::applyScheme(*qApp, dark ? Theme::Scheme::Dark : Theme::Scheme::Light);
        // Declared before the harness because the options keep a pointer to it. Locals are
        // destroyed in reverse order, so it outlives the services that use it.
        FakeNetworkStatus network;
        network.setConnected(!offline);
        AppServicesOptions options;
        options.networkStatus = &network;
        CoreHarness h(options);
        if (!error.isEmpty()) {
            h.transport().enqueue("POST", "/staff/login",
                                  ScriptedAnswer::json(401, QJsonObject{{"message", error}}));
            // The refused login throws, and that is expected here. The screen is built only
            // afterwards from the same auth store, so this also checks that an earlier failure is
            // shown by a new screen.
            try {
                awaitTask(
                    h.services().auth().login(QStringLiteral("ada@school.edu.ng"), QStringLiteral("x")));
            } catch (const ApiError&) {
            }
        }
        SignInScreen screen(h.services().auth(), h.services().networkStatus());
        screen.resize(kWindow);
        screen.show();
        if (!error.isEmpty()) {
            // The fields are filled so that the picture looks like a refused attempt. The banner
            // is checked after this, so setting the texts must not remove it.
            screen.emailField()->setText(QStringLiteral("ada@school.edu.ng"));
            screen.passwordField()->setText(QStringLiteral("wrong-one"));
        }
        const QStringList texts = visibleTexts(&screen);
        for (const QString& t :
             {SignInModel::heading(), SignInModel::subheading(), SignInModel::emailLabel(),
              SignInModel::passwordLabel(), QStringLiteral("Show"), QStringLiteral("Sign In to School"),
              SignInModel::demoText(), SignInModel::footerText()})
            QVERIFY2(texts.contains(t), qPrintable(t));
        QCOMPARE(screen.emailField()->placeholderText().contains(u'@'), true);
        // Twelve bullet characters, U+2022, stand in the empty password field.
        QCOMPARE(screen.passwordField()->placeholderText(), QString(12, QChar(0x2022)));
        QCOMPARE(screen.offlineNotice()->isVisible(), offline);
        QCOMPARE(screen.errorBanner()->isVisible(), !error.isEmpty());
        // Focus comes with the activation of the window, which needs the event loop, so it is
        // waited for.
        QTRY_VERIFY(screen.emailField()->hasFocus());
        verifyNoClippedText(&screen);
        savePng(&screen, QTest::currentDataTag());
        // Undoes the dark row for the tests that follow, since the scheme belongs to the
        // application.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    // One row shows the greeting with a name and no message. The other has no name and enters
    // "short", 5 characters, to bring up the complaint about length.
    void passwordChange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("password-change") << QStringLiteral("Chidi Okafor") << QString();
        QTest::newRow("password-change-message") << QString() << QStringLiteral("short");
    }
    void passwordChange() {
        QFETCH(QString, name);
        QFETCH(QString, newPassword);
        CoreHarness h;
        // Signing in comes first because the screen takes its user from the auth store.
        signInWithTemporaryPassword(h, name);
        PasswordChangeScreen screen(h.services().auth());
        screen.resize(kWindow);
        screen.show();
        QTRY_VERIFY(screen.temporaryField()->hasFocus());
        if (!newPassword.isEmpty()) {
            screen.temporaryField()->setText(QStringLiteral("temp"));
            screen.newField()->setText(newPassword);
            // The confirmation repeats the new password, so its length is the only thing wrong
            // with it.
            screen.confirmField()->setText(newPassword);
            QTest::mouseClick(screen.saveButton(), Qt::LeftButton);
            // Read straight after the click without waiting, because a password that is too short
            // is refused without asking the service.
            QCOMPARE(screen.messageLabel()->text(),
                     QStringLiteral("Choose a password with at least 8 characters."));
        }
        const QStringList texts = visibleTexts(&screen);
        for (const QString& t :
             {QStringLiteral("Choose your own password"), QStringLiteral("Temporary password"),
              QStringLiteral("New password"), QStringLiteral("Confirm new password"),
              QStringLiteral("Save password and continue"), QStringLiteral("Sign out")})
            QVERIFY2(texts.contains(t), qPrintable(t));
        // The wording depends on whether the profile has a name, so the expected text is taken
        // from the model.
        QVERIFY(texts.contains(screen.model().subheading()));
        verifyNoClippedText(&screen);
        savePng(&screen, QTest::currentDataTag());
    }

    void updateNoticeOverSignIn() {
        CoreHarness h;
        // An installer that offers version 1.2.0 and does nothing when told to download or
        // restart. It is declared before the updater that keeps a pointer to it.
        struct Offering : UpdateInstaller {
            QCoro::Task<std::optional<UpdateHandle>> check() override {
                UpdateHandle handle;
                handle.version = QStringLiteral("1.2.0");
                handle.date = QStringLiteral("2025-03-01");
                co_return handle;
            }
            // The co_return is needed even with nothing to do: it makes the function a coroutine,
            // which then finishes at once.
            QCoro::Task<> downloadAndInstall(UpdateHandle, UpdateEventHandler) override { co_return; }
            void relaunch() override {}
        } installer;
        UpdaterStore updater(&installer, [] { return true; });

        QWidget window;
        window.resize(kWindow);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Neither the screen nor the notice is deleted by hand. Adding the screen to the layout
        // makes the window its owner, and the window is destroyed before the updater and the
        // services because it was declared after them.
        auto* screen = new SignInScreen(h.services().auth(), h.services().networkStatus());
        layout->addWidget(screen);
        auto* notice = new UpdateDialog(updater, screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Runs the event loop until the check has finished. The test never opens the notice
        // itself, so the next line shows that the notice opens when the updater finds an offer.
        QVERIFY(QCoro::waitFor(updater.checkForUpdates(false)));
        QVERIFY(notice->isOpen());
        QCOMPARE(notice->headTitle(), QStringLiteral("New Update Available"));
        QCOMPARE(notice->versionText(), QStringLiteral("Zentrova Desktop v1.2.0 • Released 2025-03-01"));
        // The panel must stay within 512 px even though the window is 1280 px wide.
        QVERIFY(notice->panelGeometry().width() <= 512);
        savePng(&window, QStringLiteral("update-over-sign-in"));
    }
};

QTEST_MAIN(TestRootWidgets)
#include "test_root_widgets.moc"
