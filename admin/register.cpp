#include "admin/register.h"

// inventory, calendar, branches, activity log
#include "admin/activity_screen.h"
#include "admin/branches_screen.h"
#include "admin/calendar_screen.h"
#include "admin/inventory_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

namespace {

template <typename Screen> ScreenRegistry::Factory factoryOf(AppServices& services) {
    AppServices* s = &services;
    return [s](const ScreenContext& context) -> QWidget* {
        return new Screen(*s, context.tabId, context.parent);
    };
}

} // namespace

void registerAdminScreens(ScreenRegistry& registry, AppServices& services) {
    // inventory, calendar, branches, activity log
    registry.add(QStringLiteral("inventory"), factoryOf<InventoryScreen>(services));
    registry.add(QStringLiteral("calendar"), factoryOf<CalendarScreen>(services));
    registry.add(QStringLiteral("branches"), factoryOf<BranchesScreen>(services));
    registry.add(QStringLiteral("activity_log"), factoryOf<ActivityScreen>(services));
}

} // namespace zentrova
