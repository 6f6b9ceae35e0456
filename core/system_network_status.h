#pragma once

#include "core/network_status.h"

namespace zentrova {

// NetworkStatus from QNetworkInformation's reachability. Without a backend that reports reachability the
// network counts as connected and no signal is ever sent.
class SystemNetworkStatus : public NetworkStatus {
    Q_OBJECT
public:
    explicit SystemNetworkStatus(QObject* parent = nullptr);

    bool isConnected() const override;
    bool hasBackend() const { return m_hasBackend; }

private:
    void onReachabilityChanged();

    bool m_hasBackend = false;
    bool m_connected = true;
};

} // namespace zentrova
