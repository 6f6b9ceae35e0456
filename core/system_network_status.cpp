/*
 * Turns the reachability reported by Qt into a connected flag, set once at construction and then
 * updated by reachabilityChanged, with a signal sent only when the flag flips.
 */
#include "core/system_network_status.h"

#include <QNetworkInformation>

namespace zentrova {

namespace {

// Unknown, local and site reachability count as connected too.
bool reportsConnected(const QNetworkInformation* info) {
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

SystemNetworkStatus::SystemNetworkStatus(QObject* parent)
    : NetworkStatus(parent) {
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    m_hasBackend = info && info->supports(QNetworkInformation::Feature::Reachability);
    // Returning here leaves m_connected at its initial true.
    if (!m_hasBackend)
        return;
    m_connected = reportsConnected(info);
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            &SystemNetworkStatus::onReachabilityChanged);
}

bool SystemNetworkStatus::isConnected() const {
    return m_connected;
}

void SystemNetworkStatus::onReachabilityChanged() {
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    const bool connected = reportsConnected(info);
    // A move from Local to Online, for example, changes the reachability but not the flag.
    if (connected == m_connected)
        return;
    m_connected = connected;
    if (connected)
        emit networkBack();
    else
        emit networkGone();
}

} // namespace zentrova
