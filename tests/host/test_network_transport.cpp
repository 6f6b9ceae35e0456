// The HTTP transport against a real HTTP server on loopback.
#include "host/network_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace zentrova;

namespace {

// Serves the routes the tests need on 127.0.0.1, port chosen by the system, from its own thread.
class LoopbackServer {
public:
    LoopbackServer() {
        const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            QJsonObject headers;
            for (const auto& [name, value] : req.headers)
                headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
            const QJsonObject out{{"method", QString::fromStdString(req.method)},
                                  {"path", QString::fromStdString(req.path)},
                                  {"body", QString::fromStdString(req.body)},
                                  {"headers", headers}};
            res.set_header("X-Custom-Header", "Value");
            res.set_content(QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString(),
                            "application/json");
        };
        for (const char* path : {"/echo"}) {
            m_server.Get(path, echo);
            m_server.Post(path, echo);
            m_server.Put(path, echo);
            m_server.Patch(path, echo);
            m_server.Delete(path, echo);
        }
        m_server.Get("/teapot", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = 418;
            res.set_content("short and stout", "text/plain");
        });
        m_server.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            std::string body(3 * 1024 * 1024, 'x');
            for (size_t i = 0; i < body.size(); i += 4093)
                body[i] = char('a' + (i % 26));
            res.set_content(body, "application/octet-stream");
        });
        const auto redirect = [this](int status, std::string location) {
            return [this, status, location](const httplib::Request&, httplib::Response& res) {
                ++requests;
                res.status = status;
                res.set_header("Location", location.empty() ? otherOrigin() + "/echo" : location);
            };
        };
        m_server.Get("/to-echo", redirect(302, "/echo"));
        m_server.Post("/see-other", redirect(303, "/echo"));
        m_server.Post("/temporary-elsewhere", redirect(307, ""));
        m_server.Get("/loop", redirect(302, "/loop"));
        m_server.Get("/to-ftp", redirect(302, "ftp://127.0.0.1/file"));
        m_server.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            if (onHold)
                onHold();
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopping; });
            res.set_content("late", "text/plain");
        });

        port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    ~LoopbackServer() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }
    // Same server, another origin: the host name differs.
    std::string otherOrigin() const { return "http://localhost:" + std::to_string(port); }

    int port = 0;
    std::atomic<int> requests{0};
    std::function<void()> onHold; // called on the server's thread when /hold is entered

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
};

HttpResponse send(NetworkTransport& transport, HttpRequest request, CancelToken* cancel = nullptr) {
    return QCoro::waitFor(transport.send(std::move(request), cancel));
}

TransportError sendExpectingError(NetworkTransport& transport, HttpRequest request,
                                  CancelToken* cancel = nullptr) {
    try {
        QCoro::waitFor(transport.send(std::move(request), cancel));
    } catch (const TransportError& e) {
        return e;
    }
    return TransportError(TransportError::Kind::Network, QStringLiteral("<the request succeeded>"));
}

// What the echo route saw: its method and body, and the request headers (lower-case names).
QString echoed(const HttpResponse& response, const char* field) {
    return QJsonDocument::fromJson(response.body).object().value(QLatin1String(field)).toString();
}
QJsonObject echoedHeaders(const HttpResponse& response) {
    return QJsonDocument::fromJson(response.body).object().value(QLatin1String("headers")).toObject();
}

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
    NetworkTransport m_transport;

private slots:
    void init() { m_server = std::make_unique<LoopbackServer>(); }
    void cleanup() { m_server.reset(); }

    void methodsHeadersAndBody_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
        QTest::newRow("POST json") << QByteArray("POST") << QByteArray(R"({"name":"Adaẹ̀zè"})");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"a":1})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"b":2})");
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray();
        QTest::newRow("lower-case method") << QByteArray("post") << QByteArray("x");
    }

    void methodsHeadersAndBody() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        HttpRequest request;
        request.method = method;
        request.url = m_server->url("/echo");
        request.headers = {{"Authorization", "Bearer abc.def"}, {"X-School-Id", "42"}};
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
        QVERIFY(it != response.headers.cend());
        QCOMPARE(it->second, QByteArray("Value"));
    }

    void errorStatusIsAnAnswer() {
        const HttpResponse response = send(m_transport, {"GET", m_server->url("/teapot")});
        QCOMPARE(response.status, 418);
        QCOMPARE(response.statusText, QStringLiteral("I'm a teapot"));
        QCOMPARE(response.body, QByteArray("short and stout"));
    }

    void wholeBody() {
        const HttpResponse response = send(m_transport, {"GET", m_server->url("/big")});
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), 3 * 1024 * 1024);
        QCOMPARE(response.body.at(4093), char('a' + (4093 % 26)));
        QCOMPARE(response.body.at(response.body.size() - 1), 'x');
    }

    void refusedWithoutARequest_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%1/echo");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("websocket") << QStringLiteral("ws://127.0.0.1:%1/echo");
        QTest::newRow("custom scheme") << QStringLiteral("zentrova://127.0.0.1:%1/echo");
        QTest::newRow("no host") << QStringLiteral("http:///echo");
        QTest::newRow("relative") << QStringLiteral("/api/v1/echo");
    }

    void refusedWithoutARequest() {
        QFETCH(QString, url);
        const QUrl target(url.contains(QLatin1String("%1")) ? url.arg(m_server->port) : url);
        const TransportError e = sendExpectingError(m_transport, {"GET", target});
        QCOMPARE(e.kind(), TransportError::Kind::Refused);
        QCOMPARE(m_server->requests.load(), 0);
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
        QVERIFY(!echoedHeaders(response).contains("authorization"));
    }

    void redirectLimits() {
        // No redirects allowed: the 3xx itself is the answer.
        HttpRequest request{"GET", m_server->url("/to-echo")};
        request.maxRedirects = 0;
        HttpResponse response = send(m_transport, request);
        QCOMPARE(response.status, 302);
        QCOMPARE(header(response, "location"), QByteArray("/echo"));

        request = {"GET", m_server->url("/loop")};
        request.maxRedirects = 3;
        TransportError e = sendExpectingError(m_transport, request);
        QCOMPARE(e.kind(), TransportError::Kind::Network);
        QVERIFY2(e.message().contains(QLatin1String("redirect"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
        QCOMPARE(m_server->requests.load(), 1 + 4);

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
        m_server->onHold = [&token] {
            QMetaObject::invokeMethod(&token, &CancelToken::cancel, Qt::QueuedConnection);
        };
        request.timeoutMs = 0;
        e = sendExpectingError(m_transport, request, &token);
        QCOMPARE(e.kind(), TransportError::Kind::Cancelled);
        QVERIFY2(e.message().contains(QLatin1String("cancelled")), qPrintable(e.message()));
        m_server->onHold = nullptr;
    }

    void cancelledBeforeSending() {
        CancelToken token;
        token.cancel();
        const TransportError e = sendExpectingError(m_transport, {"GET", m_server->url("/echo")}, &token);
        QCOMPARE(e.kind(), TransportError::Kind::Cancelled);
        QCOMPARE(e.message(), QStringLiteral("Request cancelled"));
        QCOMPARE(m_server->requests.load(), 0);
    }

    void connectionRefused() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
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
        qputenv("http_proxy", proxy);
        qputenv("HTTP_PROXY", proxy);
        NetworkTransport transport;
        const HttpResponse response = send(transport, {"GET", m_server->url("/echo")});
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        QCOMPARE(response.status, 200);
    }
};

QTEST_GUILESS_MAIN(TestNetworkTransport)
#include "test_network_transport.moc"
