// Attendance registers: one per class arm and UTC day, read, replaced whole, and summed over a range.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "routes.h"
#include "server.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace zentrova::service {

namespace {

// Stored registers: { classId, date, records: [{ studentId, status }], takenById }.
const QString kRegisters = QStringLiteral("attendanceRegisters");

// Absent and non-string fields come back empty, so a malformed document simply fails the
// comparisons made on it instead of raising an error.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Spelled in lower case to match what putRegister stores. getSummary counts these four names one
// by one, so a status added here would be saved but left out of the totals until Counts and its
// tallies are extended too.
const QStringList& statuses() {
    static const QStringList all = {QStringLiteral("present"), QStringLiteral("late"),
                                    QStringLiteral("absent"), QStringLiteral("excused")};
    return all;
}

// Registers are filed under the UTC day, as the client writes them.
QDate todayUtc() {
    // The local date would differ around midnight: at 23:30 UTC a server one hour ahead is already
    // on the next day, and would let a register be taken for it.
    return QDateTime::currentDateTimeUtc().date();
}

// Decides who may handle any arm's register. The staff type is lowered first, so the names listed
// must be lower case. The examination officer, who may manage admissions, is not among them.
bool isManager(const Call& call) {
    const QJsonObject& staff = call.staff();
    if (staff.value(QLatin1String("isUniversalDirector")).toBool())
        return true;
    static const QStringList managers = {QStringLiteral("director"), QStringLiteral("principal"),
                                         QStringLiteral("head-master"), QStringLiteral("head-mistress"),
                                         QStringLiteral("admin-officer")};
    return managers.contains(str(staff, "staffType").toLower());
}

// The class arm named by `classId`, checked for the caller: managers take any register, everyone else only
// those of the arms they are the current form master of. Returns a refusal, or none.
std::optional<Reply> checkClass(Call& call, const QString& classId) {
    // The answers are ordered: 400 for no id, 404 for an unknown class, and 403 only once the
    // class is known to exist.
    if (classId.isEmpty())
        return Reply::refuse(400, QStringLiteral("classId is required."));
    if (!call.find(collections::Classes, classId))
        return Reply::refuse(404, QStringLiteral("Class not found."));
    // The manager test comes first, so the form masters are looked up only for staff whose access
    // depends on them.
    if (!isManager(call) && Embeds(call).formMasters().value(classId) != call.staffId())
        return Reply::refuse(403,
                             QStringLiteral("Only the class teacher of this class can take its register."));
    return std::nullopt;
}

// The name goes into the refusal so the caller learns which parameter was wrong. Passing this
// check is also what allows dates to be compared as plain text elsewhere, in findRegister and
// getSummary.
std::optional<Reply> checkDay(const QString& value, const char* name) {
    if (!isDate(value))
        return Reply::refuse(
            400, QStringLiteral("%1 must be a calendar date written YYYY-MM-DD.").arg(QLatin1String(name)));
    return std::nullopt;
}

// Class and active status must be found on the same enrollment. A student with a finished
// enrollment here and an active one in another arm is not counted as enrolled here, and one
// without enrollments never is.
bool enrolledIn(const QJsonObject& student, const QString& classId) {
    for (const QJsonValue& value : student.value(QLatin1String("enrollments")).toArray()) {
        const QJsonObject enrollment = value.toObject();
        if (str(enrollment, "classId") == classId && str(enrollment, "status") == QLatin1String("active"))
            return true;
    }
    return false;
}

QString nameOf(const QJsonObject& student) {
    return joinNames({str(student, "firstName"), str(student, "middleName"), str(student, "lastName")});
}

// The students of the arm today, in the school's order, and every student of the school by id.
struct Pupils {
    QList<QJsonObject> active;
    // Covers the whole school and not just the arm, so that old registers can still name students
    // who have since moved to another class.
    QHash<QString, QJsonObject> byId;
};

// One pass over the students fills both members. A student with several matching enrollments still
// appears once in the active list.
Pupils pupilsOf(const Call& call, const QString& classId) {
    Pupils p;
    for (const QJsonObject& student : call.all(collections::Students)) {
        p.byId.insert(str(student, "_id"), student);
        if (enrolledIn(student, classId))
            p.active.append(student);
    }
    return p;
}

// The date is matched as text, so it must be written exactly as stored. The whole document is
// returned because putRegister needs its _id to update it in place.
std::optional<QJsonObject> findRegister(const Call& call, const QString& classId, const QString& date) {
    for (const QJsonObject& doc : call.all(kRegisters)) {
        if (str(doc, "classId") == classId && str(doc, "date") == date)
            return doc;
    }
    return std::nullopt;
}

// A null status marks a student who has not been marked yet, which keeps that case distinct from
// "absent".
QJsonObject rosterEntry(const QJsonObject& student, const QJsonValue& status) {
    return QJsonObject{
        {QStringLiteral("studentId"), student.value(QLatin1String("_id"))},
        {QStringLiteral("name"), nameOf(student)},
        {QStringLiteral("registrationNumber"), student.value(QLatin1String("registrationNumber"))},
        {QStringLiteral("status"), status}};
}

// The register of a day: the marked students as saved, then the arm's other active students unmarked.
QJsonObject registerOf(Call& call, const QString& classId, const QString& date) {
    const Pupils pupils = pupilsOf(call, classId);
    const std::optional<QJsonObject> saved = findRegister(call, classId, date);
    QJsonArray students;
    QSet<QString> listed;
    // Saved marks are shown whatever the student's present enrollment, so a past register keeps
    // those who left the arm. If A and B were marked and the arm now has B and C, the result is A,
    // B, then C with a null status.
    if (saved) {
        for (const QJsonValue& value : saved->value(QLatin1String("records")).toArray()) {
            const QJsonObject record = value.toObject();
            const auto student = pupils.byId.constFind(str(record, "studentId"));
            if (student == pupils.byId.cend())
                continue; // removed since
            // Remembered so that the loop over active students does not list the same student a
            // second time.
            listed.insert(student.key());
            students.append(rosterEntry(*student, record.value(QLatin1String("status"))));
        }
    }
    for (const QJsonObject& student : pupils.active) {
        if (!listed.contains(str(student, "_id")))
            students.append(rosterEntry(student, QJsonValue::Null));
    }
    Embeds embeds(call);
    return QJsonObject{{QStringLiteral("class"), embeds.classArm(classId)},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("taken"), saved.has_value()},
                       {QStringLiteral("students"), students}};
}

