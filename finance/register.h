#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;

// Adds the finance screens (school fees and payments; ...) to the workspace's registry.
void registerFinanceScreens(ScreenRegistry& registry, AppServices& services);

} // namespace zentrova
