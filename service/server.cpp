#include "server.h"

#include "accounts.h"
#include "db.h"
#include "json_util.h"
#include "static_files.h"
#include "test_hooks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace zentrova::service {

namespace {

const QString kApiPrefix = QStringLiteral("/api/v1");
constexpr int kMaxLimit = 1000;

// Decides which requests get a parsed body, a transaction and an Idempotency-Key; any other method
// runs as a read.
bool isWrite(const QString& method) {
    return method == QLatin1String("POST") || method == QLatin1String("PUT") ||
           method == QLatin1String("PATCH") || method == QLatin1String("DELETE");
}

// Empty parts are dropped, so "/class/42", "/class//42" and "/class/42/" all give ["class", "42"].
// Patterns and request paths both pass through here, which keeps them comparable.
QStringList segmentsOf(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

void writeReply(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    const QByteArray body = jsonBytes(reply.body);
    response.set_content(body.constData(), size_t(body.size()), "application/json; charset=utf-8");
    if (reply.status == 401)
        response.set_header("WWW-Authenticate", "Bearer");
}

// Gives an empty string when the header is missing or names another scheme. The scheme is compared
// without regard to case, and 7 is the length of "bearer ".
QString bearerToken(const httplib::Request& request) {
    const QString header = QString::fromStdString(request.get_header_value("Authorization")).trimmed();
    if (!header.startsWith(QLatin1String("bearer "), Qt::CaseInsensitive))
        return {};
    return header.mid(7).trimmed();
}

// An answer as kept for a repeated Idempotency-Key: without the temporary passwords it handed out, which
// exist in clear only in the one answer that created them.
QJsonValue withoutSecrets(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(withoutSecrets(v));
        return out;
    }
    // Scalars are returned as they are. Objects and arrays are rebuilt, so the field is dropped at
    // any depth, for example in each element of a bulk answer's list.
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject in = value.toObject();
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (it.key() != QLatin1String("temporaryPassword"))
            out.insert(it.key(), withoutSecrets(it.value()));
    }
    return out;
}

} // namespace

Reply Reply::ok(const QJsonValue& data, const QString& message) {
    Reply reply;
    reply.body.insert(QStringLiteral("data"), data);
    if (!message.isEmpty())
        reply.body.insert(QStringLiteral("message"), message);
    return reply;
}

Reply Reply::created(const QJsonValue& data, const QString& message) {
    Reply reply = ok(data, message);
    reply.status = 201;
    return reply;
}

Reply Reply::refuse(int status, const QString& message) {
    Reply reply;
    reply.status = status;
    reply.body.insert(QStringLiteral("message"), message);
    return reply;
}

Reply& Reply::with(const QString& key, const QJsonValue& value) {
    body.insert(key, value);
    return *this;
}

// Keeps references to the server and the request, so a Call must not outlive the request it was
// built for. Path, parameters, body and staff are filled in later by Server::answerApi().
Call::Call(Server& server, const httplib::Request& request)
    : server_(server)
    , request_(request)
    , method_(QString::fromStdString(request.method)) {}

QString Call::query(const QString& name) const {
    return QString::fromStdString(request_.get_param_value(name.toStdString())).trimmed();
}

std::optional<Call::UploadedFile> Call::file(const QString& name) const {
    const auto it = request_.files.find(name.toStdString());
    if (it == request_.files.end() || it->second.filename.empty())
        return std::nullopt;
    return UploadedFile{QString::fromStdString(it->second.filename),
                        QByteArray::fromStdString(it->second.content_type),
                        QByteArray::fromStdString(it->second.content)};
}

QString Call::uploadDir() const {
    return server_.uploadDir();
}

QString Call::uploadUrl(const QString& storedName) const {
    return QStringLiteral("http://127.0.0.1:%1/uploads/%2").arg(server_.port()).arg(storedName);
}

bool Call::hasQuery(const QString& name) const {
    return request_.has_param(name.toStdString());
}

QString Call::header(const char* name) const {
    return QString::fromStdString(request_.get_header_value(name));
}

// Missing, non-numeric, zero or negative values leave the defaults: page 1 and no limit. A high
// limit is cut, so limit=5000 gives 1000.
Paging Call::paging() const {
    Paging paging;
    bool ok = false;
    const int page = query(QStringLiteral("page")).toInt(&ok);
    if (ok && page > 0)
        paging.page = page;
    const int limit = query(QStringLiteral("limit")).toInt(&ok);
    if (ok && limit > 0)
        paging.limit = std::min(limit, kMaxLimit);
    return paging;
}

