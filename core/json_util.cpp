/*
 * Picks payloads, lists, messages and texts out of JSON answers whose shape varies. A missing
 * member or one of another type gives an empty result instead of a failure, so callers need no
 * type checks of their own. The errorText overloads settle which text to show for a failure.
 */
#include "core/json_util.h"

#include "core/api_error.h"

#include <QJsonObject>

#include <cmath>

namespace zentrova {
namespace json {

QJsonValue unwrap(const QJsonValue& body) {
    if (body.isObject()) {
        const QJsonObject record = body.toObject();
        const auto inner = record.constFind(QLatin1String("data"));
        if (inner != record.constEnd())
            return *inner; // an envelope whose data is null carries no payload
    }
    return body;
}

QJsonArray extractList(const QJsonValue& body, const QStringList& members) {
    if (body.isArray())
        return body.toArray();
    if (!body.isObject())
        return {};
    const QJsonObject record = body.toObject();
    const QJsonValue data = record.value(QLatin1String("data"));
    if (data.isArray())
        return data.toArray();
    // The order of names decides, and for each name `data` is tried before the body. With the name
    // "items", {"data": {"items": [1]}, "items": [2]} gives [1].
    for (const QString& name : members) {
        if (data.isObject()) {
            const QJsonValue nested = data.toObject().value(name);
            if (nested.isArray())
                return nested.toArray();
        }
        const QJsonValue direct = record.value(name);
        if (direct.isArray())
            return direct.toArray();
    }
    return {};
}

QString messageOf(const QJsonValue& body) {
    if (!body.isObject())
        return {};
    const QJsonValue m = body.toObject().value(QLatin1String("message"));
    return m.isString() ? m.toString() : QString();
}

bool truthy(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        // NaN compares unequal to 0, so it needs its own test to count as false.
        return v.toDouble() != 0 && !std::isnan(v.toDouble());
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

QString text(const QJsonValue& record, const QString& field) {
    // toObject() of anything but an object is an empty object, so the lookup then ends in an empty
    // text.
    const QJsonValue v = record.toObject().value(field);
    return v.isString() ? v.toString() : QString();
}

} // namespace json

QString errorText(const ApiError& error, const QString& fallback, bool useFailureMessage) {
    // The service's own message wins even when useFailureMessage is false; the flag governs only
    // the failure's message.
    const QString service = error.serviceMessage();
    if (!service.isEmpty())
        return service;
    if (useFailureMessage && !error.message().isEmpty())
        return error.message();
    return fallback;
}

QString errorText(const std::exception& error, const QString& fallback, bool useFailureMessage) {
    // Overloads are chosen by static type, so an ApiError caught as std::exception lands here and
    // needs the cast to reach its service message.
    if (const auto* api = dynamic_cast<const ApiError*>(&error))
        return errorText(*api, fallback, useFailureMessage);
    const QString what = QString::fromUtf8(error.what());
    return useFailureMessage && !what.isEmpty() ? what : fallback;
}

} // namespace zentrova
