#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;

// Adds the finance screens (school fees and payments, expenses) to the workspace's registry.
void registerFinanceScreens(ScreenRegistry& registry, AppServices& services);

} // namespace zentrova
