#include "core/records/fields.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace zentrova::records {

QString textOf(const QJsonObject& record, const char* key) {
    const QJsonValue v = record.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // Phone, staff and registration numbers sometimes arrive as numbers: their digits, never "1.2e+07".
        const double d = v.toDouble();
        if (std::floor(d) == d && std::abs(d) <= 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return {};
}

QString textOf(const QJsonValue& record, const char* key) {
    return record.isObject() ? textOf(record.toObject(), key) : QString();
}

QString joinedName(const QJsonObject& person) {
    QStringList parts;
    for (const char* key : {"firstName", "otherName", "surname"}) {
        const QString part = person.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u' ');
}

QString statusOf(const QJsonValue& status) {
    return status.toString() == QLatin1String("active") ? QStringLiteral("active")
                                                        : QStringLiteral("inactive");
}

QJsonArray topLevelList(const QJsonValue& body, const QString& member) {
    const QJsonValue list = body.toObject().value(member);
    return list.isArray() ? list.toArray() : QJsonArray();
}

QString personName(const QJsonValue& person) {
    const QString none = QStringLiteral("\u2014");
    if (!person.isObject())
        return none;
    const QString name = joinedName(person.toObject());
    return name.isEmpty() ? none : name;
}

QString displayDate(const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("\u2014");
    // A bare date is that calendar day (as a browser reads it: midnight UTC).
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (date.isValid() && value.size() == 10)
        return date.toString(Qt::ISODate);
    QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::RFC2822Date);
    if (!time.isValid())
        return value;
    return time.toUTC().date().toString(Qt::ISODate);
}

} // namespace zentrova::records
