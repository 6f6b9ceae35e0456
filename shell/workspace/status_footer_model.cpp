#include "shell/workspace/status_footer_model.h"

#include "build_config.h"
#include "core/app_services.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "core/sync_service.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace zentrova {

namespace footer {

namespace {

QString changesWord(qsizetype n) {
    return n == 1 ? QStringLiteral("change") : QStringLiteral("changes");
}

} // namespace

QString apiText(const QString& baseUrl) {
    QString shown = baseUrl;
    if (shown.startsWith(QLatin1String("https://")))
        shown.remove(0, 8);
    return QStringLiteral("API: ") + shown;
}

QString lastSyncText(const std::optional<QString>& lastSyncTime) {
    return QStringLiteral("Last Sync: ") +
           (lastSyncTime && !lastSyncTime->isEmpty() ? *lastSyncTime : QStringLiteral("Not yet synced"));
}

ChangesButtonView changesButton(const QList<QueuedMutation>& mutations, bool replaying) {
    const auto failed = std::count_if(mutations.cbegin(), mutations.cend(), [](const QueuedMutation& m) {
        return m.status == MutationStatus::Failed;
    });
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

ChangeRowView changeRow(const QueuedMutation& m) {
    ChangeRowView row;
    row.localId = m.localId;
    row.title = m.operation.toLower() + QStringLiteral(" \u00B7 ") + m.feature;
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
    const QDateTime created = QDateTime::fromString(m.createdAt, Qt::ISODateWithMs);
    const QString when =
        created.isValid() ? QLocale().toString(created.toLocalTime(), QLocale::ShortFormat) : m.createdAt;
    row.detail = QString::fromLatin1(m.method) + u' ' + m.path + QStringLiteral(" \u00B7 ") + when;
    row.errorMessage = m.errorMessage.value_or(QString());
    return row;
}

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
    v.changes = changesButton(in.mutations, in.isReplaying);
    v.update = updateButton(in.updateStatus, in.updateVersion);
    v.panelTitle = panelTitle();
    v.syncNowEnabled = syncNowEnabled(v.offline, in.isReplaying, in.mutations);
    v.emptyText = emptyPanelText();
    for (const QueuedMutation& m : in.mutations)
        v.rows.append(changeRow(m));
    return v;
}

} // namespace footer

StatusFooterModel::StatusFooterModel(AppServices& services, UpdaterStore* updater, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_updater(updater) {
    connect(&services.school(), &SchoolStore::changed, this, &StatusFooterModel::changed);
    connect(&services.queue(), &MutationQueue::changed, this, &StatusFooterModel::changed);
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
    in.isReplaying = m_services.queue().state().isSyncing;
    if (m_updater) {
        const UpdaterStore::State& u = m_updater->state();
        in.updateStatus = u.status;
        in.updateVersion = u.updateInfo ? u.updateInfo->version : QString();
    }
    return in;
}

void StatusFooterModel::setPanelOpen(bool open) {
    if (m_panelOpen == open)
        return;
    m_panelOpen = open;
    emit changed();
}

QCoro::Task<> StatusFooterModel::syncNow() {
    // The queue guards itself against a second replay; the services outlive this model.
    co_await m_services.sync().pushQueue();
}

void StatusFooterModel::retry(const QString& localId) {
    m_services.queue().retryMutation(localId);
}

void StatusFooterModel::discard(const QString& localId) {
    m_services.queue().removeMutation(localId);
}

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
