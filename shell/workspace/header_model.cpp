#include "shell/workspace/header_model.h"

#include "shell/workspace/screen_actions.h"

#include "build_config.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/formatting.h"
#include "core/mutation_queue.h"
#include "core/navigation.h"
#include "core/school_store.h"
#include "core/sync_service.h"
#include "core/workspace_store.h"

#include <QPointer>
#include <QUrl>
#include <QtDebug>

namespace zentrova {

namespace header {

namespace {

// A missing key, a null and a non-string value all come back as an empty string, so callers need
// only one isEmpty() test to choose their fallback.
QString textOf(const QJsonObject& object, const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

} // namespace

QString schoolName(const QJsonObject& user, const std::optional<QJsonObject>& school) {
    const QJsonValue own = user.value(QLatin1String("school"));
    // The profile's school may be absent or something other than a record; then, as with a record
    // whose name is empty, the lookup moves on to the school context.
    if (own.isObject()) {
        if (const QString name = textOf(own.toObject(), "schoolName"); !name.isEmpty())
            return name;
    }
    if (school) {
        if (const QString name = textOf(*school, "schoolName"); !name.isEmpty())
            return name;
    }
    return QStringLiteral("Zentrova School");
}

QString periodLine(const std::optional<QString>& session, const std::optional<QString>& term) {
    QStringList parts;
    if (session && !session->isEmpty())
        parts << *session;
    if (term && !term->isEmpty())
        parts << QStringLiteral("\u2022 ") + termLabel(*term);
    return parts.join(u' ');
}

QString searchPlaceholder() {
    return QStringLiteral("Search students, classes, records...");
}

QString searchShortcutHint() {
#ifdef Q_OS_MACOS
    return QStringLiteral("\u2318K");
#else
    return QStringLiteral("Ctrl K");
#endif
}

// Expects baseUrl without a trailing slash, because one is appended here.
QString connectionTooltip(bool offline, const QString& baseUrl) {
    return offline ? QStringLiteral("Working offline \u2014 changes queued")
                   : QStringLiteral("Connected to ") + baseUrl + u'/';
}

QString syncTooltip(const QString& baseUrl, const std::optional<QString>& lastSyncTime) {
    const QString last = lastSyncTime && !lastSyncTime->isEmpty() ? *lastSyncTime : QStringLiteral("Pending");
    // Only the host of the address is shown, so scheme, port and path drop out. Both values go
    // through one arg() call, which keeps a percent sign in the first from being taken as a
    // placeholder for the second.
    return QStringLiteral("Sync with %1 (Last: %2)").arg(QUrl(baseUrl).host(), last);
}

QString initials(const QJsonObject& user) {
    // Trimmed first, so leading blanks do not use up the two characters. They come from the start
    // of the whole name, not from each word: "front office" gives "FR".
    QString name = textOf(user, "name").trimmed();
    if (name.isEmpty())
        name = QString::fromUtf8(build::productName);
    return name.left(2).toUpper();
}

QString menuName(const QJsonObject& user) {
    const QString name = textOf(user, "name");
    return name.isEmpty() ? QStringLiteral("Staff Member") : name;
}

QString menuRole(const QJsonObject& user) {
    const QString role = textOf(user, "staffType");
    return role.isEmpty() ? QStringLiteral("STAFF") : role.toUpper();
}

HeaderView view(const HeaderInputs& in) {
    HeaderView v;
    v.schoolName = schoolName(in.user, in.school);
    v.periodLine = periodLine(in.currentSession, in.currentTerm);
    v.showAddStudent = nav::isTabOpenTo(in.user, QStringLiteral("students"));
    v.showAddFeePayment = nav::isTabOpenTo(in.user, QStringLiteral("schoolfees"));

    v.offline = in.isOfflineMode;
    v.connectionText = v.offline ? QStringLiteral("Offline Mode") : QStringLiteral("Connected");
    v.connectionTooltip = connectionTooltip(v.offline, in.baseUrl);
    // The pill needs both conditions, while syncDot below looks at the queue alone. With three
    // queued mutations, offline shows the pill "3" and the dot, online shows just the dot.
    if (v.offline && in.queuedCount > 0)
        v.queuePill = QString::number(in.queuedCount);

    v.syncTooltip = syncTooltip(in.baseUrl, in.lastSyncTime);
    v.syncEnabled = !in.manualSyncing;
    v.syncSpinning = in.manualSyncing;
    v.syncDot = in.queuedCount > 0;

    v.initials = initials(in.user);
    v.menuName = menuName(in.user);
    v.menuEmail = textOf(in.user, "email");
    v.menuRole = menuRole(in.user);
    return v;
}

} // namespace header

HeaderModel::HeaderModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    // Signal to signal: nothing is cached, so there is no copy here to go stale. Nothing is
    // emitted at construction, so a view must do its first read itself.
    connect(&services.school(), &SchoolStore::changed, this, &HeaderModel::changed);
    connect(&services.queue(), &MutationQueue::changed, this, &HeaderModel::changed);
    connect(&services.auth(), &AuthStore::changed, this, &HeaderModel::changed);
}

HeaderInputs HeaderModel::inputs() const {
    const SchoolStore::State& school = m_services.school().state();
    HeaderInputs in;
    // With nobody signed in the empty object leads to the fallbacks: "Staff Member", "STAFF", an
    // empty email and the product name's initials.
    in.user = m_services.auth().state().user.value_or(QJsonObject());
    in.school = school.school;
    in.currentSession = school.currentSession;
    in.currentTerm = school.currentTerm;
    in.lastSyncTime = school.lastSyncTime;
    in.isOfflineMode = school.isOfflineMode;
    in.queuedCount = int(m_services.queue().state().mutations.size());
    in.baseUrl = m_services.api().baseUrl();
    in.manualSyncing = m_state.manualSyncing;
    return in;
}

QCoro::Task<bool> HeaderModel::manualSync() {
    // No co_await stands between this test and setting the mark, so two quick clicks cannot both
    // get past it.
    if (m_state.manualSyncing)
        co_return false;
    setManualSyncing(true);
    // The model may be destroyed while a co_await is pending. The QPointer then turns null, and
    // the local services pointer lets the second step run without reading a member. The services
    // themselves must outlive the coroutine.
    QPointer<HeaderModel> self(this);
    AppServices* services = &m_services;
    try {
        // Order matters: local changes go up before server data comes down. If the push throws,
        // syncDown is skipped.
        co_await services->sync().pushQueue();
        co_await services->sync().syncDown();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Manual sync error:" << e.what();
    }
    if (self)
        self->setManualSyncing(false);
    // True means the sync was started here, not that it succeeded: a logged exception ends up here
    // too.
    co_return true;
}

QCoro::Task<> HeaderModel::signOut() {
    QPointer<HeaderModel> self(this);
    AppServices* services = &m_services;
    const bool discard = co_await services->workspace().confirmDiscardAll();
    if (!self || !discard)
        co_return;
    co_await services->auth().logout();
}

void HeaderModel::openDashboard() {
    m_services.workspace().openTab(QString::fromLatin1(nav::kDashboard));
}

void HeaderModel::openPalette() {
    m_services.workspace().setCommandPaletteOpen(true);
}

void HeaderModel::openAddStudent() {
    m_services.workspace().openTabAndRun(QStringLiteral("students"),
                                         QString::fromLatin1(screen_action::kAddStudent));
}

void HeaderModel::openAddFeePayment() {
    m_services.workspace().openTab(QStringLiteral("schoolfees"));
}

void HeaderModel::openNotifications() {
    m_services.workspace().openTab(QStringLiteral("notifications"), {QStringLiteral("Notifications"), {}});
}

void HeaderModel::openSettings() {
    m_services.workspace().openTab(QStringLiteral("settings"));
}

void HeaderModel::setManualSyncing(bool syncing) {
    if (m_state.manualSyncing == syncing)
        return;
    // Stored before the signal, so a slot that calls view() at once already sees the new value.
    m_state.manualSyncing = syncing;
    emit changed();
}

} // namespace zentrova
