#pragma once

#include "core/queued_mutation.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova::writes {

// One student's continuous assessment and exam scores.
struct ScoreRow {
    QString registrationNumber;
    double firstCA = 0;
    double secondCA = 0;
    double thirdCA = 0; // sent only on a sheet of three assessments
    double exam = 0;
};
struct ScoreSheet {
    int noOfCa = 2;
    std::optional<QString> term; // none: sent as null
    std::optional<QString> session;
    QList<ScoreRow> rows;
};
struct ResultRun {
    QString session;
    QString term;
    QString classId;
};
struct ResultComments {
    QString teacherFeedback;
    std::optional<QString> headTeacherComment; // none: not sent (the signed-in person may not set it)
};

QJsonObject scoreSheetJson(const ScoreSheet& body);
MutationDescriptor saveScores(const QString& subjectClassId, const ScoreSheet& body);
// Needs the service: never queued.
MutationDescriptor generateResults(const ResultRun& body);
MutationDescriptor saveResultComments(const QString& resultId, const ResultComments& body);

// The queued score sheets.
ChangeFilter scoreChanges();

} // namespace zentrova::writes