Reply getRegister(Call& call) {
    const QString classId = call.query(QStringLiteral("classId"));
    const QString date = call.query(QStringLiteral("date"));
    if (auto refusal = checkClass(call, classId))
        return *refusal;
    if (auto refusal = checkDay(date, "date"))
        return *refusal;
    // A day without a register is not an error: the reply lists the active students unmarked and
    // sets taken to false.
    return Reply::ok(registerOf(call, classId, date));
}

// Replaces the register of the class and day: sending it twice leaves the same register.
Reply putRegister(Call& call) {
    const QJsonObject& body = call.body();
    const QString classId = text(body, QStringLiteral("classId"));
    const QString date = text(body, QStringLiteral("date"));
    if (auto refusal = checkClass(call, classId))
        return *refusal;
    if (auto refusal = checkDay(date, "date"))
        return *refusal;
    // Today itself is allowed; only later UTC days are refused.
    if (QDate::fromString(date, Qt::ISODate) > todayUtc())
        return Reply::refuse(400,
                             QStringLiteral("A register cannot be taken for a day that has not come yet."));
    const QJsonValue list = body.value(QLatin1String("records"));
    // An empty list is refused because storing it would make the day read as taken with nobody
    // marked.
    if (!list.isArray() || list.toArray().isEmpty())
        return Reply::refuse(400, QStringLiteral("records must list the students of the class."));
    const Pupils pupils = pupilsOf(call, classId);
    QJsonArray records;
    QSet<QString> seen;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject record = value.toObject();
        const QString studentId = text(record, QStringLiteral("studentId"));
        // Lowered before checking and storing, so "Present" is accepted and saved as "present",
        // the form the exact comparisons in getSummary need.
        const QString status = text(record, QStringLiteral("status")).toLower();
        // Membership is tested against the school and not the arm, so a past register that
        // includes a student who has since moved can be read, corrected and saved again.
        if (!pupils.byId.contains(studentId))
            return Reply::refuse(400, QStringLiteral("records name a student who is not in this school."));
        if (!statuses().contains(status))
            return Reply::refuse(400, QStringLiteral("Every student needs a status: present, late, absent or "
                                                     "excused."));
        // A second record for the same student would be counted as an extra day in the summary.
        if (seen.contains(studentId))
            return Reply::refuse(400, QStringLiteral("records name a student twice."));
        seen.insert(studentId);
        // Rebuilt from the two checked values, so names or other keys sent along with a record are
        // not stored.
        records.append(
            QJsonObject{{QStringLiteral("studentId"), studentId}, {QStringLiteral("status"), status}});
    }
    // Reached only when all records have passed, so one bad record leaves the saved register as it
    // was. The staff member recorded is the one who saved last.
    const QJsonObject fields{{QStringLiteral("classId"), classId},
                             {QStringLiteral("date"), date},
                             {QStringLiteral("records"), records},
                             {QStringLiteral("takenById"), call.staffId()}};
    // Updating the existing document keeps a single register per class and day; inserting each
    // time would make getSummary count that day repeatedly.
    if (const std::optional<QJsonObject> saved = findRegister(call, classId, date))
        call.update(kRegisters, str(*saved, "_id"), fields);
    else
        call.insert(kRegisters, fields);
    // Reads the register back instead of echoing the request, so active students left out of the
    // records appear too, unmarked.
    return Reply::ok(registerOf(call, classId, date), QStringLiteral("Attendance saved successfully."));
}

