#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace zentrova::service {

class Accounts;
class Db;
class StaticFiles;
class TestHooks;

// What a handler answers: a status and the JSON body `{ "data": ..., "message"?: ... }`, or a refusal
// `{ "message": ... }`.
struct Reply {
    int status = 200;
    QJsonObject body;

    static Reply ok(const QJsonValue& data, const QString& message = {});
    static Reply created(const QJsonValue& data, const QString& message = {});
    static Reply refuse(int status, const QString& message);

    // Adds a member beside `data`, for the lists that the client reads by name (`sessions`, `students`, ...).
    Reply& with(const QString& key, const QJsonValue& value);
};

struct Paging {
    int page = 1;
    int limit = 0; // 0: no limit
};

class Server;

// One request as a handler sees it: path parameters, query, parsed body and the signed-in staff member.
class Call {
public:
    Call(Server& server, const httplib::Request& request);

    const QString& method() const { return method_; }
    const QString& path() const { return path_; } // below /api/v1
    QString param(const QString& name) const { return params_.value(name); }
    QString query(const QString& name) const;
    bool hasQuery(const QString& name) const;
    QString header(const char* name) const;
    const QJsonObject& body() const { return body_; }
    // The body of a route registered with postList: a JSON array (empty for any other route).
    const QJsonArray& listBody() const { return listBody_; }
    Paging paging() const;

    // A file part of a multipart body, by its part name.
    struct UploadedFile {
        QString fileName;
        QByteArray contentType;
        QByteArray content;
    };
    std::optional<UploadedFile> file(const QString& name) const;
    // Where uploaded files are kept (empty: uploads are off), and the address they are served at.
    QString uploadDir() const;
    QString uploadUrl(const QString& storedName) const;

    const QString& staffId() const { return staffId_; }
    const QString& schoolId() const { return schoolId_; }
    const QJsonObject& staff() const { return staff_; }

    Db& db() const;
    Accounts& accounts() const;

    // The document store, scoped to the caller's school.
    QList<QJsonObject> all(const QString& collection) const;
    std::optional<QJsonObject> find(const QString& collection, const QString& id) const;
    QJsonObject insert(const QString& collection, QJsonObject doc) const;
    std::optional<QJsonObject> update(const QString& collection, const QString& id,
                                      const QJsonObject& changes) const;
    bool remove(const QString& collection, const QString& id) const;

private:
    friend class Server;

    Server& server_;
    const httplib::Request& request_;
    QString method_;
    QString path_;
    QHash<QString, QString> params_;
    QJsonObject body_;
    QJsonArray listBody_;
    QString staffId_;
    QString schoolId_;
    QJsonObject staff_;
};

using Handler = std::function<Reply(Call&)>;

enum class Access {
    Public,   // no token needed (sign-in, renewal, reachability)
    SignedIn, // a valid access token
};

struct ServerOptions {
    bool testHooks = false;
    QString staticDir; // served read-only at /updates/ when set
    QString uploadDir; // uploaded files are kept here and served read-only at /uploads/
    bool verbose = false;
};

// The HTTP front: routes requests below /api/v1 to handlers and applies what every path shares — the
// bearer-token check, JSON bodies and refusals, idempotent writes, and (with test hooks) the request log
// and injected faults. Handlers of one family are registered by a registerXxxRoutes(Server&) function.
class Server {
public:
    Server(Db& db, Accounts& accounts, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Patterns are paths below /api/v1 whose segments may be parameters, e.g. "/class/:id".
    void get(const QString& pattern, Handler handler, Access access = Access::SignedIn);
    void post(const QString& pattern, Handler handler, Access access = Access::SignedIn);
    void put(const QString& pattern, Handler handler, Access access = Access::SignedIn);
    void patch(const QString& pattern, Handler handler, Access access = Access::SignedIn);
    void del(const QString& pattern, Handler handler, Access access = Access::SignedIn);
    // A signed-in POST whose body is a JSON array (a bulk write), read through Call::listBody().
    void postList(const QString& pattern, Handler handler);

    // Binds to 127.0.0.1; port 0 picks a free one. Returns the bound port, or -1.
    int bind(int port);
    bool run(); // blocks until stop()
    void stop();

    Db& db() { return db_; }
    Accounts& accounts() { return accounts_; }
    const QString& uploadDir() const { return options_.uploadDir; }
    int port() const { return port_; }

private:
    struct Route {
        QString method;
        QStringList segments;
        Access access;
        Handler handler;
        bool listBody = false;
    };

    void add(const QString& method, const QString& pattern, Handler handler, Access access);
    void dispatch(const httplib::Request& request, httplib::Response& response);
    Reply answerApi(const httplib::Request& request);
    Reply runHandler(const Route& route, Call& call, const QString& idempotencyKey);
    const Route* match(const QString& method, const QString& path, QHash<QString, QString>* params) const;

    Db& db_;
    Accounts& accounts_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<TestHooks> hooks_;
    std::unique_ptr<StaticFiles> static_;
    std::unique_ptr<StaticFiles> uploads_;
    int port_ = -1;
    std::vector<Route> routes_;
};

// A page of `records` as the list answers carry it: the sliced list and a pagination record.
struct ListPage {
    QJsonArray items;
    QJsonObject pagination;
};
ListPage pageOf(const QList<QJsonObject>& records, const Paging& paging);

// `{ data: [...], <member>: [...], pagination }` — the page under `data` and, when given, under `member` too.
Reply listReply(const QList<QJsonObject>& records, const Call& call, const QString& member = {});

} // namespace zentrova::service
