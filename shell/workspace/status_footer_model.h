#pragma once

#include "core/change_names.h"
#include "core/queued_mutation.h"
#include "core/updater_store.h"
#include "shell/theme_tokens.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class AppServices;

// What the footer and its offline-changes panel show, read from the stores at one moment.
struct FooterInputs {
    bool isOfflineMode = false;
    QString baseUrl;
    std::optional<QString> lastSyncTime;
    QList<QueuedMutation> mutations; // queue order
    QList<QueuedMutation> sentAgain; // accepted after being sent again unchecked: a person should look
    bool isReplaying = false;        // the queue is being replayed
    QStringList checking;            // writes in doubt being checked before they are sent again
    std::optional<UpdaterStore::Status> updateStatus; // none: no updater in this process
    QString updateVersion;
    QString updatesDisabledReason; // updates are off for this run
    // What is at risk.
    std::optional<MutationOwner> owner; // the signed-in person; others' writes wait for them
    bool ownersKnown = false;           // false: every write counts as this person's
    int damagedCount = 0;               // records of the queue that could not be read
    QString damagedFile;                // where they are kept
    bool damagedFileIncomplete = false; // a damaged file some of whose rows could not be recovered
    bool memoryOnly = false;            // the queue could not be kept on disk
    bool cacheMemoryOnly = false;       // saved copies of reads could not be kept on disk
    QString cacheDamagedFile;           // the cache file found damaged at start was moved here
    ChangeFilter filter;                // the panel shows these writes only
};

// The offline-changes button.
struct ChangesButtonView {
    QString text;
    bool pulsing = false; // "Syncing: ..." while the queue is replayed
    Tone tone = Tone::Good;
};

// The update button.
struct UpdateButtonView {
    enum class Action { OpenDialog, CheckForUpdates };
    QString text;
    QString icon;
    QString tooltip;
    bool spinning = false;
    Action action = Action::CheckForUpdates;
};

// One row of the offline-changes panel.
struct ChangeRowView {
    QString localId;
    QString title;      // the record and the action, e.g. New subject “Biology”
    QString statusWord; // Rejected, Syncing, Waiting
    Tone tone = Tone::Waiting;
    QString detail;          // "{method} {path} · {local date-time}"
    QString errorMessage;    // empty when none
    bool canRetry = false;   // FAILED rows: " Try again" and " Discard"
    bool canDiscard = false; // another person's rows: " Discard" only
    bool byOther = false;
    bool sentAgain = false; // accepted after an unchecked second send: " Dismiss" once looked at
};

struct FooterView {
    bool offline = false;
    QString connectionText;
    QString apiText;
    QString lastSyncText;
    ChangesButtonView changes;
    UpdateButtonView update;

    QString panelTitle;
    QString checkingText; // "Checking whether 1 change reached the service…"; empty when nothing is
    bool syncNowEnabled = false;
    QString emptyText;     // shown when there are no rows
    QStringList riskTexts; // what may be lost, above the rows
    bool filtered = false;
    QList<ChangeRowView> rows;
};

namespace footer {

// "API: " and the base URL without its https:// scheme.
QString apiText(const QString& baseUrl);
QString lastSyncText(const std::optional<QString>& lastSyncTime);
// F = FAILED mutations, W = all others.
ChangesButtonView changesButton(const QList<QueuedMutation>& mutations, bool replaying);
// As above for this person's writes, never "All changes synced" while something is at risk.
ChangesButtonView changesButton(const FooterInputs& inputs);
QStringList riskTexts(const FooterInputs& inputs);
using zentrova::describeChange; // core/change_names.h
UpdateButtonView updateButton(std::optional<UpdaterStore::Status> status, const QString& version);
// "Zentrova Desktop v" and the version this program was built as.
QString runningVersionText();
QString changesTooltip();
QString panelTitle();
QString emptyPanelText();
ChangeRowView changeRow(const QueuedMutation& mutation, bool byOther = false);
// A write the service accepted after it was sent again without a check.
ChangeRowView sentAgainRow(const QueuedMutation& mutation);
bool syncNowEnabled(bool offline, bool replaying, const QList<QueuedMutation>& mutations);

FooterView view(const FooterInputs& inputs);

} // namespace footer

// The footer's and the offline-changes panel's actions.
class StatusFooterModel : public QObject {
    Q_OBJECT
public:
    // The updater may be missing (tests, or a build without self-update); it must outlive the model.
    StatusFooterModel(AppServices& services, UpdaterStore* updater, QObject* parent = nullptr);

    FooterInputs inputs() const;
    FooterView view() const { return footer::view(inputs()); }

    bool isPanelOpen() const { return m_panelOpen; }
    void setPanelOpen(bool open);
    void togglePanel() { setPanelOpen(!m_panelOpen); }
    // Opens the panel on one screen's writes; closing it shows all again.
    void showChanges(const ChangeFilter& filter);

    // "Sync now": replays the queue.
    QCoro::Task<> syncNow();
    void retry(const QString& localId);
    void discard(const QString& localId);
    // The update button: opens the update dialog, or runs a check that reports its result.
    QCoro::Task<> runUpdateAction();

signals:
    void changed();

private:
    AppServices& m_services;
    QPointer<UpdaterStore> m_updater;
    bool m_panelOpen = false;
    ChangeFilter m_filter;
};

} // namespace zentrova
