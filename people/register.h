#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;

// Adds the people screens (the students directory, ...) to the workspace's registry.
void registerPeopleScreens(ScreenRegistry& registry, AppServices& services);

} // namespace zentrova
