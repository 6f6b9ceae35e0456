#include "core/sync_service.h"

#include "core/list_pages.h"
#include "core/log.h"
#include "core/school_logo.h"

#include "core/formatting.h"

#include "core/api_client.h"
#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/requests.h"
#include "core/school_store.h"

#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTime>
#include <QtDebug>

#include <vector>

namespace zentrova {

namespace {} // namespace

// Compared with the lower-cased staffType, so new entries must be lower case. The list decides who
// fetches the school record and is the base of overviewRoles and of most restricted entries in
// syncDownList.
const QStringList& SyncService::leadershipRoles() {
    static const QStringList roles{QStringLiteral("director"), QStringLiteral("principal"),
                                   QStringLiteral("head-master"), QStringLiteral("head-mistress")};
    return roles;
}

// These roles make syncDown depend on the dashboard overview: adding one here means that a failed
// overview request ends the sync for that role.
const QStringList& SyncService::overviewRoles() {
    static const QStringList roles =
        leadershipRoles() + QStringList{QStringLiteral("admin-officer"), QStringLiteral("exam-officer"),
                                        QStringLiteral("finance-officer")};
    return roles;
}

// Built on the first call and shared afterwards. The order matters, because prefetchForRole cuts
// its batches from it in sequence.
const QList<SyncDownEntry>& SyncService::syncDownList() {
    static const QList<SyncDownEntry> list = [] {
        const QStringList leaders = leadershipRoles();
        const QString admin = QStringLiteral("admin-officer");
        const QString exam = QStringLiteral("exam-officer");
        const QString finance = QStringLiteral("finance-officer");
        const QString teacher = QStringLiteral("teacher");
        namespace r = requests;
        // Leaving out the roles gives an empty list, which prefetchRequests treats as open to
        // everyone.
        const auto entry = [](const ApiRequest& request, QStringList roles = {}) {
            return SyncDownEntry{request.path, request.params, std::move(roles)};
        };
        return QList<SyncDownEntry>{
            entry(r::sessions()),
            entry(r::terms()),
            entry(r::sections()),
            entry(r::classes()),
            entry(r::subjects()),
            entry(r::students()),
            entry(r::subjectClasses()),
            entry(r::notifications()),
            entry(r::schoolComplaints()),
            entry(r::schoolSettings()),
            entry(r::examSettings()),
            entry(r::myAttendanceClasses(), {teacher}),
            entry(r::staff(), leaders + QStringList{admin}),
            entry(r::results(), leaders + QStringList{exam, teacher}),
            entry(r::schoolFees(), leaders + QStringList{finance}),
            entry(r::feeTransactions(), leaders + QStringList{finance}),
            entry(r::expenses(), leaders + QStringList{finance}),
            entry(r::inventory(), leaders + QStringList{admin, finance}),
            entry(r::calendar()),
        };
    }();
    return list;
}

// The comparison is case-sensitive. "teacher" gets the 12 open lists plus attendance classes and
// results, 14 in all, while "Teacher" would get only the 12.
QList<ApiRequest> SyncService::prefetchRequests(const QString& role) {
    QList<ApiRequest> requests;
    for (const SyncDownEntry& entry : syncDownList()) {
        if (entry.roles.isEmpty() || entry.roles.contains(role))
            requests.append(ApiRequest::get(entry.path, entry.params));
    }
    return requests;
}

// For example, [{classes: [a, b]}, c] becomes [a, b, c]. Only one level is opened, and an element
// whose `classes` is an empty array adds nothing.
QJsonArray SyncService::flattenClasses(const QJsonArray& list) {
    QJsonArray flat;
    for (const QJsonValue& element : list) {
        const QJsonValue inner = element.toObject().value(QLatin1String("classes"));
        if (inner.isArray()) {
            for (const QJsonValue& c : inner.toArray())
                flat.append(c);
        } else {
            // An element that is not an object also lands here, since toObject() then yields an
            // empty object without `classes`.
            flat.append(element);
        }
    }
    return flat;
}

// Edits the system's short format instead of using a fixed one, so separators, order and any AM/PM
// marker stay as the locale has them.
QString SyncService::timeOfDayText(const QTime& time) {
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Removes seconds, milliseconds and time zone together with the separator before them, so
    // "HH:mm:ss" becomes "HH:mm".
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+|[.,]?z+|\\s*t+"));
    // The look-arounds match only an hour letter standing alone: "h:mm AP" becomes "hh:mm AP", and
    // "HH:mm" is left as it is.
    static const QRegularExpression singleHour(QStringLiteral("(?<![hH])([hH])(?![hH])"));
    format.remove(seconds);
    format.replace(singleHour, QStringLiteral("\\1\\1"));
    return locale.toString(time, format.trimmed());
}

// The stores, the queue and both clients are kept as references, so they must outlive the service.
SyncService::SyncService(AuthStore& auth, SchoolStore& school, MutationQueue& queue, ApiClient& api,
                         ApiClient& refresh, SyncTimings timings, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_school(school)
    , m_queue(queue)
    , m_api(api)
    , m_refresh(refresh)
    , m_timings(timings) {}

QCoro::Task<ReplayCounts> SyncService::pushQueue() {
    return m_queue.processQueue(m_api);
}

QCoro::Task<> SyncService::goOnline() {
    QPointer<SyncService> self(this);
    // Offline mode is left before the replay starts, and the replay is awaited before the sync, so
    // the lists are read after the queued changes have been processed.
    m_school.setOfflineMode(false);
    QCoro::Task<ReplayCounts> replaying = pushQueue();
    co_await replaying;
    if (!self)
        co_return;
    QCoro::Task<bool> syncing = syncDown();
    co_await syncing;
}

// Goes through m_refresh, not the m_api client that carries the queue and the lists.
QCoro::Task<bool> SyncService::probeServer() {
    ApiRequest probe = ApiRequest::get(QString::fromLatin1(kProbePath));
    probe.withTimeout(m_timings.probeTimeoutMs);
    try {
        QCoro::Task<ApiResponse> probing = m_refresh.request(std::move(probe));
        co_await probing;
        co_return true;
    } catch (const ApiError& e) {
        // A 404 or 500 therefore counts as reachable, while a failure that brought no response
        // gives false.
        co_return e.hasResponse(); // any status means the service is there
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<> SyncService::fetchQuietly(ApiRequest request) {
    try {
        if (const std::optional<QString> member = requests::everyPageMember(request)) {
            // Kept whole, as the screen reads it.
            QCoro::Task<WholeList> reading = readWholeList(&m_api, std::move(request), *member);
            co_await reading;
            co_return;
        }
        QCoro::Task<ApiResponse> fetching = m_api.request(std::move(request));
        co_await fetching; // an answered read is cached by the client
    } catch (const std::exception&) {
    }
}

QCoro::Task<> SyncService::prefetchForRole(QString role) {
    QPointer<SyncService> self(this);
    const QList<ApiRequest> requests = prefetchRequests(role);
    // A batch size of zero or less would keep `start` from advancing, so at least one request is
    // taken per round. With the default of 4, a teacher's 14 lists go out as 4, 4, 4 and 2.
    const int batch = std::max(1, m_timings.prefetchBatchSize);
    for (int start = 0; start < requests.size(); start += batch) {
        // Tasks start at once: the whole batch is in flight before the first one is awaited.
        std::vector<QCoro::Task<>> running;
        for (int i = start; i < std::min<int>(start + batch, requests.size()); ++i)
            running.push_back(fetchQuietly(requests.at(i)));
        for (QCoro::Task<>& task : running)
            co_await task;
        // Checked before the next round, which would call fetchQuietly on this object again.
        if (!self)
            co_return;
    }
}

// Steps whose failure is ignored: the school, the current period and the class list.
QCoro::Task<> SyncService::refreshContext(QString role) {
    QPointer<SyncService> self(this);
    school_logo::fetchCurrent(&m_api, QString()); // never another signed-in school's logo
    if (leadershipRoles().contains(role)) {
        try {
            QCoro::Task<ApiResponse> fetching =
                m_api.request(ApiRequest::get(QStringLiteral("/schools/director/school")));
            const ApiResponse answer = co_await fetching;
            if (!self)
                co_return;
            const QJsonValue school = json::unwrap(answer.data);
            if (school.isObject()) {
                m_school.setSchool(school.toObject());
                school_logo::fetchCurrent(&m_api, school.toObject().value(QLatin1String("logo")).toString());
            }
        } catch (const std::exception&) {
        }
        if (!self)
            co_return;
    }

    try {
        QCoro::Task<ApiResponse> fetching =
            m_api.request(ApiRequest::get(QStringLiteral("/staff/last-term-session")));
        const ApiResponse answer = co_await fetching;
        if (!self)
            co_return;
        const QJsonValue period = json::unwrap(answer.data);
        const QString session = json::text(period, QStringLiteral("session"));
        const QString term = json::text(period, QStringLiteral("term"));
        // Held as the service names it (2nd): sheets saved under it are found by the service's own terms.
        if (!session.isEmpty() && !term.isEmpty())
            m_school.setAcademicPeriod(session, term);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;

    try {
        QCoro::Task<ApiResponse> fetching = m_api.request(requests::classes());
        const ApiResponse answer = co_await fetching;
        if (!self)
            co_return;
        const QJsonValue payload = json::unwrap(answer.data);
        if (payload.isArray()) {
            const QJsonArray classes = flattenClasses(payload.toArray());
            if (!classes.isEmpty())
                m_school.setClasses(classes);
        }
    } catch (const std::exception&) {
    }
}

QCoro::Task<bool> SyncService::syncDown() {
    const AuthStore::State& auth = m_auth.state();
    if (!auth.isAuthenticated || !auth.user)
        co_return false;
    if (json::truthy(auth.user->value(QLatin1String("passwordUpdateRequired"))))
        co_return false;
    const QString role = auth.user->value(QLatin1String("staffType")).toString().toLower();
    QPointer<SyncService> self(this);

    if (overviewRoles().contains(role)) {
        try {
            QCoro::Task<ApiResponse> fetching =
                m_api.request(ApiRequest::get(QStringLiteral("/schools/dashboard/overview")));
            const ApiResponse answer = co_await fetching;
            if (!self)
                co_return false;
            const QJsonObject body = answer.data.toObject();
            const QJsonValue inner = body.value(QLatin1String("data"));
            if (json::present(inner) && inner.isObject())
                m_school.setDashboardOverview(inner.toObject());
            else if (body.contains(QLatin1String("summary")))
                m_school.setDashboardOverview(body);
        } catch (const std::exception& e) {
            if (self)
                qCWarning(lcSyncService).noquote()
                    << "Sync down encountered network/offline issue:" << QString::fromUtf8(e.what());
            co_return false;
        }
    }

    QCoro::Task<> context = refreshContext(role);
    co_await context;
    if (!self)
        co_return false;
    QCoro::Task<> prefetch = prefetchForRole(role);
    co_await prefetch;
    if (!self)
        co_return false;

    m_school.setLastSyncTime(timeOfDayText(QTime::currentTime()));
    if (!m_school.state().isOfflineMode)
        emit syncedDown();
    co_return true;
}

} // namespace zentrova
