// The interface root against the substitute service: which screen shows when, and the queue replay and
// sync-down each time a session becomes usable.
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/connectivity_monitor.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/updater_store.h"
#include "host/network_transport.h"
#include "shell/root/app_root.h"
#include "shell/root/splash_screen.h"
#include "shell/signin/password_change_model.h"
#include "shell/signin/password_change_screen.h"
#include "shell/signin/sign_in_screen.h"
#include "shell/theme.h"
#include "shell/update/update_dialog.h"
#include "shell/workspace/header.h"
#include "shell/workspace/offline_changes_panel.h"
#include "shell/workspace/status_footer.h"
#include "shell/workspace/tab_content.h"
#include "shell/workspace/workspace.h"
#include "support/await_task.h"
#include "support/fake_host_commands.h"
#include "support/service_process.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zentrova;
using namespace zentrova::test;
using View = AppRootModel::View;

namespace {

// Counts checks; never offers anything.
class QuietInstaller : public UpdateInstaller {
public:
    // startShowsSplashThenSignIn reads this to show that two calls to start() lead to one update
    // check.
    int checks = 0;
    // The count goes up before the coroutine finishes, and the empty optional tells the store that
    // there is no update.
    QCoro::Task<std::optional<UpdateHandle>> check() override {
        ++checks;
        co_return std::nullopt;
    }
    QCoro::Task<> downloadAndInstall(UpdateHandle, UpdateEventHandler) override { co_return; }
    void relaunch() override {}
};

// One "run of the program": services on a data folder and credential items that outlive it.
struct Program {
    // The order of these members matters, because C++ destroys them in reverse: the root goes
    // before the updater and services it was built on, the updater before the installer it points
    // to, and the services before their transport.
    NetworkTransport transport;
    std::unique_ptr<AppServices> services;
    QuietInstaller installer;
    std::unique_ptr<UpdaterStore> updater;
    std::unique_ptr<AppRoot> root;

    // Folder and credential items come from the caller, so a second Program given the same two
    // picks up what the first one left. Nothing is started here: a test calls start() on the root
    // or on the services itself.
    Program(const QString& baseUrl, const QString& dataDir, FakeHostCommands& commands) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.initialOffline = false;
        services = std::make_unique<AppServices>(options, transport, commands);
        updater = std::make_unique<UpdaterStore>(&installer, [] { return true; });
    }
    ~Program() {
        // The widgets go first, so none of them is left watching the services while the cache is
        // being flushed. The flush is awaited so that a later Program on the same folder finds
        // what this one wrote.
        root.reset();
        if (services)
            awaitTask(services->offlineCache().flush());
    }
    // Builds and shows the root without starting it, which lets a test look at the splash screen
    // first. The reference holds until the Program is destroyed or show() is called again.
    AppRoot& show() {
        root = std::make_unique<AppRoot>(*services, updater.get());
        root->resize(1280, 840);
        root->show();
        return *root;
    }
    // Reads through the root, so show() must have been called before.
    View view() const { return root->model().state().view; }
};

// Turns the service's request log into texts such as "GET /api/v1/session", in the order of the
// log, so that tests can search it and compare positions.
QStringList paths(const QJsonArray& requests) {
    QStringList out;
    for (const QJsonValue& r : requests)
        out << r.toObject().value("method").toString() + u' ' + r.toObject().value("path").toString();
    return out;
}

// Gives the first position, or -1 when the entry is absent. A test comparing two positions has to
// rule out -1 first.
int indexOf(const QStringList& list, const QString& entry) {
    return int(list.indexOf(entry));
}

} // namespace

class TestAppRoot : public QObject {
    Q_OBJECT

    ServiceProcess m_service;
    QTemporaryDir m_dir;
    // Holds the credential items outside any Program, which is how a second run can restore the
    // session of the first.
    FakeHostCommands m_commands;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        QVERIFY(m_service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    }
    void init() {
        m_commands.items().clear();
        m_commands.setAnswerDelay(0);
        m_service.resetRequests();
    }

