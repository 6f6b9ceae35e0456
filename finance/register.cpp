#include "finance/register.h"

#include "finance/expense_screen.h"
#include "finance/fees_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerFinanceScreens(ScreenRegistry& registry, AppServices& services) {
    registry.add(QStringLiteral("expenses"), screenFactory<ExpenseScreen>(services));
    registry.add(QStringLiteral("schoolfees"), screenFactory<FeesScreen>(services)); // also `payments`
}

} // namespace zentrova
