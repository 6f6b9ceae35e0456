/*
 * Replaces the network with answers prepared by a test. A test fills the one-shot queues or the
 * standing handlers; send() records the request, takes its answer through answerFor(), suspends,
 * and then returns a response or throws a TransportError. A held answer keeps send() suspended
 * until releaseAll() emits released() or the request's time-out passes, and m_held counts those
 * waits. Scripts and requests meet through keyOf() and relativePath(), so both sides must yield
 * the same key.
 */
#include "support/scripted_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace zentrova::test {

namespace {

QString reasonPhrase(int status) {
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 201:
        return QStringLiteral("Created");
    case 204:
        return QStringLiteral("No Content");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 503:
        return QStringLiteral("Service Unavailable");
    default:
        return {};
    }
}

} // namespace

// A body that is neither an object nor an array leaves the bytes empty, though the JSON content
// type is still set; json(204, {}) therefore gives an answer without content.
ScriptedAnswer ScriptedAnswer::json(int status, const QJsonValue& body) {
    ScriptedAnswer a;
    a.status = status;
    if (body.isObject())
        a.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        a.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    a.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    return a;
}

ScriptedAnswer ScriptedAnswer::text(int status, QByteArray body, QByteArray contentType) {
    ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.headers = {{"Content-Type", std::move(contentType)}};
    return a;
}

ScriptedAnswer ScriptedAnswer::networkError(QString text) {
    ScriptedAnswer a;
    a.kind = Kind::NetworkError;
    a.errorText = std::move(text);
    return a;
}

ScriptedAnswer ScriptedAnswer::timeOut() {
    ScriptedAnswer a;
    a.kind = Kind::TimeOut;
    return a;
}

ScriptedTransport::ScriptedTransport(QString basePath, QObject* parent)
    : QObject(parent)
    , m_basePath(std::move(basePath)) {}

// Upper-casing makes "get" and "GET" share one script, e.g. "GET /clients"; the path stays
// case-sensitive.
QString ScriptedTransport::keyOf(const QByteArray& method, const QString& path) {
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

void ScriptedTransport::enqueue(const QByteArray& method, const QString& path, ScriptedAnswer answer) {
    m_queued[keyOf(method, path)].push_back(std::move(answer));
}

void ScriptedTransport::setHandler(const QByteArray& method, const QString& path, Handler handler) {
    m_handlers.insert(keyOf(method, path), std::move(handler));
}

void ScriptedTransport::setAnswer(const QByteArray& method, const QString& path, ScriptedAnswer answer) {
    setHandler(method, path, [answer](const HttpRequest&) { return answer; });
}

// Removes the base path but keeps the slash after it: with "/api/v1", "/api/v1/clients" becomes
// "/clients". Testing for the base plus a slash leaves "/api/v10/clients" whole. A URL outside the
// base keeps its full path and must be scripted that way.
QString ScriptedTransport::relativePath(const QUrl& url) const {
    QString path = url.path();
    if (!m_basePath.isEmpty() && path.startsWith(m_basePath + QLatin1Char('/')))
        path = path.mid(m_basePath.size());
    return path;
}

// The first matching header wins; an absent header and an empty one both give an empty value.
QByteArray ScriptedTransport::header(const HttpRequest& request, const QByteArray& name) {
    for (const auto& [n, v] : request.headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

QList<HttpRequest> ScriptedTransport::requestsTo(const QByteArray& method, const QString& path) const {
    QList<HttpRequest> out;
    for (const HttpRequest& r : m_requests) {
        if (r.method.compare(method, Qt::CaseInsensitive) == 0 && relativePath(r.url) == path)
            out << r;
    }
    return out;
}

std::optional<ScriptedAnswer> ScriptedTransport::answerFor(const HttpRequest& request) {
    const QString key = keyOf(request.method, relativePath(request.url));
    auto queued = m_queued.find(key);
    // A drained queue stays in the hash, so finding the key is not enough: an empty one must fall
    // through to the handler.
    if (queued != m_queued.end() && !queued->empty()) {
        ScriptedAnswer a = std::move(queued->front());
        queued->pop_front();
        return a;
    }
    const auto handler = m_handlers.constFind(key);
    if (handler != m_handlers.cend())
        return (*handler)(request);
    return std::nullopt;
}

// Wakes just the sends already waiting: a signal is not remembered, so a send that reaches its
// wait later needs another call. Wait for heldCount() to reach the expected number first.
void ScriptedTransport::releaseAll() {
    emit released();
}

// Clears the records only; queued answers, handlers and held requests stay as they are.
void ScriptedTransport::clearRecords() {
    m_requests.clear();
    m_unmatched.clear();
}

QCoro::Task<HttpResponse> ScriptedTransport::send(HttpRequest request, CancelToken* cancel) {
    // The transport can be deleted while this coroutine is suspended. Check this pointer after a
    // wait before touching a member; the request and the chosen answer live in the coroutine
    // itself.
    QPointer<ScriptedTransport> self(this);
    m_requests << request;
    // Comes after the recording and before answerFor(): a request cancelled beforehand shows up in
    // requests() but uses up no queued answer. The token is not read again after this.
    if (cancel && cancel->isCancelled())
        throw TransportError(TransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    // Chosen before the first suspension, so queued answers go out in the order of the send()
    // calls, not in the order in which they resume.
    std::optional<ScriptedAnswer> answer = answerFor(request);
    if (!answer) {
        const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.toString();
        m_unmatched << what;
        qWarning().noquote() << "ScriptedTransport: unscripted request" << what;
        throw TransportError(TransportError::Kind::Network, QStringLiteral("unscripted request: ") + what);
    }

    // -1 makes the wait for released() unlimited when the request sets no time-out.
    const auto timeout = std::chrono::milliseconds(request.timeoutMs > 0 ? request.timeoutMs : -1);
    // Real transports never answer before the caller is suspended.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        throw TransportError(TransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    if (answer->hold) {
        ++m_held;
        // The result is empty when the time-out ended the wait instead of the signal.
        const auto woken = co_await qCoro(this, &ScriptedTransport::released, timeout);
        if (!self)
            throw TransportError(TransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));
        // Lowered on release and on time-out alike, before any throw, so heldCount() returns to 0
        // either way.
        --m_held;
        if (!woken)
            throw TransportError(TransportError::Kind::Timeout,
                                 QStringLiteral("timeout of %1ms exceeded").arg(request.timeoutMs));
    }
    if (answer->kind == ScriptedAnswer::Kind::TimeOut) {
        // With timeoutMs 300 the error comes after 300 ms; with 0 there is nothing to wait for and
        // it is thrown at once.
        if (request.timeoutMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(request.timeoutMs));
        throw TransportError(TransportError::Kind::Timeout,
                             QStringLiteral("timeout of %1ms exceeded").arg(request.timeoutMs));
    }
    if (answer->kind == ScriptedAnswer::Kind::NetworkError)
        throw TransportError(TransportError::Kind::Network, answer->errorText);

    HttpResponse response;
    response.status = answer->status;
    response.statusText = answer->statusText.isEmpty() ? reasonPhrase(answer->status) : answer->statusText;
    response.finalUrl = request.url;
    response.headers = answer->headers;
    response.body = answer->body;
    co_return response;
}

} // namespace zentrova::test
