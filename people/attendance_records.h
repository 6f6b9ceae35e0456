#pragma once

#include "core/records/classes.h"
#include "shell/theme_tokens.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// One student of a register's roster.
struct RosterStudent {
    QString studentId;
    QString name;
    QString registrationNumber;

    bool operator==(const RosterStudent&) const = default;
};

// A register as the service answers it: the roster, the marks it already holds and whether it was taken.
struct RegisterSheet {
    QString classId;
    QString date;
    QList<RosterStudent> roster;
    QHash<QString, QString> marks;
    bool taken = false;
};

// One student's attendance over a range of days.
struct SummaryRow {
    QString studentId;
    QString name;
    QString registrationNumber;
    int present = 0;
    int late = 0;
    int absent = 0;
    int excused = 0;
    std::optional<double> attendanceRate; // as the service worked it out; none when nothing to rate
};

namespace attendance {

inline constexpr const char* kPresent = "present";
inline constexpr const char* kLate = "late";
inline constexpr const char* kAbsent = "absent";
inline constexpr const char* kExcused = "excused";

// The four statuses in the order the buttons show them.
const QStringList& statuses();
bool isStatus(const QString& status);
// "Present", "Late", "Absent", "Excused".
QString statusLabel(const QString& status);
Tone statusTone(const QString& status);

// Managers see every class: the universal director and the administration roles.
bool isManager(const QJsonObject& profile);

// The /class answer's `data.data` (else nothing), entries holding a `classes` list replaced by its entries.
QList<ClassArm> managerClassesFrom(const QJsonValue& body);
// The /attendance/my-classes answer's `data.data`, else nothing.
QList<ClassArm> assignedClassesFrom(const QJsonValue& body);
// "JSS 1 Gold", or the code alone for a class without an arm.
QString classLabel(const ClassArm& arm);

// The register in `data.data` of an answer.
RegisterSheet registerFrom(const QJsonValue& body);
// True when the answer's register is that of this class and day.
bool isRegisterOf(const QJsonValue& body, const QString& classId, const QDate& date);
// The roster built from a student list answer (its body's `students`): every student with an active
// enrolment in the class, in the list's order.
QList<RosterStudent> offlineRoster(const QJsonValue& studentsBody, const QString& classId);

// The rows of `data.data.students`, in the service's order.
QList<SummaryRow> summaryFrom(const QJsonValue& body);
// "93.3%", or "—" without a rate.
QString rateText(const SummaryRow& row);

int unmarkedCount(const QList<RosterStudent>& roster, const QHash<QString, QString>& marks);
// "Register already taken for this day. · 3 present · 1 late · 0 absent · 0 excused".
QString statusLine(bool taken, const QList<RosterStudent>& roster, const QHash<QString, QString>& marks);
// { classId, date, records: one { studentId, status } per roster student, in roster order }.
QJsonObject saveBody(const QString& classId, const QDate& date, const QList<RosterStudent>& roster,
                     const QHash<QString, QString>& marks);

QString isoDate(const QDate& date);

QString title();
QString subtitle();
QString loadingClassesText();
QString loadingRegisterText();
QString loadingSummaryText();
QString noClassesTitle(bool manager);
QString noClassesText(bool manager);
QString selectClassTitle();
QString selectClassText();
QString noStudentsTitle();
QString noStudentsText();
QString noSummaryTitle();
QString noSummaryText();
QString unmarkedText(int left);
QString savedText();
QString queuedText();
QString saveButtonText(bool taken, bool saving);
QString classesFailureText();
QString registerFailureText();
QString summaryFailureText();
QString saveFailureText();

} // namespace attendance

} // namespace zentrova