Db& Call::db() const {
    return server_.db();
}
Accounts& Call::accounts() const {
    return server_.accounts();
}

// The school comes from the signed-in account, not from a request parameter. On a Public route
// schoolId_ is empty, so a handler there has to use db() with a school of its own.
QList<QJsonObject> Call::all(const QString& collection) const {
    return db().all(collection, schoolId_);
}

std::optional<QJsonObject> Call::find(const QString& collection, const QString& id) const {
    return db().find(collection, schoolId_, id);
}

QJsonObject Call::insert(const QString& collection, QJsonObject doc) const {
    return db().insert(collection, schoolId_, std::move(doc));
}

std::optional<QJsonObject> Call::update(const QString& collection, const QString& id,
                                        const QJsonObject& changes) const {
    return db().update(collection, schoolId_, id, changes);
}

bool Call::remove(const QString& collection, const QString& id) const {
    return db().remove(collection, schoolId_, id);
}

ListPage pageOf(const QList<QJsonObject>& records, const Paging& paging) {
    const qsizetype total = records.size();
    const qsizetype limit = paging.limit > 0 ? paging.limit : std::max<qsizetype>(total, 1);
    const qsizetype first = (paging.page - 1) * limit;
    ListPage page;
    for (qsizetype i = first; i < total && i < first + limit; ++i)
        page.items.append(records.at(i));
    page.pagination = QJsonObject{
        {QStringLiteral("total"), total},
        {QStringLiteral("page"), paging.page},
        {QStringLiteral("limit"), paging.limit > 0 ? paging.limit : total},
        {QStringLiteral("totalPages"), total == 0 ? 0 : (total + limit - 1) / limit},
        {QStringLiteral("hasNextPage"), first + limit < total},
        {QStringLiteral("nextPage"), first + limit < total ? QJsonValue(paging.page + 1) : QJsonValue()},
    };
    return page;
}

Reply listReply(const QList<QJsonObject>& records, const Call& call, const QString& member) {
    const ListPage page = pageOf(records, call.paging());
    Reply reply = Reply::ok(page.items);
    if (!member.isEmpty())
        reply.with(member, page.items);
    reply.with(QStringLiteral("pagination"), page.pagination);
    return reply;
}

Server::Server(Db& db, Accounts& accounts, ServerOptions options)
    : db_(db)
    , accounts_(accounts)
    , options_(std::move(options))
    , http_(std::make_unique<httplib::Server>()) {
    if (options_.testHooks)
        hooks_ = std::make_unique<TestHooks>(accounts_);
    if (!options_.staticDir.isEmpty())
        static_ = std::make_unique<StaticFiles>(options_.staticDir);
    if (!options_.uploadDir.isEmpty())
        uploads_ = std::make_unique<StaticFiles>(options_.uploadDir, QStringLiteral("/uploads/"));

    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    };
    http_->Get(".*", handler);
    http_->Post(".*", handler);
    http_->Put(".*", handler);
    http_->Patch(".*", handler);
    http_->Delete(".*", handler);
    http_->Options(".*", handler);
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            writeReply(response, Reply::refuse(500, QStringLiteral("Internal service error.")));
        });
    // Delayed answers (test faults) hold a worker each; keep enough for the client's parallel requests.
    http_->new_task_queue = [] {
        return new httplib::ThreadPool(32);
    };
    http_->set_payload_max_length(20 * 1024 * 1024);
    // Small answers on loopback must not wait for Nagle's delayed-ACK dance (about 40 ms each).
    http_->set_tcp_nodelay(true);
    // An idle kept-alive connection holds a worker, and stopping waits for it: keep that short.
    http_->set_keep_alive_timeout(2);
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
Server::~Server() = default;

void Server::get(const QString& pattern, Handler handler, Access access) {
    add(QStringLiteral("GET"), pattern, std::move(handler), access);
}
void Server::post(const QString& pattern, Handler handler, Access access) {
    add(QStringLiteral("POST"), pattern, std::move(handler), access);
}
void Server::put(const QString& pattern, Handler handler, Access access) {
    add(QStringLiteral("PUT"), pattern, std::move(handler), access);
}
void Server::patch(const QString& pattern, Handler handler, Access access) {
    add(QStringLiteral("PATCH"), pattern, std::move(handler), access);
}
void Server::del(const QString& pattern, Handler handler, Access access) {
    add(QStringLiteral("DELETE"), pattern, std::move(handler), access);
}

