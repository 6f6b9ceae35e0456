#include "admin/register.h"

#include "admin/settings_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerAdminScreens(ScreenRegistry& registry, AppServices& services, UpdaterStore* updater) {
    SettingsScreen::registerIn(registry, services, updater);
}

} // namespace zentrova
