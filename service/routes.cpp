#include "routes.h"

namespace zentrova::service {

void registerAllRoutes(Server& server) {
    registerAuthRoutes(server);
    registerSchoolRoutes(server);
    registerSettingsRoutes(server); // before /staff/:id, which would take /staff/upload-profile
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
    registerBranchRoutes(server);
    registerActivityRoutes(server);
    registerNotificationRoutes(server);
    registerComplaintRoutes(server);
    registerAdmissionRoutes(server);
    registerSettingsRoutes(server);
}

} // namespace zentrova::service
