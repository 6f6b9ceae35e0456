#pragma once

#include "core/answer_shape.h"

#include "core/http_transport.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

namespace zentrova {

// Query parameters in the caller's order: the order is part of the cache key.
using QueryParams = QList<QPair<QString, QJsonValue>>;
// Caller headers; a value that is null, undefined or not a plain value (text, number, bool) is not sent.
using HeaderValues = QList<QPair<QString, QJsonValue>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QByteArray data;
    QString fileName;       // empty: a plain form field
    QByteArray contentType; // empty: none for fields, application/octet-stream for files
};
using MultipartBody = QList<MultipartPart>;

// A request to the service as a value: what the caller gave, before defaults and the bearer header.
class ApiRequest {
public:
    struct NoBody {};
    using Body = std::variant<NoBody, QJsonValue, QString, MultipartBody>;

    ApiRequest() = default;
    ApiRequest(QByteArray method, QString path, QueryParams params = {});

    static ApiRequest get(QString path, QueryParams params = {});

    QByteArray method = "GET";
    QString path; // relative to the base URL (query text allowed), or an absolute scheme:// URL
    QueryParams params;
    Body body; // NoBody for none
    HeaderValues headers;
    std::optional<int> timeoutMs;            // overrides the client's time-out
    bool retried = false;                    // set after one renewal and retry
    AnswerShape expects = AnswerShape::Json; // a read's answer of another shape is a failure, never cached

    // Fluent helpers for call sites.
    ApiRequest& withJson(QJsonValue value);
    ApiRequest& withText(QString text);
    ApiRequest& withMultipart(MultipartBody parts);
    ApiRequest& withHeader(QString name, QJsonValue value);
    ApiRequest& withTimeout(int ms);
    ApiRequest& expecting(AnswerShape shape) {
        expects = shape;
        return *this;
    }

    // A queued write's payload: null/undefined → no body, text → sent as text, anything else → JSON.
    ApiRequest& withPayload(const QJsonValue& payload);

    bool isGet() const { return method.compare("GET", Qt::CaseInsensitive) == 0; }
    bool hasBody() const { return !std::holds_alternative<NoBody>(body); }
    bool isMultipart() const { return std::holds_alternative<MultipartBody>(body); }

    // Path as given, ":" and the parameters as compact JSON in caller order, e.g. /student:{"limit":500}.
    QString cacheKey() const;
    // The path without its query text.
    QString endpoint() const;
    // Sent without a bearer token and never renewed after 401.
    bool isPublic() const;

    // The encoded query string of `params` (without "?").
    QString queryString() const;
    // The full URL text: base + "/" + path (or the absolute path), fragment cut, query appended.
    QString urlString(const QString& baseUrl) const;

    // The caller's value for a header, matched case-insensitively.
    std::optional<QJsonValue> header(const QString& name) const;
    void setHeader(const QString& name, const QJsonValue& value);

    static QString isoDate(const QDateTime& time);
    static bool isPublicPath(const QString& path);
    static bool isAbsoluteUrl(const QString& path);
    // encodeURIComponent, then ":", "$", "," and "+" for space written back.
    static QString encodeComponent(const QString& text);
};

// The multipart wire form with a generated boundary.
struct EncodedMultipart {
    QByteArray contentType; // multipart/form-data; boundary=...
    QByteArray body;
};
EncodedMultipart encodeMultipart(const MultipartBody& parts);

// Compact JSON text of any value, including scalars (JSON.stringify for the values the client meets).
QByteArray compactJson(const QJsonValue& value);

} // namespace zentrova
