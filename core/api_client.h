#pragma once

#include "core/api_error.h"
#include "core/api_request.h"
#include "core/http_transport.h"

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zentrova {

class AuthStore;
class SchoolStore;
class OfflineCache;

// What a successful call gives back.
struct ApiResponse {
    QJsonValue data; // parsed body, or the body text when it is not JSON
    QByteArray body; // a request expecting AnswerShape::Any: the body as received (never from the cache)
    int status = 0;
    QString statusText;
    QMap<QString, QString> headers; // lower-case names
    ApiRequest request;             // the request it answers

    bool isFromOfflineCache() const;
};

// Options of the shorthand calls.
struct RequestOptions {
    QueryParams params;
    HeaderValues headers;
    std::optional<int> timeoutMs;
};

// The one road to the service. The `Api` kind adds the bearer token, renews it once on 401, caches every
// successful read and answers reads from the cache when the service cannot be reached; the `Refresh` kind
// runs none of those steps and serves token renewal and the reachability probe.
class ApiClient : public QObject {
    Q_OBJECT
public:
    enum class Kind { Api, Refresh };

    static constexpr int kApiTimeoutMs = 15000;
    static constexpr int kRefreshTimeoutMs = 10000;
    static constexpr const char* kOfflineStatusText = "OK (Offline Cache)";
    static constexpr const char* kRefreshPath = "/staff/refresh-access-token";

    ApiClient(Kind kind, QString baseUrl, HttpTransport& transport, int timeoutMs, QObject* parent = nullptr);

    // The stores the steps read and change. Used by the Api kind only; any of them may be missing.
    struct Context {
        AuthStore* auth = nullptr;
        SchoolStore* school = nullptr;
        OfflineCache* cache = nullptr;
        ApiClient* refreshClient = nullptr;
    };
    void setContext(Context context);

    Kind kind() const { return m_kind; }
    OfflineCache* offlineCache() const { return m_context.cache; }
    const QString& baseUrl() const { return m_baseUrl; }
    int timeoutMs() const { return m_timeoutMs; }

    // Raises ApiError: with a response for a refusal, without one when there was no answer.
    QCoro::Task<ApiResponse> request(ApiRequest request);
    QCoro::Task<ApiResponse> get(QString path, RequestOptions options = {});
    QCoro::Task<ApiResponse> post(QString path, QJsonValue body = {}, RequestOptions options = {});
    QCoro::Task<ApiResponse> put(QString path, QJsonValue body = {}, RequestOptions options = {});
    QCoro::Task<ApiResponse> patch(QString path, QJsonValue body = {}, RequestOptions options = {});
    QCoro::Task<ApiResponse> del(QString path, RequestOptions options = {});

    // Keeps `body` in the offline cache as the answer of the read `request`, as an answered read is kept
    // (signed-in sessions only): a list read across its pages is kept whole under its first request.
    void keepAnswer(const ApiRequest& request, const QJsonValue& body);

    // The transport-level request this client sends for `request` (defaults, caller headers, body).
    HttpRequest buildHttpRequest(const ApiRequest& request) const;

signals:
    // Emitted once when a token renewal ends, whatever its result.
    void tokenRenewalFinished(bool renewed);

private:
    struct Renewal {
        bool done = false;
        bool renewed = false;
    };

    QCoro::Task<ApiResponse> exchange(ApiRequest request);
    QCoro::Task<bool> refreshAccessToken();
    QCoro::Task<> runRenewal(std::shared_ptr<Renewal> renewal);
    std::optional<ApiResponse> offlineAnswer(const ApiRequest& request) const;
    void setOffline(bool offline);
    static ApiRequest fromOptions(QByteArray method, QString path, RequestOptions options);

    Kind m_kind;
    QString m_baseUrl;
    HttpTransport& m_transport;
    int m_timeoutMs;
    Context m_context;
    std::shared_ptr<Renewal> m_renewal; // the renewal in flight, if any
    bool m_signingOut = false;          // a refused renewal is signing the user out
};

inline bool ApiResponse::isFromOfflineCache() const {
    return statusText == QLatin1String(ApiClient::kOfflineStatusText);
}

} // namespace zentrova
