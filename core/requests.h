#pragma once

#include "core/api_request.h"

#include <QString>

#include <optional>

namespace zentrova::requests {

// The lists the screens and the sync-down read, each defined once: the sync-down pre-fetches exactly the
// request a screen later sends, so the offline cache answers it by key.
ApiRequest sessions();            // /session?limit=100
ApiRequest terms();               // /term?limit=100
ApiRequest sections();            // /section?limit=100
ApiRequest classes();             // /class?limit=200
ApiRequest subjects();            // /subject?limit=200
ApiRequest students();            // /student?limit=500
ApiRequest subjectClasses();      // /subject-class/get?limit=200
ApiRequest notifications();       // /notification?limit=100
ApiRequest schoolComplaints();    // /complain/school
ApiRequest schoolSettings();      // /school-settings
ApiRequest examSettings();        // /exam-settings
ApiRequest myAttendanceClasses(); // /attendance/my-classes
ApiRequest staff();               // /staff?limit=300
ApiRequest teachers();            // /staff?staffType=teacher&limit=200 (form-master pickers)
ApiRequest results();             // /result/results?limit=200
ApiRequest schoolFees();          // /schoolfees?limit=100
ApiRequest feeTransactions();     // /payment/get-all-school-fees-transaction?limit=200
ApiRequest expenses();            // /expenses?limit=200
ApiRequest inventory();           // /inventory?limit=500
ApiRequest calendar();            // /calendar
// Lists the service pages itself: one page with its own query (`params` in the screen's order).
ApiRequest branchesPage(QueryParams params);    // /branches?page&limit[&q]
ApiRequest activityLogPage(QueryParams params); // /activity-logs/school?page&limit[&module][&status]

// Reads of one screen, by what they name.
ApiRequest formMasterHistory();                          // /teacherClass/history
ApiRequest admissionCycles();                            // /application?limit=100
ApiRequest applications(const QString& cycleId);         // /admission?applicationId=&limit=200
ApiRequest teacherAssignments(const QString& teacherId); // /subject-class/get?teacher=&limit=200
ApiRequest sectionSubjects(const QString& sectionId);    // /subject?section=&limit=200
ApiRequest timetable(const QString& session, const QString& term, const QString& classArm,
                     const QString& section);             // /timetable/get
ApiRequest scoreSheet(const QString& subjectClassId);     // /result/get-assignment?subjectClass=
ApiRequest feeReceipt(const QString& paymentId);          // /payment/receipt/{id}
ApiRequest paymentVerification(const QString& reference); // /payment/verify-paystack-payment
ApiRequest attendanceRegister(const QString& classId, const QString& date); // /attendance/register; ISO date
ApiRequest attendanceSummary(const QString& classId, const QString& from, const QString& to);
ApiRequest ownProfile();  // /staff/me
ApiRequest ownSchool();   // /schools/director/school
ApiRequest bankDetails(); // /school-bank-details

// The lists read across every page their answers announce (core/list_pages.h): the body member that holds
// their records (empty: the envelope's data); none for any other request.
std::optional<QString> everyPageMember(const ApiRequest& request);

} // namespace zentrova::requests
