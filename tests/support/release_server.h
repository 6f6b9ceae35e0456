#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace zentrova::test {

// A release host on loopback for updater tests and benchmarks: answers GET requests by path with a fixed
// body (with a Content-Length, or chunked without one), a redirect, or 404. It runs on the event thread,
// so it answers while the caller waits in an event loop. Each connection closes after one answer.
class ReleaseServer : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QByteArray body;
        bool chunked = false; // Transfer-Encoding: chunked, no Content-Length
        QString redirect;     // answer 302 with this Location instead
    };

    explicit ReleaseServer(QObject* parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    int port() const { return m_server.serverPort(); }
    QString url(const QString& path) const; // http://127.0.0.1:<port><path>
    void put(const QString& path, Entry entry) { m_entries.insert(path, std::move(entry)); }
    QStringList requests() const { return m_requests; } // paths, in order

private:
    void onConnection();
    void answer(QTcpSocket* socket, const QString& path);

    QTcpServer m_server;
    QHash<QString, Entry> m_entries;
    QStringList m_requests;
};

} // namespace zentrova::test
