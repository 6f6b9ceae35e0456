#include "assessment/register.h"

#include "assessment/results_screen.h"
#include "assessment/scoresheet_screen.h"
#include "core/navigation.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerAssessmentScreens(ScreenRegistry& registry, AppServices& services) {
    registry.add(QStringLiteral("results"), screenFactory<ResultsScreen>(services)); // also `assessment`
    // The same tabs with a subjectClassId.
    registry.add(QString::fromLatin1(nav::kScoreSheetScreen), screenFactory<ScoreSheetScreen>(services));
}

} // namespace zentrova