// Sets listBody, which makes answerApi() demand a JSON array and fill listBody() instead of
// body().
void Server::postList(const QString& pattern, Handler handler) {
    routes_.push_back(
        Route{QStringLiteral("POST"), segmentsOf(pattern), Access::SignedIn, std::move(handler), true});
}

void Server::add(const QString& method, const QString& pattern, Handler handler, Access access) {
    routes_.push_back(Route{method, segmentsOf(pattern), access, std::move(handler)});
}

int Server::bind(int port) {
    if (port == 0)
        port_ = http_->bind_to_any_port("127.0.0.1");
    else
        port_ = http_->bind_to_port("127.0.0.1", port) ? port : -1;
    return port_;
}

bool Server::run() {
    return http_->listen_after_bind();
}

void Server::stop() {
    http_->stop();
}

// The first route added that fits wins, so "/class/summary" must be added before "/class/:id", or
// the latter takes it with id = "summary". The result points into routes_ and stays valid only
// while no route is added.
const Server::Route* Server::match(const QString& method, const QString& path,
                                   QHash<QString, QString>* params) const {
    const QStringList segments = segmentsOf(path);
    for (const Route& route : routes_) {
        if (route.method != method || route.segments.size() != segments.size())
            continue;
        // Collected apart and copied out only on a full match, so a route that fails halfway
        // leaves nothing in params.
        QHash<QString, QString> found;
        bool same = true;
        for (qsizetype i = 0; i < segments.size() && same; ++i) {
            const QString& expected = route.segments.at(i);
            if (expected.startsWith(QLatin1Char(':')))
                found.insert(expected.mid(1), segments.at(i));
            else
                same = expected == segments.at(i);
        }
        if (same) {
            *params = found;
            return &route;
        }
    }
    return nullptr;
}

void Server::dispatch(const httplib::Request& request, httplib::Response& response) {
    const QString path = QString::fromStdString(request.path);
    if (hooks_ && path.startsWith(QLatin1String("/__test/"))) {
        writeReply(response, hooks_->handle(request));
        return;
    }
    std::optional<Fault> fault;
    if (hooks_) {
        hooks_->record(request);
        fault = hooks_->takeFault(QString::fromStdString(request.method), path);
    }
    if (fault && fault->mode == FaultMode::Status) {
        // A slow refusal, when a delay is given too.
        if (fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        writeReply(response,
                   Reply::refuse(fault->status, QStringLiteral("Injected failure (%1).").arg(fault->status)));
        return;
    }
    if (fault && fault->mode == FaultMode::Slow) {
        // The request is applied only after the wait, whether or not anyone still listens.
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    }

    const bool read = request.method == "GET" || request.method == "HEAD";
    if (static_ && path.startsWith(QLatin1String("/updates/")) && read) {
        if (static_->isValid())
            static_->serve(request, response);
        else
            writeReply(response, Reply::refuse(404, QStringLiteral("File not found.")));
    } else if (uploads_ && path.startsWith(QLatin1String("/uploads/")) && read) {
        if (uploads_->isValid())
            uploads_->serve(request, response);
        else
            writeReply(response, Reply::refuse(404, QStringLiteral("File not found.")));
    } else {
        writeReply(response, answerApi(request));
    }
    if (options_.verbose)
        std::fprintf(stderr, "[service] %s %s %d\n", request.method.c_str(), request.path.c_str(),
                     response.status);

    if (fault && fault->mode != FaultMode::Slow && fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault && fault->mode == FaultMode::Drop)
        TestHooks::dropConnection(request);
}

Reply Server::answerApi(const httplib::Request& request) {
    QString path = QString::fromStdString(request.path);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString method = QString::fromStdString(request.method);
    const Reply notFound =
        Reply::refuse(404, QStringLiteral("Cannot %1 %2").arg(method, QString::fromStdString(request.path)));
    if (!path.startsWith(kApiPrefix + QLatin1Char('/')))
        return notFound;

    Call call(*this, request);
    call.path_ = path.mid(kApiPrefix.size());
    const Route* route = match(method, call.path_, &call.params_);
    if (!route)
        return notFound;

    if (route->access == Access::SignedIn) {
        const TokenCheck check = accounts_.checkAccess(bearerToken(request));
        switch (check.state) {
        case TokenState::Missing:
            return Reply::refuse(401, QStringLiteral("Authentication required. Please sign in."));
        case TokenState::Expired:
            return Reply::refuse(401, QStringLiteral("Your session has expired. Please sign in again."));
        case TokenState::Unknown:
            return Reply::refuse(401, QStringLiteral("Invalid access token."));
        case TokenState::Valid:
            break;
        }
        auto guard = db_.lock();
        Statement st = db_.prepare("SELECT school FROM accounts WHERE staff_id = ?");
        st.bind(1, check.staffId);
        if (st.step())
            call.schoolId_ = st.text(0);
        std::optional<QJsonObject> staff = db_.find(QStringLiteral("staff"), call.schoolId_, check.staffId);
        if (!staff || staff->value(QLatin1String("status")).toString() == QLatin1String("inactive"))
            return Reply::refuse(401, QStringLiteral("This account is no longer active."));
        call.staffId_ = check.staffId;
        call.staff_ = *staff;
    }

    if (isWrite(method) && !request.body.empty() && !request.is_multipart_form_data()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError)
            return Reply::refuse(400, QStringLiteral("The request body is not valid JSON."));
        if (route->listBody) {
            if (!doc.isArray())
                return Reply::refuse(400, QStringLiteral("The request body must be a JSON array."));
            call.listBody_ = doc.array();
        } else if (!doc.isObject()) {
            return Reply::refuse(400, QStringLiteral("The request body must be a JSON object."));
        } else {
            call.body_ = doc.object();
        }
    }

    const bool keysHonoured = !hooks_ || !hooks_->ignoresIdempotencyKeys();
    const QString key = keysHonoured && route->access == Access::SignedIn && isWrite(method)
                            ? QString::fromStdString(request.get_header_value("Idempotency-Key")).trimmed()
                            : QString();
    try {
        return runHandler(*route, call, key);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[service] %s %s failed: %s\n", request.method.c_str(), request.path.c_str(),
                     e.what());
        return Reply::refuse(500, QStringLiteral("Internal service error."));
    }
}

