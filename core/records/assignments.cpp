#include "core/records/assignments.h"

#include "core/records/fields.h"
#include "core/requests.h"

#include <QStringList>

namespace zentrova::subjects {

namespace {

const QString kDash = QStringLiteral("\u2014");

using records::textOf;

} // namespace

QList<QJsonObject> objectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray()) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

QList<QJsonObject> flattenGroups(const QJsonValue& groups) {
    QList<QJsonObject> out;
    for (const QJsonObject& group : objectsOf(groups))
        out.append(objectsOf(group.value(QLatin1String("classes"))));
    return out;
}

ApiRequest assignmentsRequest() {
    return requests::subjectClasses();
}

ApiRequest ownAssignmentsRequest(const QString& teacherId) {
    return requests::teacherAssignments(teacherId);
}

QString personName(const QJsonValue& person) {
    if (!person.isObject())
        return kDash;
    QStringList parts;
    for (const char* field : {"firstName", "surname"}) {
        const QString part = textOf(person, field).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? kDash : parts.join(u' ');
}

QString nameWithCode(const QString& name, const QString& code) {
    return code.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, code);
}

QString classArmLabel(const QJsonValue& arm) {
    const QString code = textOf(arm, "code");
    const QString subclass = textOf(arm, "subclass");
    if (subclass.isEmpty())
        return code;
    return code.isEmpty() ? subclass : code + u' ' + subclass;
}

Assignment assignmentFromJson(const QJsonObject& record) {
    const QJsonValue subject = record.value(QLatin1String("subject"));
    const QJsonValue arm = record.value(QLatin1String("class"));
    return {textOf(record, "_id"),
            textOf(subject, "subjectName"),
            textOf(subject, "subjectCode"),
            textOf(arm, "code"),
            textOf(arm, "subclass"),
            record.value(QLatin1String("teacher")),
            textOf(record.value(QLatin1String("session")), "session"),
            textOf(record.value(QLatin1String("term")), "term"),
            textOf(record, "status")};
}

QList<Assignment> assignmentsFrom(const QList<QJsonObject>& records) {
    QList<Assignment> out;
    out.reserve(records.size());
    for (const QJsonObject& r : records)
        out.append(assignmentFromJson(r));
    return out;
}

QString assignmentSubject(const Assignment& assignment) {
    return nameWithCode(assignment.subjectName, assignment.subjectCode);
}

QString assignmentClass(const Assignment& assignment) {
    return classArmLabel(QJsonObject{{QStringLiteral("code"), assignment.classCode},
                                     {QStringLiteral("subclass"), assignment.subclass}});
}

QString assignmentTeacher(const Assignment& assignment) {
    return personName(assignment.teacher);
}

QString assignmentPeriod(const Assignment& assignment) {
    return QStringLiteral("%1 / %2").arg(assignment.session.isEmpty() ? kDash : assignment.session,
                                         assignment.term.isEmpty() ? kDash : assignment.term);
}

QString assignmentBadge(const Assignment& assignment) {
    return assignment.subjectCode.isEmpty() ? assignment.subjectName : assignment.subjectCode;
}

QString assignmentStatus(const Assignment& assignment) {
    return assignment.status == QLatin1String("active") ? QStringLiteral("Portal Active") : assignment.status;
}

QString assignmentClassLine(const Assignment& assignment) {
    return QStringLiteral("Class: %1 %2").arg(assignment.classCode, assignment.subclass).trimmed();
}

QString scoreSheetTitle(const Assignment& assignment) {
    return assignment.subjectName.isEmpty() ? QStringLiteral("Score Sheet")
                                            : assignment.subjectName + QStringLiteral(" Sheet");
}

} // namespace zentrova::subjects
