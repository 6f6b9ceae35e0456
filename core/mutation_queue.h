#pragma once

#include "core/api_client.h"
#include "core/queued_mutation.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zentrova {

class LocalSettings;
class MutationStore;

// What `run` tells the screen.
struct RunResult {
    bool pending = false;
    std::optional<ApiResponse> response; // when sent: the whole answer (the service's body is response->data)
    QJsonValue data = QJsonValue::Undefined; // when queued: the descriptor's displaySnapshot
    QString localId;                         // when queued
};

struct ReplayCounts {
    int success = 0;
    int failed = 0;
};

// The time the queue reads when it records a send and decides whether an earlier send can still land.
// Tests move a clock of their own by hand and say so with `moved`.
class QueueClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Milliseconds since 1970, UTC.
    virtual qint64 nowMs() const;

signals:
    void moved();
};

// The offline write queue: every record write is tried at once and, when it gets no answer, kept on disk and
// replayed later strictly in the order it was made. Removed only when the service accepts it; a refusal stays
// visible as FAILED until the user retries or discards it.
class MutationQueue : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLegacyStorageKey = "zentrova-mutation-queue";
    // Ids of discarded mutations whose removal from the file failed; removed again at start.
    static constexpr const char* kDiscardedKey = "zentrova-queue-discarded";

    struct State {
        QList<QueuedMutation> mutations; // queue order
        bool isSyncing = false;
        // Writes sent again unchecked after the program stopped, then accepted: shown until dismissed.
        QList<QueuedMutation> sentAgain;
        // Writes in doubt the replay is checking: it waits until their earlier sends can no longer land,
        // then reads them back. The writes behind them wait in order.
        QStringList checking;
        // While it waits: when the last of those sends can no longer land (ms since 1970, by the queue's
        // clock).
        std::optional<qint64> waitingUntil;
    };

    // The call that sends a write; it must send `idempotencyKey` as the Idempotency-Key header. A plain
    // (non-coroutine) callable returning the client's task, e.g. [&api, r](QString key) { ... return
    // api.request(..); }
    using Call = std::function<QCoro::Task<ApiResponse>(QString idempotencyKey)>;
    // A first attempt sent as `request` (where it differs from the queued form), with the write's key.
    static Call sendAs(ApiClient& api, ApiRequest request);

    // databasePath empty: held in memory only (tests). legacySettings: where an older release kept the whole
    // queue as one record; it is moved into the table at start.
    MutationQueue(QString databasePath, LocalSettings* legacySettings, QObject* parent = nullptr);
    ~MutationQueue() override;

    // The client `run(descriptor)` sends through.
    void setApiClient(ApiClient* client) { m_api = client; }
    // Who is signed in now; a write is stored with the owner it was made under and replayed only under it.
    using OwnerSource = std::function<std::optional<MutationOwner>()>;
    void setOwnerSource(OwnerSource source) { m_owner = std::move(source); }
    // Replaces the clock (tests); it must outlive the queue. Null: the system clock.
    void setClock(QueueClock* clock);
    std::optional<MutationOwner> currentOwner() const;
    const State& state() const { return m_state; }

    // Sends method, path and payload through the API client. Raises the failure when the service answered;
    // with no answer the write is stored durably and reported as pending. When it cannot be stored, the
    // no-answer failure is raised instead: "pending" always means on disk.
    QCoro::Task<RunResult> run(MutationDescriptor descriptor);
    QCoro::Task<RunResult> run(MutationDescriptor descriptor, Call call);

    // Replays the mutations that are not FAILED, in order, one at a time. Zero counts at once while a replay
    // runs or when nothing waits.
    QCoro::Task<ReplayCounts> processQueue(ApiClient& client) { return replay(QPointer<ApiClient>(&client)); }
    // Sign-out: waits for a replay that is running, then replays what is left once.
    QCoro::Task<> replayOnce(ApiClient& client) { return replayIgnoringCounts(QPointer<ApiClient>(&client)); }

    void removeMutation(const QString& localId);
    void retryMutation(const QString& localId);
    // Discards every mutation (and any damaged records kept aside). False when the file could not be
    // emptied; the discarded ones are then removed at the next start.
    bool clearQueue();
    // Sign-out of `owner`: discards their mutations (and those without an owner); other people's stay.
    bool clearQueueOf(const std::optional<MutationOwner>& owner);
    // A person has looked at a write that was sent again unchecked.
    void dismissSentAgain(const QString& localId);

    // Quitting: no replay starts and a running one sends nothing after the write in flight, whose answer
    // is still recorded. Watch `state().isSyncing` to know when it has ended.
    void stopReplaying();
    bool isStopping() const { return m_stopping; }
    // Mutations whose status is not FAILED.
    int getPendingCount() const;
    // "Checking whether 1 change reached the service…" while writes in doubt are checked; empty otherwise.
    static QString checkingText(qsizetype count);
    // Mutations `owner` made that were not sent yet, FAILED ones included.
    int unsentCountOf(const std::optional<MutationOwner>& owner) const;

    // False when held in memory only. When the database could not be opened, writes that get no answer raise
    // instead of queueing.
    bool isPersistent() const;
    // Records of earlier runs that could not be read as mutations (kept in the database, never dropped).
    int damagedCount() const;
    // Where a damaged queue file was kept at start, empty when none was found; whether some of its rows
    // could not be recovered at all.
    QString damagedFilePath() const;
    // The queue file itself (empty when held in memory only).
    QString filePath() const;
    bool damagedFileIncomplete() const;

