// Score sheets: the students and saved scores of one subject-class assignment, and saving a whole sheet.
#include "collections.h"
#include "embeds.h"
#include "routes.h"
#include "scoresheets.h"
#include "server.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

// Reads a field as text. A field that is missing or not a string comes back empty, so the code
// below tests for absence with isEmpty() and never needs a separate type check.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// A teacher keeps the sheets of their own assignments; the officers and the school's leadership keep every
// sheet. Anyone else keeps none.
bool keepsSheet(const QJsonObject& staff, const QString& staffId, const QJsonObject& assignment) {
    // The flag is tested before any role, so a universal director passes whatever staffType says.
    if (staff.value(QLatin1String("isUniversalDirector")).toBool())
        return true;
    static const QStringList officers{QStringLiteral("director"),      QStringLiteral("principal"),
                                      QStringLiteral("head-master"),   QStringLiteral("head-mistress"),
                                      QStringLiteral("admin-officer"), QStringLiteral("exam-officer")};
    if (officers.contains(str(staff, "staffType").toLower()))
        return true;
    // Delegation opens the sheets through exam-officer alone. A teacher delegated admin-officer
    // still falls through to the ownership test below, although the admin-officer role itself
    // passes above.
    for (const QJsonValue& permission : staff.value(QLatin1String("permissions")).toArray()) {
        if (permission.toString().toLower() == QLatin1String("exam-officer"))
            return true;
    }
    // The empty check matters because str() gives an empty teacherId for an assignment without a
    // teacher, and an empty caller id would otherwise equal it and pass.
    return !staffId.isEmpty() && str(assignment, "teacherId") == staffId;
}

// The class roll that both routes share, so the sheet shown and the sheet accepted list the same
// students. A student with no status counts as active; with any other status the student drops off
// the roll, and a save naming them is refused.
QList<QJsonObject> classStudents(const Call& call, const QString& classId) {
    QList<QJsonObject> out;
    for (const QJsonObject& student : call.all(collections::Students)) {
        const QString status = str(student, "status");
        if (str(student, "classId") == classId && (status.isEmpty() || status == QLatin1String("active")))
            out.append(student);
    }
    return out;
}

// Both routes go through this gate before touching any score. It either returns the assignment and
// leaves refusal alone, or returns nothing and fills refusal, so callers must test the result
// before using either. The checks run from 400 to 404 to 403 because ownership can only be judged
// on a loaded assignment.
std::optional<QJsonObject> keptAssignment(const Call& call, const QString& id, Reply* refusal) {
    if (id.isEmpty()) {
        *refusal = Reply::refuse(400, QStringLiteral("subjectClass is required."));
        return std::nullopt;
    }
    std::optional<QJsonObject> assignment = call.find(collections::SubjectClasses, id);
    if (!assignment) {
        *refusal = Reply::refuse(404, QStringLiteral("Subject assignment not found."));
        return std::nullopt;
    }
    if (!keepsSheet(call.staff(), call.staffId(), *assignment)) {
        *refusal = Reply::refuse(403, QStringLiteral("You are not assigned to this subject and class."));
        return std::nullopt;
    }
    return assignment;
}

// Turns a missing or non-numeric score into JSON null, so the reply carries all four score keys
// for each entry. A stored 0 stays 0 and is thus distinct from no score.
QJsonValue score(const QJsonObject& entry, const char* key) {
    const QJsonValue value = entry.value(QLatin1String(key));
    return value.isDouble() ? value : QJsonValue(QJsonValue::Null);
}

Reply getAssignment(Call& call) {
    Reply refusal;
    const std::optional<QJsonObject> assignment =
        keptAssignment(call, call.query(QStringLiteral("subjectClass")), &refusal);
    if (!assignment)
        return refusal;
    Embeds embeds(call);
    QJsonArray students;
    for (const QJsonObject& student : classStudents(call, str(*assignment, "classId"))) {
        students.append(
            QJsonObject{{QStringLiteral("_id"), str(student, "_id")},
                        {QStringLiteral("firstName"), str(student, "firstName")},
                        {QStringLiteral("middleName"), str(student, "middleName")},
                        {QStringLiteral("lastName"), str(student, "lastName")},
                        {QStringLiteral("registrationNumber"), str(student, "registrationNumber")}});
    }
    // Saved entries are not filtered by the roll above. Scores of a student who has since left the
    // class are still sent, so an entry here may have no match in students.
    QJsonArray saved;
    for (const QJsonObject& entry : savedAssessments(call, str(*assignment, "_id"))) {
        saved.append(QJsonObject{
            {QStringLiteral("_id"), str(entry, "_id")},
            {QStringLiteral("studentId"), QJsonObject{{QStringLiteral("_id"), str(entry, "studentId")}}},
            {QStringLiteral("firstCA"), score(entry, "firstCA")},
            {QStringLiteral("secondCA"), score(entry, "secondCA")},
            {QStringLiteral("thirdCA"), score(entry, "thirdCA")},
            {QStringLiteral("exam"), score(entry, "exam")},
            {QStringLiteral("session"), entry.value(QLatin1String("session"))},
            {QStringLiteral("term"), entry.value(QLatin1String("term"))}});
    }
    const QJsonObject subjectClass{{QStringLiteral("_id"), str(*assignment, "_id")},
                                   {QStringLiteral("subject"), embeds.subject(str(*assignment, "subjectId"))},
                                   {QStringLiteral("class"), embeds.classArm(str(*assignment, "classId"))},
                                   {QStringLiteral("session"), embeds.session(str(*assignment, "sessionId"))},
                                   {QStringLiteral("term"), embeds.term(str(*assignment, "termId"))}};
    return Reply::ok(QJsonObject{{QStringLiteral("students"), students},
                                 {QStringLiteral("assignments"), saved},
                                 {QStringLiteral("subjectClass"), subjectClass}});
}