// Counts per student over the range; the rate is the share of counted days (present, late or absent) on
// which the student came, excused days left out, to one decimal.
Reply getSummary(Call& call) {
    const QString classId = call.query(QStringLiteral("classId"));
    const QString from = call.query(QStringLiteral("from"));
    const QString to = call.query(QStringLiteral("to"));
    if (auto refusal = checkClass(call, classId))
        return *refusal;
    if (auto refusal = checkDay(from, "from"))
        return *refusal;
    if (auto refusal = checkDay(to, "to"))
        return *refusal;
    // Text order equals calendar order for YYYY-MM-DD, as the largest unit comes first:
    // "2030-01-31" sorts before "2030-02-01". Equal dates give a range of one day.
    if (from > to)
        return Reply::refuse(400, QStringLiteral("from must not be after to."));

    struct Counts {
        int present = 0, late = 0, absent = 0, excused = 0;
    };
    QHash<QString, Counts> counts;
    QStringList order; // first marked, first listed
    for (const QJsonObject& doc : call.all(kRegisters)) {
        const QString date = str(doc, "date");
        // Both ends belong to the range.
        if (str(doc, "classId") != classId || date < from || date > to)
            continue;
        for (const QJsonValue& value : doc.value(QLatin1String("records")).toArray()) {
            const QJsonObject record = value.toObject();
            const QString id = str(record, "studentId");
            // Must come before the lookup below, because operator[] inserts the id and would make
            // every student look already seen.
            if (!counts.contains(id))
                order.append(id);
            Counts& c = counts[id];
            const QString status = str(record, "status");
            // Each comparison adds 1 when true and 0 when false, so a record raises at most one of
            // the four tallies.
            c.present += status == QLatin1String("present");
            c.late += status == QLatin1String("late");
            c.absent += status == QLatin1String("absent");
            c.excused += status == QLatin1String("excused");
        }
    }
    const Pupils pupils = pupilsOf(call, classId);
    // The class's own students in roster order, then any who left it since.
    QStringList ids;
    for (const QJsonObject& student : pupils.active) {
        // Active students with no record in the range are left out of the summary instead of being
        // shown with zeros.
        if (counts.contains(str(student, "_id")))
            ids.append(str(student, "_id"));
    }
    for (const QString& id : order) {
        // Ids that no longer belong to any student of the school are dropped here, which also
        // guarantees that the lookup by id further down finds a document.
        if (!ids.contains(id) && pupils.byId.contains(id))
            ids.append(id);
    }
    QJsonArray students;
    for (const QString& id : ids) {
        const Counts& c = counts[id];
        const int counted = c.present + c.late + c.absent;
        // With 1 present, 1 late and 1 absent, 1000.0 * 2 / 3 is 666.67, rounds to 667 and gives
        // 66.7. The floating 1000.0 avoids integer division. When every day was excused there is
        // nothing to divide by, and the rate is null, not 0.
        const QJsonValue rate = counted == 0
                                    ? QJsonValue(QJsonValue::Null)
                                    : QJsonValue(std::round(1000.0 * (c.present + c.late) / counted) / 10.0);
        const QJsonObject& student = pupils.byId[id];
        students.append(QJsonObject{
            {QStringLiteral("studentId"), id},
            {QStringLiteral("name"), nameOf(student)},
            {QStringLiteral("registrationNumber"), student.value(QLatin1String("registrationNumber"))},
            {QStringLiteral("present"), c.present},
            {QStringLiteral("late"), c.late},
            {QStringLiteral("absent"), c.absent},
            {QStringLiteral("excused"), c.excused},
            {QStringLiteral("attendanceRate"), rate}});
    }
    Embeds embeds(call);
    return Reply::ok(QJsonObject{{QStringLiteral("class"), embeds.classArm(classId)},
                                 {QStringLiteral("from"), from},
                                 {QStringLiteral("to"), to},
                                 {QStringLiteral("students"), students}});
}

// The class arms the signed-in staff member takes the register of: those they are the current form master of.
Reply myClasses(Call& call) {
    Embeds embeds(call);
    const QHash<QString, QString> masters = embeds.formMasters();
    // Managers get no special treatment here: one who is form master of no arm receives an empty
    // list, although checkClass would let them open any register.
    QJsonArray classes;
    for (const QJsonObject& classDoc : call.all(collections::Classes)) {
        const QString id = classDoc.value(QLatin1String("_id")).toString();
        if (masters.value(id) == call.staffId())
            classes.append(embeds.classArm(id));
    }
    return Reply::ok(classes);
}

} // namespace

// Reading and replacing a register share one path and differ by method: GET takes classId and date
// from the query, PUT takes them from the body.
void registerAttendanceRoutes(Server& server) {
    server.get(QStringLiteral("/attendance/my-classes"), myClasses);
    server.get(QStringLiteral("/attendance/register"), getRegister);
    server.put(QStringLiteral("/attendance/register"), putRegister);
    server.get(QStringLiteral("/attendance/summary"), getSummary);
}

} // namespace zentrova::service
