#pragma once

namespace zentrova {

class AppServices;
class ScreenRegistry;

// Adds the assessment screens (the results list and the score sheet of the results tabs) to the registry.
void registerAssessmentScreens(ScreenRegistry& registry, AppServices& services);

} // namespace zentrova
