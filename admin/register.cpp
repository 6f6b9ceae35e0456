#include "admin/register.h"

#include "admin/complaint_screen.h"
#include "admin/notification_screen.h"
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
    registry.add(QStringLiteral("notifications"), factoryOf<NotificationScreen>(services));
    registry.add(QStringLiteral("complain"), factoryOf<ComplaintScreen>(services));
}

} // namespace zentrova
