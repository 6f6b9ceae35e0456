#pragma once

namespace zentrova::service {

class Server;

// One function per path family. A new family is a routes_<family>.cpp with its register function,
// declared here and called from registerAllRoutes.
void registerAuthRoutes(Server& server); // /staff/login, /staff/refresh-access-token, /staff/update-password
void registerSchoolRoutes(
    Server& server); // /test, /schools/..., /school-settings, /exam-settings, /staff/last-term-session
void registerAcademicRoutes(Server& server);     // /session, /term, /section
void registerClassRoutes(Server& server);        // /class, /teacherClass
void registerSubjectRoutes(Server& server);      // /subject, /subject-class
void registerTimetableRoutes(Server& server);    // /timetable
void registerStudentRoutes(Server& server);      // /student
void registerStaffRoutes(Server& server);        // /staff
void registerAttendanceRoutes(Server& server);   // /attendance
void registerResultRoutes(Server& server);       // /result
void registerScoreSheetRoutes(Server& server);   // /result/get-assignment, /result/add-assignment
void registerFeeRoutes(Server& server);          // /schoolfees, /payment
void registerExpenseRoutes(Server& server);      // /expenses
void registerInventoryRoutes(Server& server);    // /inventory
void registerCalendarRoutes(Server& server);     // /calendar
void registerNotificationRoutes(Server& server); // /notification
void registerComplaintRoutes(Server& server);    // /complain
void registerAdmissionRoutes(Server& server);    // /application, /admission
void registerSettingsRoutes(
    Server& server); // /upload, school record writes, bank details, exam and school settings

void registerAllRoutes(Server& server);

} // namespace zentrova::service
