#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;

// Adds the administration screens (notifications, complaints, inventory, school calendar, branches,
// activity log, ...) to the workspace's registry.
void registerAdminScreens(ScreenRegistry& registry, AppServices& services);

} // namespace zentrova
