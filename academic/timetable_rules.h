#pragma once

#include "core/api_request.h"
#include "core/queued_mutation.h"
#include "core/records/classes.h"
#include "core/records/periods.h"
#include "core/records/subjects.h"
#include "shell/kit/screen_model.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class ApiClient;

// One period of a timetable: a subject taught on a weekday between two HH:MM times.
struct TimeSlot {
    QString id; // on slots the service returned
    QString day;
    QString start;
    QString end;
    QJsonValue subject; // the embedded subject, at least { subjectName }

    bool operator==(const TimeSlot&) const = default;
};

} // namespace zentrova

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
QString startingSession(const QList<SessionRecord>& sessions, const std::optional<QString>& currentSession);
QString startingTerm(const QList<TermRecord>& terms, const std::optional<QString>& currentTerm);

// The arms of a section (by the embedded section's `_id`); every arm when no section is chosen.
QList<ClassArm> offeredArms(const QList<ClassArm>& classes, const QString& sectionId);
// The arm to choose: `current` while it is offered, else the first offered arm (empty when none is).
QString armChoice(const QList<ClassArm>& offered, const QString& current);
// Code, and a space and the arm name when there is one.
QString armLabel(const ClassArm& arm);

// Requests.
ApiRequest sectionSubjectsRequest(const QString& sectionId);
ApiRequest timetableRequest(const Choice& choice);

TimeSlot slotFromJson(const QJsonObject& slot);
QJsonObject slotJson(const TimeSlot& slot);
// The timeSlots of a timetable answer: the first timetable's `timeSlots`, else none.
QList<TimeSlot> slotsOf(const QJsonValue& body);

// Loaders: the timetable of the four choices (none asked for without all four), the subjects of a section
// (the envelope's data).
QCoro::Task<kit::Fetched<QList<TimeSlot>>> timetableOf(ApiClient* api, const Choice& choice);
QCoro::Task<kit::Fetched<QList<SubjectRecord>>> subjectsOf(ApiClient* api, const QString& sectionId);

// Indices into `timeSlots` of one day's timeSlots, ordered by start time; equal times keep their list order.
QList<int> daySlots(const QList<TimeSlot>& timeSlots, const QString& day);
QString subjectOf(const TimeSlot& slot);
QString slotTimes(const TimeSlot& slot);  // "{startTime} - {endTime}"
QString periodsText(int count);           // "{n} Periods"
QString emptyDayText(const QString& day); // "No periods allocated for {day}"
TimeSlot newSlot(const QString& day, const QString& start, const QString& end, const QString& subjectName);

MutationDescriptor saveWrite(const Choice& choice, const QList<TimeSlot>& timeSlots);

QString screenTitle();
QString screenSubtitle();
QString loadingText();
QString loadFailedText();
QString saveFailedText();
QString saveText(bool saved); // "Save Timetable" / "Saved!"

} // namespace zentrova::timetable
