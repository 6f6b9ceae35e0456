#include "admin/register.h"

#include "admin/complaint_screen.h"
#include "admin/notification_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerAdminScreens(ScreenRegistry& registry, AppServices& services) {
    registry.add(QStringLiteral("notifications"), screenFactory<NotificationScreen>(services));
    registry.add(QStringLiteral("complain"), screenFactory<ComplaintScreen>(services));
}

} // namespace zentrova
