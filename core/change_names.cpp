#include "core/change_names.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QStringList>

namespace zentrova {

namespace {

// What a path's first segment is called on screen.
QString nounOf(const QString& path, const QString& feature) {
    static const QList<QPair<const char*, const char*>> kNouns{
        {"subject-class", "subject assignment"},
        {"subject", "subject"},
        {"class", "class"},
        {"session", "session"},
        {"term", "term"},
        {"section", "section"},
        {"student", "student"},
        {"staff", "staff member"},
        {"attendance", "attendance register"},
        {"schoolfees", "school fee"},
        {"payment", "payment"},
        {"expenses", "expense"},
        {"result", "result"},
        {"calendar", "calendar event"},
        {"notification", "notification"},
        {"complain", "complaint"},
        {"inventory", "inventory item"},
        {"branch", "branch"},
        {"timetable", "timetable slot"},
        {"admission", "admission"},
    };
    QString segment = path.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), 1, 1).toLower();
    for (const auto& [key, noun] : kNouns) {
        if (segment == QLatin1String(key) || segment.startsWith(QLatin1String(key) + QLatin1Char('-')) ||
            segment == QLatin1String(key) + QLatin1Char('s'))
            return QString::fromLatin1(noun);
    }
    if (!segment.isEmpty())
        return segment.replace(QLatin1Char('-'), QLatin1Char(' '));
    return feature == QLatin1String("general") ? QStringLiteral("record") : feature;
}

QString nameOf(const QJsonValue& snapshot) {
    if (!snapshot.isObject())
        return snapshot.isString() ? snapshot.toString() : QString();
    const QJsonObject o = snapshot.toObject();
    for (const char* f : {"name", "title", "subjectName", "className", "fullName", "label", "description"}) {
        const QJsonValue v = o.value(QLatin1String(f));
        if (v.isString() && !v.toString().trimmed().isEmpty())
            return v.toString().trimmed();
    }
    QStringList parts;
    for (const char* f : {"firstName", "surname"}) {
        const QString part = o.value(QLatin1String(f)).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString describeChange(const QueuedMutation& m) {
    const QString op = m.operation.toUpper();
    const QString verb = op == QLatin1String("CREATE")   ? QStringLiteral("New")
                         : op == QLatin1String("UPDATE") ? QStringLiteral("Edit")
                         : op == QLatin1String("DELETE") ? QStringLiteral("Delete")
                                                         : QStringLiteral("Record");
    QString text = verb + u' ' + nounOf(m.path, m.feature);
    // The screen's own words for what the write holds come before any guess from its fields.
    if (!m.summary.isEmpty())
        return text + u' ' + m.summary;
    QString name = nameOf(m.displaySnapshot);
    if (name.isEmpty())
        name = nameOf(m.payload);
    if (!name.isEmpty())
        text += QStringLiteral(" \u201C") + name + QStringLiteral("\u201D");
    return text;
}

} // namespace zentrova
