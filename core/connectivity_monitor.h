#pragma once

#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace zentrova {

class AuthStore;
class MutationQueue;
class NetworkStatus;
class SchoolStore;
class SyncService;

// Decides when the client is offline, when to replay the queue and when to sync down. Checks at start, every
// monitor period and when the system says the network is back; goes offline at once when the system says it
// is gone; syncs down every sync interval while online. Acts only while someone is signed in.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    ConnectivityMonitor(SyncService& sync, AuthStore& auth, SchoolStore& school, MutationQueue& queue,
                        NetworkStatus& network, QObject* parent = nullptr);

    // Runs the first check and starts both timers; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }

    // One check; does nothing while another runs or nobody is signed in.
    QCoro::Task<> check();
    bool isChecking() const { return m_checking; }

signals:
    // After every check that ran (not after one refused by the guards).
    void checkFinished();

private:
    bool isSignedIn() const;
    void onNetworkGone();
    void onSyncInterval();

    SyncService& m_sync;
    AuthStore& m_auth;
    SchoolStore& m_school;
    MutationQueue& m_queue;
    NetworkStatus& m_network;
    QTimer m_periodTimer;
    QTimer m_syncTimer;
    bool m_started = false;
    bool m_checking = false;
};

} // namespace zentrova
