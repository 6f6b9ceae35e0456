#include "assessment/register.h"

#include "assessment/results_screen.h"
#include "assessment/scoresheet_screen.h"

namespace zentrova {

void registerAssessmentScreens(ScreenRegistry& registry, AppServices& services) {
    ResultsScreen::registerIn(registry, services);    // `results` and `assessment`
    ScoreSheetScreen::registerIn(registry, services); // the same tabs with a subjectClassId
}

} // namespace zentrova
