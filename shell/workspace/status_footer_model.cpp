#include "shell/workspace/status_footer_model.h"

#include "build_config.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/sync_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace zentrova {

namespace footer {

namespace {

// Only 1 is singular; zero takes the plural.
QString changesWord(qsizetype n) {
    return n == 1 ? QStringLiteral("change") : QStringLiteral("changes");
}

// While nobody is signed in there is no one to compare with, so each write counts as own and none
// is put down to another user.
bool isOwn(const FooterInputs& in, const QueuedMutation& m) {
    return !in.ownersKnown || m.belongsTo(in.owner);
}

// This person's writes that are being checked.
qsizetype checkingCount(const FooterInputs& in) {
    return std::count_if(in.mutations.cbegin(), in.mutations.cend(), [&in](const QueuedMutation& m) {
        return isOwn(in, m) && in.checking.contains(m.localId);
    });
}

} // namespace

// The order of the entries is a priority: changesButton() puts the first one on the button, so
// unreadable changes come before storage warnings, and the queue's warnings before the cache's. A
// new entry has to be placed with that in mind.
QStringList riskTexts(const FooterInputs& in) {
    QStringList texts;
    // A damaged file can be known without a count of lost records, so either sign is enough, and
    // the text without a number serves when the count is 0.
    if (in.damagedCount > 0 || in.damagedFileIncomplete) {
        const QString where = in.damagedFile.isEmpty()
                                  ? QString()
                                  : QStringLiteral("; the damaged file was kept at ") + in.damagedFile;
        // The word and the file part go in with a single arg() call, which fills both places in
        // one pass; a percent sign in the file's path is therefore not taken for a placeholder.
        // With a count of 3 the text begins "3 unsent changes could not be read".
        if (in.damagedCount > 0)
            texts << QStringLiteral("%1 unsent %2 could not be read%3")
                         .arg(in.damagedCount)
                         .arg(changesWord(in.damagedCount), where);
        else
            texts << QStringLiteral("Some unsent changes could not be read") + where;
    }
    if (in.memoryOnly)
        texts << QStringLiteral("Changes are kept in memory only until the program closes");
    if (in.cacheMemoryOnly)
        texts << QStringLiteral(
            "Copies of your school's data for offline use are kept in memory only until the program closes");
    if (!in.cacheDamagedFile.isEmpty())
        texts << QStringLiteral("Copies of your school's data for offline use could not be read and are "
                                "fetched again; the damaged file was kept at ") +
                     in.cacheDamagedFile;
    // Without a known owner isOwn() accepts every write, so there would be no others to count.
    if (in.ownersKnown) {
        const auto others = std::count_if(in.mutations.cbegin(), in.mutations.cend(),
                                          [&in](const QueuedMutation& m) { return !isOwn(in, m); });
        if (others == 1)
            texts << QStringLiteral("1 change by another user waits for them to sign in");
        else if (others > 1)
            texts << QStringLiteral("%1 changes by another user wait for them to sign in").arg(others);
    }
    return texts;
}

ChangesButtonView changesButton(const FooterInputs& in) {
    QList<QueuedMutation> own;
    for (const QueuedMutation& m : in.mutations) {
        if (isOwn(in, m))
            own.append(m);
    }
    ChangesButtonView v = changesButton(own, in.isReplaying);
    if (const qsizetype checking = checkingCount(in); checking > 0) {
        v.text = MutationQueue::checkingText(checking);
        v.pulsing = true;
        v.tone = Tone::Waiting;
        return v;
    }
    const QStringList risks = riskTexts(in);
    if (v.tone == Tone::Good && !risks.isEmpty()) {
        v.text = risks.first();
        const bool damaged = in.damagedCount > 0 || in.damagedFileIncomplete;
        v.tone = damaged ? Tone::Bad : Tone::Waiting;
        // The footer has room for a short line; the panel holds the whole text.
        const bool aboutCache =
            !damaged && !in.memoryOnly && (in.cacheMemoryOnly || !in.cacheDamagedFile.isEmpty());
        if (aboutCache && in.cacheMemoryOnly)
            v.text = QStringLiteral("Offline copies kept in memory only");
        else if (aboutCache)
            v.text = QStringLiteral("Offline copies could not be read");
        else if (v.text.contains(QLatin1String("; the damaged file")))
            v.text = v.text.section(QLatin1Char(';'), 0, 0);
    }
    return v;
}

QString apiText(const QString& baseUrl) {
    QString shown = baseUrl;
    if (shown.startsWith(QLatin1String("https://")))
        shown.remove(0, 8);
    return QStringLiteral("API: ") + shown;
}

// A missing time and an empty one read the same. A stored time is shown as it is, without being
// parsed or put into local form.
QString lastSyncText(const std::optional<QString>& lastSyncTime) {
    return QStringLiteral("Last Sync: ") +
           (lastSyncTime && !lastSyncTime->isEmpty() ? *lastSyncTime : QStringLiteral("Not yet synced"));
}

// Failed writes hide the waiting ones: 2 failed and 5 waiting give "2 changes need attention" with
// no pulsing, even during a replay. An empty list counts as synced.
ChangesButtonView changesButton(const QList<QueuedMutation>& mutations, bool replaying) {
    const auto failed = std::count_if(mutations.cbegin(), mutations.cend(), [](const QueuedMutation& m) {
        return m.status == MutationStatus::Failed;
    });
    // Both Pending and Syncing writes count as waiting.
    const qsizetype waiting = mutations.size() - failed;
    ChangesButtonView v;
    if (failed > 0) {
        v.text = failed == 1 ? QStringLiteral("1 change need attention")
                             : QStringLiteral("%1 changes need attention").arg(failed);
        v.tone = Tone::Bad;
    } else if (waiting > 0) {
        const QString count = QStringLiteral("%1 %2").arg(waiting).arg(changesWord(waiting));
        v.text = (replaying ? QStringLiteral("Syncing: ") : QStringLiteral("Waiting to sync: ")) + count;
        v.pulsing = replaying;
        v.tone = Tone::Waiting;
    } else {
        v.text = QStringLiteral("All changes synced");
        v.tone = Tone::Good;
    }
    return v;
}

QString runningVersionText() {
    return QStringLiteral("%1 Desktop v%2")
        .arg(QString::fromUtf8(build::productName), QString::fromUtf8(build::version));
}

// No status at all is treated as Idle. The version is used just in the Available text, so callers
// that need only the action may pass an empty one.
UpdateButtonView updateButton(std::optional<UpdaterStore::Status> status, const QString& version) {
    UpdateButtonView v;
    switch (status.value_or(UpdaterStore::Status::Idle)) {
    case UpdaterStore::Status::Available:
        v.text = QStringLiteral("Update Available (v%1)").arg(version);
        v.icon = QStringLiteral("sparkles");
        v.tooltip = QStringLiteral("Click to download and install update");
        v.action = UpdateButtonView::Action::OpenDialog;
        break;
    case UpdaterStore::Status::Downloading:
        v.text = QStringLiteral("Downloading Update...");
        v.icon = QStringLiteral("loader-circle");
        v.spinning = true;
        v.action = UpdateButtonView::Action::OpenDialog;
        break;
    case UpdaterStore::Status::Downloaded:
        v.text = QStringLiteral("Restart to Apply Update");
        v.icon = QStringLiteral("rotate-cw");
        v.action = UpdateButtonView::Action::OpenDialog;
        break;
    // Every status without a case of its own ends here, showing the running version and offering a
    // check.
    default:
        v.text = runningVersionText();
        v.tooltip = QStringLiteral("Click to check for application updates");
        v.action = UpdateButtonView::Action::CheckForUpdates;
        break;
    }
    return v;
}

QString changesTooltip() {
    return QStringLiteral("Show changes made offline");
}

QString panelTitle() {
    return QStringLiteral("Changes made offline");
}

QString emptyPanelText() {
    return QStringLiteral("Nothing waiting. Everything you changed is saved on the server.");
}

// Fills the row from the write's status first and then adjusts it for ownership, so the later
// steps may overrule the earlier ones.
ChangeRowView changeRow(const QueuedMutation& m, bool byOther) {
    ChangeRowView row;
    row.localId = m.localId;
    row.title = describeChange(m);
    row.byOther = byOther;
    switch (m.status) {
    case MutationStatus::Failed:
        row.statusWord = QStringLiteral("Rejected");
        row.tone = Tone::Bad;
        row.canRetry = true;
        break;
    case MutationStatus::Syncing:
        row.statusWord = QStringLiteral("Syncing");
        row.tone = Tone::Info;
        break;
    case MutationStatus::Pending:
        row.statusWord = QStringLiteral("Waiting");
        row.tone = Tone::Waiting;
        break;
    }
    // A time that cannot be parsed is shown as stored, so the row never loses it.
    const QDateTime created = QDateTime::fromString(m.createdAt, Qt::ISODateWithMs);
    const QString when =
        created.isValid() ? QLocale().toString(created.toLocalTime(), QLocale::ShortFormat) : m.createdAt;
    row.detail = (byOther ? QStringLiteral("By another user, waiting for them to sign in \u00B7 ")
                          : QStringLiteral("Made ")) +
                 when;
    // A real error goes before the notice about an unchecked second send; the notice appears only
    // when there is no error text.
    row.errorMessage = m.errorMessage.value_or(QString());
    if (row.errorMessage.isEmpty() && m.sentAgainUnchecked)
        row.errorMessage = sentAgainText();
    // Has to come after the switch: a Failed write of another user has already been given canRetry
    // there, and only its owner may try it again.
    if (byOther) {
        row.canRetry = false;
        row.canDiscard = true;
    }
    return row;
}

// Starts from an ordinary row and overwrites all that depends on the status, since the write was
// accepted and whatever status it still carries no longer matters. Its canDiscard leads to
// discard(), which dismisses the entry instead of removing a queued write.
ChangeRowView sentAgainRow(const QueuedMutation& m) {
    ChangeRowView row = changeRow(m);
    row.statusWord = QStringLiteral("Sent again");
    row.tone = Tone::Waiting;
    row.errorMessage = sentAgainText();
    row.canRetry = false;
    row.canDiscard = true;
    row.sentAgain = true;
    return row;
}

// Failed writes alone do not enable the button, as they wait for a retry of their own: 2 failed
// and 0 pending give false, 2 failed and 1 pending give true.
bool syncNowEnabled(bool offline, bool replaying, const QList<QueuedMutation>& mutations) {
    const bool anyWaiting = std::any_of(mutations.cbegin(), mutations.cend(), [](const QueuedMutation& m) {
        return m.status != MutationStatus::Failed;
    });
    return !offline && !replaying && anyWaiting;
}

FooterView view(const FooterInputs& in) {
    FooterView v;
    v.offline = in.isOfflineMode;
    v.connectionText = v.offline ? QStringLiteral("Offline Mode") : QStringLiteral("Connected");
    v.apiText = apiText(in.baseUrl);
    v.lastSyncText = lastSyncText(in.lastSyncTime);
    v.changes = changesButton(in);
    v.update = updateButton(in.updateStatus, in.updateVersion);
    if (!in.updatesDisabledReason.isEmpty() && v.update.action == UpdateButtonView::Action::CheckForUpdates) {
        v.update.text = QStringLiteral("Updates turned off");
        v.update.tooltip = in.updatesDisabledReason;
    }
    v.panelTitle = panelTitle();
    v.checkingText = MutationQueue::checkingText(checkingCount(in));
    QList<QueuedMutation> own;
    for (const QueuedMutation& m : in.mutations) {
        if (isOwn(in, m))
            own.append(m);
    }
    v.syncNowEnabled = syncNowEnabled(v.offline, in.isReplaying, own);
    v.emptyText = emptyPanelText();
    v.riskTexts = riskTexts(in);
    v.filtered = !in.filter.isEmpty();
    for (const QueuedMutation& m : in.mutations) {
        if (!in.filter.matches(m))
            continue;
        ChangeRowView row = changeRow(m, !isOwn(in, m));
        if (in.checking.contains(m.localId) && m.status != MutationStatus::Failed) {
            row.statusWord = QStringLiteral("Checking");
            row.tone = Tone::Info;
        }
        v.rows.append(row);
    }
    for (const QueuedMutation& m : in.sentAgain) {
        if (in.filter.matches(m) && isOwn(in, m))
            v.rows.append(sentAgainRow(m));
    }
    return v;
}

} // namespace footer