    // The rows walk through the order of the rule: both loads must be done first, then somebody
    // must be signed in, and only then does the temporary password count.
    void viewRule_data() {
        QTest::addColumn<bool>("cacheLoaded");
        QTest::addColumn<bool>("authReady");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("mustChange");
        QTest::addColumn<View>("view");
        QTest::newRow("nothing loaded") << false << false << false << false << View::Splash;
        // Authenticated is already true here and in the next row, yet the splash stays: one
        // finished load out of two is not enough.
        QTest::newRow("cache only") << true << false << true << false << View::Splash;
        QTest::newRow("restore only") << false << true << true << false << View::Splash;
        QTest::newRow("nobody signed in") << true << true << false << false << View::SignIn;
        QTest::newRow("temporary password") << true << true << true << true << View::PasswordChange;
        QTest::newRow("signed in") << true << true << true << false << View::Workspace;
    }
    void viewRule() {
        QFETCH(bool, cacheLoaded);
        QFETCH(bool, authReady);
        QFETCH(bool, authenticated);
        QFETCH(bool, mustChange);
        QFETCH(View, view);
        QCOMPARE(AppRootModel::viewFor(cacheLoaded, authReady, authenticated, mustChange), view);
    }

    void startShowsSplashThenSignIn() {
        QTemporaryDir dir;
        Program run(m_service.baseUrl(), dir.path(), m_commands);
        AppRoot& root = run.show();
        QVERIFY(qobject_cast<SplashScreen*>(root.currentScreen()));
        root.start();
        // The second call must add nothing: the number of update checks expected below is still 1.
        root.start(); // once per process
        QTRY_COMPARE(run.view(), View::SignIn);
        QVERIFY(qobject_cast<SignInScreen*>(root.currentScreen()));
        QVERIFY(run.services->monitor().isStarted());
        QTRY_COMPARE(run.installer.checks, 1);
        QVERIFY(!run.updater->state().isModalOpen); // silent
        QVERIFY(!root.updateDialog()->isOpen());
        // Nobody is signed in: nothing was synced.
        QVERIFY(paths(m_service.requests()).filter(QStringLiteral("GET")).isEmpty());
    }

