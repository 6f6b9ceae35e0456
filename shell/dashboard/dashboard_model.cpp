#include "shell/dashboard/dashboard_model.h"
#include "core/log.h"

#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/formatting.h"
#include "core/mutation_queue.h"
#include "core/navigation.h"
#include "core/school_store.h"
#include "core/sync_service.h"
#include "core/workspace_store.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace dashboard {

namespace {

// A non-empty text member, else nothing.
std::optional<QString> textOf(const QJsonObject& object, const char* key) {
    // A missing key gives an undefined value, which is no string, so an absent, null or numeric
    // member counts as nothing here.
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    return std::nullopt;
}

// The emptiness test is needed again because session, term and sync time reach this function
// straight from the store, without passing through textOf(). An empty text there gets the fallback
// as well.
QString orElse(const std::optional<QString>& value, const char* fallback) {
    return value && !value->isEmpty() ? *value : QString::fromUtf8(fallback);
}

double numberOf(const QJsonObject& object, const char* key) {
    const double v = object.value(QLatin1String(key)).toDouble(0);
    return std::isfinite(v) ? v : 0;
}

qint64 countOf(const QJsonObject& object, const char* key) {
    // The clamp comes before the rounding because llround() has no defined result for values
    // outside its range. Within 9e15 a double still holds every whole number exactly. Halves round
    // away from zero, so 2.5 becomes 3.
    return qint64(std::llround(std::clamp(numberOf(object, key), -9e15, 9e15)));
}

} // namespace

QString greeting(const QJsonObject& user) {
    return QStringLiteral("Welcome back, ") + orElse(textOf(user, "name"), "School Administrator");
}

// The capitals are applied after the fallback, so a user without a staffType gets "DIRECTOR".
QString roleBadge(const QJsonObject& user) {
    return orElse(textOf(user, "staffType"), "Director").toUpper();
}

QString schoolLine(const std::optional<QString>& schoolName, const std::optional<QString>& session,
                   const std::optional<QString>& term) {
    return QStringLiteral("%1 \u2022 Academic Session: %2 (%3)")
        .arg(orElse(schoolName, "Zentrova Institution"), orElse(session, "2025/2026"),
             term && !term->isEmpty() ? termLabel(*term) : QStringLiteral("1st Term"));
}

QString pendingChipText(int queued) {
    // The empty result matters to the screen, which hides the whole queue row by it.
    if (queued <= 0)
        return {};
    return queued == 1 ? QStringLiteral("1 Pending Action Queued")
                       : QStringLiteral("%1 Pending Actions Queued").arg(formatCount(queued));
}

// Zero gets a text too, "0 Pending Sync". The count has to stay at the front, because the screen
// picks the chip's colour by the first character.
QString pendingSyncText(int queued) {
    return QStringLiteral("%1 Pending Sync").arg(formatCount(queued));
}

QString lastSyncedLine(const std::optional<QString>& lastSyncTime) {
    return QStringLiteral("Last synced: ") + orElse(lastSyncTime, "N/A");
}

QString lastUpdatedLine(const std::optional<QString>& lastSyncTime) {
    return QStringLiteral("Last updated: ") + orElse(lastSyncTime, "Recently");
}

QString offlineHeading() {
    return QStringLiteral("Offline Mode Active (Local Cache Fallback)");
}

// Ends without a space or full stop, since the screen puts the host name and then
// offlineTextAfter() behind it, with the spaces between them.
QString offlineTextBefore() {
    return QStringLiteral(
        "The application is currently operating offline. You can continue reviewing student "
        "records, taking attendance, and recording payments. All changes are securely "
        "stored locally and will sync with");
}

QString offlineTextBeforeInMemory() {
    return QStringLiteral(
        "The application is currently operating offline. You can continue reviewing student "
        "records, taking attendance, and recording payments. Changes are kept in memory only until "
        "the program closes (this computer's data folder cannot be used) and will sync with");
}

QString offlineTextAfter() {
    return QStringLiteral("once your internet reconnects.");
}

QString onlineText() {
    return QStringLiteral("Live Sync Active: Connected to");
}

QString loadingText() {
    return QStringLiteral("Loading dashboard overview\u2026");
}

QString emptyDistributionTitle() {
    return QStringLiteral("No class distribution data available.");
}

QString emptyDistributionText() {
    return QStringLiteral("Data will appear after initial synchronization with server.");
}

QString glanceTitle() {
    return QStringLiteral("School at a glance");
}

DashboardSummary summaryOf(const QJsonObject& overview) {
    const QJsonObject s = overview.value(QLatin1String("summary")).toObject();
    DashboardSummary out;
    out.totalStudents = countOf(s, "totalStudents");
    out.activeStudents = countOf(s, "activeStudents");
    out.totalStaffs = countOf(s, "totalStaffs");
    out.activeStaffs = countOf(s, "activeStaffs");
    out.totalFeesGenerated = numberOf(s, "totalFeesGenerated");
    out.totalExpenses = numberOf(s, "totalExpenses");
    return out;
}

