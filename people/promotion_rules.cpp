#include "people/promotion_rules.h"

#include "core/writes/students.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova {

namespace promotion {

QList<StudentRecord> studentsOf(const QList<StudentRecord>& students, const QString& armId) {
    QList<StudentRecord> out;
    // Without this check an empty arm id would match every student whose classId is empty.
    if (armId.isEmpty())
        return out;
    for (const StudentRecord& s : students) {
        if (s.classId == armId)
            out.append(s);
    }
    return out;
}

QList<choices::Entry> sourceEntries(const QList<ClassArm>& arms, const QList<StudentRecord>& students) {
    QHash<QString, int> counts;
    // One pass counts the students of every arm, whatever their status, as studentsOf does. An arm
    // nobody belongs to gets value()'s default, so its entry ends in "(0)".
    for (const StudentRecord& s : students)
        ++counts[s.classId];
    QList<choices::Entry> out;
    for (const ClassArm& arm : arms)
        out.append(
            {QStringLiteral("%1 (%2)").arg(students::armLabel(arm)).arg(counts.value(arm.id)), arm.id});
    return out;
}

QList<choices::Entry> targetEntries(const QList<ClassArm>& arms) {
    QList<choices::Entry> out;
    for (const ClassArm& arm : arms)
        out.append({students::armLabel(arm), arm.id});
    return out;
}

// Counts the listed students who are not excluded instead of subtracting sizes. With 14 listed and
// 3 excluded ids, one of them from another class, the result is 12, not 11.
int moveCount(const QList<StudentRecord>& listed, const QSet<QString>& excluded) {
    int out = 0;
    for (const StudentRecord& s : listed) {
        if (!excluded.contains(s.id))
            ++out;
    }
    return out;
}

MutationDescriptor promotionWrite(const Form& form) {
    QStringList ids(form.excluded.cbegin(), form.excluded.cend());
    ids.sort(); // the same form gives the same request
    return writes::promoteStudents({form.fromClassId, form.toClassId, ids, form.sessionId});
}

QString dialogTitle() {
    return QStringLiteral("Academic Promotion & Class Transfer");
}

QString introText() {
    return QStringLiteral(
        "All active students in the current class are promoted to the target class, except any you "
        "exclude below.");
}

QString listHeading(int listed) {
    return QStringLiteral("Exclude from promotion (%1 students in class)").arg(listed);
}

QString emptyText() {
    return QStringLiteral("No students currently in this class.");
}

QString submitText(int count) {
    return QStringLiteral("Promote (%1) Students").arg(count);
}

QString bothNeededText() {
    return QStringLiteral("Select both a current and target class.");
}

QString failedText() {
    return QStringLiteral("Promotion failed.");
}

} // namespace promotion

namespace graduation {

QList<StudentRecord> candidates(const QList<StudentRecord>& students, const QString& armId) {
    QList<StudentRecord> out;
    // Going through studentsOf keeps its order and its rule that an empty arm id gives nobody.
    for (const StudentRecord& s : promotion::studentsOf(students, armId)) {
        if (s.isActive())
            out.append(s);
    }
    return out;
}

QStringList tickedIds(const QList<StudentRecord>& candidates, const QSet<QString>& unticked) {
    QStringList out;
    for (const StudentRecord& s : candidates) {
        // The set holds the exceptions, so a student starts out ticked without being entered
        // anywhere. An unticked id that is not among the candidates has no effect.
        if (!unticked.contains(s.id))
            out.append(s.id);
    }
    return out;
}

MutationDescriptor graduationWrite(const QStringList& studentIds) {
    return writes::graduateStudents(studentIds);
}

QString dialogTitle() {
    return QStringLiteral("Graduate students");
}

QString introText() {
    return QStringLiteral("Pick the final-year class. Untick anyone who is not leaving.");
}

QString emptyText() {
    return QStringLiteral("No active students in this class.");
}

QString submitText(int count) {
    return QStringLiteral("Graduate %1").arg(count);
}

QString question(int count) {
    return QStringLiteral("Mark %1 student(s) as graduated? They will leave the active roll.").arg(count);
}

QString queuedText() {
    return QStringLiteral("Graduation saved on this computer; it will sync when online.");
}

QString doneText(int count) {
    return QStringLiteral("%1 student(s) graduated.").arg(count);
}

QString failedText() {
    return QStringLiteral("Could not graduate students.");
}

} // namespace graduation

} // namespace zentrova
