#include "people/attendance_records.h"

#include "core/navigation.h"
#include "core/records/fields.h"
#include "core/writes/attendance.h"

#include <QJsonArray>

namespace zentrova::attendance {

namespace {

QString text(const QJsonObject& o, const char* key) {
    return records::textOf(o, key);
}

// An embedded record's `_id`, or the value itself when it is a bare id.
QString idOf(const QJsonValue& v) {
    if (v.isObject())
        return text(v.toObject(), "_id");
    // A missing, null or numeric value gives an empty id, which isRegisterOf() refuses to match.
    return v.isString() ? v.toString() : QString();
}

// Anything but an array under `data` reads as an empty list.
QJsonArray dataList(const QJsonValue& body) {
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    return data.isArray() ? data.toArray() : QJsonArray();
}

// Blank parts are dropped before joining, so "Ann", " " and "Lee" give "Ann Lee" with a single
// space.
QString personName(const QJsonObject& o) {
    QStringList parts;
    for (const char* key : {"firstName", "middleName", "lastName"}) {
        const QString part = text(o, key).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// A missing, non-numeric or fractional value gives 0, because toInt() converts only whole numbers.
int count(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toInt();
}

} // namespace

// Built once on first use and returned by reference. isStatus() searches this list, so a new
// status must be added here before a mark with it is accepted.
const QStringList& statuses() {
    static const QStringList all = {QLatin1String(kPresent), QLatin1String(kLate), QLatin1String(kAbsent),
                                    QLatin1String(kExcused)};
    return all;
}

// The comparison is exact, including case.
bool isStatus(const QString& status) {
    return statuses().contains(status);
}

// An unknown or empty status has no label.
QString statusLabel(const QString& status) {
    if (status == QLatin1String(kPresent))
        return QStringLiteral("Present");
    if (status == QLatin1String(kLate))
        return QStringLiteral("Late");
    if (status == QLatin1String(kAbsent))
        return QStringLiteral("Absent");
    if (status == QLatin1String(kExcused))
        return QStringLiteral("Excused");
    return {};
}

Tone statusTone(const QString& status) {
    if (status == QLatin1String(kPresent))
        return Tone::Good;
    if (status == QLatin1String(kLate))
        return Tone::Waiting;
    if (status == QLatin1String(kAbsent))
        return Tone::Bad;
    // Excused shares this tone with unmarked and unknown statuses.
    return Tone::Neutral;
}

// The staff type is lowercased before the lookup, so its case in the profile does not matter
// provided the role list is in lower case.
bool isManager(const QJsonObject& profile) {
    return nav::isUniversalDirector(profile) ||
           roles::administration().contains(profile.value(QLatin1String("staffType")).toString().toLower());
}

QList<ClassArm> managerClassesFrom(const QJsonValue& body) {
    return records::classListFrom(body.toObject().value(QLatin1String("data")));
}

// No groups are opened here; each entry is passed on as a class.
QList<ClassArm> assignedClassesFrom(const QJsonValue& body) {
    return records::classesFrom(dataList(body));
}

// Code "7" with subclass "B" gives "7 B"; without a subclass there is no trailing space.
QString classLabel(const ClassArm& arm) {
    return arm.subclass.isEmpty() ? arm.code : arm.code + QLatin1Char(' ') + arm.subclass;
}

// A missing register gives an empty, untaken sheet. The class may come as a bare id or as an
// embedded record.
RegisterSheet registerFrom(const QJsonValue& body) {
    const QJsonObject reg = body.toObject().value(QLatin1String("data")).toObject();
    RegisterSheet sheet;
    sheet.classId = idOf(reg.value(QLatin1String("class")));
    sheet.date = reg.value(QLatin1String("date")).toString();
    sheet.taken = reg.value(QLatin1String("taken")).toBool();
    for (const QJsonValue& v : reg.value(QLatin1String("students")).toArray()) {
        const QJsonObject s = v.toObject();
        RosterStudent student{text(s, "studentId"), text(s, "name"), text(s, "registrationNumber")};
        // Marks are keyed by student id, so an entry without one could not be marked or saved.
        if (student.studentId.isEmpty())
            continue;
        const QString status = text(s, "status");
        // An unknown or absent status leaves the student on the roster but unmarked, so
        // unmarkedCount() still counts them. The mark goes in before the student is moved into the
        // roster, while the id is still readable.
        if (isStatus(status))
            sheet.marks.insert(student.studentId, status);
        sheet.roster.append(std::move(student));
    }
    return sheet;
}

// Needs both class and day to match. An empty id is refused outright, so a body without a class
// cannot match an empty classId. The day is compared as text, so a value with a time after the
// date would not match.
bool isRegisterOf(const QJsonValue& body, const QString& classId, const QDate& date) {
    const QJsonValue reg = body.toObject().value(QLatin1String("data"));
    if (!reg.isObject())
        return false;
    const QJsonObject o = reg.toObject();
    const QString id = idOf(o.value(QLatin1String("class")));
    return !id.isEmpty() && id == classId && o.value(QLatin1String("date")).toString() == isoDate(date);
}

// Builds a roster from full student records when no matching register is cached. It carries no
// marks, so each student starts unmarked.
QList<RosterStudent> offlineRoster(const QJsonValue& studentsBody, const QString& classId) {
    QList<RosterStudent> roster;
    const QJsonArray list = records::topLevelList(studentsBody, QStringLiteral("students"));
    const QLatin1String active("active");
    for (const QJsonValue& v : list) {
        const QJsonObject s = v.toObject();
        bool enrolled = false;
        for (const QJsonValue& e : s.value(QLatin1String("enrollments")).toArray()) {
            const QJsonObject enrolment = e.toObject();
            // Class and status must match within the same enrolment; an active enrolment in
            // another class does not count.
            if (idOf(enrolment.value(QLatin1String("class"))) == classId &&
                enrolment.value(QLatin1String("status")).toString() == active) {
                enrolled = true;
                // Stopping at the first match is enough, as a student record is added once however
                // many of its enrolments match.
                break;
            }
        }
        // Student records keep the id under `_id` and the name in parts, unlike register entries,
        // so both are mapped here to the roster's form.
        if (enrolled)
            roster.append({text(s, "_id"), personName(s), text(s, "registrationNumber")});
    }
    return roster;
}

// Each entry becomes one row in the order received; absent counts read as 0.
QList<SummaryRow> summaryFrom(const QJsonValue& body) {
    const QJsonArray list =
        body.toObject().value(QLatin1String("data")).toObject().value(QLatin1String("students")).toArray();
    QList<SummaryRow> rows;
    rows.reserve(list.size());
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        SummaryRow row;
        row.studentId = text(o, "studentId");
        row.name = text(o, "name");
        row.registrationNumber = text(o, "registrationNumber");
        row.present = count(o, "present");
        row.late = count(o, "late");
        row.absent = count(o, "absent");
        row.excused = count(o, "excused");
        const QJsonValue rate = o.value(QLatin1String("attendanceRate"));
        // The rate is set only from a number. A null or missing one stays unset, which keeps "no
        // rate" apart from a true 0.
        if (rate.isDouble())
            row.attendanceRate = rate.toDouble();
        rows.append(row);
    }
    return rows;
}

// An unset rate shows as a dash. Fifteen significant digits keep a rate such as 66.6666667 whole,
// where the default of six would show 66.6667, and the 'g' format adds no trailing zeros.
QString rateText(const SummaryRow& row) {
    if (!row.attendanceRate)
        return QStringLiteral("\u2014");
    // Shown as given: 93.3 stays 93.3, 100 stays 100.
    return QString::number(*row.attendanceRate, 'g', 15) + QLatin1Char('%');
}

// Goes by the roster, not by the size of the marks: three students with marks for two of them give
// 1, whatever other ids the hash holds.
int unmarkedCount(const QList<RosterStudent>& roster, const QHash<QString, QString>& marks) {
    int left = 0;
    for (const RosterStudent& s : roster) {
        if (!marks.contains(s.studentId))
            ++left;
    }
    return left;
}

// Each comparison adds 0 or 1. Unmarked students fall in no group, so the four figures can add up
// to less than the roster: of five students, three present, one late and one unmarked give 3, 1, 0
// and 0.
QString statusLine(bool taken, const QList<RosterStudent>& roster, const QHash<QString, QString>& marks) {
    int p = 0, l = 0, a = 0, e = 0;
    for (const RosterStudent& s : roster) {
        const QString status = marks.value(s.studentId);
        p += status == QLatin1String(kPresent);
        l += status == QLatin1String(kLate);
        a += status == QLatin1String(kAbsent);
        e += status == QLatin1String(kExcused);
    }
    const QString head = taken ? QStringLiteral("Register already taken for this day.")
                               : QStringLiteral("Register not taken yet for this day.");
    return head + QStringLiteral(" \u00b7 %1 present \u00b7 %2 late \u00b7 %3 absent \u00b7 %4 excused")
                      .arg(p)
                      .arg(l)
                      .arg(a)
                      .arg(e);
}

QJsonObject saveBody(const QString& classId, const QDate& date, const QList<RosterStudent>& roster,
                     const QHash<QString, QString>& marks) {
    writes::Register r{classId, isoDate(date), {}};
    for (const RosterStudent& s : roster)
        r.records.append({s.studentId, marks.value(s.studentId)});
    return writes::registerJson(r);
}

// Gives year-month-day text, or an empty string for an invalid date. Requests, the save body and
// isRegisterOf() share it, so a change of format affects all three.
QString isoDate(const QDate& date) {
    return date.toString(Qt::ISODate);
}

QString title() {
    return QStringLiteral("Attendance");
}
QString subtitle() {
    return QStringLiteral("Take the daily class register and see attendance over time");
}
QString loadingClassesText() {
    return QStringLiteral("Loading classes\u2026");
}
QString loadingRegisterText() {
    return QStringLiteral("Loading register\u2026");
}
QString loadingSummaryText() {
    return QStringLiteral("Loading summary\u2026");
}
// The flag separates a manager, for whom no classes exist, from a teacher who has none assigned.
QString noClassesTitle(bool manager) {
    return manager ? QStringLiteral("No classes yet") : QStringLiteral("No class assigned");
}
QString noClassesText(bool manager) {
    return manager
               ? QStringLiteral("Create classes first.")
               : QStringLiteral("Only class teachers take attendance. Ask your admin officer to assign you "
                                "a class.");
}
QString selectClassTitle() {
    return QStringLiteral("Select a class");
}
QString selectClassText() {
    return QStringLiteral("Choose a class to take or view its register.");
}
QString noStudentsTitle() {
    return QStringLiteral("No students");
}
// Names both causes because an empty roster looks the same whether the class has no active
// students or the offline cache held none for it.
QString noStudentsText() {
    return QStringLiteral("There are no active students in this class (or none saved for offline use).");
}
QString noSummaryTitle() {
    return QStringLiteral("No attendance yet");
}
QString noSummaryText() {
    return QStringLiteral("Summaries appear once registers have been taken (needs to have been viewed online "
                          "once to work offline).");
}
QString unmarkedText(int left) {
    return QStringLiteral("Mark every student first (%1 left).").arg(left);
}
QString savedText() {
    return QStringLiteral("Attendance saved.");
}
// Shown when a write was accepted but not yet sent, so the user knows that the marks are kept.
QString queuedText() {
    return QStringLiteral("Saved on this computer. It will sync when you are back online.");
}
// A running save takes precedence over the taken flag, so the text shows progress for first saves
// and updates alike.
QString saveButtonText(bool taken, bool saving) {
    if (saving)
        return QStringLiteral("Saving\u2026");
    return taken ? QStringLiteral("Update register") : QStringLiteral("Save register");
}
// This and the failure texts below are handed to the message policy of the matching load or save
// in the model.
QString classesFailureText() {
    return QStringLiteral("Could not load classes.");
}
QString registerFailureText() {
    return QStringLiteral("Could not load the register.");
}
QString summaryFailureText() {
    return QStringLiteral("Could not load the summary.");
}
QString saveFailureText() {
    return QStringLiteral("Could not save attendance.");
}

} // namespace zentrova::attendance
