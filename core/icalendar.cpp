#include "icalendar.h"

namespace zentrova::icalendar {

namespace {

constexpr qsizetype kMaxOctets = 75;
const QByteArray kCrlf = QByteArrayLiteral("\r\n");

QByteArray dateValue(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

void add(QByteArray& out, const QString& name, const QString& value) {
    out += foldLine((name + QLatin1Char(':') + value).toUtf8());
    out += kCrlf;
}

} // namespace

QString escapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            // Other control characters are not allowed in TEXT; they carry nothing a reader could show.
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray foldLine(const QByteArray& line) {
    QByteArray out;
    qsizetype start = 0;
    qsizetype room = kMaxOctets;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // Back up to the first byte of a UTF-8 sequence.
        while (cut > start && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += line.mid(start, cut - start);
        out += kCrlf;
        out += ' ';
        start = cut;
        room = kMaxOctets - 1; // the leading space counts
    }
    out += line.mid(start);
    return out;
}

QByteArray calendarFile(const QList<Event>& events, const QString& calendarName, const QDateTime& stamp) {
    QByteArray out;
    add(out, QStringLiteral("BEGIN"), QStringLiteral("VCALENDAR"));
    add(out, QStringLiteral("VERSION"), QStringLiteral("2.0"));
    add(out, QStringLiteral("PRODID"), QStringLiteral("-//Zentrova//School Calendar//EN"));
    add(out, QStringLiteral("CALSCALE"), QStringLiteral("GREGORIAN"));
    add(out, QStringLiteral("METHOD"), QStringLiteral("PUBLISH"));
    if (!calendarName.isEmpty())
        add(out, QStringLiteral("X-WR-CALNAME"), escapeText(calendarName));
    const QString stampText = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const Event& event : events) {
        if (!event.first.isValid())
            continue;
        const QDate last = event.last.isValid() && event.last > event.first ? event.last : event.first;
        add(out, QStringLiteral("BEGIN"), QStringLiteral("VEVENT"));
        add(out, QStringLiteral("UID"), escapeText(event.uid));
        add(out, QStringLiteral("DTSTAMP"), stampText);
        add(out, QStringLiteral("DTSTART;VALUE=DATE"), QString::fromLatin1(dateValue(event.first)));
        // An all-day event ends on the day after its last day.
        add(out, QStringLiteral("DTEND;VALUE=DATE"), QString::fromLatin1(dateValue(last.addDays(1))));
        add(out, QStringLiteral("SUMMARY"), escapeText(event.summary));
        if (!event.description.isEmpty())
            add(out, QStringLiteral("DESCRIPTION"), escapeText(event.description));
        if (!event.category.isEmpty())
            add(out, QStringLiteral("CATEGORIES"), escapeText(event.category));
        add(out, QStringLiteral("TRANSP"), QStringLiteral("TRANSPARENT"));
        add(out, QStringLiteral("END"), QStringLiteral("VEVENT"));
    }
    add(out, QStringLiteral("END"), QStringLiteral("VCALENDAR"));
    return out;
}

} // namespace zentrova::icalendar
