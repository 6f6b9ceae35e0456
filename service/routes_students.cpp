// The student directory: enrolment, edits, status changes and portal passwords.
#include "collections.h"
#include "db.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "roles.h"
#include "routes.h"
#include "school_period.h"
#include "secrets.h"
#include "server.h"

#include <QJsonArray>
#include <QSet>

namespace zentrova::service {

namespace {

// A missing key or a value that is not a string reads as an empty string, so the handlers below
// test with isEmpty() and need no separate check for absence.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Builds a fresh Embeds for one record. listStudents calls studentRecord directly instead, so that
// one Embeds serves the whole list.
QJsonObject show(Call& call, const QJsonObject& student) {
    Embeds embeds(call);
    return studentRecord(student, embeds);
}

// Issues a new portal password for the student and keeps only its hash.
QString issuePortalPassword(Call& call, const QString& studentId) {
    // The plain password exists only in this call and in what it returns. The table receives the
    // hash, so a caller that drops the return value leaves a password nobody can read back.
    const QString password = temporaryPassword();
    const QString hash = hashPassword(password, HashCost::Portal);
    // An empty hash means hashing failed. Throwing before the statement is prepared leaves an
    // existing password row as it was, where writing on would store an empty hash.
    if (hash.isEmpty())
        throw DbError("password hashing failed");
    // One statement serves first issue and reset alike: a new owner gets a row, a known owner has
    // the hash overwritten. ON CONFLICT needs owner_id to be unique in the table, which also keeps
    // one password per student.
    Statement st =
        call.db().prepare("INSERT INTO portal_passwords (owner_id, password_hash) VALUES (?, ?) "
                          "ON CONFLICT (owner_id) DO UPDATE SET password_hash = excluded.password_hash");
    st.bind(1, studentId).bind(2, hash);
    st.run();
    return password;
}

// The fields of a write body shared by enrolment and edit. Returns a refusal text, empty when acceptable.
QString readPlacement(Call& call, const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields) {
    // A null `existing` means enrolment, where a missing name, gender or class is refused. With a
    // stored document the call is an edit, and a field the body leaves out is not put into
    // `fields`.
    const bool creating = existing == nullptr;
    for (const char* key : {"firstName", "lastName"}) {
        // An edit may leave a name out, but one that is sent goes through the same test as at
        // enrolment, so a name cannot be blanked.
        if (!creating && !body.contains(QLatin1String(key)))
            continue;
        const QString value = text(body, QLatin1String(key));
        if (value.isEmpty())
            return QStringLiteral("%1 is required.").arg(QLatin1String(key));
        fields->insert(QLatin1String(key), value);
    }
    // Unlike the first and last name this one may be empty, so an edit that sends an empty
    // middleName clears it.
    if (creating || body.contains(QLatin1String("middleName")))
        fields->insert(QStringLiteral("middleName"), text(body, QStringLiteral("middleName")));
    if (creating || body.contains(QLatin1String("gender"))) {
        // Lower-casing comes before the comparison and the insert, so "Female" is accepted and
        // stored as "female".
        const QString gender = text(body, QStringLiteral("gender")).toLower();
        if (gender != QLatin1String("male") && gender != QLatin1String("female"))
            return QStringLiteral("gender must be male or female.");
        fields->insert(QStringLiteral("gender"), gender);
    }
    // The class is looked up before it is stored, so `fields` never carries the id of an arm that
    // does not exist. A missing and an unknown id fail the same lookup and differ only in the
    // refusal text.
    if (creating || body.contains(QLatin1String("class"))) {
        const QString classId = text(body, QStringLiteral("class"));
        const std::optional<QJsonObject> classDoc = call.find(collections::Classes, classId);
        if (!classDoc)
            return classId.isEmpty() ? QStringLiteral("class is required.")
                                     : QStringLiteral("The class arm was not found.");
        fields->insert(QStringLiteral("classId"), classId);
        // The section follows the arm, so an edit that changes the class also replaces the
        // student's section without the body having to name it.
        fields->insert(QStringLiteral("sectionId"), str(*classDoc, "sectionId"));
    }
    // This has to come after the class step: a section named in the body overwrites the sectionId
    // just taken from the arm. An empty or missing section leaves that value alone.
    if (!text(body, QStringLiteral("section")).isEmpty()) {
        const QString sectionId = text(body, QStringLiteral("section"));
        if (!call.find(collections::Sections, sectionId))
            return QStringLiteral("The section was not found.");
        fields->insert(QStringLiteral("sectionId"), sectionId);
    }
    // Next of kin is written back as one whole object, so an edit starts from the stored one. A
    // body with only nextOfKinPhoneNumber changes phoneNumber and keeps fullName, relationship and
    // email.
    QJsonObject kin = existing ? existing->value(QLatin1String("nextOfKin")).toObject() : QJsonObject();
    const std::pair<const char*, const char*> kinFields[] = {{"nextOfKinFullname", "fullName"},
                                                             {"nextOfKinPhoneNumber", "phoneNumber"},
                                                             {"nextOfKinRelationship", "relationship"},
                                                             {"nextOfKinEmail", "email"}};
    // The body carries flat keys while the document nests them under shorter names; each pair maps
    // the first to the second. Only keys present in the body are touched, so an empty value clears
    // a stored one.
    for (const auto& [wire, stored] : kinFields) {
        if (body.contains(QLatin1String(wire)))
            kin.insert(QLatin1String(stored), text(body, QLatin1String(wire)));
    }
    // Inserted even when the body has no next-of-kin key: an enrolment then stores an empty object
    // and an edit writes back what was there.
    fields->insert(QStringLiteral("nextOfKin"), kin);
    return {};
}

// Student records are written by the roles the directory's writes are for.
std::optional<Reply> refusedWriter(const Call& call) {
    return roles::refuseUnless(call, roles::students(),
                               QStringLiteral("You do not have permission to manage students."));
}

Reply listStudents(Call& call) {
    // The filter goes by either name, and classId wins when a request sends both.
    const QString classFilter = call.hasQuery(QStringLiteral("classId"))
                                    ? call.query(QStringLiteral("classId"))
                                    : call.query(QStringLiteral("class"));
    // Statuses are stored in lower case by the handlers here, so the filter is lowered to match:
    // "Active" finds "active". The comparison itself is exact.
    const QString statusFilter = call.query(QStringLiteral("status")).toLower();
    // Shared by all records of the list and declared outside the loop for that reason.
    Embeds embeds(call);
    QList<QJsonObject> students;
    for (const QJsonObject& student : call.all(collections::Students)) {
        // An empty filter lets every student through; when both filters are given a student must
        // pass both.
        if (!classFilter.isEmpty() && str(student, "classId") != classFilter)
            continue;
        if (!statusFilter.isEmpty() && str(student, "status") != statusFilter)
            continue;
        students.append(studentRecord(student, embeds));
    }
    return listReply(students, call, QStringLiteral("students"));
}

Reply getStudent(Call& call) {
    const std::optional<QJsonObject> student =
        call.find(collections::Students, call.param(QStringLiteral("id")));
    if (!student)
        return Reply::refuse(404, QStringLiteral("Student not found."));
    return Reply::ok(show(call, *student));
}

Reply enrolStudent(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QJsonObject& body = call.body();
    const QString registration = text(body, QStringLiteral("registrationNumber"));
    if (registration.isEmpty())
        return Reply::refuse(400, QStringLiteral("registrationNumber is required."));
    for (const QJsonObject& other : call.all(collections::Students)) {
        if (str(other, "registrationNumber").compare(registration, Qt::CaseInsensitive) == 0)
            return Reply::refuse(
                409,
                QStringLiteral("A student with registration number %1 already exists.").arg(registration));
    }
    QJsonObject fields;
    if (const QString refusal = readPlacement(call, body, nullptr, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const QString email = text(body, QStringLiteral("email"));
    if (!email.isEmpty() && !email.contains(QLatin1Char('@')))
        return Reply::refuse(400, QStringLiteral("email is not a valid e-mail address."));
    fields.insert(QStringLiteral("registrationNumber"), registration);
    if (!email.isEmpty())
        fields.insert(QStringLiteral("email"), email);
    for (const char* key : {"address", "city", "state"})
        fields.insert(QLatin1String(key), text(body, QLatin1String(key)));
    fields.insert(QStringLiteral("status"), QStringLiteral("active"));
    const SchoolPeriod period = currentPeriod(call);
    fields.insert(QStringLiteral("enrollments"),
                  QJsonArray{QJsonObject{
                      {QStringLiteral("classId"), fields.value(QLatin1String("classId"))},
                      {QStringLiteral("sessionId"), period.session ? str(*period.session, "_id") : QString()},
                      {QStringLiteral("status"), QStringLiteral("active")}}});
    fields.insert(QStringLiteral("createdById"), call.staffId());

    const QJsonObject student = call.insert(collections::Students, fields);
    const QString password = issuePortalPassword(call, str(student, "_id"));
    const QJsonObject record = show(call, student);
    return Reply::created(record, QStringLiteral("Student enrolled successfully."))
        .with(QStringLiteral("student"), record)
        .with(QStringLiteral("temporaryPassword"), password)
        .with(QStringLiteral("emailSent"), false);
}

Reply updateStudent(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Students, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Student not found."));
    QJsonObject fields;
    if (const QString refusal = readPlacement(call, call.body(), &*existing, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const QString newClass = fields.value(QLatin1String("classId")).toString();
    if (!newClass.isEmpty() && newClass != str(*existing, "classId")) {
        // A move to another arm closes the old enrolment and opens one in the new arm.
        QJsonArray enrollments;
        for (const QJsonValue& value : existing->value(QLatin1String("enrollments")).toArray()) {
            QJsonObject enrollment = value.toObject();
            if (str(enrollment, "status") == QLatin1String("active"))
                enrollment.insert(QStringLiteral("status"), QStringLiteral("inactive"));
            enrollments.append(enrollment);
        }
        const SchoolPeriod period = currentPeriod(call);
        enrollments.append(QJsonObject{
            {QStringLiteral("classId"), newClass},
            {QStringLiteral("sessionId"), period.session ? str(*period.session, "_id") : QString()},
            {QStringLiteral("status"), QStringLiteral("active")}});
        fields.insert(QStringLiteral("enrollments"), enrollments);
    }
    return Reply::ok(show(call, *call.update(collections::Students, id, fields)),
                     QStringLiteral("Student record updated successfully."));
}

Reply setStudentStatus(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QString id = call.param(QStringLiteral("id"));
    const QString status =
        (call.hasQuery(QStringLiteral("status")) ? call.query(QStringLiteral("status"))
                                                 : text(call.body(), QStringLiteral("status")))
            .toLower();
    if (status != QLatin1String("active") && status != QLatin1String("inactive") &&
        status != QLatin1String("graduated"))
        return Reply::refuse(400, QStringLiteral("status must be active, inactive or graduated."));
    if (!call.find(collections::Students, id))
        return Reply::refuse(404, QStringLiteral("Student not found."));
    return Reply::ok(
        show(call, *call.update(collections::Students, id, {{QStringLiteral("status"), status}})),
        QStringLiteral("Student status changed to %1.").arg(status));
}

Reply deleteStudent(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QString id = call.param(QStringLiteral("id"));
    if (!call.remove(collections::Students, id))
        return Reply::refuse(404, QStringLiteral("Student not found."));
    Statement st = call.db().prepare("DELETE FROM portal_passwords WHERE owner_id = ?");
    st.bind(1, id);
    st.run();
    return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                     QStringLiteral("Student deleted successfully."));
}

Reply resetPortalPassword(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> student = call.find(collections::Students, id);
    if (!student)
        return Reply::refuse(404, QStringLiteral("Student not found."));
    const QString password = issuePortalPassword(call, id);
    const QJsonObject record = show(call, *student);
    return Reply::ok(QJsonObject{{QStringLiteral("temporaryPassword"), password},
                                 {QStringLiteral("student"), record}},
                     QStringLiteral("Password reset."))
        .with(QStringLiteral("student"), record)
        .with(QStringLiteral("temporaryPassword"), password)
        .with(QStringLiteral("emailSent"), false);
}

// The arm a bulk row names: its `class` id when given, else the first arm of that code (in the named
// section when there is one).
std::optional<QJsonObject> armOfRow(Call& call, const QJsonObject& row, const QList<QJsonObject>& arms,
                                    const QList<QJsonObject>& sections) {
    // A given id settles the matter: when it matches no arm the row has no arm, and there is no
    // falling back to classCode.
    const QString classId = text(row, QStringLiteral("class"));
    if (!classId.isEmpty())
        return call.find(collections::Classes, classId);
    const QString code = text(row, QStringLiteral("classCode"));
    const QString sectionName = text(row, QStringLiteral("sectionName"));
    QString sectionId;
    for (const QJsonObject& section : sections) {
        if (!sectionName.isEmpty() && str(section, "name").compare(sectionName, Qt::CaseInsensitive) == 0)
            sectionId = str(section, "_id");
    }
    // Arms are tried in list order and the first match is returned, so a code shared by several
    // arms yields the earliest of them.
    for (const QJsonObject& arm : arms) {
        if (str(arm, "code").compare(code, Qt::CaseInsensitive) != 0)
            continue;
        if (!sectionId.isEmpty() && str(arm, "sectionId") != sectionId)
            continue;
        return arm;
    }
    return std::nullopt;
}

// The "active" status is what closedEnrolments and updateStudent look for when a student moves on,
// so an entry built with another value would never be closed by them.
QJsonObject enrolmentIn(const QString& classId, const QString& sessionId) {
    return QJsonObject{{QStringLiteral("classId"), classId},
                       {QStringLiteral("sessionId"), sessionId},
                       {QStringLiteral("status"), QStringLiteral("active")}};
}

// Closes the student's active enrolments with `status`.
QJsonArray closedEnrolments(const QJsonObject& student, const QString& status) {
    QJsonArray out;
    for (const QJsonValue& value : student.value(QLatin1String("enrollments")).toArray()) {
        // toObject() gives a copy, so the changed entry has to be appended to `out`; the student
        // passed in stays as it was. Entries that are not active are copied unchanged and the
        // order is kept.
        QJsonObject enrollment = value.toObject();
        if (str(enrollment, "status") == QLatin1String("active"))
            enrollment.insert(QStringLiteral("status"), status);
        out.append(enrollment);
    }
    return out;
}

// All rows or none: a refusal names every bad row (1-based, as in the sheet below its header).
Reply bulkCreateStudents(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QJsonArray rows = call.listBody();
    if (rows.isEmpty())
        return Reply::refuse(400, QStringLiteral("Send at least one student."));
    const QList<QJsonObject> arms = call.all(collections::Classes);
    const QList<QJsonObject> sections = call.all(collections::Sections);
    QSet<QString> taken;
    for (const QJsonObject& other : call.all(collections::Students))
        taken.insert(str(other, "registrationNumber").toLower());
    const SchoolPeriod period = currentPeriod(call);
    const QString sessionId = period.session ? str(*period.session, "_id") : QString();

    QStringList errors;
    QList<QJsonObject> accepted;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString where = QStringLiteral("Row %1").arg(i + 1);
        if (!rows.at(i).isObject()) {
            errors << where + QStringLiteral(": not a student record.");
            continue;
        }
        const QJsonObject row = rows.at(i).toObject();
        const QString registration = text(row, QStringLiteral("registrationNumber"));
        QStringList missing;
        for (const char* key : {"firstName", "lastName", "registrationNumber"}) {
            if (text(row, QLatin1String(key)).isEmpty())
                missing << QLatin1String(key);
        }
        if (!missing.isEmpty()) {
            errors << where + QStringLiteral(": %1 required.").arg(missing.join(QStringLiteral(", ")));
            continue;
        }
        if (taken.contains(registration.toLower())) {
            errors << where + QStringLiteral(": registration number %1 already exists.").arg(registration);
            continue;
        }
        const QString gender = text(row, QStringLiteral("gender")).toLower();
        if (!gender.isEmpty() && gender != QLatin1String("male") && gender != QLatin1String("female")) {
            errors << where + QStringLiteral(": gender must be male or female.");
            continue;
        }
        const QString email = text(row, QStringLiteral("email"));
        if (!email.isEmpty() && !email.contains(QLatin1Char('@'))) {
            errors << where + QStringLiteral(": email is not a valid e-mail address.");
            continue;
        }
        const std::optional<QJsonObject> arm = armOfRow(call, row, arms, sections);
        if (!arm) {
            errors << where + QStringLiteral(": class %1 was not found.")
                                  .arg(text(row, QStringLiteral("classCode")));
            continue;
        }
        taken.insert(registration.toLower());
        QJsonObject fields{
            {QStringLiteral("firstName"), text(row, QStringLiteral("firstName"))},
            {QStringLiteral("middleName"), text(row, QStringLiteral("middleName"))},
            {QStringLiteral("lastName"), text(row, QStringLiteral("lastName"))},
            {QStringLiteral("gender"), gender.isEmpty() ? QStringLiteral("male") : gender},
            {QStringLiteral("registrationNumber"), registration},
            {QStringLiteral("classId"), str(*arm, "_id")},
            {QStringLiteral("sectionId"), str(*arm, "sectionId")},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("enrollments"), QJsonArray{enrolmentIn(str(*arm, "_id"), sessionId)}},
            {QStringLiteral("createdById"), call.staffId()},
            {QStringLiteral("nextOfKin"),
             QJsonObject{{QStringLiteral("fullName"), text(row, QStringLiteral("nextOfKinFullname"))},
                         {QStringLiteral("phoneNumber"), text(row, QStringLiteral("nextOfKinPhoneNumber"))},
                         {QStringLiteral("relationship"), text(row, QStringLiteral("nextOfKinRelationship"))},
                         {QStringLiteral("email"), text(row, QStringLiteral("nextOfKinEmail"))}}}};
        for (const char* key : {"address", "city", "state"})
            fields.insert(QLatin1String(key), text(row, QLatin1String(key)));
        if (!email.isEmpty())
            fields.insert(QStringLiteral("email"), email);
        accepted.append(fields);
    }
    if (!errors.isEmpty()) {
        Reply refusal = Reply::refuse(
            400, QStringLiteral("%1 row(s) could not be admitted; nothing was saved.").arg(errors.size()));
        return refusal.with(QStringLiteral("errors"), QJsonArray::fromStringList(errors));
    }
    QJsonArray credentials;
    for (const QJsonObject& fields : std::as_const(accepted)) {
        const QJsonObject student = call.insert(collections::Students, fields);
        credentials.append(QJsonObject{
            {QStringLiteral("name"), joinNames({str(student, "firstName"), str(student, "lastName")})},
            {QStringLiteral("registrationNumber"), str(student, "registrationNumber")},
            {QStringLiteral("temporaryPassword"), issuePortalPassword(call, str(student, "_id"))},
            {QStringLiteral("emailSent"), false}});
    }
    const int created = int(accepted.size());
    return Reply::created(QJsonObject{{QStringLiteral("createdCount"), created}},
                          QStringLiteral("%1 students admitted.").arg(created))
        .with(QStringLiteral("createdCount"), created)
        .with(QStringLiteral("credentials"), credentials);
}

// Moves the active students of one arm, less the excluded, into another arm.
Reply promoteStudents(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QJsonObject& body = call.body();
    const QString fromId = text(body, QStringLiteral("fromClassId"));
    const QString toId = text(body, QStringLiteral("toClassId"));
    if (fromId.isEmpty() || toId.isEmpty())
        return Reply::refuse(400, QStringLiteral("fromClassId and toClassId are required."));
    if (fromId == toId)
        return Reply::refuse(400, QStringLiteral("The target class must differ from the current class."));
    if (!call.find(collections::Classes, fromId))
        return Reply::refuse(404, QStringLiteral("The current class was not found."));
    const std::optional<QJsonObject> target = call.find(collections::Classes, toId);
    if (!target)
        return Reply::refuse(404, QStringLiteral("The target class was not found."));
    const QJsonValue excludedValue = body.value(QLatin1String("excludedStudents"));
    if (!excludedValue.isUndefined() && !excludedValue.isArray())
        return Reply::refuse(400, QStringLiteral("excludedStudents must be a list of student ids."));
    QSet<QString> excluded;
    for (const QJsonValue& v : excludedValue.toArray())
        excluded.insert(v.toString());
    QString sessionId = text(body, QStringLiteral("sessionId"));
    if (!sessionId.isEmpty() && !call.find(collections::Sessions, sessionId))
        return Reply::refuse(404, QStringLiteral("The session was not found."));
    if (sessionId.isEmpty()) {
        const SchoolPeriod period = currentPeriod(call);
        sessionId = period.session ? str(*period.session, "_id") : QString();
    }
    int moved = 0;
    for (const QJsonObject& student : call.all(collections::Students)) {
        if (str(student, "classId") != fromId || str(student, "status") != QLatin1String("active") ||
            excluded.contains(str(student, "_id")))
            continue;
        QJsonArray enrollments = closedEnrolments(student, QStringLiteral("promoted"));
        enrollments.append(enrolmentIn(toId, sessionId));
        call.update(collections::Students, str(student, "_id"),
                    {{QStringLiteral("classId"), toId},
                     {QStringLiteral("sectionId"), str(*target, "sectionId")},
                     {QStringLiteral("enrollments"), enrollments}});
        ++moved;
    }
    return Reply::ok(QJsonObject{{QStringLiteral("promotedCount"), moved}},
                     QStringLiteral("%1 student(s) moved.").arg(moved));
}

Reply graduateStudents(Call& call) {
    if (const auto refused = refusedWriter(call))
        return *refused;
    const QJsonValue ids = call.body().value(QLatin1String("studentIds"));
    if (!ids.isArray() || ids.toArray().isEmpty())
        return Reply::refuse(400, QStringLiteral("studentIds must list at least one student."));
    QList<QJsonObject> students;
    for (const QJsonValue& v : ids.toArray()) {
        const std::optional<QJsonObject> student = call.find(collections::Students, v.toString());
        if (!student)
            return Reply::refuse(404, QStringLiteral("Student %1 was not found.").arg(v.toString()));
        students.append(*student);
    }
    for (const QJsonObject& student : std::as_const(students))
        call.update(
            collections::Students, str(student, "_id"),
            {{QStringLiteral("status"), QStringLiteral("graduated")},
             {QStringLiteral("enrollments"), closedEnrolments(student, QStringLiteral("graduated"))}});
    return Reply::ok(QJsonObject{{QStringLiteral("graduatedCount"), int(students.size())}},
                     QStringLiteral("%1 student(s) graduated.").arg(students.size()));
}

} // namespace

void registerStudentRoutes(Server& server) {
    // Registered with postList because the handler takes its rows from call.listBody(), while the
    // other POST handlers that read a body use call.body().
    server.postList(QStringLiteral("/student/bulk-create"), bulkCreateStudents);
    server.post(QStringLiteral("/student/promote"), promoteStudents);
    server.post(QStringLiteral("/student/graduate"), graduateStudents);
    server.get(QStringLiteral("/student"), listStudents);
    server.get(QStringLiteral("/student/:id"), getStudent);
    server.post(QStringLiteral("/student/create"), enrolStudent);
    server.put(QStringLiteral("/student/update/:id"), updateStudent);
    // Despite the path, the handler sets whichever of active, inactive or graduated the request
    // names, so the same route also reactivates a student.
    server.patch(QStringLiteral("/student/deactivate/:id"), setStudentStatus);
    server.del(QStringLiteral("/student/:id"), deleteStudent);
    server.post(QStringLiteral("/student/:id/reset-password"), resetPortalPassword);
}

} // namespace zentrova::service
