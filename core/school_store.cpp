#include "core/school_store.h"
#include "core/log.h"

#include "core/api_client.h"
#include "core/formatting.h"
#include "core/json_util.h"
#include "core/local_settings.h"

#include <QNetworkInformation>
#include <QPointer>

namespace zentrova {

namespace {

// An empty optional is written as null rather than left out, so that layOver() can tell a cleared
// field from one the record never had.
QJsonValue orNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<QJsonObject>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<QJsonArray>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Lays one stored nullable field over its current value when the stored type fits.
template <typename T> void layOver(const QJsonObject& stored, const char* name, std::optional<T>& field) {
    const QJsonValue v = stored.value(QLatin1String(name));
    // No such key keeps the current value, while a stored null clears it. A value of the wrong
    // type falls through the branches below and changes nothing.
    if (v.isUndefined())
        return;
    if (v.isNull())
        field.reset();
    else if constexpr (std::is_same_v<T, QString>) {
        if (v.isString())
            field = v.toString();
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        if (v.isObject())
            field = v.toObject();
    } else {
        if (v.isArray())
            field = v.toArray();
    }
}

QString describe(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiError*>(&e))
        return api->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Wraps the known flag in a function so that both constructors share one restore path.
SchoolStore::SchoolStore(LocalSettings& settings, bool initialOffline, QObject* parent)
    : SchoolStore(
          settings, [initialOffline] { return initialOffline; }, parent) {}

SchoolStore::SchoolStore(LocalSettings& settings, const std::function<bool()>& initialOffline,
                         QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    State initial;
    const std::optional<QJsonObject> stored = m_settings.readRecord(QString::fromLatin1(kStorageKey));
    // The hint is only the default for a record that does not say.
    if (!stored || !stored->value(QLatin1String("isOfflineMode")).isBool())
        initial.isOfflineMode = initialOffline();
    // Nothing is committed here: the restored state is not written back, and no signal is sent,
    // until the first change.
    m_state = stored ? fromJson(*stored, initial) : initial;
}

// The numbers 3 and 3.0 and the text " 3 " give 3. The number 4, the texts "3.5" and "three", null
// and a missing value give 2.
int SchoolStore::noOfCaRule(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble() == 3 ? 3 : 2;
    if (value.isString()) {
        bool ok = false;
        const double n = value.toString().trimmed().toDouble(&ok);
        return ok && n == 3 ? 3 : 2;
    }
    return 2;
}

// Names each figure and series from the start, as zero or an empty array. The object is therefore
// not empty, which incrementStudentCount() requires before it counts.
QJsonObject SchoolStore::initialDashboardOverview() {
    QJsonObject summary;
    for (const char* f : {"totalStudents", "activeStudents", "totalStaffs", "activeStaffs",
                          "totalFeesGenerated", "totalExpenses"})
        summary.insert(QLatin1String(f), 0);
    QJsonObject analytics;
    for (const char* f :
         {"classDistribution", "genderDistribution", "feesByTerm", "expensesByTerm", "topStudentsByTerm"})
        analytics.insert(QLatin1String(f), QJsonArray());
    return QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("analytics"), analytics}};
}

