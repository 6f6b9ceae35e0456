#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;
class UpdaterStore;

// Adds the administration screens (settings, ...) to the workspace's registry. The settings screen drives
// `updater` on its App Updates tab (none: that tab only tells).
void registerAdminScreens(ScreenRegistry& registry, AppServices& services, UpdaterStore* updater = nullptr);

} // namespace zentrova
