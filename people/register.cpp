/*
 * Registers a factory for each people screen under a string key. A screen is built when its
 * factory is called, with the tab id and parent taken from the context. The factories keep a
 * pointer to services, so that object must outlive every later call to them.
 */
#include "people/register.h"

#include "people/admissions_screen.h"
#include "people/attendance_screen.h"
#include "people/staff_screen.h"
#include "people/students_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerPeopleScreens(ScreenRegistry& registry, AppServices& services) {
    AppServices* s = &services;
    registry.add(QStringLiteral("students"), [s](const ScreenContext& context) -> QWidget* {
        return new StudentsScreen(*s, context.tabId, context.parent);
    });
    registry.add(QStringLiteral("attendance"), [s](const ScreenContext& c) -> QWidget* {
        return new AttendanceScreen(*s, c.tabId, c.parent);
    });
    registry.add(QStringLiteral("admission"), [s](const ScreenContext& c) -> QWidget* {
        return new AdmissionsScreen(*s, c.tabId, c.parent);
    });
    registry.add(QStringLiteral("staffs"),
                 [s](const ScreenContext& c) -> QWidget* { return new StaffScreen(*s, c.tabId, c.parent); });
}

} // namespace zentrova
