#pragma once

#include <QString>

// The document collections of the service. A record refers to another by its id in a member named
// after it (`classId`, `sessionId`, ...); answers embed the referenced records.
namespace zentrova::service::collections {

inline const QString Schools = QStringLiteral("schools");
inline const QString SchoolSettings = QStringLiteral("schoolSettings");
inline const QString ExamSettings = QStringLiteral("examSettings");
inline const QString Staff = QStringLiteral("staff");
inline const QString Sessions = QStringLiteral("sessions");
inline const QString Terms = QStringLiteral("terms");
inline const QString Sections = QStringLiteral("sections");
inline const QString Classes = QStringLiteral("classes");
inline const QString FormMasters = QStringLiteral("formMasters");
inline const QString Subjects = QStringLiteral("subjects");
inline const QString SubjectClasses = QStringLiteral("subjectClasses");
inline const QString Timetables = QStringLiteral("timetables");
inline const QString Students = QStringLiteral("students");
inline const QString Results = QStringLiteral("results");
inline const QString SchoolFees = QStringLiteral("schoolFees");
inline const QString Payments = QStringLiteral("payments");
inline const QString PaystackReferences = QStringLiteral("paystackReferences"); // scripted outcomes
inline const QString Expenses = QStringLiteral("expenses");
inline const QString Inventory = QStringLiteral("inventory");
inline const QString Calendar = QStringLiteral("calendar");
inline const QString Notifications = QStringLiteral("notifications");
inline const QString Complaints = QStringLiteral("complaints");
inline const QString Applications = QStringLiteral("applications"); // admission cycles
inline const QString Admissions = QStringLiteral("admissions");     // applications to a cycle
inline const QString BankDetails = QStringLiteral("bankDetails");

} // namespace zentrova::service::collections
