#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zentrova {

// What a read's answer must look like to be cached or shown as data.
enum class AnswerShape {
    Any,    // whatever the body is (files, text)
    Json,   // a JSON object or array
    Object, // an object payload (`data` when the body has it, else the body)
    List,   // a list payload, or an object payload with a list member
};

// The body as JSON when it parses (any JSON value, scalars included), else the body text.
QJsonValue parseAnswerBody(const QByteArray& body);

// Why `body` (as parseAnswerBody gives it) is not an answer of `shape`; empty when it is.
std::optional<QString> answerShapeProblem(const QJsonValue& body, AnswerShape shape);

// What a person is told when an answer cannot be read.
QString unreadableAnswerText();
inline constexpr const char* kUnreadableAnswerCode = "ERR_BAD_ANSWER";

} // namespace zentrova