    void signInLandsOnTheWorkspaceAndSyncs() {
        QTemporaryDir dir;
        Program run(m_service.baseUrl(), dir.path(), m_commands);
        AppRoot& root = run.show();
        root.start();
        QTRY_COMPARE(run.view(), View::SignIn);
        // A QPointer turns null when its widget is deleted, so the check further down can see the
        // screen go; a plain pointer would dangle.
        QPointer<SignInScreen> signIn = qobject_cast<SignInScreen*>(root.currentScreen());
        QVERIFY(signIn);
        const DemoAccount director = m_service.account(QStringLiteral("director"));
        signIn->emailField()->setText(director.email);
        signIn->passwordField()->setText(director.password);
        // Clicking the button takes the path through the sign-in screen itself, where the later
        // cases call login() on the store directly.
        QTest::mouseClick(signIn->submitButton(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(run.view(), View::Workspace, 20000);
        Workspace* workspace = root.workspace();
        QVERIFY(workspace);
        QVERIFY(qobject_cast<Header*>(workspace->header()));
        QVERIFY(qobject_cast<StatusFooter*>(workspace->footer()));
        // The sign-in screen is gone once its handler has returned.
        QTRY_VERIFY(!signIn);
        // The sync-down after the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(paths(m_service.requests()).contains(QStringLiteral("GET /api/v1/session")),
                                 20000);
    }

    void restoreReplaysTheQueueBeforeSyncingDown() {
        QTemporaryDir dir;
        const DemoAccount director = m_service.account(QStringLiteral("director"));
        {
            // The block ends this run before the next begins. Its destructor flushes the cache, so
            // the second Program opens a folder that already holds the waiting write.
            Program first(m_service.baseUrl(), dir.path(), m_commands);
            awaitTask(first.services->start());
            awaitTask(first.services->auth().login(director.email, director.password));
            m_service.stop(); // no answer: the write waits in the queue
            const RunResult queued = awaitTask(first.services->queue().run(MutationDescriptor{
                QStringLiteral("general"), QStringLiteral("CREATE"), "POST", QStringLiteral("/calendar"),
                QJsonObject{{"title", "Inter-house sports"}, {"startDate", "2025-05-02"}}}));
            QVERIFY(queued.pending);
        }
        QVERIFY(m_service.start());
        // Drops what the first run sent, its login included, so the log checked below belongs to
        // the second run alone.
        m_service.resetRequests();

        Program second(m_service.baseUrl(), dir.path(), m_commands);
        // The queued write is there as soon as the services are constructed, before start() has
        // been called.
        QCOMPARE(second.services->queue().state().mutations.size(), 1);
        AppRoot& root = second.show();
        // The spy has to be attached before start(), or a signal sent during the restore would be
        // missed.
        QSignalSpy started(&root.model(), &AppRootModel::sessionStarted);
        root.start();
        QTRY_COMPARE(second.view(), View::Workspace);
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(paths(m_service.requests()).contains(QStringLiteral("GET /api/v1/session")),
                                 20000);
        const QStringList sent = paths(m_service.requests());
        const int replay = indexOf(sent, QStringLiteral("POST /api/v1/calendar"));
        // This check must come before the comparison: a missing replay gives -1, which is less
        // than any real position and would pass as "earlier".
        QVERIFY2(replay >= 0, qPrintable(sent.join(u'\n')));
        QVERIFY2(replay < indexOf(sent, QStringLiteral("GET /api/v1/session")), qPrintable(sent.join(u'\n')));
        // The restored session has to work from the stored credentials, without a new login
        // request.
        QVERIFY(!sent.contains(QStringLiteral("POST /api/v1/staff/login")));
        QTRY_VERIFY(second.services->queue().state().mutations.isEmpty());
    }

    // While the credential store answers, the workspace is made hidden and without screens; a confirmed
    // session shows that one, an unconfirmed one throws it away.
    void workspaceMadeWhileTheSessionIsRead_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("session confirmed") << true;
        QTest::newRow("nobody signed in") << false;
    }
    void workspaceMadeWhileTheSessionIsRead() {
        QFETCH(bool, signedIn);
        QTemporaryDir dir;
        if (signedIn) {
            Program first(m_service.baseUrl(), dir.path(), m_commands);
            awaitTask(first.services->start());
            const DemoAccount director = m_service.account(QStringLiteral("director"));
            awaitTask(first.services->auth().login(director.email, director.password));
        }
        m_service.resetRequests();
        m_commands.setAnswerDelay(300);
        Program run(m_service.baseUrl(), dir.path(), m_commands);
        AppRoot& root = run.show();
        root.start();
        QTRY_VERIFY(root.findChild<Workspace*>());
        QPointer<Workspace> made = root.findChild<Workspace*>();
        QCOMPARE(run.view(), View::Splash);
        QVERIFY(made->isHidden());
        QVERIFY(!made->tabContent()->currentScreen());
        QVERIFY(paths(m_service.requests()).filter(QStringLiteral("GET")).isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(run.view(), signedIn ? View::Workspace : View::SignIn, 10000);
        m_commands.setAnswerDelay(0);
        if (signedIn) {
            QCOMPARE(root.workspace(), made.data());
            QVERIFY(made->isVisible());
            QVERIFY(made->tabContent()->currentScreen());
        } else {
            QTRY_VERIFY(!made);
            QVERIFY(qobject_cast<SignInScreen*>(root.currentScreen()));
        }
    }

    void passwordChangeComesBeforeTheWorkspace() {
        QTemporaryDir dir;
        Program run(m_service.baseUrl(), dir.path(), m_commands);
        AppRoot& root = run.show();
        root.start();
        QTRY_COMPARE(run.view(), View::SignIn);
        const DemoAccount newcomer = m_service.account(QStringLiteral("new.teacher@zentrova-academy.test"));
        // Guards the premise: the whole case depends on this seeded account still having to change
        // its password.
        QVERIFY(newcomer.mustChangePassword);
        QSignalSpy started(&root.model(), &AppRootModel::sessionStarted);
        awaitTask(run.services->auth().login(newcomer.email, newcomer.password));
        QTRY_COMPARE(run.view(), View::PasswordChange);
        auto* change = qobject_cast<PasswordChangeScreen*>(root.currentScreen());
        QVERIFY(change);
        QTRY_VERIFY(change->temporaryField()->hasFocus());
        // Being signed in is not enough to start the session: until the password is changed there
        // is no signal and no sync-down.
        QCOMPARE(started.count(), 0);
        QVERIFY(!paths(m_service.requests()).contains(QStringLiteral("GET /api/v1/session")));

        // Restarting keeps the user here: the stored profile still demands a new password.
        Program again(m_service.baseUrl(), dir.path(), m_commands);
        again.show().start();
        QTRY_COMPARE(again.view(), View::PasswordChange);

        // Back to the screen of the first Program, which stayed open while the second one ran on
        // the same folder.
        change->temporaryField()->setText(newcomer.password);
        change->newField()->setText(QStringLiteral("a-password-of-mine"));
        change->confirmField()->setText(QStringLiteral("a-password-of-mine"));
        QTest::mouseClick(change->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(run.view(), View::Workspace, 20000);
        // The signal comes once, after the change, and not a second time for the login before it.
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(paths(m_service.requests()).contains(QStringLiteral("GET /api/v1/session")),
                                 20000);
        // Put the demo account back for the other cases.
        const QString token = m_service.login(newcomer.email, QStringLiteral("a-password-of-mine"));
        QCOMPARE(m_service
                     .call("PUT", "/staff/update-password",
                           QJsonObject{{"currentPassword", "a-password-of-mine"},
                                       {"newPassword", newcomer.password}},
                           token)
                     .status,
                 200);
    }

    void signOutShowsSignInAgain() {
        QTemporaryDir dir;
        Program run(m_service.baseUrl(), dir.path(), m_commands);
        AppRoot& root = run.show();
        root.start();
        QTRY_COMPARE(run.view(), View::SignIn);
        const DemoAccount director = m_service.account(QStringLiteral("director"));
        awaitTask(run.services->auth().login(director.email, director.password));
        QTRY_COMPARE(run.view(), View::Workspace);
        // Taken before the logout, so that it can turn null when the workspace is deleted. That
        // may come a little after the view changes, hence the waiting check below.
        QPointer<Workspace> workspace(root.workspace());
        awaitTask(run.services->auth().logout());
        QTRY_COMPARE(run.view(), View::SignIn);
        QTRY_VERIFY(!workspace);
        // If the token stayed among the credential items, a later run could restore the session
        // that was just ended.
        QVERIFY(!m_commands.items().contains(QString::fromLatin1(AuthStore::kAccessTokenItem)));
    }

    void updateNoticeStaysOverAChangingScreen() {
        QTemporaryDir dir;
        Program run(m_service.baseUrl(), dir.path(), m_commands);
        AppRoot& root = run.show();
        root.start();
        QTRY_COMPARE(run.view(), View::SignIn);
        // Opened through the store and not through the root: the dialog has to follow the store's
        // state.
        run.updater->setModalOpen(true);
        QVERIFY(root.updateDialog()->isOpen());
        const DemoAccount director = m_service.account(QStringLiteral("director"));
        awaitTask(run.services->auth().login(director.email, director.password));
        QTRY_COMPARE(run.view(), View::Workspace);
        QTRY_VERIFY(root.updateDialog()->isOpen());
        QVERIFY(root.updateDialog()->isVisible());
        awaitTask(run.services->auth().logout());
    }
};

// Supplies main() with a QApplication, which the widgets and the qApp in initTestCase() need.
QTEST_MAIN(TestAppRoot)
#include "test_app_root.moc"