Reply Server::runHandler(const Route& route, Call& call, const QString& idempotencyKey) {
    if (route.access == Access::Public) // sign-in and renewal lock what they touch themselves
        return route.handler(call);
    if (!isWrite(call.method())) {
        auto guard = db_.lock();
        return route.handler(call);
    }

    // A write runs in one transaction together with the record of its answer, so that a repeated
    // Idempotency-Key finds either nothing or the complete effect.
    Transaction tx(db_);
    const QString fullPath = kApiPrefix + call.path();
    if (!idempotencyKey.isEmpty()) {
        Statement st = db_.prepare("SELECT method, path, status, body FROM idempotency WHERE key = ?");
        st.bind(1, idempotencyKey);
        if (st.step()) {
            // A key stands for one method and path. Returning here leaves the transaction
            // uncommitted, but nothing has been written in it yet.
            if (st.text(0) != call.method() || st.text(1) != fullPath)
                return Reply::refuse(
                    422, QStringLiteral("This Idempotency-Key was already used for another request."));
            // A repeat gets the recorded status and body without running the handler, so the write
            // takes effect once.
            Reply stored;
            stored.status = int(st.integer(2));
            stored.body = parseObject(st.text(3));
            return stored;
        }
    }
    // The savepoint sets the handler's changes apart from the outer transaction, so that they can
    // be undone on a refusal while the transaction still ends normally.
    db_.exec("SAVEPOINT handler");
    Reply reply = route.handler(call);
    if (reply.status >= 300) {
        // A refusal changes nothing, and is not kept: the same write may be tried again once its cause is
        // fixed.
        db_.exec("ROLLBACK TO handler");
        // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE removes it before
        // the commit.
        db_.exec("RELEASE handler");
        tx.commit();
        return reply;
    }
    db_.exec("RELEASE handler");
    if (!idempotencyKey.isEmpty()) {
        // Only this stored copy loses its temporary passwords. The first caller still gets the
        // full reply below, and a repeat gets the answer without them.
        Statement st = db_.prepare("INSERT INTO idempotency (key, method, path, status, body, created_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?)");
        st.bind(1, idempotencyKey).bind(2, call.method()).bind(3, fullPath).bind(4, qint64(reply.status));
        st.bind(5, jsonText(withoutSecrets(reply.body).toObject())).bind(6, nowIso());
        st.run();
    }
    tx.commit();
    return reply;
}

} // namespace zentrova::service
