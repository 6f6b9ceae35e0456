#pragma once

#include "core/icalendar.h"

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// One event of the school calendar (`/calendar`), read by the calendar screen and the dashboard.
struct CalendarEvent {
    QString id;
    QString title;
    QString description;
    QString category;
    QDate startDate;
    QDate endDate; // null for a one-day event
};

namespace calendar {

struct Category {
    QString key;
    QString label;
};
const QList<Category>& categories();
// The label of a key; an unknown key shows as itself.
QString categoryLabel(const QString& key);
// A date text of the wire (YYYY-MM-DD, or a date-time reduced to its UTC date).
QDate dateOf(const QJsonValue& value);
QList<CalendarEvent> eventsFrom(const QJsonValue& body); // the body when a list, else `data`
QString dateText(const QDate& date);                     // "Thu, 18 Feb 2027"
// The start alone, or "start – end" when the end is another day.
QString whenText(const CalendarEvent& event);
// The events from `from` on (those still running included), soonest first, at most `count`.
QList<CalendarEvent> upcoming(const QList<CalendarEvent>& events, const QDate& from, int count);
// The events as all-day entries of a calendar file.
QList<icalendar::Event> exportEvents(const QList<CalendarEvent>& events);

} // namespace calendar

} // namespace zentrova
