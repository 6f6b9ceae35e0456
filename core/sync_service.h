#pragma once

#include "core/api_request.h"
#include "core/mutation_queue.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace zentrova {

class ApiClient;
class AuthStore;
class SchoolStore;

// Intervals and sizes of the sync machinery. Constants of the program; tests shorten them.
struct SyncTimings {
    int monitorPeriodMs = 30000;
    int syncIntervalMs = 300000;
    int probeTimeoutMs = 6000;
    int prefetchBatchSize = 4;
};

// One list the sync-down pulls into the offline cache ahead of need.
struct SyncDownEntry {
    QString path;
    QueryParams params;
    QStringList roles; // empty: every role
};

// Pulls the school context and the lists the screens need into the stores and the cache, and replays the
// queue.
class SyncService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kProbePath = "/test";

    SyncService(AuthStore& auth, SchoolStore& school, MutationQueue& queue, ApiClient& api,
                ApiClient& refresh, SyncTimings timings = {}, QObject* parent = nullptr);

    const SyncTimings& timings() const { return m_timings; }

    // False when nobody is signed in, the profile must change its password, or the overview could not load.
    QCoro::Task<bool> syncDown();
    QCoro::Task<ReplayCounts> pushQueue();
    // Leaves offline mode, replays the queue, then syncs down.
    QCoro::Task<> goOnline();
    // True when the service answered anything at all (any status) within the probe time-out.
    QCoro::Task<bool> probeServer();
    // The sync-down lists for `role` (lower-cased staffType), a batch at a time; failures are ignored.
    QCoro::Task<> prefetchForRole(QString role);

    // The 19 lists in order.
    static const QList<SyncDownEntry>& syncDownList();
    // The lists for one role, in order.
    static QList<ApiRequest> prefetchRequests(const QString& role);
    // A class list with every element that carries a list `classes` replaced by that list's elements.
    static QJsonArray flattenClasses(const QJsonArray& list);
    // The local time of day as two-digit hour and minute in the system's time format.
    static QString timeOfDayText(const QTime& time);

    static const QStringList& leadershipRoles();
    static const QStringList& overviewRoles();

signals:
    // A sync-down ended with the service answering: screens read their lists again.
    void syncedDown();

private:
    QCoro::Task<> fetchQuietly(ApiRequest request);
    QCoro::Task<> refreshContext(QString role);

    AuthStore& m_auth;
    SchoolStore& m_school;
    MutationQueue& m_queue;
    ApiClient& m_api;
    ApiClient& m_refresh;
    SyncTimings m_timings;
};

} // namespace zentrova
