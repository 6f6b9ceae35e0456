#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;

// Adds the academic screens (sessions, terms and sections; classes; ...) to the workspace's registry.
void registerAcademicScreens(ScreenRegistry& registry, AppServices& services);

} // namespace zentrova