bool SchoolStore::systemReportsOffline() {
    // There is no instance until a backend is loaded. If none loads, or reachability is unknown,
    // the answer is false, so the app starts online unless the system clearly says otherwise.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

QJsonObject SchoolStore::toJson(const State& s) {
    return QJsonObject{
        {QStringLiteral("school"), orNull(s.school)},
        {QStringLiteral("dashboardOverview"), s.dashboardOverview},
        {QStringLiteral("currentSession"), orNull(s.currentSession)},
        {QStringLiteral("currentTerm"), orNull(s.currentTerm)},
        {QStringLiteral("classes"), s.classes},
        {QStringLiteral("lastSyncTime"), orNull(s.lastSyncTime)},
        {QStringLiteral("isOfflineMode"), s.isOfflineMode},
        {QStringLiteral("noOfCa"), s.noOfCa},
        {QStringLiteral("schoolSettings"), orNull(s.schoolSettings)},
        {QStringLiteral("examSettings"), orNull(s.examSettings)},
        {QStringLiteral("isDashboardLoading"), s.isDashboardLoading},
        {QStringLiteral("dashboardLoadError"), orNull(s.dashboardLoadError)},
    };
}

SchoolStore::State SchoolStore::fromJson(const QJsonObject& stored, State s) {
    layOver(stored, "school", s.school);
    layOver(stored, "currentSession", s.currentSession);
    layOver(stored, "currentTerm", s.currentTerm);
    if (s.currentTerm)
        s.currentTerm = termValue(*s.currentTerm); // an earlier version stored the label
    layOver(stored, "lastSyncTime", s.lastSyncTime);
    layOver(stored, "schoolSettings", s.schoolSettings);
    layOver(stored, "examSettings", s.examSettings);
    layOver(stored, "dashboardLoadError", s.dashboardLoadError);

    const QJsonValue overview = stored.value(QLatin1String("dashboardOverview"));
    if (overview.isObject())
        s.dashboardOverview = overview.toObject();
    const QJsonValue classes = stored.value(QLatin1String("classes"));
    if (classes.isArray())
        s.classes = classes.toArray();
    const QJsonValue offline = stored.value(QLatin1String("isOfflineMode"));
    if (offline.isBool())
        s.isOfflineMode = offline.toBool();
    const QJsonValue loading = stored.value(QLatin1String("isDashboardLoading"));
    if (loading.isBool())
        s.isDashboardLoading = loading.toBool();
    const QJsonValue noOfCa = stored.value(QLatin1String("noOfCa"));
    if (json::present(noOfCa))
        s.noOfCa = noOfCaRule(noOfCa);
    return s;
}

void SchoolStore::commit() {
    // With persistence off, the first test skips the write and its warning. A failed write is only
    // logged, and listeners are still told because the state in memory has changed. Directly
    // connected slots run inside the emit, so m_state must be complete before commit() is called.
    if (m_persist && !m_settings.writeRecord(QString::fromLatin1(kStorageKey), toJson(m_state)))
        qCWarning(lcSchoolStore).noquote() << "Could not persist the school context";
    emit changed();
}

void SchoolStore::setSchool(std::optional<QJsonObject> school) {
    m_state.school = std::move(school);
    commit();
}

void SchoolStore::setDashboardOverview(QJsonObject overview) {
    m_state.dashboardOverview = std::move(overview);
    commit();
}

void SchoolStore::setAcademicPeriod(std::optional<QString> session, std::optional<QString> term) {
    m_state.currentSession = std::move(session);
    m_state.currentTerm = term ? std::optional<QString>(termValue(*term)) : std::nullopt;
    commit();
}

void SchoolStore::setClasses(QJsonArray classes) {
    m_state.classes = std::move(classes);
    commit();
}

void SchoolStore::setLastSyncTime(std::optional<QString> time) {
    m_state.lastSyncTime = std::move(time);
    commit();
}

void SchoolStore::setOfflineMode(bool offline) {
    m_state.isOfflineMode = offline;
    commit();
}

void SchoolStore::setNoOfCa(const QJsonValue& value) {
    m_state.noOfCa = noOfCaRule(value);
    commit();
}

void SchoolStore::incrementStudentCount(bool active) {
    addStudentCount(1, active);
}

void SchoolStore::addStudentCount(int count, bool active) {
    if (m_state.dashboardOverview.isEmpty() || count <= 0)
        return;
    QJsonObject overview = m_state.dashboardOverview;
    QJsonObject summary = overview.value(QLatin1String("summary")).toObject();
    const auto bump = [&summary, count](const char* field) {
        summary.insert(QLatin1String(field), summary.value(QLatin1String(field)).toDouble(0) + count);
    };
    bump("totalStudents");
    if (active)
        bump("activeStudents");
    overview.insert(QStringLiteral("summary"), summary);
    m_state.dashboardOverview = overview;
    commit();
}

// Clearing the flag is what keeps the record gone: a fetch still under way ends in commit(), which
// would otherwise write it again.
void SchoolStore::removePersisted() {
    m_persist = false;
    m_settings.remove(QString::fromLatin1(kStorageKey));
}

// Writes nothing itself; the record reappears with the next commit.
void SchoolStore::resumePersistence() {
    m_persist = true;
}

QCoro::Task<int> SchoolStore::fetchSettings() {
    // Copied before the first suspension, so there is a value to return even when the store is
    // gone by the time the answer arrives.
    const int current = m_state.noOfCa;
    if (!m_api)
        co_return current;
    // The store may be destroyed while a request is awaited. The QPointer then becomes null, and
    // it must be tested after each co_await before a member is touched.
    QPointer<SchoolStore> self(this);

    QJsonValue payload;
    try {
        const ApiResponse response = co_await m_api->get(QStringLiteral("/school-settings"));
        payload = json::unwrap(response.data);
    } catch (const std::exception& e) {
        qCWarning(lcSchoolStore).noquote()
            << "Could not load /school-settings, trying /exam-settings:" << describe(e);
    }
    if (!self)
        co_return current;
    // After a failed request the payload is still null, so a failure and an answer that is not an
    // object both go on to /exam-settings.
    if (payload.isObject()) {
        const QJsonObject settings = payload.toObject();
        m_state.schoolSettings = settings;
        // Settings without a noOfCa give 2; the earlier value is not kept.
        m_state.noOfCa = noOfCaRule(settings.value(QLatin1String("noOfCa")));
        commit();
        qCInfo(lcSchoolStore).noquote()
            << QStringLiteral("Loaded school settings: noOfCa = %1").arg(m_state.noOfCa);
        co_return m_state.noOfCa;
    }

    try {
        const ApiResponse response = co_await m_api->get(QStringLiteral("/exam-settings"));
        if (!self)
            co_return current;
        const QJsonValue exam = json::unwrap(response.data);
        if (json::present(exam)) {
            // The field holds an array, so a single object is wrapped as its only element.
            m_state.examSettings = exam.isArray() ? exam.toArray() : QJsonArray{exam};
            commit();
        }
    } catch (const std::exception& e) {
        qCWarning(lcSchoolStore).noquote() << "Could not load /exam-settings:" << describe(e);
    }
    // Exam settings do not affect noOfCa, so the value read at the start is returned.
    co_return current;
}

QCoro::Task<> SchoolStore::fetchDashboardOverview() {
    m_state.isDashboardLoading = true;
    m_state.dashboardLoadError.reset();
    commit();
    if (!m_api) {
        m_state.isDashboardLoading = false;
        commit();
        co_return;
    }
    QPointer<SchoolStore> self(this);
    std::optional<QJsonObject> overview;
    std::optional<QString> error;
    std::optional<QString> cachedAt;
    try {
        ApiRequest request = ApiRequest::get(QStringLiteral("/schools/dashboard/overview"));
        request.expecting(AnswerShape::Object);
        const ApiResponse response = co_await m_api->request(std::move(request));
        const QJsonValue inner = response.data.toObject().value(QLatin1String("data"));
        if (inner.isObject())
            overview = inner.toObject();
        if (response.isFromOfflineCache())
            cachedAt = response.data.toObject().value(QLatin1String("_cachedAt")).toString();
    } catch (const std::exception& e) {
        error = errorText(e, QStringLiteral("Failed to load dashboard overview."));
    }
    if (!self)
        co_return;
    if (overview) {
        m_state.dashboardOverview = *overview;
        m_state.dashboardCachedAt = cachedAt;
    }
    m_state.dashboardLoadError = error;
    m_state.isDashboardLoading = false;
    commit();
}

} // namespace zentrova
