#include "routes.h"

namespace zentrova::service {

void registerAllRoutes(Server& server) {
    registerAuthRoutes(server);
    registerSchoolRoutes(server);
    registerAcademicRoutes(server);
    registerClassRoutes(server);
    registerSubjectRoutes(server);
    registerTimetableRoutes(server);
    registerStudentRoutes(server);
    registerStaffRoutes(server);
    registerAttendanceRoutes(server);
    registerResultRoutes(server);
    registerScoreSheetRoutes(server);
    registerFeeRoutes(server);
    registerExpenseRoutes(server);
    registerInventoryRoutes(server);
    registerCalendarRoutes(server);
    registerNotificationRoutes(server);
    registerComplaintRoutes(server);
    registerAdmissionRoutes(server);
    registerSettingsRoutes(server);
}

} // namespace zentrova::service
