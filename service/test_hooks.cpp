#include "test_hooks.h"

#include "accounts.h"
#include "json_util.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstring>

namespace zentrova::service {

namespace {

const QString kApiPrefix = QStringLiteral("/api/v1");

// A path as faults compare it: below /api/v1, without query or trailing slash.
QString faultPath(QString path) {
    // The query is cut first, because a slash before it counts as trailing only afterwards:
    // "/api/v1/class/42/?x=1" becomes "/class/42". An empty path stays empty, which matches()
    // takes as any path.
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0)
        path.truncate(query);
    if (path.startsWith(kApiPrefix + QLatin1Char('/')))
        path = path.mid(kApiPrefix.size());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// An empty method or path, or "*", fits everything. The method is compared without regard to case,
// the path exactly.
bool matches(const Fault& fault, const QString& method, const QString& path) {
    if (!fault.method.isEmpty() && fault.method != QLatin1String("*") &&
        fault.method.compare(method, Qt::CaseInsensitive) != 0)
        return false;
    if (fault.path.isEmpty() || fault.path == QLatin1String("*"))
        return true;
    if (fault.path.endsWith(QLatin1Char('*')))
        return path.startsWith(fault.path.chopped(1));
    return path == fault.path;
}

// The port and address of one end of a socket, for comparing with what httplib reports.
bool endpoint(int fd, bool peer, std::string* address, int* port) {
    // sockaddr_storage has room for either address family; the family that the call fills in
    // decides how it is read.
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    auto* addr = reinterpret_cast<sockaddr*>(&storage);
    // On failure, and for a socket of another family, address and port are left untouched.
    if ((peer ? getpeername(fd, addr, &length) : getsockname(fd, addr, &length)) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        *port = ntohs(in->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        *port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    *address = text;
    return true;
}

} // namespace

TestHooks::TestHooks(Accounts& accounts)
    : accounts_(accounts) {}

void TestHooks::record(const httplib::Request& request) {
    QJsonObject headers;
    // Names are lower-cased so that tests find them however the client wrote them. A repeated
    // header is joined: "a" and "b" become "a, b".
    for (const auto& [name, value] : request.headers) {
        const QString key = QString::fromStdString(name).toLower();
        const QString text = QString::fromStdString(value);
        const QString previous = headers.value(key).toString();
        headers.insert(key, previous.isEmpty() ? text : previous + QStringLiteral(", ") + text);
    }
    QJsonObject query;
    for (const auto& [name, value] : request.params) {
        const QString key = QString::fromStdString(name);
        const QJsonValue previous = query.value(key);
        const QString text = QString::fromStdString(value);
        // A parameter given once is stored as a string, and from the second value on as an array:
        // "a=1&a=2" gives ["1", "2"].
        if (previous.isUndefined()) {
            query.insert(key, text);
        } else {
            QJsonArray values = previous.isArray() ? previous.toArray() : QJsonArray{previous};
            values.append(text);
            query.insert(key, values);
        }
    }
    const QString target = QString::fromStdString(request.target);
    // queryString is the raw text after the first '?', still percent-encoded, beside the decoded
    // query object.
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    QJsonObject entry{
        {QStringLiteral("method"), QString::fromStdString(request.method)},
        {QStringLiteral("path"), QString::fromStdString(request.path)},
        {QStringLiteral("query"), query},
        {QStringLiteral("queryString"), mark >= 0 ? target.mid(mark + 1) : QString()},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body"), QString::fromUtf8(request.body.data(), qsizetype(request.body.size()))},
        {QStringLiteral("receivedAt"), nowIso()},
    };
    // The entry is built before locking, so that workers hold the mutex only for the append.
    std::lock_guard guard(mutex_);
    log_.append(entry);
}

// Faults are tried in the order they were added, and the first match is used. One with remaining 2
// fires twice and is then removed; one with -1 stays until the faults are cleared.
std::optional<Fault> TestHooks::takeFault(const QString& method, const QString& path) {
    const QString normalized = faultPath(path);
    std::lock_guard guard(mutex_);
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        Fault& fault = faults_[i];
        if (!matches(fault, method, normalized))
            continue;
        // Copied because removeAt() invalidates the reference.
        const Fault taken = fault;
        if (fault.remaining > 0 && --fault.remaining == 0)
            faults_.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

Reply TestHooks::handle(const httplib::Request& request) {
    const QString path = QString::fromStdString(request.path);
    const bool post = request.method == "POST";
    if (request.method == "GET" && path == QLatin1String("/__test/requests")) {
        std::lock_guard guard(mutex_);
        return Reply::ok(log_);
    }
    if (post && path == QLatin1String("/__test/requests/reset")) {
        std::lock_guard guard(mutex_);
        log_ = QJsonArray();
        return Reply::ok(QJsonValue::Null, QStringLiteral("Request log cleared."));
    }
    if (post && path == QLatin1String("/__test/expire-tokens")) {
        // { "refresh": true } ends the sessions too: renewals are refused.
        const bool refresh = QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
                                 .object()
                                 .value(QLatin1String("refresh"))
                                 .toBool();
        // An empty or invalid body reads as refresh = false.
        accounts_.expireAccessTokens(refresh);
        return Reply::ok(QJsonValue::Null, refresh ? QStringLiteral("Every token has expired.")
                                                   : QStringLiteral("All access tokens have expired."));
    }
    if (post && path == QLatin1String("/__test/fault")) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return Reply::refuse(400, QStringLiteral("A fault is described by a JSON object."));
        return addFault(doc.object());
    }
    if (post && path == QLatin1String("/__test/idempotency")) {
        // { "ignore": true } makes every write run as if it carried no key.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
        const QJsonValue ignore = doc.object().value(QLatin1String("ignore"));
        if (!ignore.isBool())
            return Reply::refuse(400, QStringLiteral("ignore must be true or false."));
        ignoreKeys_ = ignore.toBool();
        return Reply::ok(QJsonValue::Null, ignoreKeys_ ? QStringLiteral("Idempotency keys are ignored.")
                                                       : QStringLiteral("Idempotency keys are honoured."));
    }
    if (post && path == QLatin1String("/__test/fault/clear")) {
        std::lock_guard guard(mutex_);
        faults_.clear();
        return Reply::ok(QJsonValue::Null, QStringLiteral("Faults cleared."));
    }
    return Reply::refuse(404,
                         QStringLiteral("Cannot %1 %2").arg(QString::fromStdString(request.method), path));
}

Reply TestHooks::addFault(const QJsonObject& spec) {
    Fault fault;
    fault.method = text(spec, QStringLiteral("method")).toUpper();
    fault.path = faultPath(text(spec, QStringLiteral("path")));
    const QString mode = text(spec, QStringLiteral("mode"));
    if (mode == QLatin1String("status"))
        fault.mode = FaultMode::Status;
    else if (mode == QLatin1String("delay"))
        fault.mode = FaultMode::Delay;
    else if (mode == QLatin1String("drop"))
        fault.mode = FaultMode::Drop;
    else if (mode == QLatin1String("slow"))
        fault.mode = FaultMode::Slow;
    else
        return Reply::refuse(400, QStringLiteral("mode must be status, delay, slow or drop."));
    fault.status = int(number(spec, QStringLiteral("status")).value_or(503));
    if (fault.status < 100 || fault.status > 599)
        return Reply::refuse(400, QStringLiteral("status must be an HTTP status code."));
    fault.delayMs =
        int(number(spec, QStringLiteral("delayMs"))
                .value_or(fault.mode == FaultMode::Delay || fault.mode == FaultMode::Slow ? 20000 : 0));
    if (fault.delayMs < 0)
        return Reply::refuse(400, QStringLiteral("delayMs must not be negative."));
    const int count = int(number(spec, QStringLiteral("count")).value_or(1));
    fault.remaining = count > 0 ? count : -1;
    std::lock_guard guard(mutex_);
    faults_.append(fault);
    return Reply::ok(spec, QStringLiteral("Fault added."));
}

void TestHooks::dropConnection(const httplib::Request& request) {
    // httplib does not hand the socket to handlers; find it by the two ends of the connection.
    rlimit limit{};
    // The cap keeps the scan short when the limit is very high or unlimited. The scan starts at 3,
    // after the standard streams.
    const int maxFd =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? int(limit.rlim_cur) : 65536;
    for (int fd = 3; fd < maxFd; ++fd) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        std::string address;
        int port = 0;
        if (!endpoint(fd, true, &address, &port) || port != request.remote_port ||
            address != request.remote_addr)
            continue;
        // One client port may be connected to several local ports at once, so the local end must
        // match too.
        if (!endpoint(fd, false, &address, &port) || port != request.local_port)
            continue;
        // A reset rather than an orderly close: the client sees the connection fail with no answer.
        linger hard{1, 0};
        // With linger on and a time of 0, closing the socket sends a reset.
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        // Only shut down, not closed: httplib owns the descriptor and closes it. A close here
        // would free its number, and the later close could then hit another connection.
        shutdown(fd, SHUT_RDWR);
        return;
    }
}

} // namespace zentrova::service
