#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace zentrova::icalendar {

// One all-day event: from `first` to `last` inclusive (`last` invalid, or equal to `first`, for one day).
struct Event {
    QString uid; // stable per event, so that importing the file again updates instead of duplicating
    QString summary;
    QString description;
    QString category; // shown by calendar programs; empty for none
    QDate first;
    QDate last;
};

// An iCalendar object (RFC 5545) of all-day events: UTF-8, CRLF line ends, lines folded at 75 octets,
// TEXT values escaped. `stamp` becomes every event's DTSTAMP. Events without a valid first day are left
// out.
QByteArray calendarFile(const QList<Event>& events, const QString& calendarName, const QDateTime& stamp);

// A TEXT value with backslash, semicolon, comma and line breaks escaped.
QString escapeText(const QString& text);
// A content line (without its CRLF) split into lines of at most 75 octets, joined by CRLF and a space,
// never inside a UTF-8 sequence.
QByteArray foldLine(const QByteArray& line);

} // namespace zentrova::icalendar
