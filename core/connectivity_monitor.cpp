#include "core/connectivity_monitor.h"

#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/network_status.h"
#include "core/school_store.h"
#include "core/sync_service.h"

#include <QPointer>

namespace zentrova {

namespace {

// Clears the running mark however the check ends.
class RunningMark {
public:
    RunningMark(ConnectivityMonitor* monitor, bool& mark)
        : m_monitor(monitor)
        , m_mark(&mark) {
        *m_mark = true;
    }
    // The mark is a member of the monitor, so it may be written only while the monitor still
    // exists.
    ~RunningMark() {
        if (m_monitor)
            *m_mark = false;
    }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    QPointer<ConnectivityMonitor> m_monitor;
    bool* m_mark;
};

} // namespace

ConnectivityMonitor::ConnectivityMonitor(SyncService& sync, AuthStore& auth, SchoolStore& school,
                                         MutationQueue& queue, NetworkStatus& network, QObject* parent)
    : QObject(parent)
    , m_sync(sync)
    , m_auth(auth)
    , m_school(school)
    , m_queue(queue)
    , m_network(network) {
    m_periodTimer.setInterval(m_sync.timings().monitorPeriodMs);
    m_syncTimer.setInterval(m_sync.timings().syncIntervalMs);
    connect(&m_periodTimer, &QTimer::timeout, this, [this] { check(); });
    connect(&m_syncTimer, &QTimer::timeout, this, &ConnectivityMonitor::onSyncInterval);
}

void ConnectivityMonitor::start() {
    if (m_started)
        return;
    m_started = true;
    connect(&m_network, &NetworkStatus::networkBack, this, [this] { check(); });
    connect(&m_network, &NetworkStatus::networkGone, this, &ConnectivityMonitor::onNetworkGone);
    m_periodTimer.start();
    m_syncTimer.start();
    check();
}

bool ConnectivityMonitor::isSignedIn() const {
    return m_auth.state().isAuthenticated;
}

QCoro::Task<> ConnectivityMonitor::check() {
    if (m_checking || !isSignedIn())
        co_return;
    QPointer<ConnectivityMonitor> self(this);
    {
        RunningMark mark(this, m_checking);
        const bool wasOffline = m_school.state().isOfflineMode;
        bool reachable = m_network.isConnected();
        if (reachable) {
            QCoro::Task<bool> probing = m_sync.probeServer();
            reachable = co_await probing;
            if (!self)
                co_return;
            // The network may have gone while the probe was out; its answer is no proof then.
            reachable = reachable && m_network.isConnected();
        }
        const bool nowOffline = m_school.state().isOfflineMode;
        if (reachable && (wasOffline || nowOffline)) {
            QCoro::Task<> going = m_sync.goOnline();
            co_await going;
        } else if (!reachable && !nowOffline) {
            m_school.setOfflineMode(true);
        } else if (reachable && m_queue.getPendingCount() > 0) {
            QCoro::Task<ReplayCounts> replaying = m_sync.pushQueue();
            co_await replaying;
        }
        if (!self)
            co_return;
    }
    emit checkFinished();
}

void ConnectivityMonitor::onNetworkGone() {
    if (isSignedIn() && !m_school.state().isOfflineMode)
        m_school.setOfflineMode(true);
}

void ConnectivityMonitor::onSyncInterval() {
    // Not guarded against a sync-down already running: overlapping ones write the same keys, the later wins.
    if (isSignedIn() && !m_school.state().isOfflineMode)
        m_sync.syncDown();
}

} // namespace zentrova
