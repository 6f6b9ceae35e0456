#pragma once

#include "scoresheets.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace zentrova::service {

class Db;
struct DemoSchool;

// The saved scores results are generated from: the score sheets' own documents.
inline const QString& kScoreCollection = collections::Assessments;

struct Generated {
    QString error; // empty on success
    int status = 200;
    QList<QJsonObject> results; // the stored result documents of the class, best first
};

// Works out one class's results for a session and term from the saved scores: per subject the total and
// grade, per student the total marks and average, and positions by the school's ranking method
// (`rankingMethod` "position": by total marks; "average": by average), equal figures sharing a position.
// Running it again replaces the class's results, keeping each student's reference and comments.
Generated generateClassResults(Db& db, const QString& school, const QString& classId,
                               const QString& sessionId, const QString& termId);

// Demo score sheets for one arm, some subjects with a third assessment, and its results generated from them.
void seedDemoResults(DemoSchool& demo);

} // namespace zentrova::service
