#pragma once

#include "core/queued_mutation.h"
#include "people/student_records.h"
#include "shell/kit/choices.h"

#include <QList>
#include <QSet>
#include <QString>

namespace zentrova {

namespace promotion {

struct Form {
    QString fromClassId;
    QString toClassId;
    QString sessionId; // empty: none chosen, left out of the request
    QSet<QString> excluded;
    bool sessionPreset = false; // the first session was put in once

    bool operator==(const Form&) const = default;
};

// Every student of the arm, whatever their status, in the list's order.
QList<StudentRecord> studentsOf(const QList<StudentRecord>& students, const QString& armId);
// "JSS 1 Gold (14)" for each arm: the source picker.
QList<choices::Entry> sourceEntries(const QList<ClassArm>& arms, const QList<StudentRecord>& students);
QList<choices::Entry> targetEntries(const QList<ClassArm>& arms);
// Listed less excluded, never below 0.
int moveCount(const QList<StudentRecord>& listed, const QSet<QString>& excluded);

MutationDescriptor promotionWrite(const Form& form);

QString dialogTitle();
QString introText();
QString listHeading(int listed);
QString emptyText();
QString submitText(int count);
QString bothNeededText();
QString failedText();

} // namespace promotion

namespace graduation {

struct Form {
    QString classId;
    QSet<QString> unticked;

    bool operator==(const Form&) const = default;
};

// The arm's active students: the ones who may leave.
QList<StudentRecord> candidates(const QList<StudentRecord>& students, const QString& armId);
// The ticked candidates' ids, in the list's order.
QStringList tickedIds(const QList<StudentRecord>& candidates, const QSet<QString>& unticked);

MutationDescriptor graduationWrite(const QStringList& studentIds);

QString dialogTitle();
QString introText();
QString emptyText();
QString submitText(int count);
QString question(int count);
QString queuedText();
QString doneText(int count);
QString failedText();

} // namespace graduation

} // namespace zentrova