// Each source is joined signal to signal, so changed() carries no detail of what changed. A new
// source read in inputs() needs a connection here, or the footer goes stale.
StatusFooterModel::StatusFooterModel(AppServices& services, UpdaterStore* updater, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_updater(updater) {
    connect(&services.school(), &SchoolStore::changed, this, &StatusFooterModel::changed);
    connect(&services.queue(), &MutationQueue::changed, this, &StatusFooterModel::changed);
    connect(&services.offlineCache(), &OfflineCache::storageChanged, this, &StatusFooterModel::changed);
    connect(&services.auth(), &AuthStore::changed, this, &StatusFooterModel::changed);
    if (updater)
        connect(updater, &UpdaterStore::changed, this, &StatusFooterModel::changed);
}

FooterInputs StatusFooterModel::inputs() const {
    const SchoolStore::State& school = m_services.school().state();
    FooterInputs in;
    in.isOfflineMode = school.isOfflineMode;
    in.baseUrl = m_services.api().baseUrl();
    in.lastSyncTime = school.lastSyncTime;
    in.mutations = m_services.queue().state().mutations;
    in.sentAgain = m_services.queue().state().sentAgain;
    in.isReplaying = m_services.queue().state().isSyncing;
    in.checking = m_services.queue().state().checking;
    in.owner = m_services.auth().owner();
    in.ownersKnown = m_services.auth().state().isAuthenticated;
    in.damagedCount = m_services.queue().damagedCount();
    in.damagedFile = m_services.queue().damagedFilePath();
    if (in.damagedFile.isEmpty() && in.damagedCount > 0)
        in.damagedFile = m_services.queue().filePath();
    in.damagedFileIncomplete = m_services.queue().damagedFileIncomplete();
    in.memoryOnly = !m_services.options().dataDir.isEmpty() && !m_services.queue().isPersistent();
    in.cacheMemoryOnly = !m_services.options().dataDir.isEmpty() && !m_services.offlineCache().isPersistent();
    in.cacheDamagedFile = m_services.offlineCache().damagedFilePath();
    in.filter = m_filter;
    if (m_updater) {
        const UpdaterStore::State& u = m_updater->state();
        in.updateStatus = u.status;
        in.updateVersion = u.updateInfo ? u.updateInfo->version : QString();
        in.updatesDisabledReason = m_updater->disabledReason();
    }
    return in;
}

// Setting the same state again is silent. The filter is cleared before the signal, so listeners
// that read view() at once already see all writes.
void StatusFooterModel::setPanelOpen(bool open) {
    if (m_panelOpen == open)
        return;
    m_panelOpen = open;
    if (!open)
        m_filter = {};
    emit changed();
}

// Sets the fields directly, because setPanelOpen() would return early on an open panel and a new
// filter would go unannounced.
void StatusFooterModel::showChanges(const ChangeFilter& filter) {
    m_filter = filter;
    m_panelOpen = true;
    emit changed();
}

QCoro::Task<> StatusFooterModel::syncNow() {
    // The queue guards itself against a second replay; the services outlive this model.
    co_await m_services.sync().pushQueue();
}

void StatusFooterModel::retry(const QString& localId) {
    m_services.queue().retryMutation(localId);
}

// The panel mixes rows from two lists, and the id tells which one a row came from. An id in
// sentAgain is an accepted write whose notice is dismissed; any other id is removed from the
// queue. The reference into the queue's state is not used after the call that changes it.
void StatusFooterModel::discard(const QString& localId) {
    const QList<QueuedMutation>& looked = m_services.queue().state().sentAgain;
    if (std::any_of(looked.cbegin(), looked.cend(),
                    [&localId](const QueuedMutation& m) { return m.localId == localId; }))
        m_services.queue().dismissSentAgain(localId);
    else
        m_services.queue().removeMutation(localId);
}

// Asks updateButton() for the action, so a click does what the button showed for that status. The
// version is left empty because only the action is read.
QCoro::Task<> StatusFooterModel::runUpdateAction() {
    if (!m_updater)
        co_return;
    const UpdateButtonView button = footer::updateButton(m_updater->state().status, {});
    if (button.action == UpdateButtonView::Action::OpenDialog) {
        m_updater->setModalOpen(true);
        co_return;
    }
    QPointer<UpdaterStore> updater = m_updater;
    co_await updater->checkForUpdates(false);
}

} // namespace zentrova
