#include "core/api_client.h"
#include "core/log.h"

#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/offline_cache.h"
#include "core/school_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <qcoro/qcorosignal.h>

namespace zentrova {

namespace {

// Repeated headers are joined under one lower-case name, so two `Vary` lines holding `A` and `B`
// become `vary` with `A, B`.
QMap<QString, QString> headerMap(const HeaderList& headers) {
    QMap<QString, QString> map;
    for (const auto& [name, value] : headers) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromUtf8(value);
        auto it = map.find(key);
        if (it == map.end())
            map.insert(key, text);
        else
            *it += QStringLiteral(", ") + text;
    }
    return map;
}

// Overwrites the first header of that name, whatever its case, and appends only when there is
// none. This is what lets a caller's header replace a default instead of being sent beside it.
void putHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value) {
    for (auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    headers.append({name, value});
}

void removeHeader(HeaderList& headers, const QByteArray& name) {
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool hasHeader(const HeaderList& headers, const QByteArray& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// buildHttpRequest drops the body of a request whose method is not listed here, such as GET.
bool methodTakesBody(const QByteArray& method) {
    const QByteArray m = method.toUpper();
    return m == "POST" || m == "PUT" || m == "PATCH" || m == "DELETE";
}

// The bearer token only ever goes to the service itself, never to another host given as an absolute URL.
bool sameOrigin(const QString& url, const QString& base) {
    // A port that is not written counts as -1, so a URL naming port 443 and one naming no port are
    // different origins and the token is held back.
    const QUrl a(url), b(base);
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// Leaves the response out, which makes isNoAnswer true and so sends reads to the cache.
ApiError noAnswer(const QString& text) {
    return ApiError(text.isEmpty() ? QStringLiteral("Network Error") : text, QStringLiteral("ERR_NETWORK"));
}

} // namespace

ApiClient::ApiClient(Kind kind, QString baseUrl, HttpTransport& transport, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_baseUrl(std::move(baseUrl))
    , m_transport(transport)
    , m_timeoutMs(timeoutMs) {}

void ApiClient::setContext(Context context) {
    m_context = context;
}

ApiRequest ApiClient::fromOptions(QByteArray method, QString path, RequestOptions options) {
    ApiRequest r(std::move(method), std::move(path), std::move(options.params));
    r.headers = std::move(options.headers);
    r.timeoutMs = options.timeoutMs;
    return r;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, RequestOptions options) {
    return request(fromOptions("GET", std::move(path), std::move(options)));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, QJsonValue body, RequestOptions options) {
    ApiRequest r = fromOptions("POST", std::move(path), std::move(options));
    // withPayload chooses the body kind: null or undefined means no body, a string goes out as
    // plain text, and other values go out as JSON.
    r.withPayload(body);
    return request(std::move(r));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QJsonValue body, RequestOptions options) {
    ApiRequest r = fromOptions("PUT", std::move(path), std::move(options));
    r.withPayload(body);
    return request(std::move(r));
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, QJsonValue body, RequestOptions options) {
    ApiRequest r = fromOptions("PATCH", std::move(path), std::move(options));
    r.withPayload(body);
    return request(std::move(r));
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, RequestOptions options) {
    return request(fromOptions("DELETE", std::move(path), std::move(options)));
}

HttpRequest ApiClient::buildHttpRequest(const ApiRequest& request) const {
    HttpRequest http;
    http.method = request.method.isEmpty() ? QByteArray("GET") : request.method.toUpper();
    http.url = QUrl(request.urlString(m_baseUrl), QUrl::TolerantMode);
    http.timeoutMs = request.timeoutMs.value_or(m_timeoutMs);

    HeaderList& headers = http.headers;
    // The defaults go in first so that the caller's headers below can replace or remove them.
    putHeader(headers, "Content-Type", "application/json");
    putHeader(headers, "Accept", "application/json, text/plain, */*");
    // Strings are sent as they are, numbers and booleans as their JSON text. Any other value
    // removes the header, so a null `Accept` takes the default out.
    for (const auto& [name, value] : request.headers) {
        const QByteArray key = name.toLatin1();
        if (value.isString())
            putHeader(headers, key, value.toString().toUtf8());
        else if (value.isDouble() || value.isBool())
            putHeader(headers, key, compactJson(value));
        else
            removeHeader(headers, key);
    }

    if (methodTakesBody(http.method) && request.hasBody()) {
        if (const auto* parts = std::get_if<MultipartBody>(&request.body)) {
            EncodedMultipart encoded = encodeMultipart(*parts);
            // The type must name the very boundary the body was encoded with, so it wins even over
            // a Content-Type set by the caller.
            removeHeader(headers, "Content-Type");
            putHeader(headers, "Content-Type", encoded.contentType);
            http.body = std::move(encoded.body);
        } else if (const auto* text = std::get_if<QString>(&request.body)) {
            http.body = text->toUtf8();
        } else if (const auto* json = std::get_if<QJsonValue>(&request.body)) {
            http.body = compactJson(*json);
            // The default is missing here only when the caller's headers removed it; a JSON body
            // is labelled all the same.
            if (!hasHeader(headers, "Content-Type"))
                putHeader(headers, "Content-Type", "application/json");
        }
    }
    return http;
}

void ApiClient::keepAnswer(const ApiRequest& request, const QJsonValue& body) {
    const bool signedIn = !m_context.auth || m_context.auth->state().isAuthenticated;
    if (m_kind == Kind::Api && request.isGet() && m_context.cache && signedIn)
        m_context.cache->putCached(request.cacheKey(), body, request.path);
}

QCoro::Task<ApiResponse> ApiClient::exchange(ApiRequest request) {
    const HttpRequest http = buildHttpRequest(request);
    HttpResponse answer;
    std::optional<ApiError> failure;
    try {
        answer = co_await m_transport.send(http);
    } catch (const TransportError& e) {
        failure = noAnswer(e.message());
    } catch (const std::exception& e) {
        failure = noAnswer(QString::fromUtf8(e.what()));
    }
    if (failure)
        throw *failure;

    ApiResponse response;
    response.data = parseAnswerBody(answer.body);
    response.status = answer.status;
    response.statusText = answer.statusText;
    if (request.expects == AnswerShape::Any) // files: the bytes as they came
        response.body = answer.body;
    response.headers = headerMap(answer.headers);
    response.request = std::move(request);
    if (answer.status >= 200 && answer.status <= 299)
        co_return response;

    ApiErrorResponse refusal{response.status, response.statusText, response.headers, response.data};
    throw ApiError(QStringLiteral("Request failed with status code %1").arg(answer.status),
                   answer.status >= 500 ? QStringLiteral("ERR_BAD_RESPONSE")
                                        : QStringLiteral("ERR_BAD_REQUEST"),
                   std::move(refusal));
}

QCoro::Task<ApiResponse> ApiClient::request(ApiRequest request) {
    // The Refresh kind stops here. A 401 on the renewal call itself therefore goes straight to
    // runRenewal and cannot start a further renewal.
    if (m_kind == Kind::Refresh)
        co_return co_await exchange(std::move(request));

    QPointer<ApiClient> self(this);
    QPointer<AuthStore> auth(m_context.auth);
    // Read before the first wait and compared after the waits below, which ties the answer to the
    // session that asked for it.
    const quint64 generation = auth ? auth->sessionGeneration() : 0;
    if (auth && !request.isPublic() && sameOrigin(request.urlString(m_baseUrl), m_baseUrl)) {
        const auto& token = auth->state().accessToken;
        // setHeader replaces an existing Authorization value, so on the second try the renewed
        // token takes the place of the old one.
        if (token && !token->isEmpty())
            request.setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    }

    std::optional<ApiResponse> response;
    std::optional<ApiError> failure;
    try {
        // Passes a copy, because request is still needed for the shape check, the cache key and a
        // second try.
        response = co_await exchange(request);
    } catch (const ApiError& e) {
        failure = e;
    }
    if (!self)
        throw ApiError(QStringLiteral("Request cancelled"), QStringLiteral("ERR_NETWORK"));
    // The session this request was sent under ended while it ran: its answer belongs to nobody.
    if (auth && auth->sessionGeneration() != generation)
        throw ApiError(QStringLiteral("Request cancelled: the session ended"), QStringLiteral("ERR_NETWORK"));

    // Reads from the service itself must be the JSON they ask for; files from elsewhere are what they are.
    if (response && request.isGet() && sameOrigin(request.urlString(m_baseUrl), m_baseUrl)) {
        // An answer of the wrong form leaves this block by return or throw, so it never reaches
        // putCached below.
        if (const auto problem = answerShapeProblem(response->data, request.expects)) {
            qCWarning(lcApiClient).noquote()
                << QStringLiteral("Unreadable answer for %1: %2").arg(request.endpoint(), *problem);
            // The service did answer, so offline mode ends, yet the read may still be served from
            // the cache. Without a cached entry the error keeps the status and headers but leaves
            // the unreadable body out.
            setOffline(false);
            if (auto cached = offlineAnswer(request))
                co_return std::move(*cached);
            ApiErrorResponse unreadable{response->status, response->statusText, response->headers,
                                        QJsonValue()};
            throw ApiError(unreadableAnswerText(), QString::fromLatin1(kUnreadableAnswerCode),
                           std::move(unreadable));
        }
    }

    if (response) {
        setOffline(false);
        // Only a signed-in session fills the cache.
        const bool signedIn = !auth || auth->state().isAuthenticated;
        // The path is stored along with the full key because offlineAnswer looks for the exact key
        // first and then for the path alone.
        if (request.isGet() && m_context.cache && signedIn)
            m_context.cache->putCached(request.cacheKey(), response->data, request.path);
        co_return std::move(*response);
    }

    // The retried flag allows one renewal per call: a second 401 finds it set and is thrown.
    // Public paths are left out because request adds no token to them.
    if (failure->hasResponse() && failure->status() == 401 && !request.isPublic() && !request.retried) {
        request.retried = true;
        const bool renewed = co_await refreshAccessToken();
        // If the session changed during the wait, the first 401 is thrown rather than repeating
        // the call under someone else's token.
        if (!self || !auth || auth->sessionGeneration() != generation)
            throw *failure;
        // Runs all the steps again, so the new token is added and the second answer gets the same
        // checks and caching. If the renewal failed, the 401 drops through to the final throw.
        if (renewed)
            co_return co_await this->request(std::move(request));
    }

    // A write without an answer also switches to offline mode, but its error goes to the caller,
    // since only reads can be answered from the cache.
    if (failure->isNoAnswer()) {
        setOffline(true);
        if (request.isGet()) {
            if (auto cached = offlineAnswer(request))
                co_return std::move(*cached);
        }
    }
    throw *failure;
}

void ApiClient::setOffline(bool offline) {
    // The store is called only when the mode really changes, not after every request.
    if (m_context.school && m_context.school->state().isOfflineMode != offline)
        m_context.school->setOfflineMode(offline);
}

// Prefers the entry with the same path and parameters. One found by path alone may belong to other
// parameters, so it is flagged as approximate.
std::optional<ApiResponse> ApiClient::offlineAnswer(const ApiRequest& request) const {
    if (!m_context.cache)
        return std::nullopt;
    bool approximate = false;
    std::optional<CacheEntry> entry = m_context.cache->getCached(request.cacheKey());
    if (!entry) {
        entry = m_context.cache->findApproximate(request.path);
        approximate = true;
    }
    if (!entry)
        return std::nullopt;

    qCInfo(lcApiClient).noquote() << QStringLiteral(
                                         "Offline Fallback: Serving cached data for %1 (cached at %2)")
                                         .arg(request.path, entry->cachedAt);
    ApiResponse response;
    response.status = 200;
    response.statusText = QString::fromLatin1(kOfflineStatusText);
    response.request = request;
    // Only an object can take the marker members. Lists and scalars go back unchanged, with the
    // status text as the one sign of where they came from.
    if (entry->data.isObject()) {
        QJsonObject marked = entry->data.toObject();
        marked.insert(QStringLiteral("_fromOfflineCache"), true);
        marked.insert(QStringLiteral("_offlineApproximate"), approximate);
        marked.insert(QStringLiteral("_cachedAt"), entry->cachedAt);
        response.data = marked;
    } else {
        response.data = entry->data;
    }
    return response;
}

QCoro::Task<bool> ApiClient::refreshAccessToken() {
    // Requests that meet 401 while a refused renewal signs the user out must not start another one.
    if (m_signingOut)
        co_return false;
    // The first caller starts the renewal; those that come while m_renewal is set join it instead
    // of sending the refresh token again.
    if (!m_renewal) {
        AuthStore* auth = m_context.auth;
        if (!auth || !m_context.refreshClient || !auth->state().refreshToken ||
            auth->state().refreshToken->isEmpty())
            co_return false;
        m_renewal = std::make_shared<Renewal>();
        runRenewal(m_renewal); // runs on its own; every caller waits for its signal below
    }
    // Holding a share keeps the outcome readable after runRenewal has reset m_renewal.
    const std::shared_ptr<Renewal> renewal = m_renewal;
    QPointer<ApiClient> self(this);
    // The flag decides, not the signal: it is tested after each wake-up, so the end of a different
    // renewal does not end this wait.
    while (!renewal->done) {
        co_await qCoro(this, &ApiClient::tokenRenewalFinished);
        if (!self)
            co_return false;
    }
    co_return renewal->renewed;
}

QCoro::Task<> ApiClient::runRenewal(std::shared_ptr<Renewal> renewal) {
    QPointer<ApiClient> self(this);
    QPointer<AuthStore> auth(m_context.auth);
    // The token and generation are noted before the wait, to tell afterwards whether the result
    // still belongs to the current session.
    const QString oldRefresh = auth->state().refreshToken.value_or(QString());
    const quint64 generation = auth->sessionGeneration();

    std::optional<ApiResponse> answer;
    std::optional<ApiError> failure;
    try {
        ApiRequest renew = ApiRequest::get(QString::fromLatin1(kRefreshPath));
        renew.setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + oldRefresh);
        answer = co_await m_context.refreshClient->request(std::move(renew));
    } catch (const ApiError& e) {
        failure = e;
    }
    if (!self)
        co_return;

    // Any result needs an unchanged generation. An answer also needs the stored refresh token to
    // be the one sent, or it would overwrite newer tokens.
    bool renewed = false;
    if (!auth || auth->sessionGeneration() != generation) {
        // Signed out or signed in anew while the renewal ran: its result, success or refusal, belongs to no
        // session any more.
        qCWarning(lcApiClient).noquote() << "Token renewal ended after the session changed; result discarded";
    } else if (answer && auth->state().refreshToken != oldRefresh) {
        // Signed out or signed in anew while the renewal ran: its tokens belong to no session any more.
        qCWarning(lcApiClient).noquote() << "Token renewal ended after the session changed; result discarded";
    } else if (answer) {
        const QJsonValue payload = json::unwrap(answer->data);
        QString access = json::text(payload, QStringLiteral("token"));
        if (access.isEmpty())
            access = json::text(payload, QStringLiteral("accessToken"));
        if (!access.isEmpty()) {
            QString refresh = json::text(payload, QStringLiteral("refresh_token"));
            if (refresh.isEmpty())
                refresh = json::text(payload, QStringLiteral("refreshToken"));
            // When the answer brings no new refresh token the old one is kept, so the next renewal
            // still has something to send.
            if (refresh.isEmpty())
                refresh = oldRefresh;
            co_await auth->setTokens(access, refresh);
            if (!self)
                co_return;
            // setTokens is waited for, and the session may end meanwhile. The callers are then
            // told false and do not repeat their requests.
            renewed = auth && auth->sessionGeneration() == generation;
        } else {
            qCWarning(lcApiClient).noquote() << "Token renewal answered without a token";
        }
    } else {
        qCWarning(lcApiClient).noquote() << "Token renewal failed:" << failure->message();
        // Only a 401 ends the session. After a network failure or a 500 the user stays signed in,
        // and a later 401 can try a new renewal.
        if (failure->hasResponse() && failure->status() == 401) {
            // The session has expired: it ends, but the writes queued under it stay for their owner.
            m_signingOut = true;
            co_await auth->expireSession();
            if (!self)
                co_return;
            m_signingOut = false;
        }
    }

    // The result must be in place before the signal, because waiters read it as they wake.
    // Clearing m_renewal lets a later 401 start afresh, and the comparison spares a newer renewal.
    renewal->done = true;
    renewal->renewed = renewed;
    if (m_renewal == renewal)
        m_renewal.reset();
    // Comes last because it may resume waiters at once, and their code could delete this client.
    emit tokenRenewalFinished(renewed);
}

} // namespace zentrova
