#include "people/register.h"

#include "people/admissions_screen.h"
#include "people/attendance_screen.h"
#include "people/staff_screen.h"
#include "people/students_screen.h"
#include "shell/workspace/screen_registry.h"

namespace zentrova {

void registerPeopleScreens(ScreenRegistry& registry, AppServices& services) {
    registry.add(QStringLiteral("students"), screenFactory<StudentsScreen>(services));
    registry.add(QStringLiteral("attendance"), screenFactory<AttendanceScreen>(services));
    registry.add(QStringLiteral("admission"), screenFactory<AdmissionsScreen>(services));
    registry.add(QStringLiteral("staffs"), screenFactory<StaffScreen>(services));
}

} // namespace zentrova
