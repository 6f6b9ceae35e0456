// The sign-in and password-change screens: what they send, the checks before sending, and the texts they
// show, against the substitute service and (for timing and failures) a scripted transport.
#include "core/app_services.h"
#include "core/auth_store.h"
#include "host/network_transport.h"
#include "shell/signin/password_change_model.h"
#include "shell/signin/password_change_screen.h"
#include "shell/signin/sign_in_model.h"
#include "shell/signin/sign_in_screen.h"
#include "shell/theme.h"
#include "shell/widgets/error_banner.h"
#include "support/core_harness.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace zentrova;
using namespace zentrova::test;

namespace {

// A Qt message handler is a plain function without an object, so the recorded lines have to be
// kept in a global.
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Keeps a copy of each message and passes it on, so the usual test output still appears.
void recordLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

// A missing body or one that is not JSON gives an empty object, which then fails the comparison
// with the expected fields.
QJsonObject bodyOf(const HttpRequest& request) {
    return QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
}

// A complete successful sign-in with both tokens and a staff profile. Passing true marks the
// password as temporary, which the password-change tests need before they start.
ScriptedAnswer signInAnswer(bool mustChange = false) {
    const QJsonObject staff{{"_id", "staff-9"},
                            {"firstName", "Ngozi"},
                            {"surname", "Eze"},
                            {"staffType", "teacher"},
                            {"passwordUpdateRequired", mustChange}};
    return ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"token", "access-1"},
                                                                      {"refresh_token", "refresh-1"},
                                                                      {"noOfCa", 2},
                                                                      {"staffMember", staff}}}});
}

// The real service over the real HTTP transport; credential items in memory.
struct LiveFixture {
    // The order of these members matters. AppServices is built on the transport and the commands,
    // so it is declared last and destroyed first, while they still exist.
    ServiceProcess service;
    NetworkTransport transport;
    FakeHostCommands commands;
    QTemporaryDir dir;
    std::unique_ptr<AppServices> services;

