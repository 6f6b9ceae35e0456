#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zentrova {

// The service's answer attached to a refusal.
struct ApiErrorResponse {
    int status = 0;
    QString statusText;
    QMap<QString, QString> headers; // lower-case names
    QJsonValue data;                // parsed body, or the body text when it is not JSON
};

// What every API call raises. Without `response` it means "no answer": writes queue, reads fall back to the
// cache.
class ApiError : public std::runtime_error {
public:
    ApiError(QString message, QString code, std::optional<ApiErrorResponse> response = std::nullopt)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message))
        , m_code(std::move(code))
        , m_response(std::move(response)) {}

    const QString& message() const { return m_message; }
    const QString& code() const { return m_code; }
    const std::optional<ApiErrorResponse>& response() const { return m_response; }
    bool hasResponse() const { return m_response.has_value(); }
    int status() const { return m_response ? m_response->status : 0; }

    // True when the failure had no answer from the service.
    bool isNoAnswer() const {
        return !m_response || m_code == QLatin1String("ERR_NETWORK") ||
               m_code == QLatin1String("ECONNABORTED");
    }

    // The service's `message` when it sent one, else empty.
    QString serviceMessage() const {
        if (!m_response || !m_response->data.isObject())
            return {};
        const QJsonValue m = m_response->data.toObject().value(QLatin1String("message"));
        return m.isString() ? m.toString() : QString();
    }

private:
    QString m_message;
    QString m_code;
    std::optional<ApiErrorResponse> m_response;
};

} // namespace zentrova
