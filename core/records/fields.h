#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova::records {

// A string member as sent; a number as its digits (a whole number never as an exponent); empty for
// anything else.
QString textOf(const QJsonObject& record, const char* key);
// The same of an embedded record; empty when the value is no object.
QString textOf(const QJsonValue& record, const char* key);

// The records of a list's objects, in order; members that are no object give none.
template <typename Record, typename Map> QList<Record> recordsFrom(const QJsonArray& list, Map map) {
    QList<Record> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        if (v.isObject())
            out.append(map(v.toObject()));
    }
    return out;
}

// first, other and surname names without the empty ones, joined by spaces.
QString joinedName(const QJsonObject& person);

// "active" for the service's active, "inactive" for every other value.
QString statusOf(const QJsonValue& status);

// A list read from the top level of an answer's body; empty when that member is not a list.
QJsonArray topLevelList(const QJsonValue& body, const QString& member);

// first, other and surname names without the empty ones; "—" for a missing creator, a bare identifier,
// or one without any name.
QString personName(const QJsonValue& person);

// "—" when empty, the value itself when it is no date, else its calendar date (YYYY-MM-DD) in UTC.
QString displayDate(const QString& value);

} // namespace zentrova::records
