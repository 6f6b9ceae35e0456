/*
 * Fills the screen registry: two screens get a factory built here, and two add themselves through
 * their own static function.
 */
#include "academic/register.h"

#include "academic/classes_screen.h"
#include "academic/periods_screen.h"
#include "academic/subjects_screen.h"
#include "academic/timetable_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

namespace {

// The factory keeps a pointer to the services, not a copy, so they must still exist whenever a
// screen is created.
template <typename Screen> ScreenRegistry::Factory factoryOf(AppServices& services) {
    AppServices* s = &services;
    return [s](const ScreenContext& context) -> QWidget* {
        return new Screen(*s, context.tabId, context.parent);
    };
}

} // namespace

void registerAcademicScreens(ScreenRegistry& registry, AppServices& services) {
    registry.add(QStringLiteral("session"), factoryOf<PeriodsScreen>(services)); // also `term` and `section`
    registry.add(QStringLiteral("classes"), factoryOf<ClassesScreen>(services));
    SubjectsScreen::registerIn(registry, services);
    TimetableScreen::registerIn(registry, services);
}

} // namespace zentrova
