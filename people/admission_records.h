#pragma once

#include "shell/theme_tokens.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// An admission cycle: a window in which parents apply online through the service's public portal.
struct AdmissionCycle {
    QString id;
    QString title;
    QString description;
    QString sessionName; // empty unless the session came as a record
    double applicationFee = 0;
    QString startDate;
    QString endDate;
    std::optional<qint64> maxApplications;
    qint64 currentApplications = 0;
    QString status; // open, draft, or a closed state

    bool isOpen() const { return status == QLatin1String("open"); }
    bool isDraft() const { return status == QLatin1String("draft"); }
    bool operator==(const AdmissionCycle&) const = default;
};

// One application to a cycle.
struct AdmissionApplication {
    QString id;
    QString trackingId;
    QString childFullName;
    QString gender;
    QString classToBeEnrolled;
    QString dateOfBirth;
    QString previousSchool;
    QString address;
    QString parentFullName;
    QString parentPhone;
    QString parentEmail;
    QString paymentStatus;
    QString applicationStatus;
    QString reviewNotes;

    bool isApproved() const { return applicationStatus == QLatin1String("approved"); }
    bool isRejected() const { return applicationStatus == QLatin1String("rejected"); }
    bool operator==(const AdmissionApplication&) const = default;
};

namespace admissions {

inline constexpr const char* kAll = "all";
inline constexpr const char* kApproved = "approved";
inline constexpr const char* kRejected = "rejected";

AdmissionCycle cycleFromJson(const QJsonObject& record);
QList<AdmissionCycle> cyclesFrom(const QJsonArray& list);
AdmissionApplication applicationFromJson(const QJsonObject& record);
QList<AdmissionApplication> applicationsFrom(const QJsonArray& list);

// The cycles table's cells.
QString sessionText(const AdmissionCycle& c);      // the session's name, else "—"
QString feeText(const AdmissionCycle& c);          // ₦15,000
QString periodText(const AdmissionCycle& c);       // 2026-11-02 to 2027-03-31
QString applicationsText(const AdmissionCycle& c); // 12, or 12 / 50 with a cap
QString portalStatusText(const AdmissionCycle& c); // Open
Tone portalTone(const AdmissionCycle& c);

// A cycle's row actions: "view" always; "close" for an open cycle, "reopen" for any other but a draft.
inline constexpr const char* kViewAction = "view";
inline constexpr const char* kCloseAction = "close";
inline constexpr const char* kReopenAction = "reopen";
QStringList cycleActions(const AdmissionCycle& c);

// The application statuses in filter order, with their labels and badges.
struct StatusInfo {
    QString key;
    QString label;
    Tone tone;
    QString mark; // "clock", "check", "x" or none
};
const QList<StatusInfo>& statuses();
QString statusLabel(const QString& key); // the key itself when it is none of the table
Tone statusTone(const QString& key);
QString statusMark(const QString& key);
QString paymentText(const AdmissionApplication& a);
QString genderText(const AdmissionApplication& a); // "female" -> "Female"; "—" when missing
Tone paymentTone(const AdmissionApplication& a);

// Listed when the lower-cased search is part of the candidate's name, tracking number or parent's name, and
// the filter is "all" (or empty) or the status key.
bool keeps(const AdmissionApplication& a, const QString& search, const QString& statusFilter);
QList<AdmissionApplication> filtered(const QList<AdmissionApplication>& list, const QString& search,
                                     const QString& statusFilter);

// What the dossier offers for an application.
struct DossierButtons {
    bool approve = false;
    bool decline = false;
    bool letter = false;
    bool operator==(const DossierButtons&) const = default;
};
DossierButtons dossierButtons(const AdmissionApplication& a);

// A decline needs a reason that is more than spaces.
bool reasonGiven(const QString& reason);

// The letter's heading: the signed-in user's own school record's name, else the school context's, else
// "Zentrova Academy".
QString letterSchoolName(const std::optional<QJsonObject>& user, const std::optional<QJsonObject>& school);

// Date part of a service date, or `missing` when there is none.
QString datePart(const QString& value, const QString& missing);

QString approvalNote();
QString cyclesButtonText(int count);
QString applicantsButtonText(int count);

} // namespace admissions

} // namespace zentrova
