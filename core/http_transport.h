#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace zentrova {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One HTTP exchange as the host's transport sees it. The API client builds these; tests script them.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    std::optional<QByteArray> body; // sent only when present
    int timeoutMs = 0;              // 0: no time-out of the transport's own
    int maxRedirects = 5;
};

struct HttpResponse {
    int status = 0;
    QString statusText;
    QUrl finalUrl;
    HeaderList headers; // as received; names in their original case
    QByteArray body;
};

// Lets a caller abort a request in flight. cancel() before the request is sent fails it with "Request
// cancelled".
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isCancelled() const { return m_cancelled; }
    void cancel() {
        if (!m_cancelled) {
            m_cancelled = true;
            emit cancelled();
        }
    }
signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// No answer from the peer: connection failure, time-out, cancellation or a URL the transport refuses.
class TransportError : public std::runtime_error {
public:
    enum class Kind { Network, Timeout, Cancelled, Refused };
    TransportError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message) {}
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// The host's HTTP transport. Implementations answer on the caller's (event) thread and throw TransportError
// when there is no answer; any HTTP status, including 4xx and 5xx, is an answer.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel = nullptr) = 0;
};

// The transport's URL allow-list: http and https only.
inline bool isAllowedTransportUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace zentrova
