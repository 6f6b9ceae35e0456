// The HTTP transport against a real HTTP server on loopback.
#include "host/network_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <QTcpSocket>

#include <functional>
#include <optional>

using namespace zentrova;

namespace {

// What a route decides. readFrom() adds Content-Length and Connection itself, so a route must not
// put them in headers.
struct Reply {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct Received {
    QByteArray method;
    QByteArray path;
    // A repeated header name overwrites the earlier value, as insert() keeps one entry for each
    // key.
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// A minimal HTTP/1.1 server on 127.0.0.1 (port chosen by the system), one request per connection.
// It runs on the test's thread: the transport's event loop drives it.
class LoopbackServer : public QObject {
public:
    // A failed listen() makes QVERIFY leave the constructor early: port stays 0 and no connection
    // is served.
    LoopbackServer() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        port = m_server.serverPort();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // drained until it returns null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Closed sockets are not deleted one by one; as children of this object they go
                // when the server does, after each test.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }

    // The path follows the port directly, so it has to begin with a slash.
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }
    // Same server, another origin: the host name differs.
    QByteArray otherOrigin() const { return "http://localhost:" + QByteArray::number(port); }

    quint16 port = 0;
    // Counts complete requests, including those to /hold. A connection that sends nothing, or part
    // of a request, leaves it unchanged.
    int requests = 0;
    std::function<void()> onHold; // called when /hold has its request; it never answers

private:
    // TCP may deliver a request in pieces of any size. Each call appends what has arrived and
    // parses the buffer from the start, returning early until the headers and then the whole body
    // are there.
    void readFrom(QTcpSocket* socket) {
        // This reference points into the hash and is invalid once the entry is removed further
        // down, so everything needed from it is copied into req before that.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Received req;
        // Splitting at '\n' leaves a '\r' on the lines; the trimmed() calls below take it off.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // value() yields an empty array for a missing part, so a malformed request line ends at
        // the 404 reply instead of an index failure.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        req.method = requestLine.value(0);
        req.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0. Bodies in chunked transfer encoding are not
        // understood here.
        const qsizetype length = req.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line "\r\n\r\n". With headerEnd at 100 and a length of 7, parsing
        // waits until 111 bytes are buffered.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        req.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        // Counted before routing, so a route that gives no answer is still seen by the tests.
        ++requests;

        const std::optional<Reply> reply = route(req);
        // Without a reply the socket stays open and silent, which leaves the client waiting until
        // its time-out or a cancel.
        if (!reply)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply->status) + ' ' + reply->reason + "\r\n";
        for (const auto& [name, value] : reply->headers)
            out += name + ": " + value + "\r\n";
        // The length is taken from the body itself, so the two cannot disagree, and Connection:
        // close announces the disconnect that follows.
        out += "Content-Length: " + QByteArray::number(reply->body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply->body;
        socket->write(out);
        // disconnectFromHost() sends the bytes still queued before it closes, so even the 3 MB
        // reply goes out complete; abort() would drop them.
        socket->disconnectFromHost();
    }

    // Paths are compared in full, query included, so "/echo?x=1" would get the 404.
    std::optional<Reply> route(const Received& req) {
        const auto redirect = [](int status, QByteArray location) {
            return Reply{status, "Redirect", {{"Location", location}}, {}};
        };
        // Sends the request back as JSON, which lets a test check what really went over the wire
        // instead of what it asked for.
        if (req.path == "/echo") {
            QJsonObject headers;
            for (auto it = req.headers.cbegin(); it != req.headers.cend(); ++it)
                headers.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
            const QJsonObject out{{"method", QString::fromLatin1(req.method)},
                                  {"body", QString::fromUtf8(req.body)},
                                  {"headers", headers}};
            return Reply{200,
                         "OK",
                         {{"X-Custom-Header", "Value"}, {"Content-Type", "application/json"}},
                         QJsonDocument(out).toJson(QJsonDocument::Compact)};
        }
        if (req.path == "/teapot")
            return Reply{418, "I'm a teapot", {{"Content-Type", "text/plain"}}, "short and stout"};
        if (req.path == "/big") {
            // Every 4093rd byte holds a letter that depends on its index, so lost or shifted data
            // changes what is read there. Index 4093 gives 4093 % 26 = 11, the letter 'l'.
            QByteArray body(3 * 1024 * 1024, 'x');
            for (qsizetype i = 0; i < body.size(); i += 4093)
                body[i] = char('a' + (i % 26));
            return Reply{200, "OK", {}, body};
        }
        // This Location is relative, so the client has to resolve it against the address it
        // requested.
        if (req.path == "/to-echo")
            return redirect(302, "/echo");
        if (req.path == "/see-other")
            return redirect(303, "/echo");
        if (req.path == "/temporary-elsewhere")
            return redirect(307, otherOrigin() + "/echo");
        if (req.path == "/loop")
            return redirect(302, "/loop");
        if (req.path == "/to-ftp")
            return redirect(302, "ftp://127.0.0.1/file");
        // The callback runs while readFrom() is still on the stack, so it should post work rather
        // than act on the transport directly.
        if (req.path == "/hold") {
            if (onHold)
                onHold();
            return std::nullopt;
        }
        return Reply{404, "Not Found", {}, "no such route"};
    }

