#include "admin/register.h"

#include "admin/activity_screen.h"
#include "admin/branches_screen.h"
#include "admin/calendar_screen.h"
#include "admin/complaint_screen.h"
#include "admin/inventory_screen.h"
#include "admin/notification_screen.h"
#include "admin/settings_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerAdminScreens(ScreenRegistry& registry, AppServices& services, UpdaterStore* updater) {
    registry.add(QStringLiteral("notifications"), screenFactory<NotificationScreen>(services));
    registry.add(QStringLiteral("complain"), screenFactory<ComplaintScreen>(services));
    registry.add(QStringLiteral("inventory"), screenFactory<InventoryScreen>(services));
    registry.add(QStringLiteral("calendar"), screenFactory<CalendarScreen>(services));
    registry.add(QStringLiteral("branches"), screenFactory<BranchesScreen>(services));
    registry.add(QStringLiteral("activity_log"), screenFactory<ActivityScreen>(services));
    // The App Updates tab drives the window's one updater.
    AppServices* s = &services;
    registry.add(QStringLiteral("settings"), [s, updater](const ScreenContext& context) -> QWidget* {
        return new SettingsScreen(*s, updater, context.parent);
    });
}

} // namespace zentrova