// Scores are numbers from 0 up; a missing one is kept as none (a sheet of two assessments sends no thirdCA).
bool readScore(const QJsonObject& entry, const char* key, QJsonValue* out) {
    // The type test is strict: 0 and 12.5 pass, while -1 and the string "12" are refused. There is
    // no upper limit here. On refusal out is left unset, so the caller must not use it.
    const QJsonValue value = entry.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        *out = QJsonValue::Null;
        return true;
    }
    if (!value.isDouble() || value.toDouble() < 0)
        return false;
    *out = value;
    return true;
}

// The whole sheet in one request: one entry per student, matched by registration number.
Reply addAssignment(Call& call) {
    Reply refusal;
    const std::optional<QJsonObject> assignment =
        keptAssignment(call, call.param(QStringLiteral("id")), &refusal);
    if (!assignment)
        return refusal;
    const QJsonValue list = call.body().value(QLatin1String("assignments"));
    if (!list.isArray())
        return Reply::refuse(400, QStringLiteral("assignments must be a list."));

    QHash<QString, QString> studentByNumber;
    for (const QJsonObject& student : classStudents(call, str(*assignment, "classId")))
        studentByNumber.insert(str(student, "registrationNumber"), str(student, "_id"));
    struct Entry {
        QString studentId;
        QJsonObject fields;
    };
    QList<Entry> entries;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString number = str(entry, "registrationNumber");
        const QString studentId = studentByNumber.value(number);
        if (studentId.isEmpty())
            return Reply::refuse(400, QStringLiteral("No student with registration number %1 in this class.")
                                          .arg(number.isEmpty() ? QStringLiteral("(none)") : number));
        QJsonObject fields{{QStringLiteral("subjectClassId"), str(*assignment, "_id")},
                           {QStringLiteral("studentId"), studentId},
                           {QStringLiteral("session"), entry.value(QLatin1String("session"))},
                           {QStringLiteral("term"), entry.value(QLatin1String("term"))}};
        for (const char* key : {"firstCA", "secondCA", "thirdCA", "exam"}) {
            QJsonValue v;
            if (!readScore(entry, key, &v))
                return Reply::refuse(400, QStringLiteral("%1 of %2 must be a number of 0 or more.")
                                              .arg(QLatin1String(key), number));
            // Each assessment is out of 20 and the exam out of 60.
            const double limit = qstrcmp(key, "exam") == 0 ? 60 : 20;
            if (v.isDouble() && v.toDouble() > limit)
                return Reply::refuse(400, QStringLiteral("%1 of %2 is %3; it is out of %4.")
                                              .arg(QLatin1String(key), number, QString::number(v.toDouble()),
                                                   QString::number(limit)));
            fields.insert(QLatin1String(key), v);
        }
        entries.append({studentId, fields});
    }
    // Checked whole before anything is written: a refused sheet changes nothing.
    QHash<QString, QString> existing;
    for (const QJsonObject& saved : savedAssessments(call, str(*assignment, "_id")))
        existing.insert(str(saved, "studentId"), str(saved, "_id"));
    for (const Entry& entry : entries) {
        const QString id = existing.value(entry.studentId);
        if (id.isEmpty())
            existing.insert(entry.studentId, str(call.insert(collections::Assessments, entry.fields), "_id"));
        else
            call.update(collections::Assessments, id, entry.fields);
    }
    return Reply::ok(QJsonObject{{QStringLiteral("saved"), int(entries.size())}},
                     QStringLiteral("Score sheet saved."));
}

} // namespace

// Stands outside the unnamed namespace because it is declared in a header and can be called from
// other sources. It scans the whole Assessments collection on each call, so callers should fetch
// the list once and not per student.
QList<QJsonObject> savedAssessments(const Call& call, const QString& subjectClassId) {
    QList<QJsonObject> out;
    for (const QJsonObject& entry : call.all(collections::Assessments)) {
        if (str(entry, "subjectClassId") == subjectClassId)
            out.append(entry);
    }
    return out;
}

// The :id segment is what addAssignment reads with param("id"), so the two names must change
// together. The GET route takes its assignment from the subjectClass query value instead.
void registerScoreSheetRoutes(Server& server) {
    server.get(QStringLiteral("/result/get-assignment"), getAssignment);
    server.post(QStringLiteral("/result/add-assignment/:id"), addAssignment);
}

} // namespace zentrova::service
