#include "people/attendance_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/offline_cache.h"
#include "core/queued_mutation.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/attendance.h"

#include <QJsonObject>

#include <algorithm>

namespace zentrova {

namespace {

// Gives callers a task they can await on paths that have nothing to load, so each setter returns a
// task whichever branch it takes.
QCoro::Task<> nothing() {
    co_return;
}

// The same flag picks both the request and the parser. They must stay paired, because the manager
// list may nest classes inside groups while the other is read as flat.
QCoro::Task<kit::Fetched<QList<ClassArm>>> fetchClasses(ApiClient* api, bool manager) {
    ApiRequest request = manager ? requests::classes() : requests::myAttendanceClasses();
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<ClassArm>>{manager ? attendance::managerClassesFrom(response.data)
                                                    : attendance::assignedClassesFrom(response.data),
                                            lists::originOf(response)};
}

ApiRequest registerRequest(const QString& classId, const QDate& date) {
    return requests::attendanceRegister(classId, attendance::isoDate(date));
}

// An answer the cache gave for another class or day (the newest register it holds) says nothing about
// this one: the roster then comes from the newest cached student list, unmarked.
RegisterSheet rosterFromCachedStudents(OfflineCache* cache, const QString& classId, const QDate& date) {
    RegisterSheet sheet;
    sheet.classId = classId;
    sheet.date = attendance::isoDate(date);
    if (const std::optional<CacheEntry> students = cache->findApproximate(requests::students().path))
        sheet.roster = attendance::offlineRoster(students->data, classId);
    return sheet;
}

QCoro::Task<kit::Fetched<RegisterSheet>> fetchRegister(ApiClient* api, OfflineCache* cache, QString classId,
                                                       QDate date) {
    QCoro::Task<ApiResponse> call = api->request(registerRequest(classId, date));
    const ApiResponse response = co_await call;
    if (response.isFromOfflineCache() && !attendance::isRegisterOf(response.data, classId, date))
        co_return kit::Fetched<RegisterSheet>{rosterFromCachedStudents(cache, classId, date),
                                              kit::Origin{true, {}}};
    // Found by endpoint only but of this class and day: still this register.
    co_return kit::Fetched<RegisterSheet>{attendance::registerFrom(response.data), lists::originOf(response),
                                          true};
}

ApiRequest summaryRequest(const QString& classId, const QDate& from, const QDate& to) {
    return requests::attendanceSummary(classId, attendance::isoDate(from), attendance::isoDate(to));
}

QCoro::Task<kit::Fetched<QList<SummaryRow>>> fetchSummary(ApiClient* api, QString classId, QDate from,
                                                          QDate to) {
    QCoro::Task<ApiResponse> call = api->request(summaryRequest(classId, from, to));
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<SummaryRow>>{attendance::summaryFrom(response.data),
                                              lists::originOf(response)};
}

} // namespace

AttendanceModel::AttendanceModel(AppServices& services, QObject* parent, Clock clock)
    : kit::ScreenModel(services, parent)
    , m_clock(std::move(clock)) {
    m_state.date = today();
    m_state.to = today();
    m_state.from = today().addDays(-29);
    followConnection([this] { return m_state.classId.isEmpty() ? load() : loadRegister(); });
}

// An empty std::function tests as false, and calling it would throw, hence the fallback to the
// system time.
QDateTime AttendanceModel::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Converting before taking the date matters near midnight: 00:30 on 2 March at UTC+1 is still 1
// March here.
QDate AttendanceModel::today() const {
    return now().toUTC().date();
}

// The role is worked out again on each load from the current profile, and it decides which class
// list is requested.
QCoro::Task<> AttendanceModel::load() {
    m_state.manager = attendance::isManager(services().auth().state().user.value_or(QJsonObject()));
    m_state.classes.loading = true;
    m_state.classes.error.clear();
    commit();
    QCoro::Task<> loading = fetch<QList<ClassArm>>(
        QStringLiteral("classes"), fetchClasses(&services().api(), m_state.manager),
        kit::MessagePolicy::write(attendance::classesFailureText()), [this](kit::Loaded<QList<ClassArm>> r) {
            // Read before take() receives the result by move; after that it should not be
            // consulted.
            const bool failed = !r.ok();
            kit::take(m_state.classes, std::move(r));
            if (failed)
                m_state.error = m_state.classes.error;
            // A manager is never moved to a class automatically, even when the list holds just
            // one.
            if (!m_state.manager && m_state.classes.items.size() == 1)
                m_state.classId = m_state.classes.items.constFirst().id;
        });
    // The class is read when this step runs, not when it is created, because the callback above
    // may have just chosen it.
    return followedBy(std::move(loading),
                      [this] { return m_state.classId.isEmpty() ? nothing() : loadRegister(); });
}

QCoro::Task<> AttendanceModel::selectClass(QString classId) {
    if (classId == m_state.classId)
        return nothing();
    m_state.classId = classId;
    m_state.roster.clear();
    m_state.marks.clear();
    m_state.summary.clear();
    m_state.taken = false;
    m_state.origin = {};
    if (classId.isEmpty()) {
        commit();
        return nothing();
    }
    return m_state.mode == Mode::Register ? loadRegister() : loadSummary();
}

QCoro::Task<> AttendanceModel::setMode(Mode mode) {
    if (mode == m_state.mode)
        return nothing();
    // Stored even when no class is chosen, as selectClass() uses it later to decide what to load.
    m_state.mode = mode;
    if (m_state.classId.isEmpty()) {
        commit();
        return nothing();
    }
    return mode == Mode::Register ? loadRegister() : loadSummary();
}

// If today is 10 June, asking for 14 June gives 10 June. When that day is already held there is no
// reload, so the marks stay.
QCoro::Task<> AttendanceModel::setDate(QDate date) {
    const QDate limit = today();
    QDate day = date.isValid() ? date : limit;
    if (day > limit)
        day = limit;
    if (day == m_state.date) {
        commit(); // the field shows the day kept
        return nothing();
    }
    m_state.date = day;
    // In summary mode the day is just remembered; switching back to the register loads it.
    if (m_state.mode != Mode::Register) {
        commit();
        return nothing();
    }
    return loadRegister();
}

// With To at 20 May, asking for 25 May gives 20 May. There is no lower limit.
QCoro::Task<> AttendanceModel::setFrom(QDate date) {
    QDate day = date.isValid() ? date : m_state.from;
    if (day > m_state.to)
        day = m_state.to;
    if (day == m_state.from) {
        commit();
        return nothing();
    }
    m_state.from = day;
    if (m_state.mode == Mode::Summary)
        return loadSummary();
    commit();
    return nothing();
}

QCoro::Task<> AttendanceModel::setTo(QDate date) {
    QDate day = date.isValid() ? date : m_state.to;
    // std::clamp needs its lower bound not to exceed the upper one. The max keeps that true if
    // From is later than today: From 5 June and today 4 June allow just 5 June.
    day = std::clamp(day, m_state.from, std::max(m_state.from, today()));
    if (day == m_state.to) {
        commit();
        return nothing();
    }
    m_state.to = day;
    if (m_state.mode == Mode::Summary)
        return loadSummary();
    commit();
    return nothing();
}

QCoro::Task<> AttendanceModel::loadRegister() {
    if (m_state.classId.isEmpty())
        return nothing();
    m_state.registerLoading = true;
    m_state.error.clear();
    clearNotice();
    m_state.roster.clear();
    m_state.marks.clear();
    m_state.taken = false;
    m_state.origin = {};
    commit();
    return fetch<RegisterSheet>(
        QStringLiteral("register"),
        fetchRegister(&services().api(), &services().offlineCache(), m_state.classId, m_state.date),
        kit::MessagePolicy::write(attendance::registerFailureText()), [this](kit::Loaded<RegisterSheet> r) {
            m_state.registerLoading = false;
            if (!r.ok()) {
                m_state.error = r.error;
                return;
            }
            m_state.roster = std::move(r.value->roster);
            m_state.marks = std::move(r.value->marks);
            m_state.taken = r.value->taken;
            m_state.origin = r.origin;
        });
}

QCoro::Task<> AttendanceModel::loadSummary() {
    if (m_state.classId.isEmpty())
        return nothing();
    m_state.summaryLoading = true;
    m_state.summary.clear();
    m_state.origin = {};
    commit();
    return fetch<QList<SummaryRow>>(
        QStringLiteral("summary"), fetchSummary(&services().api(), m_state.classId, m_state.from, m_state.to),
        kit::MessagePolicy::write(attendance::summaryFailureText()),
        [this](kit::Loaded<QList<SummaryRow>> r) {
            m_state.summaryLoading = false;
            // Another class's or range's summary is no answer for this one: the view counts as empty.
            if (r.unavailableOffline) {
                m_state.summary.clear();
                m_state.origin = kit::Origin{true, {}};
                return;
            }
            if (!r.ok()) {
                m_state.error = r.error;
                return;
            }
            m_state.summary = std::move(*r.value);
            m_state.origin = r.origin;
        });
}

// Ignores unknown statuses, repeated marks and students not on the roster, without a commit. For
// an unmarked student value() gives an empty string, so a first mark passes the comparison.
void AttendanceModel::mark(const QString& studentId, const QString& status) {
    if (!attendance::isStatus(status) || m_state.marks.value(studentId) == status)
        return;
    const bool onRoster =
        std::any_of(m_state.roster.cbegin(), m_state.roster.cend(),
                    [&studentId](const RosterStudent& s) { return s.studentId == studentId; });
    if (!onRoster)
        return;
    m_state.marks.insert(studentId, status);
    commit();
}

// Replaces marks already made, including late or absent. Nothing is sent until save().
void AttendanceModel::markAllPresent() {
    const QString present = QString::fromLatin1(attendance::kPresent);
    for (const RosterStudent& s : m_state.roster)
        m_state.marks.insert(s.studentId, present);
    commit();
}

MutationDescriptor AttendanceModel::saveWrite(const QString& classId, const QDate& date,
                                              const QList<RosterStudent>& roster,
                                              const QHash<QString, QString>& marks) {
    writes::Register body{classId, attendance::isoDate(date), {}};
    for (const RosterStudent& s : roster)
        body.records.append({s.studentId, marks.value(s.studentId)});
    MutationDescriptor d = writes::saveRegister(body);
    d.summary = QStringLiteral("for %1, %2 students")
                    .arg(date.toString(QStringLiteral("d MMM yyyy")))
                    .arg(roster.size());
    return d;
}

QCoro::Task<bool> AttendanceModel::save() {
    if (m_state.saving || m_state.classId.isEmpty() || m_state.roster.isEmpty())
        co_return false;
    const int left = attendance::unmarkedCount(m_state.roster, m_state.marks);
    if (left > 0) {
        m_state.error = attendance::unmarkedText(left);
        commit();
        co_return false;
    }
    m_state.error.clear();
    kit::Write w{saveWrite(m_state.classId, m_state.date, m_state.roster, m_state.marks),
                 kit::MessagePolicy::write(attendance::saveFailureText()), &m_state.saving};
    w.sentText = attendance::savedText();
    w.queuedText = attendance::queuedText();
    QCoro::Task<kit::WriteResult> sending =
        write(std::move(w), [this, classId = m_state.classId, day = m_state.date](const kit::WriteResult& r) {
            // An answer that comes after the person moved to another class or day says nothing about the one
            // shown.
            if (m_state.classId != classId || m_state.date != day) {
                clearNotice();
                return;
            }
            if (r.ok())
                m_state.taken = true;
            else if (r.refused())
                m_state.error = r.error;
        });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

} // namespace zentrova
