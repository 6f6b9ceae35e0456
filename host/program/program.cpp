#include "host/program/program.h"

#include "build_config.h"
#include "core/app_services.h"
#include "core/network_status.h"
#include "core/updater_store.h"
#include "core/workspace_store.h"
#include "host/host_app.h"
#include "host/orderly_quit.h"
#include "host/package_install.h"
#include "host/update_installer_impl.h"
#include "shell/root/app_root.h"
#include "shell/root/test_automation.h"
#include "shell/theme.h"

#include <QApplication>
#include <QSessionManager>
#include <QUrl>

// Each subsystem that has screens offers <area>/register.h; the program links the areas that exist.
#if __has_include("academic/register.h")
#include "academic/register.h"
#define ZENTROVA_HAS_ACADEMIC 1
#endif
#if __has_include("assessment/register.h")
#include "assessment/register.h"
#define ZENTROVA_HAS_ASSESSMENT 1
#endif
#if __has_include("people/register.h")
#include "people/register.h"
#define ZENTROVA_HAS_PEOPLE 1
#endif
#if __has_include("admin/register.h")
#include "admin/register.h"
#define ZENTROVA_HAS_ADMIN 1
#endif
#if __has_include("finance/register.h")
#include "finance/register.h"
#define ZENTROVA_HAS_FINANCE 1
#endif
#if __has_include("admin/register.h")
#include "admin/register.h"
#define ZENTROVA_HAS_ADMIN 1
#endif

namespace zentrova {

namespace {

// The services first: the stored session starts loading from the credential store while fonts, theme and
// interface are built.
AppServices* buildServices(HostApp& host, const ProgramHooks& hooks) {
    AppServicesOptions options = AppServicesOptions::fromConfig(host.config());
    options.prefetchSession = true;
    auto* services = new AppServices(std::move(options), host.transport(), host.commands());
    if (hooks.servicesBuilt)
        hooks.servicesBuilt(*services);
    return services;
}

// Closing the window, SIGTERM and the session's log-out let a write in flight finish and record its answer.
void installOrderlyQuit(HostApp& host, AppServices& services, QObject* owner) {
    auto* quit = new OrderlyQuit(
        services.queue(), &host.window(), [] { QCoreApplication::quit(); }, owner);
    host.window().setCloseGuard([quit = QPointer<OrderlyQuit>(quit)] { return !quit || quit->allowClose(); });
    AppServices* s = &services;
    quit->setUnsavedWorkCheck([s] { return s->workspace().hasUnsavedWork(); },
                              [s] { return s->workspace().confirmDiscardAll(); });
    installTerminationHandler(quit, [quit] { quit->request(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, quit,
                     [quit](QSessionManager&) { quit->request(); });
    // Quitting by another way: at least nothing new is sent while the program comes down.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, quit, [quit] { quit->request(); });
}

// The self-update and the interface root; the root owns the rest, so everything goes with the window,
// before the application object.
QWidget* buildInterface(HostApp& host, AppServices* services, const ProgramHooks& hooks) {
    const AppConfig& config = host.config();
    UpdateInstallerOptions installOptions;
    installOptions.packageManagerNote = packageManagerNote(QCoreApplication::applicationFilePath());
    auto* installer = new HostUpdateInstaller(
        QUrl(config.updateFeedUrl), QCoreApplication::applicationFilePath(),
        QByteArray(build::updatePublicKey), QString::fromUtf8(build::version), installOptions);
    auto* updater =
        new UpdaterStore(installer, [services] { return services->networkStatus().isConnected(); });
    if (!config.updatesDisabledReason.isEmpty())
        updater->disable(config.updatesDisabledReason);
    if (!installOptions.packageManagerNote.isEmpty())
        updater->deferInstallTo(installOptions.packageManagerNote);

    ScreenRegistry screens;
#ifdef ZENTROVA_HAS_ACADEMIC
    registerAcademicScreens(screens, *services);
#endif
#ifdef ZENTROVA_HAS_PEOPLE
    registerPeopleScreens(screens, *services);
#endif
#ifdef ZENTROVA_HAS_FINANCE
    registerFinanceScreens(screens, *services);
#endif
#ifdef ZENTROVA_HAS_ASSESSMENT
    registerAssessmentScreens(screens, *services);
#endif
#ifdef ZENTROVA_HAS_ADMIN
    registerAdminScreens(screens, *services, updater);
#endif
    auto* root = new AppRoot(*services, updater, std::move(screens));
    services->setParent(root);
    installer->setParent(root);
    updater->setParent(root);
    TestAutomation::installFromEnvironment(*root);
    installOrderlyQuit(host, *services, root);
    if (hooks.rootBuilt)
        hooks.rootBuilt(*root);
    root->start();
    return root;
}

} // namespace

int runProgram(int argc, char** argv, ProgramHooks hooks) {
    AppServices* services = nullptr;
    HostHooks host;
    host.afterHost = [&hooks, &services](HostApp& app) {
        services = buildServices(app, hooks);
    };
    host.afterApplication = [&hooks](QApplication& app) {
        if (hooks.applicationBuilt)
            hooks.applicationBuilt(app);
    };
    host.splashBackground = [] {
        return Theme::tokens(Theme::schemeOf(QGuiApplication::palette())).bg;
    };
    host.beforeWindow = [](QApplication& app) {
        Theme::apply(app);
    };
    host.content = [&hooks, &services](HostApp& app) {
        return buildInterface(app, services, hooks);
    };
    return runHostApplication(argc, argv, std::move(host));
}

} // namespace zentrova
