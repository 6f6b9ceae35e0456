/*
 * Ties the finance tab names to factories that build a new screen, under the parent given in the
 * context, each time they are called.
 */
#include "finance/register.h"

#include "finance/expense_screen.h"
#include "finance/fees_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerFinanceScreens(ScreenRegistry& registry, AppServices& services) {
    // The factories keep this pointer, so the services must outlive any later call to them.
    AppServices* s = &services;
    registry.add(QStringLiteral("expenses"), [s](const ScreenContext& context) -> QWidget* {
        return new ExpenseScreen(*s, context.tabId, context.parent);
    });
    // Also `payments`: both tabs share the screen.
    registry.add(QStringLiteral("schoolfees"), [s](const ScreenContext& context) -> QWidget* {
        return new FeesScreen(*s, context.tabId, context.parent);
    });
}

} // namespace zentrova
