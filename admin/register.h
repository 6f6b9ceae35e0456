#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;
class UpdaterStore;

// Adds the administration screens (settings, notifications, complaints, inventory, school calendar,
// branches, activity log) to the workspace's registry. The settings screen drives
// `updater` on its App Updates tab (none: that tab only tells).
void registerAdminScreens(ScreenRegistry& registry, AppServices& services, UpdaterStore* updater = nullptr);

} // namespace zentrova
