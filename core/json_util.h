#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <exception>

namespace zentrova {

class ApiError;

namespace json {

// The payload of an answer: the body's `data` member when it has one (null included), else the body itself.
QJsonValue unwrap(const QJsonValue& body);

// True when the value is present: neither null nor undefined.
inline bool present(const QJsonValue& v) {
    return !v.isNull() && !v.isUndefined();
}

// A list answer: the body itself, its `data`, or the first named member (of the body or of its `data`)
// that is a list. Empty when none is.
QJsonArray extractList(const QJsonValue& body, const QStringList& members = {});

// `message` of a success answer or of a refusal body, when it is a non-empty text.
QString messageOf(const QJsonValue& body);

// A value that counts as true in the service's loose sense (non-zero, non-empty, true).
bool truthy(const QJsonValue& v);

// Non-empty text of a member, else empty.
QString text(const QJsonValue& record, const QString& field);

} // namespace json

// The message rule: the service's `message`, else the failure's own message (when useFailureMessage),
// else the fixed text of the operation.
QString errorText(const ApiError& error, const QString& fallback, bool useFailureMessage = true);
// The same for any exception: ApiError by the rule, anything else by its what() text.
QString errorText(const std::exception& error, const QString& fallback, bool useFailureMessage = true);

} // namespace zentrova