QList<SummaryCardView> summaryCards(const DashboardSummary& s, const QJsonObject& user) {
    // The order is part of the contract: the screen ties its card widgets to these entries by
    // position. The opens flag is left out of each entry and set for all of them in the loop
    // below.
    QList<SummaryCardView> cards{
        {QStringLiteral("Total Students"), formatCount(s.totalStudents),
         formatCount(s.activeStudents) + QStringLiteral(" Active"),
         QStringLiteral("Enrolled across all classes"), QStringLiteral("students"),
         QStringLiteral("graduation-cap")},
        {QStringLiteral("Teaching & Admin Staff"), formatCount(s.totalStaffs),
         formatCount(s.activeStaffs) + QStringLiteral(" Active"), QStringLiteral("Faculty and staff members"),
         QStringLiteral("staffs"), QStringLiteral("users")},
        {QStringLiteral("School Fees Generated"),
         formatNaira(s.totalFeesGenerated),
         {},
         QStringLiteral("Current session collections"),
         QStringLiteral("schoolfees"),
         QStringLiteral("wallet")},
        {QStringLiteral("Total School Expenses"),
         formatNaira(s.totalExpenses),
         {},
         QStringLiteral("Operational disbursements"),
         QStringLiteral("expenses"),
         QStringLiteral("receipt")},
    };
    for (SummaryCardView& c : cards)
        c.opens = nav::isTabOpenTo(user, c.tabId);
    return cards;
}

QList<ClassRowView> classRows(const QJsonObject& overview) {
    const QJsonArray list = overview.value(QLatin1String("analytics"))
                                .toObject()
                                .value(QLatin1String("classDistribution"))
                                .toArray();
    // The base is the school-wide total and not the sum of the listed classes, so the bars need
    // not add up to 100.
    const qint64 total = summaryOf(overview).totalStudents;
    // Keeps the division defined when the total is 0. A class of 5 then works out at 500 percent,
    // which the clamp below cuts to 100, while an empty class stays at 0.
    const double base = total == 0 ? 1.0 : double(total);
    QList<ClassRowView> rows;
    for (qsizetype i = 0; i < list.size() && rows.size() < kMaxClassRows; ++i) {
        const QJsonObject entry = list.at(i).toObject();
        const qint64 students = countOf(entry, "totalStudents");
        const QJsonValue code = entry.value(QLatin1String("classCode"));
        ClassRowView row;
        // toString() gives an empty text for a JSON number, so a numeric code such as 101 has to
        // be converted separately.
        row.classCode = code.isDouble() ? QString::number(code.toDouble()) : code.toString();
        row.countText = formatCount(students) + QStringLiteral(" students");
        // With 45 students of 180 the bar stands at 25. The clamp holds the range when a class
        // count exceeds the total or is negative.
        row.percent = std::clamp(double(students) / base * 100.0, 0.0, 100.0);
        rows.append(row);
    }
    return rows;
}

QList<ShortcutView> shortcuts(const QJsonObject& user) {
    const QList<ShortcutView> all{
        {QStringLiteral("Student Directory"), QStringLiteral("Search, enroll & view profiles"),
         QStringLiteral("students"), QStringLiteral("graduation-cap")},
        {QStringLiteral("School Fees"), QStringLiteral("Record cash / bank payments"),
         QStringLiteral("schoolfees"), QStringLiteral("credit-card")},
        {QStringLiteral("Exams & Assessment"), QStringLiteral("Record marks & compute results"),
         QStringLiteral("results"), QStringLiteral("award")},
    };
    QList<ShortcutView> open;
    // copy_if keeps the order of the list, and the screen compares the tab ids in order to decide
    // whether its buttons need rebuilding.
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(open),
                 [&user](const ShortcutView& s) { return nav::isTabOpenTo(user, s.tabId); });
    return open;
}

