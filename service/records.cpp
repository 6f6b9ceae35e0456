/*
 * Builds the JSON records that answers carry from stored documents. A record starts as a copy of
 * its document without the reference ids, and the records behind those ids, looked up through the
 * shared Embeds, go in under new names. The ids are read from the untouched source document, since
 * the copy has already lost them. The name and label helpers join the parts that are present.
 */
#include "records.h"

#include "collections.h"
#include "embeds.h"
#include "json_util.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

// A missing member or one that is not a string gives an empty string, so lookups below may be
// asked for an empty id.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// A copy of `doc` without the reference members that the presenters replace by embedded records.
QJsonObject without(QJsonObject doc, std::initializer_list<const char*> keys) {
    // The document came in by value, so removing members leaves the caller's one intact. Members
    // not listed are carried into the record, so a new reference member has to be added to the
    // list of its presenter.
    for (const char* key : keys)
        doc.remove(QLatin1String(key));
    return doc;
}

} // namespace

QString classLabel(const QJsonObject& classDoc) {
    return joinNames({str(classDoc, "code"), str(classDoc, "subclass")});
}

QString staffName(const QJsonObject& staff) {
    return joinNames({str(staff, "firstName"), str(staff, "otherName"), str(staff, "surname")});
}

QString studentName(const QJsonObject& student) {
    return joinNames({str(student, "firstName"), str(student, "middleName"), str(student, "lastName")});
}

QJsonObject schoolBrief(const QJsonObject& school) {
    return QJsonObject{
        {QStringLiteral("_id"), school.value(QLatin1String("_id"))},
        {QStringLiteral("schoolName"), school.value(QLatin1String("schoolName"))},
        {QStringLiteral("email"), school.value(QLatin1String("email"))},
        {QStringLiteral("address"), school.value(QLatin1String("address"))},
    };
}

QJsonObject staffRecord(const QJsonObject& staff, Embeds& embeds) {
    const QString id = str(staff, "_id");
    QJsonArray classAssign;
    // The map runs from class id to the id of its form master, so finding the classes of one
    // person means walking it whole. QHash has no defined order, and neither has classAssign.
    const QHash<QString, QString> masters = embeds.formMasters();
    for (auto it = masters.constBegin(); it != masters.constEnd(); ++it) {
        if (it.value() == id)
            classAssign.append(QJsonObject{{QStringLiteral("class"), embeds.classArm(it.key())}});
    }
    QJsonArray subjectAssign;
    // The school's subject assignments are scanned in full for one staff member; someone who
    // teaches nothing gets an empty array, not a missing member.
    for (const QJsonObject& assignment : embeds.table(collections::SubjectClasses)) {
        if (str(assignment, "teacherId") != id)
            continue;
        subjectAssign.append(QJsonObject{
            {QStringLiteral("_id"), assignment.value(QLatin1String("_id"))},
            {QStringLiteral("subject"), embeds.subject(str(assignment, "subjectId"))},
            {QStringLiteral("class"), embeds.classArm(str(assignment, "classId"))},
        });
    }
    QJsonObject out = without(staff, {"schoolId"});
    // The school stays a plain id under a new name; it is not expanded into a record.
    out.insert(QStringLiteral("school"), str(staff, "schoolId"));
    out.insert(QStringLiteral("classAssign"), classAssign);
    out.insert(QStringLiteral("subjectAssign"), subjectAssign);
    // Readers can rely on an array being there even when the stored document has no permissions.
    if (!out.contains(QLatin1String("permissions")))
        out.insert(QStringLiteral("permissions"), QJsonArray());
    return out;
}

QJsonObject studentRecord(const QJsonObject& student, Embeds& embeds) {
    QJsonObject out = without(student, {"classId", "sectionId", "enrollments", "createdById"});
    out.insert(QStringLiteral("class"), embeds.classArm(str(student, "classId")));
    out.insert(QStringLiteral("section"), embeds.section(str(student, "sectionId")));
    QJsonArray enrollments;
    // Stored enrollments hold ids, and each is rebuilt with class, session and status alone. A
    // student without the member gets an empty array, because toArray() on a missing value is
    // empty.
    for (const QJsonValue& value : student.value(QLatin1String("enrollments")).toArray()) {
        const QJsonObject enrollment = value.toObject();
        enrollments.append(QJsonObject{
            {QStringLiteral("class"), embeds.classArm(str(enrollment, "classId"))},
            {QStringLiteral("session"), embeds.session(str(enrollment, "sessionId"))},
            {QStringLiteral("status"), enrollment.value(QLatin1String("status"))},
        });
    }
    out.insert(QStringLiteral("enrollments"), enrollments);
    out.insert(QStringLiteral("createdBy"), embeds.person(str(student, "createdById")));
    return out;
}

// The form master is not part of the class document, so the caller supplies it; an empty text
// leaves the member out of the record altogether.
QJsonObject classRecord(const QJsonObject& classDoc, Embeds& embeds, const QString& formMaster) {
    QJsonObject out = without(classDoc, {"sectionId", "createdById"});
    out.insert(QStringLiteral("section"), embeds.section(str(classDoc, "sectionId")));
    out.insert(QStringLiteral("createdBy"), embeds.person(str(classDoc, "createdById")));
    // A class stored without a status is shown as active; the stored document is not changed.
    if (!out.contains(QLatin1String("status")))
        out.insert(QStringLiteral("status"), QStringLiteral("active"));
    if (!formMaster.isEmpty())
        out.insert(QStringLiteral("formMaster"), formMaster);
    return out;
}

// All five references are replaced by embedded records; the assignment's own _id stays, as it is
// not in the list.
QJsonObject subjectClassRecord(const QJsonObject& assignment, Embeds& embeds) {
    QJsonObject out = without(assignment, {"subjectId", "classId", "teacherId", "sessionId", "termId"});
    out.insert(QStringLiteral("subject"), embeds.subject(str(assignment, "subjectId")));
    out.insert(QStringLiteral("class"), embeds.classArm(str(assignment, "classId")));
    out.insert(QStringLiteral("teacher"), embeds.person(str(assignment, "teacherId")));
    out.insert(QStringLiteral("session"), embeds.session(str(assignment, "sessionId")));
    out.insert(QStringLiteral("term"), embeds.term(str(assignment, "termId")));
    return out;
}

} // namespace zentrova::service
