/*
 * Turns a raw response body into a JSON value and then judges whether that value has the form a
 * read asked for. Parsing has no failure result: a body that is not JSON comes back as a string,
 * and the shape check is what turns it down. That check gives its reason as text for the log,
 * apart from the wording meant for people.
 */
#include "core/answer_shape.h"

#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace zentrova {

QJsonValue parseAnswerBody(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    // A bare scalar may be refused at the top level, so it is parsed inside an array: `42` becomes
    // `[42]` and its first element is returned. The size test keeps `1,2` as text, since it would
    // wrap into two elements.
    const QByteArray trimmed = body.trimmed();
    if (!trimmed.isEmpty() && trimmed.front() != '{' && trimmed.front() != '[') {
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + trimmed + "]", &error);
        if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return wrapped.array().first();
    }
    return QString::fromUtf8(body);
}

std::optional<QString> answerShapeProblem(const QJsonValue& body, AnswerShape shape) {
    if (shape == AnswerShape::Any)
        return std::nullopt;
    if (!body.isObject() && !body.isArray())
        return QStringLiteral("the body is not a JSON object or list");
    if (shape == AnswerShape::Json)
        return std::nullopt;
    const QJsonValue payload = json::unwrap(body);
    if (shape == AnswerShape::Object) {
        if (!payload.isObject())
            return QStringLiteral("the payload is not an object");
        return std::nullopt;
    }
    if (payload.isArray())
        return std::nullopt;
    // Looks one level deep only. An empty list counts, so `{"items": []}` passes.
    const auto hasList = [](const QJsonValue& v) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        return std::any_of(o.begin(), o.end(), [](const QJsonValue& m) { return m.isArray(); });
    };
    if (hasList(payload) || hasList(body))
        return std::nullopt;
    return QStringLiteral("the payload holds no list");
}

QString unreadableAnswerText() {
    return QStringLiteral("The service sent an answer this program cannot read.");
}

} // namespace zentrova
