#include "shell/root/app_root.h"
#include "core/log.h"

#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/connectivity_monitor.h"
#include "core/json_util.h"
#include "core/offline_cache.h"
#include "core/sync_service.h"
#include "core/updater_store.h"
#include "core/workspace_store.h"
#include "shell/dashboard/dashboard_screen.h"
#include "shell/root/splash_screen.h"
#include "shell/signin/password_change_screen.h"
#include "shell/signin/sign_in_screen.h"
#include "shell/theme.h"
#include "shell/update/update_dialog.h"
#include "shell/workspace/header.h"
#include "shell/workspace/replay_handover.h"
#include "shell/workspace/status_footer.h"
#include "shell/workspace/tab_content.h"
#include "shell/workspace/workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>
#include <qcoro/qcorosignal.h>

#include <utility>

namespace zentrova {

namespace {

// Without a user record the answer is false, so an authenticated state that has no user goes to
// the workspace, not to the password screen.
bool passwordUpdateRequired(const AuthStore::State& auth) {
    return auth.user && json::truthy(auth.user->value(QLatin1String("passwordUpdateRequired")));
}

// Rasterises the characters lists and search boxes show, one text style per turn of the event loop, into a
// throw-away image: the glyph caches are shared with the window's painting, so the first keystroke of a
// search does not pay for them.
void warmTextCaches(int step = 0) {
    static const QList<TextRole> roles{TextRole::PageTitle, TextRole::CardTitle, TextRole::Body,
                                       TextRole::Label,     TextRole::Caption,   TextRole::Figure};
    if (step > roles.size())
        return;
    QString text;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        text += QChar(c);
    text += QStringLiteral("\u20a6\u2022\u2026\u00d7");
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (step == roles.size()) {
        painter.setFont(QApplication::font());
        painter.drawText(QPointF(0, 4), text);
        return;
    }
    for (bool tabular : {false, true}) {
        QFont font = Theme::font(roles.at(step), tabular);
        for (QFont::Weight weight : {font.weight(), QFont::Medium, QFont::DemiBold}) {
            font.setWeight(weight);
            painter.setFont(font);
            painter.drawText(QPointF(0, 4), text);
        }
    }
    QTimer::singleShot(0, qApp, [step] { warmTextCaches(step + 1); });
}

} // namespace

// --- AppRootModel -------------------------------------------------------------------------------------

AppRootModel::AppRootModel(AppServices& services, UpdaterStore* updater, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_updater(updater) {
    connect(&services.auth(), &AuthStore::changed, this, &AppRootModel::follow);
}

AppRootModel::View AppRootModel::viewFor(bool cacheLoaded, bool authReady, bool authenticated,
                                         bool passwordUpdateRequired) {
    // The order of these tests matters: authentication is not looked at until both loads are over.
    // With the cache loaded, auth not ready and authenticated false the result is Splash, so the
    // sign-in screen does not flash up during a restore.
    if (!cacheLoaded || !authReady)
        return View::Splash;
    if (!authenticated)
        return View::SignIn;
    return passwordUpdateRequired ? View::PasswordChange : View::Workspace;
}

QString AppRootModel::viewName(View view) {
    switch (view) {
    case View::Splash:
        return QStringLiteral("splash");
    case View::SignIn:
        return QStringLiteral("sign-in");
    case View::PasswordChange:
        return QStringLiteral("password-change");
    case View::Workspace:
        return QStringLiteral("workspace");
    }
    return {};
}

QCoro::Task<> AppRootModel::start() {
    if (m_state.started)
        co_return;
    // Set before the first co_await, so a second call made while the cache is still loading
    // returns as well.
    m_state.started = true;
    QPointer<AppRootModel> self(this);

    if (m_updater)
        m_updater->checkForUpdates(true); // runs on by itself; the notice stays shut
    m_services.monitor().start();

    try {
        co_await m_services.offlineCache().loadCache();
    } catch (const std::exception& e) {
        qCWarning(lcAppRoot).noquote() << "The offline cache could not be loaded:" << e.what();
    }
    if (!self)
        co_return;
    // Reached after a failed load too. If the flag depended on success, viewFor() would return
    // Splash for good.
    m_state.cacheLoaded = true;
    follow();

    co_await m_services.auth().initAuth();
    if (!self)
        co_return;
    // Makes the view match the finished restore without relying on a changed() signal. A repeated
    // call does no harm, because follow() emits only on a difference.
    follow();
}

QCoro::Task<> AppRootModel::syncAll() {
    QPointer<AppRootModel> self(this);
    SyncService& sync = m_services.sync();
    try {
        co_await sync.pushQueue();
    } catch (const std::exception& e) {
        qCWarning(lcAppRoot).noquote() << "Replaying the offline queue failed:" << e.what();
    }
    // A failed replay does not stop the sync-down below; only the loss of the model does.
    if (!self)
        co_return;
    try {
        co_await sync.syncDown();
    } catch (const std::exception& e) {
        qCWarning(lcAppRoot).noquote() << "Sync down failed:" << e.what();
    }
}

QCoro::Task<> AppRootModel::syncDown() {
    try {
        co_await m_services.sync().syncDown();
    } catch (const std::exception& e) {
        qCWarning(lcAppRoot).noquote() << "Sync down failed:" << e.what();
    }
}

void AppRootModel::follow() {
    const AuthStore::State& auth = m_services.auth().state();
    const bool required = passwordUpdateRequired(auth);
    const bool active = auth.isAuthenticated && !required;
    // Only the step from inactive to active counts. A user with a pending password change has
    // isAuthenticated true and required true, so active is false: the password screen appears and
    // nothing syncs. Once the flag clears, active turns true, the view becomes Workspace and the
    // sync starts, once for this session.
    const bool becameActive = active && !m_state.sessionActive;
    const View view = viewFor(m_state.cacheLoaded, auth.isAuthReady, auth.isAuthenticated, required);
    const bool viewChanged = view != m_state.view;
    // Both fields are stored before any signal goes out. render() reads the view from the state,
    // and a nested follow() must find sessionActive already set, or it would start a second sync.
    m_state.sessionActive = active;
    m_state.view = view;
    if (viewChanged || becameActive)
        emit changed();
    if (becameActive) {
        // Not awaited: the task runs to its first suspension and then continues by itself, so
        // sessionStarted() can arrive while the sync is still under way.
        syncAll();
        emit sessionStarted();
    }
}

// --- AppRoot ------------------------------------------------------------------------------------------

namespace {

// Asks before a sign-out drops changes that could not be sent.
QCoro::Task<bool> askToSignOut(QPointer<QWidget> parent, int unsent) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Sign out"), AuthStore::signOutQuestion(unsent),
                        QMessageBox::Yes | QMessageBox::No, parent);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Sign out anyway"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Stay signed in"));
    // Pressing Return keeps the user signed in; dropping the unsent changes takes a deliberate
    // click.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is deleted on close or along with its parent, so a Yes counts only while the box
    // still exists. In other cases the answer is false.
    QPointer<QMessageBox> guard(box);
    box->open();
    const int result = co_await qCoro(box, &QMessageBox::finished);
    co_return guard&& result == QMessageBox::Yes;
}

} // namespace

