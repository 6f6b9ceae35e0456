#pragma once

#include "core/queued_mutation.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova::writes {

struct TimetableSlot {
    QString id; // on slots the service returned; empty: a new one
    QString day;
    QString start;
    QString end;
    QJsonValue subject; // the embedded subject, at least { subjectName }
};
// A class's whole timetable for a session and term: it replaces the one the service holds.
struct Timetable {
    QString session;
    QString term;
    QString classArm;
    QString section;
    QList<TimetableSlot> timeSlots;
};

QJsonObject slotJson(const TimetableSlot& slot);
MutationDescriptor saveTimetable(const Timetable& body);

// The queued writes of timetables.
ChangeFilter timetableChanges();

} // namespace zentrova::writes
