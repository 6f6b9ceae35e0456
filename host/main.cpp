#include "build_config.h"
#include "core/app_services.h"
#include "core/network_status.h"
#include "core/updater_store.h"
#include "host/host_app.h"
#include "host/update_installer_impl.h"
#include "shell/root/app_root.h"
#include "shell/root/test_automation.h"
#include "shell/theme.h"

#include <QApplication>
#include <QUrl>

// Each subsystem that has screens offers <area>/register.h; the program links the areas that exist.
#if __has_include("academic/register.h")
#include "academic/register.h"
#define ZENTROVA_HAS_ACADEMIC 1
#endif

namespace {

using namespace zentrova;

// The services, the self-update and the interface root; the root owns the rest, so everything goes with
// the window, before the application object.
QWidget* buildInterface(HostApp& host) {
    const AppConfig& config = host.config();
    auto* services =
        new AppServices(AppServicesOptions::fromConfig(config), host.transport(), host.commands());
    auto* installer =
        new HostUpdateInstaller(QUrl(config.updateFeedUrl), QCoreApplication::applicationFilePath(),
                                QByteArray(build::updatePublicKey), QString::fromUtf8(build::version));
    auto* updater =
        new UpdaterStore(installer, [services] { return services->networkStatus().isConnected(); });

    ScreenRegistry screens;
#ifdef ZENTROVA_HAS_ACADEMIC
    registerAcademicScreens(screens, *services);
#endif
    auto* root = new AppRoot(*services, updater, std::move(screens));
    services->setParent(root);
    installer->setParent(root);
    updater->setParent(root);
    TestAutomation::installFromEnvironment(*root);
    root->start();
    return root;
}

} // namespace

int main(int argc, char** argv) {
    HostHooks hooks;
    hooks.beforeWindow = [](QApplication& app) {
        Theme::apply(app);
    };
    hooks.content = buildInterface;
    return runHostApplication(argc, argv, std::move(hooks));
}