signals:
    void changed();
    // A write left in doubt by an earlier run was found applied by its probe and removed as synced.
    void foundApplied(const QString& localId, const QJsonValue& displaySnapshot);
    // A replayed write was accepted, with the service's answer (its body). The replay runs only under the
    // write's owner, so the person signed in is the one who made it. Held in memory only, never stored.
    void replayAnswered(const QueuedMutation& mutation, const QJsonValue& answer);
    // Once at the end of every replay that ran.
    void replayFinished();
    // The replay stopped waiting for earlier sends of writes in doubt and reads them back now.
    void waitEnded();

private:
    QCoro::Task<ReplayCounts> replay(QPointer<ApiClient> client);
    QCoro::Task<> replayIgnoringCounts(QPointer<ApiClient> client);
    QCoro::Task<ApiResponse> sendThroughClient(QueuedMutation mutation);
    // Before writes in doubt are sent again: one read per distinct probe; those found applied are removed.
    // Returns the ids whose probe showed them not applied; `unresolved` gets those it could not check.
    QCoro::Task<QSet<QString>> checkInDoubt(QPointer<ApiClient> client, QStringList ids, ReplayCounts* counts,
                                            QSet<QString>* unresolved);
    enum class Resend { Send, Hold, Refuse };
    // Until every earlier send of `doubtful` can no longer land. False when the replay must end instead
    // (quitting, the client gone, or another person signed in).
    QCoro::Task<bool> waitForEarlierSends(QPointer<ApiClient> client, QStringList doubtful,
                                          std::optional<MutationOwner> owner);
    // The write after ids[at], when it may be marked as being sent while ids[at] is in flight.
    QString markableAfter(const QStringList& ids, qsizetype at) const;
    // A write marked ahead and then not sent: its file row goes back to what the queue holds.
    void unmark(const QString& localId);
    Resend prepareSend(QueuedMutation& m, const QSet<QString>& notApplied, const QSet<QString>& unresolved);
    void migrateLegacy(LocalSettings& settings);
    int indexOf(const QString& localId) const;
    QString uniqueLocalId(qint64 ms) const;
    bool dropDiscarded(const QStringList& ids);
    bool ownedBy(const QueuedMutation& m, const std::optional<MutationOwner>& owner) const;
    void applyTombstones();
    // A replay waiting for earlier sends looks at the clock again now.
    void wakeWaiting();

    std::unique_ptr<MutationStore> m_store;
    bool m_memoryOnly = false;
    bool m_stopping = false;
    QPointer<ApiClient> m_api;
    LocalSettings* m_settings = nullptr;
    OwnerSource m_owner;
    State m_state;
    QueueClock m_systemClock;
    QueueClock* m_clock = &m_systemClock;
    QMetaObject::Connection m_clockMoved;
    QTimer* m_waitTimer = nullptr;
    // Writes in doubt whose send start was never recorded count from when this queue was made.
    qint64 m_loadedAt = 0;
};

} // namespace zentrova
