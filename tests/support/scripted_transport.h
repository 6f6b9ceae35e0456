#pragma once

#include "core/http_transport.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace zentrova::test {

// One scripted answer: a response, no answer at all, or a time-out after the request's own time-out.
struct ScriptedAnswer {
    enum class Kind { Respond, NetworkError, TimeOut };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body;
    HeaderList headers;
    QString statusText; // empty: the usual reason phrase
    QString errorText;  // NetworkError only
    bool hold = false;  // wait for release() (or the request's time-out) before answering

    static ScriptedAnswer json(int status, const QJsonValue& body);
    static ScriptedAnswer text(int status, QByteArray body, QByteArray contentType = "text/plain");
    static ScriptedAnswer networkError(QString text = QStringLiteral("Connection refused"));
    static ScriptedAnswer timeOut();
    ScriptedAnswer held() const {
        ScriptedAnswer a = *this;
        a.hold = true;
        return a;
    }
};

// A transport that answers from a script keyed by method and path (the URL path below the base path,
// query ignored), records every request, and fails every request the script does not cover.
class ScriptedTransport : public QObject, public HttpTransport {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedAnswer(const HttpRequest&)>;

    explicit ScriptedTransport(QString basePath = QStringLiteral("/api/v1"), QObject* parent = nullptr);

    // One-shot answers, used in order; when they run out the standing handler answers, if there is one.
    void enqueue(const QByteArray& method, const QString& path, ScriptedAnswer answer);
    void setHandler(const QByteArray& method, const QString& path, Handler handler);
    void setAnswer(const QByteArray& method, const QString& path, ScriptedAnswer answer);

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel = nullptr) override;

    const QList<HttpRequest>& requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QByteArray& method, const QString& path) const;
    int count(const QByteArray& method, const QString& path) const { return requestsTo(method, path).size(); }
    const QStringList& unmatched() const { return m_unmatched; }
    int heldCount() const { return m_held; }
    void releaseAll();
    void clearRecords();

    QString relativePath(const QUrl& url) const;
    static QByteArray header(const HttpRequest& request, const QByteArray& name);

signals:
    void released();

private:
    static QString keyOf(const QByteArray& method, const QString& path);
    std::optional<ScriptedAnswer> answerFor(const HttpRequest& request);

    QString m_basePath;
    QHash<QString, std::deque<ScriptedAnswer>> m_queued;
    QHash<QString, Handler> m_handlers;
    QList<HttpRequest> m_requests;
    QStringList m_unmatched;
    int m_held = 0;
};

} // namespace zentrova::test
