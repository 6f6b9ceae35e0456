/*
 * Serves registered entries over plain HTTP on a loopback socket. A new connection gets a read
 * handler that gathers bytes until the request head is complete, takes the path from its first
 * line and writes one answer. The progress of each request is kept in properties on its own
 * socket, so connections don't mix. Every answered path is recorded, including those that get a
 * 404.
 */
#include "support/release_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace zentrova::test {

ReleaseServer::ReleaseServer(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ReleaseServer::onConnection);
    // Port 0 lets the system pick a free port, which port() and url() then report.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString ReleaseServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void ReleaseServer::onConnection() {
    // One signal can stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Bytes arriving after the answer are read and dropped, so a connection is not
            // answered twice.
            if (socket->property("answered").toBool()) {
                socket->readAll();
                return;
            }
            // The head may arrive in pieces; the part so far is stored and joined with the next
            // read.
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            if (!head.contains("\r\n\r\n")) {
                socket->setProperty("head", head);
                return;
            }
            socket->setProperty("answered", true);
            // "GET /app.zip HTTP/1.1" splits into three parts, and part 1 is "/app.zip".
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            answer(socket, requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString());
        });
    }
}

void ReleaseServer::answer(QTcpSocket* socket, const QString& path) {
    m_requests.append(path);
    const auto it = m_entries.constFind(path);
    QByteArray out;
    if (it == m_entries.constEnd()) {
        // A redirect is tested before chunking, so it wins and the entry's body is not sent.
        out = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (!it->redirect.isEmpty()) {
        out = "HTTP/1.1 302 Found\r\nLocation: " + it->redirect.toUtf8() +
              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (it->chunked) {
        out = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
              "Connection: close\r\n\r\n";
        // A body of 100000 bytes goes out as chunks of 65536 and 34464 bytes, with sizes written
        // in hex as 10000 and 86a0. An empty body sends only the closing zero chunk.
        for (qsizetype at = 0; at < it->body.size(); at += 64 * 1024) {
            const QByteArray chunk = it->body.mid(at, 64 * 1024);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
    } else {
        out = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
              QByteArray::number(it->body.size()) + "\r\nConnection: close\r\n\r\n" + it->body;
    }
    socket->write(out);
    socket->disconnectFromHost(); // after the buffered answer is written
}

} // namespace zentrova::test
