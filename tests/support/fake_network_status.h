#pragma once

#include "core/network_status.h"

namespace zentrova::test {

// The operating system's network signals, driven by the test.
class FakeNetworkStatus : public NetworkStatus {
    Q_OBJECT
public:
    using NetworkStatus::NetworkStatus;

    bool isConnected() const override { return m_connected; }

    void goAway() {
        m_connected = false;
        emit networkGone();
    }
    void comeBack() {
        m_connected = true;
        emit networkBack();
    }
    void setConnected(bool connected) { m_connected = connected; }

private:
    bool m_connected = true;
};

} // namespace zentrova::test