DashboardView view(const DashboardInputs& in) {
    DashboardView v;
    v.greeting = greeting(in.user);
    v.roleBadge = roleBadge(in.user);
    v.schoolLine = schoolLine(in.schoolName, in.currentSession, in.currentTerm);
    v.syncButtonText = in.syncing ? QStringLiteral("Syncing...") : QStringLiteral("Sync Now");
    v.syncEnabled = !in.syncing;

    v.offline = in.isOfflineMode;
    v.apiHost = QUrl(in.baseUrl).host();
    v.offlineTextBefore = in.changesInMemoryOnly ? offlineTextBeforeInMemory() : offlineTextBefore();
    if (v.offline) {
        v.pendingChip = pendingChipText(in.queuedCount);
        if (in.queuedCount > 0)
            v.lastSyncedLine = lastSyncedLine(in.lastSyncTime);
    } else {
        v.onlineBaseUrl = in.baseUrl;
        v.lastUpdatedLine = lastUpdatedLine(in.lastSyncTime);
    }

    v.errorText = in.dashboardLoadError.value_or(QString());
    // The store always holds at least the all-zero overview, so the figures normally stay during a load.
    v.showLoadingPanel = in.isDashboardLoading && in.overview.isEmpty();

    v.cards = summaryCards(summaryOf(in.overview), in.user);
    v.classRows = classRows(in.overview);
    v.showViewClasses = nav::isTabOpenTo(in.user, QStringLiteral("classes"));
    v.shortcuts = shortcuts(in.user);
    v.pendingSyncText = pendingSyncText(in.queuedCount);
    v.charts = {charts::gender(in.overview), charts::finance(in.overview, in.currentTerm, in.currentSession),
                charts::topStudents(in.overview, in.currentTerm, in.currentSession)};
    v.chartsFromCache = in.overviewCachedAt.has_value();
    v.chartsCachedAt = in.overviewCachedAt.value_or(QString());
    return v;
}

} // namespace dashboard

DashboardModel::DashboardModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    // Signals are joined to the signal directly and nothing is cached, so the next view() reads
    // the stores as they then are.
    connect(&services.school(), &SchoolStore::changed, this, &DashboardModel::changed);
    connect(&services.queue(), &MutationQueue::changed, this, &DashboardModel::changed);
    connect(&services.auth(), &AuthStore::changed, this, &DashboardModel::changed);
}

DashboardInputs DashboardModel::inputs() const {
    const SchoolStore::State& school = m_services.school().state();
    DashboardInputs in;
    in.user = m_services.auth().state().user.value_or(QJsonObject());
    if (school.school) {
        const QJsonValue name = school.school->value(QLatin1String("schoolName"));
        if (name.isString() && !name.toString().isEmpty())
            in.schoolName = name.toString();
    }
    in.currentSession = school.currentSession;
    in.currentTerm = school.currentTerm;
    in.lastSyncTime = school.lastSyncTime;
    in.isOfflineMode = school.isOfflineMode;
    in.changesInMemoryOnly = !m_services.options().dataDir.isEmpty() && !m_services.queue().isPersistent();
    in.isDashboardLoading = school.isDashboardLoading;
    in.dashboardLoadError = school.dashboardLoadError;
    in.overview = school.dashboardOverview;
    in.overviewCachedAt = school.dashboardCachedAt;
    in.queuedCount = int(m_services.queue().state().mutations.size());
    in.baseUrl = m_services.api().baseUrl();
    in.syncing = m_state.syncing;
    return in;
}

QCoro::Task<> DashboardModel::load() {
    // The store owns the request and outlives the screen; nothing here is touched afterwards.
    co_await m_services.school().fetchDashboardOverview();
}

QCoro::Task<bool> DashboardModel::syncNow() {
    // Nothing suspends between this test and setting the flag, so a second call on the same thread
    // finds it set and starts no overlapping sequence.
    if (m_state.syncing)
        co_return false;
    setSyncing(true);
    // The screen, and this model with it, may be destroyed during any of the waits below. The
    // guarded pointer then turns null, and the services are reached through a local pointer, so no
    // member is read after a wait. The services themselves must outlive the sequence.
    QPointer<DashboardModel> self(this);
    AppServices* services = &m_services;
    try {
        // Queued changes go up before data comes down; in the other order the data fetched would
        // not contain them yet. The overview comes last so that its figures can reflect both
        // steps.
        co_await services->sync().pushQueue();
        co_await services->sync().syncDown();
        co_await services->school().fetchDashboardOverview();
    } catch (const std::exception& e) {
        // Each step handles its own failures; anything else ends the sequence here.
        qCWarning(lcDashboard).noquote() << "Sync Now stopped:" << e.what();
    }
    // Reached after a caught exception as well. Otherwise the flag would stay up and the button
    // would stay disabled.
    if (self)
        self->setSyncing(false);
    // True says that the sequence was started and has ended, not that each step succeeded.
    co_return true;
}

void DashboardModel::openTab(const QString& tabId) {
    // Asked again at the moment of the click, because summary cards are shown even for tabs that
    // are closed to the user. The profile comes from the workspace store here, while the view uses
    // the one in the auth store.
    if (nav::isTabOpenTo(m_services.workspace().profile(), tabId))
        m_services.workspace().openTab(tabId);
}

void DashboardModel::setSyncing(bool syncing) {
    if (m_state.syncing == syncing)
        return;
    // Written before the signal, since listeners call view() from inside it and must see the new
    // value.
    m_state.syncing = syncing;
    emit changed();
}

} // namespace zentrova
