/*
 * Controls a child service through QProcess and talks HTTP to it over loopback. start() launches
 * it, and readStartup() takes the port and the accounts from its standard output; the URLs and
 * requests build on that port, so a successful start() has to come first. The test hooks and
 * login() go through call(), which blocks in a local event loop and reports failures inside its
 * ServiceReply, while rawGet() uses a socket of its own. stop() and kill() drop the shared network
 * manager before they end the process.
 */
#include "service_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QtDebug>

namespace zentrova::test {

namespace {

// Start-up includes an Argon2id hash or two and, with --seed demo, a few hundred inserts; sanitizer
// builds are several times slower.
constexpr int kStartTimeoutMs = 60000;

} // namespace

ServiceProcess::ServiceProcess() {
    process_.setProgram(QStringLiteral(ZENTROVA_SERVICE_BIN));
}

// QProcess kills a child that is still running when it is destroyed; stopping here first lets the
// service end by itself.
ServiceProcess::~ServiceProcess() {
    stop();
}

QString ServiceProcess::rootUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString ServiceProcess::baseUrl() const {
    return rootUrl() + QStringLiteral("/api/v1");
}

QString ServiceProcess::dataFile() const {
    return dir_.filePath(QStringLiteral("service.sqlite"));
}

bool ServiceProcess::isRunning() const {
    return process_.state() != QProcess::NotRunning;
}

bool ServiceProcess::start(QStringList extraArgs) {
    // QProcess cannot start a second child while one is running, so an earlier one has to end
    // first.
    stop();
    if (!dir_.isValid()) {
        qWarning() << "ServiceProcess: no temporary folder";
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(
        QStringLiteral("ZENTROVA_DEMO_PASSWORD")); // the printed accounts say which password holds
    process_.setProcessEnvironment(environment);
    // A restart keeps its address, as a real service does: a session is bound to the address it came from.
    const int previousPort = port_;
    // Each attempt clears what the last one printed, port_ included, which is why the wanted port
    // is passed in. It is 0 on the first start, leaving the choice to the service, and the earlier
    // port on a restart.
    const auto launch = [&](int port) {
        process_.setArguments(QStringList{QStringLiteral("--port"), QString::number(port),
                                          QStringLiteral("--data"), dataFile(),
                                          QStringLiteral("--test-hooks")} +
                              extraArgs);
        output_.clear();
        accounts_.clear();
        port_ = 0;
        process_.start();
        return process_.waitForStarted(kStartTimeoutMs) && readStartup();
    };
    bool started = launch(previousPort);
    // The earlier port may have been taken meanwhile, so a failed restart is tried once more with
    // port 0. The kill() is needed because the first child may still be running without having
    // reported in time.
    if (!started && previousPort != 0) {
        kill();
        started = launch(0);
    }
    if (!started) {
        // Standard output was already drained into output_ by readStartup(), so only standard
        // error is still read from the process.
        qWarning().noquote() << "ServiceProcess: the service did not start:" << process_.errorString() << "\n"
                             << output_ << QString::fromLocal8Bit(process_.readAllStandardError());
        kill();
        return false;
    }
    return true;
}

// Collects output until the port and the announced number of accounts are both known; false when
// the child exits or the deadline passes first.
bool ServiceProcess::readStartup() {
    // The port line comes first; then a header that says how many account lines follow.
    static const QRegularExpression header(QStringLiteral("^Demo sign-in, (\\d+) accounts"));
    QDeadlineTimer deadline(kStartTimeoutMs);
    // -1 means the header has not been seen, which differs from a header announcing 0 accounts.
    int expected = -1;
    QByteArray pending;
    while (!deadline.hasExpired()) {
        // Waits at most 500 ms at a time, so that the deadline and the child's state are looked at
        // again even when nothing is printed.
        if (!process_.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 500))) &&
            process_.state() == QProcess::NotRunning)
            return false;
        // A read can end in the middle of a line; the rest stays in pending until its newline
        // arrives.
        pending += process_.readAllStandardOutput();
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(newline));
            pending.remove(0, newline + 1);
            output_ += line + QLatin1Char('\n');
            if (line.startsWith(QLatin1String("ZENTROVA_SERVICE_PORT="))) {
                // 22 is the length of "ZENTROVA_SERVICE_PORT=", so what remains is the number.
                port_ = line.mid(22).toInt();
            } else if (const QRegularExpressionMatch match = header.match(line); match.hasMatch()) {
                expected = match.captured(1).toInt();
            } else if (expected > accounts_.size() && line.startsWith(QLatin1String("  "))) {
                // simplified() drops the indentation and folds the column padding, so role, e-mail
                // and password are parts 0, 1 and 2 whatever the widths.
                const QStringList parts = line.simplified().split(QLatin1Char(' '));
                if (parts.size() >= 3) {
                    DemoAccount account;
                    account.role = parts.at(0);
                    account.email = parts.at(1);
                    account.password = parts.at(2) == QLatin1String("(changed)") ? QString() : parts.at(2);
                    account.mustChangePassword = line.contains(QLatin1String("must be changed"));
                    accounts_.append(account);
                }
            }
            // With 3 accounts announced, this holds on the third account line; with 0, on the
            // header itself once the port is known.
            if (port_ > 0 && expected >= 0 && accounts_.size() >= expected)
                return true;
        }
    }
    return false;
}