    // Returns false if the service process does not start, and then services stays null. Callers
    // check the result before they use the fixture.
    bool start() {
        if (!service.start({QStringLiteral("--seed"), QStringLiteral("demo")}))
            return false;
        AppServicesOptions options;
        // The address is read after the process has started. The data goes into the fixture's
        // temporary folder, so runs do not share files.
        options.baseUrl = service.baseUrl();
        options.dataDir = dir.path();
        options.initialOffline = false;
        services = std::make_unique<AppServices>(options, transport, commands);
        // Waits for the services to finish starting, so a test can sign in straight away.
        awaitTask(services->start());
        return true;
    }
};

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        // The earlier handler is kept because recordLog forwards to it.
        g_previous = qInstallMessageHandler(recordLog);
    }
    // Runs before each test and each data row, so a log check does not see lines from the one
    // before.
    void init() { g_log.clear(); }

    // The rows mark the edges of the rule. A host without a dot is accepted, while an empty label,
    // as in "school..edu", or a label ending in a hyphen is not.
    void emailSyntax_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ada@school.edu.ng" << true;
        QTest::newRow("plus and dots") << "first.last+office@mail.example" << true;
        QTest::newRow("single label host") << "admin@localhost" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at") << "ada.school.edu" << false;
        QTest::newRow("no host") << "ada@" << false;
        QTest::newRow("no local part") << "@school.edu" << false;
        QTest::newRow("inner blank") << "ada obi@school.edu" << false;
        QTest::newRow("two ats") << "ada@obi@school.edu" << false;
        QTest::newRow("host ends in hyphen") << "ada@school-.edu" << false;
        QTest::newRow("empty label") << "ada@school..edu" << false;
    }
    void emailSyntax() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(SignInModel::isValidEmail(email), valid);
    }

    void submitSendsTrimmedEmailAndExactPassword() {
        CoreHarness h;
        h.transport().enqueue("POST", "/staff/login", signInAnswer());
        SignInModel model(h.services().auth(), h.services().networkStatus());
        // The address has a space and a tab before it and two spaces after it. These are removed
        // from the request only, while the spaces around the password are part of it and must be
        // sent.
        model.setEmail(QStringLiteral(" \tngozi@school.edu.ng  "));
        model.setPassword(QStringLiteral(" secret pass "));
        QVERIFY(awaitTask(model.submit()));

        const QList<HttpRequest> sent = h.transport().requestsTo("POST", "/staff/login");
        QCOMPARE(sent.size(), 1);
        // Comparing whole objects also fails if the request carries any additional field.
        QCOMPARE(bodyOf(sent[0]),
                 (QJsonObject{{"email", "ngozi@school.edu.ng"}, {"password", " secret pass "}}));
        QVERIFY(h.services().auth().state().isAuthenticated);
        QCOMPARE(model.state().email,
                 QStringLiteral(" \tngozi@school.edu.ng  ")); // the field keeps what was typed
    }

    // The last two columns say which field must complain. In the row "both", the two complaints
    // appear after a single submit, so the check does not stop at the first problem.
    void refusedFormSendsNothing_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailProblem");
        QTest::addColumn<bool>("passwordProblem");
        QTest::newRow("invalid e-mail") << "ngozi@"
                                        << "pw" << true << false;
        // Three spaces are treated as no address.
        QTest::newRow("blank e-mail") << "   "
                                      << "pw" << true << false;
        QTest::newRow("empty password") << "ngozi@school.edu.ng"
                                        << "" << false << true;
        QTest::newRow("both") << ""
                              << "" << true << true;
    }
    void refusedFormSendsNothing() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailProblem);
        QFETCH(bool, passwordProblem);
        CoreHarness h;
        SignInModel model(h.services().auth(), h.services().networkStatus());
        model.setEmail(email);
        model.setPassword(password);
        // No answer is queued for these rows. submit() has to return false from its own checks,
        // and the count below confirms that no login request was made.
        QVERIFY(!awaitTask(model.submit()));
        QCOMPARE(h.transport().count("POST", "/staff/login"), 0);
        QCOMPARE(!model.state().emailProblem.isEmpty(), emailProblem);
        QCOMPARE(!model.state().passwordProblem.isEmpty(), passwordProblem);
        // Typing again clears the field's complaint.
        model.setEmail(email + u'x');
        // The added letter does not have to make the address valid. In the row "both" it becomes
        // just "x", and the complaint still has to go, because the address is judged again only on
        // the next submit.
        QVERIFY(model.state().emailProblem.isEmpty());
    }

    void wrongCredentialsShowTheServiceMessage() {
        LiveFixture f;
        // This test uses the running service and real HTTP, so the waits below allow up to 20
        // seconds.
        QVERIFY(f.start());
        const DemoAccount director = f.service.account(QStringLiteral("director"));
        const QString wrong = QStringLiteral("not-the-password-%1").arg(director.password.size());
        // What the service itself says to this refusal.
        const ServiceReply refusal = f.service.call(
            "POST", "/staff/login", QJsonObject{{"email", director.email}, {"password", wrong}});
        // The refusal is fetched directly first, so the screen can be compared with the service's
        // own words and no text is fixed in the test.
        QCOMPARE(refusal.status, 401);
        QVERIFY(!refusal.message().isEmpty());
        // Forgets the direct call above, which would otherwise be counted among the screen's
        // requests further down.
        f.service.resetRequests();

        SignInScreen screen(f.services->auth(), f.services->networkStatus());
        screen.resize(1100, 760);
        screen.show();
        // Key events are sent to the fields, so the text takes the same way into the model as a
        // user's typing.
        QTest::keyClicks(screen.emailField(), director.email);
        QTest::keyClicks(screen.passwordField(), wrong);
        // Only what the submit itself logs should be searched for the password.
        g_log.clear();
        QTest::keyClick(screen.passwordField(), Qt::Key_Return); // Enter submits
        // The error text marks the end of the attempt. The checks after it read the state without
        // waiting, so everything they look at has to be settled by then.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.model().error().isEmpty(), 20000);

        QCOMPARE(screen.model().error(), refusal.message());
        QCOMPARE(screen.errorBanner()->message(), refusal.message());
        QVERIFY(screen.errorBanner()->isVisible());
        QVERIFY(!f.services->auth().state().isAuthenticated);
        QCOMPARE(screen.passwordField()->text(), wrong); // the typed values stay
        QCOMPARE(screen.emailField()->text(), director.email);
        QVERIFY(screen.submitButton()->isEnabled());

        const QString logged = g_log.join(u'\n');
        // Proves that the failure was logged at all. Without it, the next check would also pass on
        // an empty log.
        QVERIFY2(logged.contains(QLatin1String("Login attempt failed:")), qPrintable(logged));
        QVERIFY2(!logged.contains(wrong), "the password reached the log");
        // Only the sign-in itself: a refused sign-in is not a reason to renew a token.
        QStringList paths;
        for (const QJsonValue& r : f.service.requests())
            paths << r.toObject().value("path").toString();
        // Comparing the full list fails on any additional request, whichever path it goes to.
        QCOMPARE(paths, QStringList{QStringLiteral("/api/v1/staff/login")});

        // A new submit clears the old error first.
        screen.passwordField()->setText(director.password);
        QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
        // Checked directly after the click and without waiting: the old error has to go when the
        // submit starts, not when the answer arrives.
        QVERIFY(screen.model().error().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(f.services->auth().state().isAuthenticated, 20000);
    }

    void bothButtonsDisabledWhileSigningIn() {
        CoreHarness h;
        // A held answer stays in the transport until releaseAll(), which keeps the sign-in running
        // for as long as the test needs to look at it.
        h.transport().enqueue(
            "POST", "/staff/login",
            ScriptedAnswer::json(401, QJsonObject{{"message", "Invalid email or password"}}).held());
        SignInScreen screen(h.services().auth(), h.services().networkStatus());
        screen.show();
        screen.emailField()->setText(QStringLiteral("ngozi@school.edu.ng"));
        screen.passwordField()->setText(QStringLiteral("pw"));
        QTest::mouseClick(screen.submitButton(), Qt::LeftButton);

        // Waits until the request has reached the transport. Before that, the loading state might
        // not have begun.
        QTRY_COMPARE(h.transport().heldCount(), 1);
        QVERIFY(screen.model().isLoading());
        QVERIFY(!screen.submitButton()->isEnabled());
        QVERIFY(!screen.demoButton()->isEnabled());
        QCOMPARE(screen.submitButton()->text(), QStringLiteral("Authenticating..."));
        // A second Enter while the first sign-in runs sends nothing more.
        QTest::keyClick(screen.passwordField(), Qt::Key_Return);
        // The click above made one request, so the count must still be 1 after Enter. The disabled
        // button alone would not show this, because Enter comes through the password field.
        QCOMPARE(h.transport().count("POST", "/staff/login"), 1);

        // Lets the 401 through. The screen has to return to its normal state after a failure too,
        // with both buttons usable and the first button text back.
        h.transport().releaseAll();
        QTRY_VERIFY(!screen.model().isLoading());
        QVERIFY(screen.submitButton()->isEnabled());
        QVERIFY(screen.demoButton()->isEnabled());
        QCOMPARE(screen.submitButton()->text(), QStringLiteral("Sign In to School"));
        QCOMPARE(screen.errorBanner()->message(), QStringLiteral("Invalid email or password"));
    }

    void signInWithoutAnswerShowsTheFailureText() {
        // Created before the harness and set to disconnected first, so the screen starts offline.
        // The services keep a pointer to it, so it has to outlive them.
        FakeNetworkStatus network;
        network.setConnected(false);
        AppServicesOptions options;
        options.networkStatus = &network;
        CoreHarness h(options);
        // Being offline does not stop the attempt: the request is still sent and fails in the
        // transport.
        h.transport().enqueue("POST", "/staff/login", ScriptedAnswer::networkError());
        SignInScreen screen(h.services().auth(), h.services().networkStatus());
        screen.show();
        QVERIFY(screen.offlineNotice()->isVisible());
        // The accessible name carries the whole notice in one string, as a screen reader would
        // speak it.
        const QString notice = screen.offlineNotice()->accessibleName();
        QCOMPARE(notice,
                 QStringLiteral("Offline: Internet connection is currently unavailable. Existing sessions "
                                "stored in Keychain will resume automatically once connected."));

        screen.emailField()->setText(QStringLiteral("ngozi@school.edu.ng"));
        screen.passwordField()->setText(QStringLiteral("pw"));
        // Calls the model directly and waits for the result. The banner must follow the model even
        // though no button was pressed.
        QVERIFY(!awaitTask(screen.model().submit()));
        // The failure's own text: the notice above it says why.
        QVERIFY(!screen.model().error().isEmpty());
        QCOMPARE(screen.errorBanner()->message(), screen.model().error());

        // The notice has to follow the connection both ways while the screen is open. Neither
        // change is waited for, so the screen must react within the call.
        network.comeBack();
        QVERIFY(!screen.offlineNotice()->isVisible());
        network.goAway();
        QVERIFY(screen.offlineNotice()->isVisible());
    }

    void showHideSwitchesThePasswordField() {
        CoreHarness h;
        SignInScreen screen(h.services().auth(), h.services().networkStatus());
        // The password starts out hidden. The button names what the next click will do, so it
        // reads "Show" while the text is hidden and "Hide" while it can be read.
        QCOMPARE(screen.passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen.showPasswordButton()->text(), QStringLiteral("Show"));
        QTest::mouseClick(screen.showPasswordButton(), Qt::LeftButton);
        QCOMPARE(screen.passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(screen.showPasswordButton()->text(), QStringLiteral("Hide"));
        QTest::mouseClick(screen.showPasswordButton(), Qt::LeftButton);
        QCOMPARE(screen.passwordField()->echoMode(), QLineEdit::Password);
    }

    void demoNeedsNoService() {
        CoreHarness h;
        SignInScreen screen(h.services().auth(), h.services().networkStatus());
        // No answer is queued, so the demo sign-in has to manage without the service.
        QTest::mouseClick(screen.demoButton(), Qt::LeftButton);
        QTRY_VERIFY(h.services().auth().state().isAuthenticated);
        QCOMPARE(h.services().auth().state().user->value("staffType").toString(), QStringLiteral("director"));
        // The list covers requests to all paths, so this rules out profile or token calls as well
        // as a login.
        QVERIFY(h.transport().requests().isEmpty());
    }

    // Password change.

    void passwordChecksInOrder_data() {
        QTest::addColumn<QString>("temporary");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message"); // empty: sent to the service

        // This row breaks two rules at once, with 7 characters and a different confirmation, and
        // only the message about length may appear. That fixes which check comes first.
        QTest::newRow("7 characters, before everything else")
            << "temp-pass"
            << "1234567"
            << "different"
            << "Choose a password with at least 8 characters.";
        // An empty password is reported as too short. It has no message of its own.
        QTest::newRow("empty new password") << "temp-pass"
                                            << ""
                                            << ""
                                            << "Choose a password with at least 8 characters.";
        QTest::newRow("confirmation differs") << "temp-pass"
                                              << "long-enough-1"
                                              << "long-enough-2"
                                              << "The new passwords do not match.";
        // The confirmation matches here, so the row gets past the length and matching checks and
        // reaches the comparison with the temporary password.
        QTest::newRow("same as temporary, matching")
            << "same-pass-1"
            << "same-pass-1"
            << "same-pass-1"
            << "Your new password must be different from the temporary one.";
        // The new password has 11 characters and is confirmed, so only the missing temporary
        // password is left to complain about.
        QTest::newRow("temporary missing") << ""
                                           << "long-enough"
                                           << "long-enough"
                                           << "Enter your temporary password.";
        // The lowest length that is accepted. Together with the 7-character row it pins the limit
        // at 8.
        QTest::newRow("exactly 8 characters") << "temp-pass"
                                              << "12345678"
                                              << "12345678"
                                              << "";
    }
    void passwordChecksInOrder() {
        QFETCH(QString, temporary);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        CoreHarness h;
        h.transport().enqueue("POST", "/staff/login", signInAnswer(true));
        // The model works on the signed-in user, so the login with a temporary password has to
        // finish first.
        awaitTask(
            h.services().auth().login(QStringLiteral("ngozi@school.edu.ng"), QStringLiteral("temp-pass")));
        // An answer is ready even for the rows that must be refused, so finding no request there
        // means that the check stopped it and not a missing answer.
        h.transport().setAnswer("PUT", "/staff/update-password", ScriptedAnswer::json(200, QJsonObject{}));

        PasswordChangeModel model(h.services().auth());
        model.setTemporaryPassword(temporary);
        model.setNewPassword(fresh);
        model.setConfirmation(confirmation);
        const bool changed = awaitTask(model.submit());

        const QList<HttpRequest> sent = h.transport().requestsTo("PUT", "/staff/update-password");
        // An empty message column marks the row that has to go through.
        if (message.isEmpty()) {
            QVERIFY(changed);
            QCOMPARE(sent.size(), 1);
            // The request carries only the old and the new password. The confirmation is used for
            // the check and must not be sent.
            QCOMPARE(bodyOf(sent[0]), (QJsonObject{{"currentPassword", temporary}, {"newPassword", fresh}}));
            QVERIFY(!model.state().message);
            // The service answered with an empty object, so the store has to clear the flag itself
            // after a success.
            QCOMPARE(h.services().auth().state().user->value("passwordUpdateRequired"), QJsonValue(false));
        } else {
            QVERIFY(!changed);
            QCOMPARE(sent.size(), 0);
            QCOMPARE(model.state().message.value_or(QString()), message);
            // A refused form must not stay busy, or the user could not correct it and try again.
            QVERIFY(!model.state().busy);
        }
    }

    // The rows cover a refusal with a message, which is shown as it is, an answer without one,
    // which gets a general text, and no answer, which gets a text about the connection.
    void passwordChangeFailures_data() {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("service message") << 400 << QJsonObject{{"message", "Current password is incorrect"}}
                                         << "Current password is incorrect";
        QTest::newRow("answer without message") << 500 << QJsonObject{} << "Could not update your password.";
        QTest::newRow("no answer") << 0 << QJsonObject{}
                                   << "You need an internet connection to set your password.";
    }
    void passwordChangeFailures() {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        CoreHarness h;
        h.transport().enqueue("POST", "/staff/login", signInAnswer(true));
        awaitTask(
            h.services().auth().login(QStringLiteral("ngozi@school.edu.ng"), QStringLiteral("temp-pass")));
        // Status 0 becomes a network error. Either kind is held back so that the busy state can be
        // checked before the failure arrives.
        h.transport().enqueue(
            "PUT", "/staff/update-password",
            (status ? ScriptedAnswer::json(status, body) : ScriptedAnswer::networkError()).held());

        PasswordChangeScreen screen(h.services().auth());
        screen.show();
        screen.temporaryField()->setText(QStringLiteral("temp-pass"));
        screen.newField()->setText(QStringLiteral("brand-new-pass"));
        screen.confirmField()->setText(QStringLiteral("brand-new-pass"));
        // Enter in the last field has to submit the form just as the button does.
        QTest::keyClick(screen.confirmField(), Qt::Key_Return);
        // The request has reached the transport but has no answer yet, so the form must be busy
        // and the button disabled.
        QTRY_COMPARE(h.transport().heldCount(), 1);
        QVERIFY(screen.model().state().busy);
        QVERIFY(!screen.saveButton()->isEnabled());

        h.transport().releaseAll();
        // The end of the busy state is the signal to read the message. The button has to be usable
        // again so that the user can retry.
        QTRY_VERIFY(!screen.model().state().busy);
        QCOMPARE(screen.messageLabel()->text(), message);
        QVERIFY(screen.messageLabel()->isVisible());
        QVERIFY(screen.saveButton()->isEnabled());
        // The temporary password stays in force; nothing was queued.
        QCOMPARE(h.services().auth().state().user->value("passwordUpdateRequired"), QJsonValue(true));
        QVERIFY(h.services().queue().state().mutations.isEmpty());
    }

    void passwordChangeAgainstTheService() {
        LiveFixture f;
        QVERIFY(f.start());
        const DemoAccount newcomer = f.service.account(QStringLiteral("new.teacher@zentrova-academy.test"));
        // The test depends on this seeded account still having its temporary password, so that is
        // checked before anything else.
        QVERIFY(newcomer.mustChangePassword);
        awaitTask(f.services->auth().login(newcomer.email, newcomer.password));
        // This is a copy, so the name used below does not depend on later changes to the state.
        const QJsonObject profile = *f.services->auth().state().user;
        QCOMPARE(profile.value("passwordUpdateRequired"), QJsonValue(true));

        PasswordChangeScreen screen(f.services->auth());
        // The name comes from the service's profile, so the greeting is tested with whatever name
        // the account has.
        QCOMPARE(
            screen.model().subheading(),
            profile.value("name").toString() +
                QStringLiteral(", you're signed in with a temporary password. Set a new one to continue."));

        // A reference to the screen's own model, so the steps below skip the fields and work on
        // the state the screen shows.
        PasswordChangeModel& model = screen.model();
        model.setTemporaryPassword(QStringLiteral("certainly-wrong"));
        model.setNewPassword(QStringLiteral("my-own-password-1"));
        model.setConfirmation(QStringLiteral("my-own-password-1"));
        QVERIFY(!awaitTask(model.submit()));
        QVERIFY(model.state().message && !model.state().message->isEmpty());
        // The general text would also be a non-empty message. Ruling it out shows that the
        // service's own reason came through.
        QVERIFY(*model.state().message != QStringLiteral("Could not update your password."));

        // Only the temporary password is corrected. The new password and its confirmation have to
        // survive the failed attempt, or this submit would be refused.
        model.setTemporaryPassword(newcomer.password);
        QVERIFY(awaitTask(model.submit()));
        QCOMPARE(f.services->auth().state().user->value("passwordUpdateRequired"), QJsonValue(false));
        // The stored profile says so too, so a restart opens the workspace.
        const QJsonObject stored =
            QJsonDocument::fromJson(
                f.commands.items().value(QString::fromLatin1(AuthStore::kProfileItem)).toUtf8())
                .object();
        // The profile is read back as JSON from the in-memory credential items. A missing item
        // would give an undefined value, which is not equal to false, so the test would fail.
        QCOMPARE(stored.value("passwordUpdateRequired"), QJsonValue(false));
        // Signing in to the service directly with the new password shows that the change was made
        // there and not just in the local state.
        QVERIFY(!f.service.login(newcomer.email, QStringLiteral("my-own-password-1")).isEmpty());
    }

    void lateAnswerAfterTheScreenIsGone() {
        CoreHarness h;
        h.transport().enqueue("POST", "/staff/login", signInAnswer(true));
        awaitTask(
            h.services().auth().login(QStringLiteral("ngozi@school.edu.ng"), QStringLiteral("temp-pass")));
        // Held back so that the screen can be destroyed between the request and its answer.
        h.transport().enqueue("PUT", "/staff/update-password",
                              ScriptedAnswer::json(200, QJsonObject{}).held());
        // Kept in a unique_ptr so that the test can destroy the screen at a chosen moment and not
        // at the end of the function.
        auto screen = std::make_unique<PasswordChangeScreen>(h.services().auth());
        screen->temporaryField()->setText(QStringLiteral("temp-pass"));
        screen->newField()->setText(QStringLiteral("brand-new-pass"));
        screen->confirmField()->setText(QStringLiteral("brand-new-pass"));
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // The request has to be on its way before the screen goes. Otherwise the test would not
        // reach the case it is about.
        QTRY_COMPARE(h.transport().heldCount(), 1);
        screen.reset(); // the root replaced the screen while the request ran
        h.transport().releaseAll();
        // The auth store outlives the screen, so the change still has to be completed there, and
        // nothing that runs after the answer may touch the destroyed screen.
        QTRY_COMPARE(h.services().auth().state().user->value("passwordUpdateRequired"), QJsonValue(false));
    }

    void subheadingWithoutName() {
        CoreHarness h;
        // Nobody is signed in here, so there is no profile to take a name from. The sentence then
        // has to start with a capital "You're", without a leading comma or blank.
        PasswordChangeModel model(h.services().auth());
        QCOMPARE(model.subheading(),
                 QStringLiteral("You're signed in with a temporary password. Set a new one to continue."));
    }

    void signOutFromPasswordChange() {
        CoreHarness h;
        h.transport().enqueue("POST", "/staff/login", signInAnswer(true));
        // Signing in first gives the sign-out something to remove: both the signed-in state and
        // the stored access token.
        awaitTask(
            h.services().auth().login(QStringLiteral("ngozi@school.edu.ng"), QStringLiteral("temp-pass")));
        PasswordChangeScreen screen(h.services().auth());
        // A user who does not want to set a password must be able to leave from here, although the
        // change is still required.
        QTest::mouseClick(screen.signOutButton(), Qt::LeftButton);
        // The click only starts the sign-out, so the state is waited for before the stored items
        // are checked.
        QTRY_VERIFY(!h.services().auth().state().isAuthenticated);
        // The token has to leave the credential items too, not only the state in memory, or a
        // restart could find it again.
        QVERIFY(!h.commands().items().contains(QString::fromLatin1(AuthStore::kAccessTokenItem)));
    }
};

// Supplies main() with the application object that the widgets and qApp need, then runs the slots
// of the class.
QTEST_MAIN(TestSignIn)
#include "test_sign_in.moc"
