#pragma once

#include "core/http_transport.h"

#include <QNetworkAccessManager>
#include <QObject>

namespace zentrova {

// The HTTP transport on QNetworkAccessManager. Only http and https URLs are sent; loopback hosts bypass any
// proxy. Redirects are followed here, up to the request's limit, and credentials are dropped when a redirect
// leaves the origin that they were meant for. The time-out covers the whole exchange, redirects included.
class NetworkTransport : public QObject, public HttpTransport {
    Q_OBJECT
public:
    explicit NetworkTransport(QObject* parent = nullptr);
    ~NetworkTransport() override;

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel = nullptr) override;

    QNetworkAccessManager& manager() { return m_manager; }

private:
    QNetworkAccessManager m_manager;
};

} // namespace zentrova
