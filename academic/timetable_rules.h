#pragma once

#include "core/api_request.h"
#include "core/queued_mutation.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::timetable {

// Monday to Friday, in display order.
const QStringList& days();

// The four choices a timetable belongs to (identifiers).
struct Choice {
    QString session;
    QString term;
    QString section;
    QString classArm;
    bool complete() const;
    bool operator==(const Choice&) const = default;
};

// Starting choices: the record whose title equals the current period's, else the first; empty without any.
QString startingSession(const QList<QJsonObject>& sessions, const std::optional<QString>& currentSession);
QString startingTerm(const QList<QJsonObject>& terms, const std::optional<QString>& currentTerm);

// The arms of a section (by the embedded section's `_id`); every arm when no section is chosen.
QList<QJsonObject> offeredArms(const QList<QJsonObject>& classes, const QString& sectionId);
// The arm to choose: `current` while it is offered, else the first offered arm (empty when none is).
QString armChoice(const QList<QJsonObject>& offered, const QString& current);
// Code, and a space and the arm name when there is one.
QString armLabel(const QJsonObject& arm);

// Requests.
ApiRequest sectionSubjectsRequest(const QString& sectionId);
ApiRequest timetableRequest(const Choice& choice);
// The timeSlots of a timetable answer: the first timetable's `timeSlots`, else none.
QList<QJsonObject> slotsOf(const QJsonValue& body);

// Indices into `timeSlots` of one day's timeSlots, ordered by start time; equal times keep their list order.
QList<int> daySlots(const QList<QJsonObject>& timeSlots, const QString& day);
QString subjectOf(const QJsonObject& slot);
QString slotTimes(const QJsonObject& slot); // "{startTime} - {endTime}"
QString periodsText(int count);             // "{n} Periods"
QString emptyDayText(const QString& day);   // "No periods allocated for {day}"
QJsonObject newSlot(const QString& day, const QString& start, const QString& end, const QString& subjectName);

QJsonObject writeBody(const Choice& choice, const QList<QJsonObject>& timeSlots);
MutationDescriptor saveWrite(const Choice& choice, const QList<QJsonObject>& timeSlots);

QString screenTitle();
QString screenSubtitle();
QString loadingText();
QString loadFailedText();
QString saveFailedText();
QString saveText(bool saved); // "Save Timetable" / "Saved!"

} // namespace zentrova::timetable
