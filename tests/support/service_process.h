#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QNetworkAccessManager;

namespace zentrova::test {

// One answer of the substitute service, read synchronously.
struct ServiceReply {
    int status = 0;       // 0: no answer (connection failed, dropped or timed out)
    QByteArray raw;       // the body as received
    QJsonValue json;      // the parsed body; undefined when it is not JSON
    QString networkError; // why there was no answer, or the transport's complaint

    QJsonObject object() const { return json.toObject(); }
    QJsonValue data() const { return object().value(QLatin1String("data")); }
    QString message() const { return object().value(QLatin1String("message")).toString(); }
};

// A sign-in account the service printed at start.
struct DemoAccount {
    QString role;
    QString email;
    QString password; // empty when the user changed it since
    bool mustChangePassword = false;
};

using RequestHeaders = QList<QPair<QByteArray, QByteArray>>;

// Runs the substitute service (zentrova-service) as a child process on a free loopback port, with a data
// file in a temporary folder that lives as long as this object (so start() after stop() or kill() reopens
// the same data), and with the test hooks on. Also a small synchronous JSON client for tests; it runs a
// local event loop, so use it from test code only.
class ServiceProcess {
public:
    ServiceProcess();
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the service with --port 0, the data file and --test-hooks, plus extraArgs (e.g. "--seed",
    // "demo"), and waits for the port line and the printed accounts. False (with a warning) on failure.
    bool start(QStringList extraArgs = {});
    void stop(); // SIGTERM, then waits for the exit
    void kill(); // SIGKILL: the process ends without any clean-up
    bool isRunning() const;

    int port() const { return port_; }
    QString rootUrl() const;  // http://127.0.0.1:<port>
    QString baseUrl() const;  // http://127.0.0.1:<port>/api/v1
    QString dataFile() const; // the SQLite file
    QString dataDir() const { return dir_.path(); }
    QString output() const { return output_; } // what the service printed on stdout at start
    QList<DemoAccount> demoAccounts() const { return accounts_; }
    // The printed account with this e-mail address, else the first with this role.
    DemoAccount account(const QString& emailOrRole) const;

    // Test hooks.
    QJsonArray requests();
    // The logged requests with this method and path (with the /api/v1 prefix, no query).
    QJsonArray requestsTo(const QString& method, const QString& path);
    void resetRequests();
    void fault(const QJsonObject& spec); // { method, path, mode, status, delayMs, count }
    void clearFaults();
    void expireTokens(bool refreshToo = false); // refreshToo: renewals are refused as well

    // A request with a JSON body (none when `body` is undefined or null). A path starting with "/__test"
    // or "/updates" is taken from the root; any other below /api/v1; a full URL as it is.
    ServiceReply call(const QByteArray& method, const QString& path,
                      const QJsonValue& body = QJsonValue::Undefined, const QString& token = {},
                      const RequestHeaders& headers = {}, int timeoutMs = 30000);
    // Sends `target` exactly as given in the request line (no URL normalisation) and returns the status.
    ServiceReply rawGet(const QByteArray& target);

    // Signs in and returns the access token; empty when the sign-in failed.
    QString login(const QString& email, const QString& password);
    QString login(const DemoAccount& account) { return login(account.email, account.password); }

private:
    bool readStartup();

    QTemporaryDir dir_;
    QProcess process_;
    QString output_;
    QList<DemoAccount> accounts_;
    int port_ = 0;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace zentrova::test
