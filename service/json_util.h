#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zentrova::service {

// The current time as an ISO 8601 UTC text with milliseconds, e.g. 2025-09-08T10:15:00.000Z.
QString nowIso();

QString jsonText(const QJsonObject& object);
QByteArray jsonBytes(const QJsonObject& object);
// An object from JSON text; an empty object when the text is not one.
QJsonObject parseObject(const QString& text);

// A member as trimmed text; numbers are written as text, everything else gives an empty string.
QString text(const QJsonObject& object, const QString& key);
// A member as a number: a JSON number, or a text that reads as one.
std::optional<double> number(const QJsonObject& object, const QString& key);

// A calendar date written YYYY-MM-DD.
bool isDate(const QString& value);
// A date (YYYY-MM-DD) or an ISO 8601 timestamp.
bool isDateOrTimestamp(const QString& value);

// First, other and last names that are present, joined by single spaces.
QString joinNames(std::initializer_list<QString> parts);

} // namespace zentrova::service
