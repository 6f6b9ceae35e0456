#include "academic/register.h"

#include "academic/classes_screen.h"
#include "academic/periods_screen.h"
#include "academic/subjects_screen.h"
#include "academic/timetable_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerAcademicScreens(ScreenRegistry& registry, AppServices& services) {
    registry.add(QStringLiteral("session"),
                 screenFactory<PeriodsScreen>(services)); // also `term` and `section`
    registry.add(QStringLiteral("classes"), screenFactory<ClassesScreen>(services));
    registry.add(QStringLiteral("subjects"), screenFactory<SubjectsScreen>(services));
    registry.add(QStringLiteral("timetable"), screenFactory<TimetableScreen>(services));
}

} // namespace zentrova
