#pragma once

#include "shell/workspace/screen_registry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace zentrova {

class AppServices;
class UpdateDialog;
class UpdaterStore;
class Workspace;

// Start-up and the choice of the top-level screen: the splash until the offline cache is loaded and the
// session restore has finished, then the sign-in screen, the password-change screen or the workspace.
// Each time a session becomes usable (restored, signed in, or after the password change) the offline
// queue is replayed and then the school data is synced down.
class AppRootModel : public QObject {
    Q_OBJECT
public:
    enum class View { Splash, SignIn, PasswordChange, Workspace };
    Q_ENUM(View)

    struct State {
        bool started = false;
        bool cacheLoaded = false;
        View view = View::Splash;
        bool sessionActive = false; // signed in without a pending password change
    };

    // `updater` may be null (no self-update in this process).
    AppRootModel(AppServices& services, UpdaterStore* updater, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Once per process: the silent update check and the connectivity monitor start, the offline cache
    // loads (a failure is ignored), then the session is restored. Later calls return at once.
    QCoro::Task<> start();
    // Replays the queue, then syncs down; failures are logged, never raised.
    QCoro::Task<> syncAll();
    QCoro::Task<> syncDown();

    static View viewFor(bool cacheLoaded, bool authReady, bool authenticated, bool passwordUpdateRequired);
    static QString viewName(View view); // "splash", "sign-in", "password-change", "workspace"

signals:
    void changed();
    // A session became usable and its queue replay and sync-down were started.
    void sessionStarted();

private:
    void follow();

    AppServices& m_services;
    QPointer<UpdaterStore> m_updater;
    State m_state;
};

// Shows the model's top-level screen and the update notice over whichever it is.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    // `screens` gets the dashboard when it has no screen for it. `updater` may be null.
    AppRoot(AppServices& services, UpdaterStore* updater, ScreenRegistry screens = {},
            QWidget* parent = nullptr);
    ~AppRoot() override;

    AppRootModel& model() const { return *m_model; }
    AppServices& services() const { return m_services; }
    // The screen shown now: SplashScreen, SignInScreen, PasswordChangeScreen or Workspace.
    QWidget* currentScreen() const { return m_screen; }
    Workspace* workspace() const;
    // Built on first use: most runs never show it.
    UpdateDialog* updateDialog();

    // Starts the model (see AppRootModel::start).
    void start();

signals:
    // A different screen is shown.
    void screenChanged();

private:
    void tellSessionNotKept();
    void render();
    QWidget* build(AppRootModel::View view);
    void prebuildWorkspace();
    Workspace* buildWorkspace(bool holdScreens);

    AppServices& m_services;
    UpdaterStore* m_updater;
    ScreenRegistry m_screens;
    AppRootModel* m_model;
    QPointer<QWidget> m_screen;
    // Made while the credential store answers, hidden and without screens; shown if the session is
    // confirmed, thrown away otherwise.
    QPointer<Workspace> m_prebuilt;
    AppRootModel::View m_shown = AppRootModel::View::Splash;
    bool m_built = false;
    UpdateDialog* m_update = nullptr;
};

} // namespace zentrova
