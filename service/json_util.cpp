/*
 * Small helpers that convert between JSON objects and text, read loosely typed members, and check
 * dates. They report bad input through empty or missing results instead of throwing.
 */
#include "json_util.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace zentrova::service {

QString nowIso() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(jsonBytes(object));
}

QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Malformed text, or JSON that is not an object, yields an empty object without an error.
QJsonObject parseObject(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString text(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString().trimmed();
    // Up to 15 significant digits, so 40.0 becomes "40" and 12.5 stays "12.5". Booleans, null and
    // missing members give an empty string.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// Accepts 12.5 as well as " 12.5 "; nullopt keeps blank or unreadable input apart from a real 0.
std::optional<double> number(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

bool isDate(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern keeps out longer forms such as timestamps, and QDate refuses days that don't
    // exist, such as 30 February.
    return form.match(value).hasMatch() && QDate::fromString(value, Qt::ISODate).isValid();
}

bool isDateOrTimestamp(const QString& value) {
    if (isDate(value))
        return true;
    return value.contains(QLatin1Char('T')) && QDateTime::fromString(value, Qt::ISODateWithMs).isValid();
}

QString joinNames(std::initializer_list<QString> parts) {
    QStringList present;
    for (const QString& part : parts) {
        // Blank parts are dropped so they leave no double spaces: "Ada", " ", "Obi " gives "Ada
        // Obi".
        if (!part.trimmed().isEmpty())
            present.append(part.trimmed());
    }
    return present.join(QLatin1Char(' '));
}

} // namespace zentrova::service