AppRoot::AppRoot(AppServices& services, UpdaterStore* updater, ScreenRegistry screens, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_updater(updater)
    , m_screens(std::move(screens))
    , m_model(new AppRootModel(services, updater, this)) {
    setObjectName(QStringLiteral("appRoot"));
    // A dashboard supplied by the caller wins. The registry must be complete before build() hands
    // it to a Workspace.
    if (!m_screens.contains(QStringLiteral("dashboard")))
        DashboardScreen::registerIn(m_screens, services);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (updater) {
        connect(updater, &UpdaterStore::changed, this, [this] {
            if (m_updater && m_updater->state().isModalOpen)
                updateDialog();
        });
        // The updater may have opened its notice before the connection above existed, and that
        // change would not be signalled again.
        if (updater->state().isModalOpen)
            updateDialog();
    }
    connect(m_model, &AppRootModel::changed, this, &AppRoot::render);
    // The auth store keeps this callback, so it captures a guarded pointer; the destructor also
    // takes the callback back.
    QPointer<QWidget> self(this);
    services.auth().setSignOutConfirmation([self](int unsent) { return askToSignOut(self, unsent); });
    // Connected after the model's own connection to the same signal, so follow() and the screen
    // swap run first and the notice opens over the new screen.
    connect(&services.auth(), &AuthStore::changed, this, &AppRoot::tellSessionNotKept);
    // The model starts out at Splash without emitting changed(), so the first screen has to be
    // built here.
    render();
}

AppRoot::~AppRoot() {
    m_services.auth().setSignOutConfirmation({});
}

// Once after a sign-in whose session the credential store would not keep.
void AppRoot::tellSessionNotKept() {
    const auto& text = m_services.auth().state().sessionNotKept;
    if (!text || !m_services.auth().state().isAuthenticated)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Session not saved"), *text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("sessionNotKeptNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // `text` refers into the auth state, so the box takes its copy before this call clears it.
    m_services.auth().clearSessionNotKept();
    box->open();
}

// Returns null when there is no updater. The dialog is kept and reused after the first call.
UpdateDialog* AppRoot::updateDialog() {
    if (!m_update && m_updater)
        m_update = new UpdateDialog(*m_updater, this);
    return m_update;
}

// Null while a different screen is shown, so callers have to check.
Workspace* AppRoot::workspace() const {
    return qobject_cast<Workspace*>(m_screen.data());
}

void AppRoot::start() {
    m_model->start();
    // After the splash's first paint, in the time the cache and the credential store take to answer.
    if (m_model->state().view == AppRootModel::View::Splash)
        QTimer::singleShot(0, this, &AppRoot::prebuildWorkspace);
}

void AppRoot::prebuildWorkspace() {
    if (m_prebuilt || m_model->state().view != AppRootModel::View::Splash)
        return;
    auto* workspace = buildWorkspace(true);
    workspace->hide();
    workspace->setGeometry(rect());
    // Style and layout now, so that showing it costs only the screen and the paint.
    workspace->ensurePolished();
    if (QLayout* l = workspace->layout())
        l->activate();
    m_prebuilt = workspace;
}

Workspace* AppRoot::buildWorkspace(bool holdScreens) {
    AppRootModel* model = m_model;
    auto* workspace = new Workspace(
        m_services.workspace(), m_screens,
        Workspace::Hooks{[model] { model->syncDown(); }, [model] { model->syncAll(); }, holdScreens}, this);
    workspace->setHeader(new Header(m_services, workspace));
    workspace->setFooter(new StatusFooter(m_services, m_updater, workspace));
    new ReplayHandover(m_services.queue(), workspace);
    return workspace;
}

QWidget* AppRoot::build(AppRootModel::View view) {
    switch (view) {
    case AppRootModel::View::Splash:
        return new SplashScreen(this);
    case AppRootModel::View::SignIn:
        return new SignInScreen(m_services.auth(), m_services.networkStatus(), this);
    case AppRootModel::View::PasswordChange:
        return new PasswordChangeScreen(m_services.auth(), this);
    case AppRootModel::View::Workspace:
        return buildWorkspace(false);
    }
    return nullptr;
}

void AppRoot::render() {
    const AppRootModel::View view = m_model->state().view;
    if (m_built && view == m_shown)
        return;
    m_built = true;
    m_shown = view;
    if (m_screen) {
        // The old screen may be the one whose handler brought us here: let that handler finish first.
        layout()->removeWidget(m_screen);
        m_screen->hide();
        m_screen->deleteLater();
    }
    if (m_prebuilt && view == AppRootModel::View::Workspace) {
        m_screen = m_prebuilt.data();
        m_prebuilt->tabContent()->setHeld(false);
    } else {
        m_screen = build(view);
    }
    if (m_prebuilt && view != AppRootModel::View::Splash) {
        if (m_prebuilt != m_screen)
            m_prebuilt->deleteLater(); // the session was not confirmed
        m_prebuilt.clear();
    }
    layout()->addWidget(m_screen);
    m_screen->show();
    static bool warmed = false;
    if (view == AppRootModel::View::Workspace && !std::exchange(warmed, true)) {
        // Well after the workspace's first paint, in slices.
        QTimer::singleShot(300, qApp, [] { warmTextCaches(); });
    }
    if (m_update && m_update->isOpen())
        QTimer::singleShot(0, m_update, &UpdateDialog::refreshBackdrop);
    emit screenChanged();
}

} // namespace zentrova
