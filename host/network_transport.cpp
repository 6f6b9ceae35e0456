/*
 * Carries out one HTTP exchange as a coroutine: it checks the URL, sends, waits for the reply,
 * then either builds the next Hop from a redirect or returns the response. The manager's own
 * redirect handling is switched off, so that send can check each target and choose the headers
 * that go along. The deadline and the cancel token both work by noting their reason and aborting
 * the current reply. Failures of the exchange are thrown as TransportError, while an HTTP error
 * status such as 404 is an ordinary response.
 */
#include "host/network_transport.h"

#include "core/app_config.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace zentrova {

namespace {

// Loopback traffic (the local service in development and tests) must never go through a proxy.
class LoopbackBypassProxyFactory : public QNetworkProxyFactory {
public:
    // Asked for each request, redirect hops included, so an exchange that leaves loopback gets the
    // system's proxy from that hop on.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (isLoopbackUrl(query.url()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// A missing port counts as the scheme's default: https without a port and https on 443 are one
// origin, http and https on the same host are two.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& u) {
        return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

bool isCredentialHeader(const QByteArray& name) {
    const QByteArray n = name.toLower();
    return n == "authorization" || n == "cookie" || n == "proxy-authorization";
}

// These describe a body and must go when it goes: a GET made from a redirected POST would
// otherwise announce content that it does not send.
bool isBodyHeader(const QByteArray& name) {
    const QByteArray n = name.toLower();
    return n == "content-type" || n == "content-length" || n == "content-encoding";
}

// User names, passwords and query values stay out of the error texts.
QString shownUrl(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

// What the exchange is, between redirects.
struct Hop {
    QByteArray method;
    QUrl url;
    HeaderList headers;
    std::optional<QByteArray> body;
};

// Replies belong to the manager; one that outlived its exchange is released from the event loop.
struct ReplyRelease {
    QPointer<QNetworkReply> reply;
    // Runs at the end of each pass through the loop, whether by continue, co_return or throw. The
    // deletion is deferred because the coroutine may have been resumed from inside one of the
    // reply's own signals.
    ~ReplyRelease() {
        if (reply)
            reply->deleteLater();
    }
};

// Why a reply was aborted: Qt reports both as OperationCanceledError.
struct AbortReason {
    bool timedOut = false;
    bool cancelled = false;
};

} // namespace

NetworkTransport::NetworkTransport(QObject* parent)
    : QObject(parent) {
    m_manager.setProxyFactory(new LoopbackBypassProxyFactory);
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager.setAutoDeleteReplies(false);
}

NetworkTransport::~NetworkTransport() = default;

QCoro::Task<HttpResponse> NetworkTransport::send(HttpRequest request, CancelToken* cancel) {
    // In a coroutine even this early throw reaches the caller at its co_await, not at the call.
    if (!isAllowedTransportUrl(request.url))
        throw TransportError(
            TransportError::Kind::Refused,
            QStringLiteral("URL not allowed by the HTTP transport: %1").arg(shownUrl(request.url)));
    QPointer<CancelToken> token(cancel);
    if (token && token->isCancelled())
        throw TransportError(TransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    // The exchange's own context: the deadline timer and the cancel connection end with it.
    auto reason = std::make_shared<AbortReason>();
    QObject context;
    // The handlers below hold this by reference and it is set anew for each hop, so an abort hits
    // the reply that is running at that moment.
    QPointer<QNetworkReply> current;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Zero or less means no limit. The timer starts once, before the loop: of 5000 ms, a first hop
    // that takes 3000 leaves 2000 for the rest.
    if (request.timeoutMs > 0) {
        QObject::connect(&deadline, &QTimer::timeout, &context, [reason, &current] {
            // Noted before the abort, which may resume the coroutine at once.
            reason->timedOut = true;
            if (current)
                current->abort();
        });
        deadline.start(request.timeoutMs);
    }
    if (token)
        QObject::connect(token, &CancelToken::cancelled, &context, [reason, &current] {
            reason->cancelled = true;
            if (current)
                current->abort();
        });

    // Upper case matters, as the comparisons with "POST", "HEAD" and the others below are exact.
    Hop hop{request.method.isEmpty() ? QByteArray("GET") : request.method.toUpper(), request.url,
            request.headers, request.body};
    int redirects = 0;
    for (;;) {
        QNetworkRequest qreq(hop.url);
        for (const auto& [name, value] : std::as_const(hop.headers))
            qreq.setRawHeader(name, value);
        // A write without a body still says so: without "Content-Length: 0" some servers wait for a body
        // that never comes, and the write is never answered.
        const bool writeMethod = hop.method == "POST" || hop.method == "PUT" || hop.method == "PATCH";
        if (!hop.body && writeMethod)
            qreq.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        // An absent body and an empty one differ: a given body is sent even when empty, a write
        // without one sends zero bytes, and other methods such as GET go out with none.
        QNetworkReply* reply = hop.body      ? m_manager.sendCustomRequest(qreq, hop.method, *hop.body)
                               : writeMethod ? m_manager.sendCustomRequest(qreq, hop.method, QByteArray())
                                             : m_manager.sendCustomRequest(qreq, hop.method);
        current = reply;
        const ReplyRelease release{reply};

        co_await reply;

        // Asked before the reply's status and error, which would show just a cancelled operation.
        // When both flags are set, the time-out is the one reported.
        if (reason->timedOut)
            throw TransportError(TransportError::Kind::Timeout,
                                 QStringLiteral("Request timed out after %1 ms").arg(request.timeoutMs));
        if (reason->cancelled)
            throw TransportError(TransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Codes below 200 are failures of the connection itself; above, Qt describes an HTTP answer.
        const bool connectionFailed = reply->error() > QNetworkReply::NoError && reply->error() < 200;
        // No status means that no HTTP answer came. A connection that breaks during the body does
        // have one, but its error is below 200, so a partial body is not returned as a response.
        if (!statusAttr.isValid() || connectionFailed)
            throw TransportError(TransportError::Kind::Network, reply->errorString().isEmpty()
                                                                    ? QStringLiteral("Network error")
                                                                    : reply->errorString());
        const int status = statusAttr.toInt();

        const QByteArray location = reply->rawHeader("Location");
        const bool isRedirect =
            (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
            !location.isEmpty();
        // With a limit of 0 the redirect itself is returned to the caller; with a limit of 2, two
        // are followed and the third throws.
        if (isRedirect && request.maxRedirects > 0) {
            if (redirects >= request.maxRedirects)
                throw TransportError(
                    TransportError::Kind::Network,
                    QStringLiteral("Too many redirects (limit %1)").arg(request.maxRedirects));
            ++redirects;
            // Location may be relative, and is resolved against the hop that sent it, not against
            // the first URL.
            const QUrl target = hop.url.resolved(QUrl::fromEncoded(location));
            if (!isAllowedTransportUrl(target))
                throw TransportError(TransportError::Kind::Refused,
                                     QStringLiteral("Redirect to a URL not allowed by the HTTP transport: %1")
                                         .arg(shownUrl(target)));
            Hop next{hop.method, target, {}, hop.body};
            // As browsers do: 303 turns into GET, and so do 301/302 after a POST.
            const bool toGet = (status == 303 && hop.method != "HEAD") ||
                               ((status == 301 || status == 302) && hop.method == "POST");
            if (toGet) {
                next.method = "GET";
                next.body.reset();
            }
            // Compared with the hop just left. A dropped header stays dropped, since each hop
            // copies from the one before: going from one origin to a second and back arrives
            // without credentials.
            const bool keepCredentials = sameOrigin(hop.url, target);
            for (const auto& header : std::as_const(hop.headers)) {
                if (!keepCredentials && isCredentialHeader(header.first))
                    continue;
                if (!next.body && isBodyHeader(header.first))
                    continue;
                next.headers.append(header);
            }
            hop = std::move(next);
            continue;
        }

        HttpResponse response;
        response.status = status;
        response.statusText =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        response.finalUrl = reply->url();
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        co_return response;
    }
}

} // namespace zentrova