    QTcpServer m_server;
    // Partial requests by connection. An entry goes once its request is complete; one that never
    // completes stays until the server is destroyed.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// QCoro::waitFor never returns when the awaited task throws: catch inside the awaited coroutine instead.
struct Outcome {
    // capture() fills one of the two: the response on success, the error on a caught exception.
    std::optional<HttpResponse> response;
    std::optional<TransportError> error;
};

// The task is taken by value so that the coroutine frame owns it while suspended; a reference to
// the caller's temporary could dangle.
QCoro::Task<Outcome> capture(QCoro::Task<HttpResponse> task) {
    Outcome outcome;
    try {
        HttpResponse response = co_await std::move(task);
        outcome.response = std::move(response);
    } catch (const TransportError& e) {
        outcome.error = e;
    } catch (const std::exception& e) {
        // Other exceptions are folded into the Network kind with their text, so a test that
        // expects Network should check the message as well.
        outcome.error = TransportError(TransportError::Kind::Network, QString::fromUtf8(e.what()));
    }
    co_return outcome;
}

// A failure does not stop the test here. It is logged and a default HttpResponse comes back, so
// callers have to compare fields to notice it.
HttpResponse send(NetworkTransport& transport, HttpRequest request, CancelToken* cancel = nullptr) {
    // waitFor() runs a nested event loop on this thread, and that same loop lets LoopbackServer
    // accept and answer. A blocking wait would leave both sides stuck.
    Outcome outcome = QCoro::waitFor(capture(transport.send(std::move(request), cancel)));
    if (outcome.error)
        qWarning() << "transport error:" << outcome.error->message();
    return outcome.response.value_or(HttpResponse{});
}

// Expects a failure. An unexpected success is turned into a Network error with a marker text, so
// tests for Refused, Timeout or Cancelled fail on the kind and tests for Network fail on the
// message.
TransportError sendExpectingError(NetworkTransport& transport, HttpRequest request,
                                  CancelToken* cancel = nullptr) {
    Outcome outcome = QCoro::waitFor(capture(transport.send(std::move(request), cancel)));
    return outcome.error.value_or(
        TransportError(TransportError::Kind::Network, QStringLiteral("<the request succeeded>")));
}

// What the echo route saw: its method and body, and the request headers (lower-case names).
QString echoed(const HttpResponse& response, const char* field) {
    // A body that is not JSON, a missing field and an empty field all give an empty string, so an
    // empty result proves little without a second check.
    return QJsonDocument::fromJson(response.body).object().value(QLatin1String(field)).toString();
}
QJsonObject echoedHeaders(const HttpResponse& response) {
    return QJsonDocument::fromJson(response.body).object().value(QLatin1String("headers")).toObject();
}

// Returns the first match in any letter case. An absent header and an empty one look the same to
// the caller.
QByteArray header(const HttpResponse& response, const QByteArray& name) {
    for (const auto& [n, v] : response.headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

} // namespace

class TestNetworkTransport : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> m_server;
    // One transport serves all the tests but the last, while the server is new for each, so ports
    // and request counts start afresh and nothing may depend on an earlier connection.
    NetworkTransport m_transport;

private slots:
    void init() { m_server = std::make_unique<LoopbackServer>(); }
    void cleanup() { m_server.reset(); }

    void methodsHeadersAndBody_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
        // The non-ASCII name shows that the body travels as unchanged UTF-8 bytes.
        QTest::newRow("POST json") << QByteArray("POST") << QByteArray(R"({"name":"Adaẹ̀zè"})");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"a":1})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"b":2})");
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray();
        // Sent as "post", this has to arrive as "POST"; the test compares with the upper-cased
        // method.
        QTest::newRow("lower-case method") << QByteArray("post") << QByteArray("x");
    }

    void methodsHeadersAndBody() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        HttpRequest request;
        request.method = method;
        request.url = m_server->url("/echo");
        request.headers = {{"Authorization", "Bearer abc.def"}, {"X-School-Id", "42"}};
        // GET and DELETE have empty bodies here and so go out without a Content-Type of their own.
        if (!body.isEmpty()) {
            request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
            request.body = body;
        }

        const HttpResponse response = send(m_transport, request);
        QCOMPARE(response.status, 200);
        QCOMPARE(response.statusText, QStringLiteral("OK"));
        QCOMPARE(response.finalUrl, request.url);
        QCOMPARE(echoed(response, "method"), QString::fromLatin1(method.toUpper()));
        QCOMPARE(echoed(response, "body"), QString::fromUtf8(body));
        const QJsonObject headers = echoedHeaders(response);
        QCOMPARE(headers.value("authorization").toString(), QStringLiteral("Bearer abc.def"));
        QCOMPARE(headers.value("x-school-id").toString(), QStringLiteral("42"));
        // Response header names keep the case the server sent.
        const auto it = std::find_if(response.headers.cbegin(), response.headers.cend(),
                                     [](const auto& h) { return h.first == "X-Custom-Header"; });
        // The search above compares names exactly. header() ignores case and would not notice a
        // name that had been lower-cased on the way.
        QVERIFY(it != response.headers.cend());
        QCOMPARE(it->second, QByteArray("Value"));
    }

    void errorStatusIsAnAnswer() {
        // If the transport treated a 4xx status as a failure, send() would log it and return a
        // default response without this status and body.
        const HttpResponse response = send(m_transport, {"GET", m_server->url("/teapot")});
        QCOMPARE(response.status, 418);
        QCOMPARE(response.statusText, QStringLiteral("I'm a teapot"));
        QCOMPARE(response.body, QByteArray("short and stout"));
    }

    void wholeBody() {
        const HttpResponse response = send(m_transport, {"GET", m_server->url("/big")});
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), 3 * 1024 * 1024);
        // The first marked byte after index 0, expected to be 'l'.
        QCOMPARE(response.body.at(4093), char('a' + (4093 % 26)));
        // The last index, 3145727, is no multiple of 4093, so the filler 'x' stands there.
        QCOMPARE(response.body.at(response.body.size() - 1), 'x');
    }

    void refusedWithoutARequest_data() {
        QTest::addColumn<QString>("url");
        // %1 becomes the port of the running server, so these rows cannot pass merely because
        // nobody was listening.
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%1/echo");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("websocket") << QStringLiteral("ws://127.0.0.1:%1/echo");
        QTest::newRow("custom scheme") << QStringLiteral("zentrova://127.0.0.1:%1/echo");
        QTest::newRow("no host") << QStringLiteral("http:///echo");
        QTest::newRow("relative") << QStringLiteral("/api/v1/echo");
    }

    void refusedWithoutARequest() {
        QFETCH(QString, url);
        // QString::arg() prints a warning when there is no marker to replace, hence the check
        // first.
        const QUrl target(url.contains(QLatin1String("%1")) ? url.arg(m_server->port) : url);
        const TransportError e = sendExpectingError(m_transport, {"GET", target});
        QCOMPARE(e.kind(), TransportError::Kind::Refused);
        // A count of 0 shows that the refusal came before any request was sent.
        QCOMPARE(m_server->requests, 0);
    }

    void redirects() {
        // Same origin: followed, credentials kept.
        HttpRequest request{"GET", m_server->url("/to-echo"), {{"Authorization", "Bearer t"}}};
        HttpResponse response = send(m_transport, request);
        QCOMPARE(response.status, 200);
        QCOMPARE(response.finalUrl.path(), QStringLiteral("/echo"));
        QCOMPARE(echoedHeaders(response).value("authorization").toString(), QStringLiteral("Bearer t"));

        // 303 after a POST: GET without the body.
        request = {
            "POST", m_server->url("/see-other"), {{"Content-Type", "text/plain"}}, QByteArray("payload")};
        response = send(m_transport, request);
        QCOMPARE(echoed(response, "method"), QStringLiteral("GET"));
        // An empty string would also come from an unreadable reply; the method check just above
        // rules that out.
        QCOMPARE(echoed(response, "body"), QString());

        // 307 to another origin: method and body kept, the bearer token is not handed to the other host.
        request = {"POST",
                   m_server->url("/temporary-elsewhere"),
                   {{"Authorization", "Bearer t"}, {"X-Keep", "1"}},
                   QByteArray("payload")};
        response = send(m_transport, request);
        QCOMPARE(response.status, 200);
        QCOMPARE(response.finalUrl.host(), QStringLiteral("localhost"));
        QCOMPARE(echoed(response, "method"), QStringLiteral("POST"));
        QCOMPARE(echoed(response, "body"), QStringLiteral("payload"));
        QCOMPARE(echoedHeaders(response).value("x-keep").toString(), QStringLiteral("1"));
        // The same request carried X-Keep, which did arrive, so only the credential was dropped
        // and not the headers as a whole.
        QVERIFY(!echoedHeaders(response).contains("authorization"));
    }

    void redirectLimits() {
        // No redirects allowed: the 3xx itself is the answer.
        HttpRequest request{"GET", m_server->url("/to-echo")};
        request.maxRedirects = 0;
        HttpResponse response = send(m_transport, request);
        QCOMPARE(response.status, 302);
        // The Location is still in the response, so the caller could follow it by hand.
        QCOMPARE(header(response, "location"), QByteArray("/echo"));

        request = {"GET", m_server->url("/loop")};
        // With a limit of 3 the first request and three followed redirects reach the server; the
        // fourth redirect is the error.
        request.maxRedirects = 3;
        TransportError e = sendExpectingError(m_transport, request);
        QCOMPARE(e.kind(), TransportError::Kind::Network);
        QVERIFY2(e.message().contains(QLatin1String("redirect"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
        // One request from the /to-echo part, which followed nothing, plus the four sent to /loop.
        QCOMPARE(m_server->requests, 1 + 4);

        // The starting address is plain HTTP and acceptable, so the refusal has to come from
        // checking the redirect's target as well.
        e = sendExpectingError(m_transport, {"GET", m_server->url("/to-ftp")});
        QCOMPARE(e.kind(), TransportError::Kind::Refused);
    }

    void timeoutAndCancel() {
        // Time-out while the server holds the answer.
        HttpRequest request{"GET", m_server->url("/hold")};
        request.timeoutMs = 300;
        TransportError e = sendExpectingError(m_transport, request);
        QCOMPARE(e.kind(), TransportError::Kind::Timeout);
        QVERIFY2(e.message().contains(QLatin1String("timed out")), qPrintable(e.message()));

        // Cancelled once the server has the request.
        CancelToken token;
        // The cancel is queued because onHold runs inside the server's read handler. It takes
        // effect on a later turn of the loop, when that handler has returned.
        m_server->onHold = [&token] {
            QMetaObject::invokeMethod(&token, &CancelToken::cancel, Qt::QueuedConnection);
        };
        // The 300 ms limit is lifted so that a time-out cannot end the request before the cancel
        // does.
        request.timeoutMs = 0;
        e = sendExpectingError(m_transport, request, &token);
        QCOMPARE(e.kind(), TransportError::Kind::Cancelled);
        QVERIFY2(e.message().contains(QLatin1String("cancelled")), qPrintable(e.message()));
        m_server->onHold = nullptr;
    }

    void cancelledBeforeSending() {
        CancelToken token;
        // The token is cancelled before the transport sees it, so no signal will follow and its
        // stored state has to be looked at.
        token.cancel();
        const TransportError e = sendExpectingError(m_transport, {"GET", m_server->url("/echo")}, &token);
        QCOMPARE(e.kind(), TransportError::Kind::Cancelled);
        QCOMPARE(e.message(), QStringLiteral("Request cancelled"));
        QCOMPARE(m_server->requests, 0);
    }

    void connectionRefused() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        // Listening and then closing yields a port number that was free a moment ago and now has
        // no listener.
        probe.close();
        const TransportError e = sendExpectingError(
            m_transport, {"GET", QUrl(QStringLiteral("http://127.0.0.1:%1/echo").arg(closedPort))});
        QCOMPARE(e.kind(), TransportError::Kind::Network);
        QVERIFY2(e.message().contains(QLatin1String("refused"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
    }

    void loopbackIgnoresTheProxy() {
        // A proxy that does not exist: loopback requests must not be routed to it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(probe.serverPort());
        probe.close();
        // Both spellings are set, as programs differ in which one they read.
        qputenv("http_proxy", proxy);
        qputenv("HTTP_PROXY", proxy);
        // A new transport is built after the variables are set, in case the shared one read the
        // environment when it was constructed.
        NetworkTransport transport;
        const HttpResponse response = send(transport, {"GET", m_server->url("/echo")});
        // Cleared before the compare: a failed QCOMPARE returns at once and would leave the proxy
        // set for later tests.
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        QCOMPARE(response.status, 200);
    }
};

QTEST_GUILESS_MAIN(TestNetworkTransport)
#include "test_network_transport.moc"
