#include "core/records/calendar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace zentrova::calendar {

namespace {

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

} // namespace

const QList<Category>& categories() {
    static const QList<Category> list{{QStringLiteral("holiday"), QStringLiteral("Holiday / break")},
                                      {QStringLiteral("exam"), QStringLiteral("Exams / tests")},
                                      {QStringLiteral("meeting"), QStringLiteral("Meeting (PTA, staff)")},
                                      {QStringLiteral("event"), QStringLiteral("School event")},
                                      {QStringLiteral("other"), QStringLiteral("Other")}};
    return list;
}

QString categoryLabel(const QString& key) {
    for (const Category& c : categories()) {
        if (c.key == key)
            return c.label;
    }
    return key;
}

QDate dateOf(const QJsonValue& value) {
    const QString text = value.toString().trimmed();
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    return when.isValid() ? when.toUTC().date() : QDate();
}

QList<CalendarEvent> eventsFrom(const QJsonValue& body) {
    const QJsonValue list = body.isArray() ? body : body.toObject().value(QLatin1String("data"));
    QList<CalendarEvent> out;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        out.append({str(o, "_id"), str(o, "title"), str(o, "description"), str(o, "category"),
                    dateOf(o.value(QLatin1String("startDate"))), dateOf(o.value(QLatin1String("endDate")))});
    }
    return out;
}

QString dateText(const QDate& date) {
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toString(date, QStringLiteral("ddd, d MMM yyyy"));
}

QString whenText(const CalendarEvent& e) {
    if (!e.endDate.isValid() || e.endDate == e.startDate)
        return dateText(e.startDate);
    return dateText(e.startDate) + QStringLiteral(" \u2013 ") + dateText(e.endDate);
}

QList<CalendarEvent> upcoming(const QList<CalendarEvent>& events, const QDate& from, int count) {
    QList<CalendarEvent> out;
    for (const CalendarEvent& e : events) {
        const QDate last = e.endDate.isValid() ? std::max(e.endDate, e.startDate) : e.startDate;
        if (e.startDate.isValid() && last >= from)
            out.append(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        return a.startDate < b.startDate;
    });
    return out.mid(0, count);
}

QList<icalendar::Event> exportEvents(const QList<CalendarEvent>& events) {
    QList<icalendar::Event> out;
    for (const CalendarEvent& e : events) {
        // Category names without commas: some readers split CATEGORIES at an escaped comma too.
        QString category = categoryLabel(e.category);
        if (e.category == QLatin1String("meeting"))
            category = QStringLiteral("Meeting");
        out.append({e.id + QStringLiteral("@calendar.zentrova"), e.title, e.description, category,
                    e.startDate, e.endDate});
    }
    return out;
}

} // namespace zentrova::calendar
