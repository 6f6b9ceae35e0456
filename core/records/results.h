#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova::results {

// One generated result as the list shows it, in the order received (sections, classes, results).
struct ResultRow {
    QString section;
    QString resultReference;
    QString studentName;
    QString registrationNumber;
    QString classCode; // code and arm
    QString session;
    QString term;
    double average = 0;
    std::optional<int> position; // only when the school ranked by position
    // A score sheet of the class was saved after these results were generated.
    bool scoresChanged = false;
    QJsonObject record;
    QString key() const; // the record's id, else its reference
};

QList<ResultRow> rowsFrom(const QJsonValue& groups);
// True when the record names a score-sheet save (`scoresUpdatedAt`) later than its generation
// (`generatedAt`, else `updatedAt`); false when either is missing or unreadable.
bool scoresChangedSince(const QJsonObject& record);

// A position or class size as a count: a whole number from 1 to 100,000, else none (0, 7.5, 1e10, text).
std::optional<int> rankCount(const QJsonValue& value);

} // namespace zentrova::results