void ServiceProcess::stop() {
    // Open keep-alive connections hold the service's workers; close them so that it can end at once.
    network_.reset();
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // A child that ignores the request for 15 seconds is killed, so that a test run cannot hang
    // here.
    if (!process_.waitForFinished(15000))
        kill();
}

void ServiceProcess::kill() {
    network_.reset();
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(15000);
}

// The whole list is searched by e-mail before any role is tried. A match by role skips accounts
// that must change their password first; asking by e-mail still finds them. No match gives an
// account with empty fields.
DemoAccount ServiceProcess::account(const QString& emailOrRole) const {
    for (const DemoAccount& account : accounts_) {
        if (account.email == emailOrRole)
            return account;
    }
    for (const DemoAccount& account : accounts_) {
        if (account.role == emailOrRole && !account.mustChangePassword)
            return account;
    }
    return {};
}

QJsonArray ServiceProcess::requests() {
    return call("GET", QStringLiteral("/__test/requests")).data().toArray();
}

// Fetches the log anew on each call and filters it here, keeping the logged order.
QJsonArray ServiceProcess::requestsTo(const QString& method, const QString& path) {
    QJsonArray out;
    for (const QJsonValue& r : requests())
        if (r["method"].toString() == method && r["path"].toString() == path)
            out.append(r);
    return out;
}

void ServiceProcess::resetRequests() {
    call("POST", QStringLiteral("/__test/requests/reset"));
}

// A refused fault only prints a warning; the test goes on without it.
void ServiceProcess::fault(const QJsonObject& spec) {
    const ServiceReply reply = call("POST", QStringLiteral("/__test/fault"), spec);
    if (reply.status != 200)
        qWarning().noquote() << "ServiceProcess: fault refused:" << reply.message();
}

void ServiceProcess::clearFaults() {
    call("POST", QStringLiteral("/__test/fault/clear"));
}

void ServiceProcess::expireTokens(bool refreshToo) {
    call("POST", QStringLiteral("/__test/expire-tokens"), QJsonObject{{"refresh", refreshToo}});
}

// Sends one request and blocks until it finishes or timeoutMs passes. HTTP errors and lost
// connections are returned in the reply, not thrown, so callers have to look at status.
ServiceReply ServiceProcess::call(const QByteArray& method, const QString& path, const QJsonValue& body,
                                  const QString& token, const RequestHeaders& headers, int timeoutMs) {
    if (!network_) {
        // Created on first use and again after stop() or kill(), so no connection to an ended
        // process is reused. The system proxy is bypassed because the service listens on loopback.
        network_ = std::make_unique<QNetworkAccessManager>();
        network_->setProxy(QNetworkProxy::NoProxy);
    }
    QString url = path;
    if (path.startsWith(QLatin1String("/__test")) || path.startsWith(QLatin1String("/updates")))
        url = rootUrl() + path;
    else if (!path.startsWith(QLatin1String("http")))
        url = baseUrl() + path;
    QNetworkRequest request{QUrl(url)};
    // Redirects are not followed, so a test sees the 3xx status and its headers' effect itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Set last, so a caller's header replaces a default of the same name, such as Content-Type or
    // Authorization.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (body.isString())
        bytes = body.toString().toUtf8(); // sent as it is, e.g. to try a body that is not JSON

    QNetworkReply* reply = bytes.isEmpty() && method == "GET"
                               ? network_->get(request)
                               : network_->sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    // abort() also makes the reply emit finished, so a time-out leaves the event loop by the same
    // path as an answer.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer.start(timeoutMs);
    // If the reply had already finished, its signal would have passed and the loop would have
    // nothing to end it but the timer.
    if (!reply->isFinished())
        loop.exec();

    ServiceReply out;
    // Without an HTTP answer the attribute is missing and converts to 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and can no longer be read.
    if (reply->isOpen())
        out.raw = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        out.networkError = reply->errorString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(out.raw, &error);
    if (error.error == QJsonParseError::NoError)
        out.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    reply->deleteLater();
    return out;
}

// Bypasses QUrl, which could rewrite a target such as one with dot segments or unusual escapes
// before it is sent.
ServiceReply ServiceProcess::rawGet(const QByteArray& target) {
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port_));
    ServiceReply out;
    if (!socket.waitForConnected(10000)) {
        out.networkError = socket.errorString();
        return out;
    }
    // "Connection: close" lets the end of the connection mark the end of the response, so no
    // length has to be parsed below.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray response;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        response += socket.readAll();
    // Picks up bytes that arrived together with the disconnect, after which the loop no longer
    // runs.
    response += socket.readAll();
    const qsizetype headerEnd = response.indexOf("\r\n\r\n");
    // "HTTP/1.1 404 Not Found" splits at the spaces, and part 1 is 404; an empty response has no
    // such part and gives status 0.
    const QList<QByteArray> statusLine = response.left(response.indexOf("\r\n")).split(' ');
    out.status = statusLine.size() >= 2 ? statusLine.at(1).toInt() : 0;
    out.raw = headerEnd >= 0 ? response.mid(headerEnd + 4) : QByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(out.raw);
    if (doc.isObject())
        out.json = doc.object();
    return out;
}

// A reply without data.token falls through the empty conversions to an empty string, so failure
// needs no branch of its own.
QString ServiceProcess::login(const QString& email, const QString& password) {
    const ServiceReply reply =
        call("POST", QStringLiteral("/staff/login"),
             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    return reply.data().toObject().value(QLatin1String("token")).toString();
}

} // namespace zentrova::test
