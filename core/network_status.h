#pragma once

#include <QObject>

namespace zentrova {

// The operating system's view of the network: a hint, never proof that the service is reachable.
class NetworkStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NetworkStatus() override = default;

    // True unless the system reports no connection at all (also true when it cannot tell).
    virtual bool isConnected() const = 0;

signals:
    void networkBack();
    void networkGone();
};

} // namespace zentrova
