#pragma once

#include "core/queued_mutation.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zentrova {

// The write queue on disk: one row per mutation in a SQLite file of its own, ordered by a sequence number,
// so that queueing and status changes are single-row writes however long the queue is. Runs on the caller's
// thread: every statement is one small row.
//
// A file of its own rather than a table in the settings file: it keeps its own schema version and damage
// recovery, and the settings file's integrity check at start stays small however long the queue grows.
class MutationStore {
public:
    static constexpr const char* kFileName = "zentrova-queue.sqlite";

    // Durable: on disk before the call returns (synchronous=FULL). Relaxed: survives the process being killed
    // but not a power cut (synchronous=NORMAL in WAL mode) — used where losing the change at worst replays a
    // write whose second send changes nothing.
    enum class Sync { Durable, Relaxed };

    explicit MutationStore(QString databasePath);
    ~MutationStore();
    MutationStore(const MutationStore&) = delete;
    MutationStore& operator=(const MutationStore&) = delete;

    bool isOpen() const;
    const QString& path() const;

    // Every readable mutation in queue order. A row that cannot be read as a mutation is moved to the
    // damaged_mutations table with a warning; it is never dropped.
    QList<QueuedMutation> load();

    bool append(const QueuedMutation& mutation);
    // Appends in order, in one durable transaction; a mutation whose localId is already stored is skipped,
    // so an interrupted migration can simply run again.
    bool appendAll(const QList<QueuedMutation>& mutations);
    bool updateStatus(const QueuedMutation& mutation, Sync sync);
    // Rewrites the whole record (its doubt marks included) with its status.
    bool updateRecord(const QueuedMutation& mutation, Sync sync);
    bool remove(const QString& localId, Sync sync);
    // One step of a replay in one transaction: removes the write just accepted (doneId; empty: none) and
    // records the next one's mark that it is being sent, with its send start (next; null: none), with
    // its whole record when wholeRecord.
    bool advance(const QString& doneId, const QueuedMutation* next, bool wholeRecord, Sync sync);
    // A write is marked as being sent ahead of its send, while the write before it is in flight, so that
    // the wait for the disk overlaps the wait for the answer. The mark is written at once without waiting
    // for the disk; syncLater makes it durable on a thread of its own. startBoundMs: the latest moment that
    // send can begin.
    bool markAhead(const QString& localId, qint64 startBoundMs);
    // One statement, as a write marked ahead is sent: records its start, that the write before it (doneId;
    // empty: none) was accepted, and marks the write after it (aheadId; empty: none) ahead. It outlives the
    // process; syncLater takes it to disk. An accepted row is removed by dropAccepted, or at load.
    bool recordSend(const QString& doneId, const QueuedMutation& next, const QString& aheadId,
                    qint64 startBoundMs);
    // Everything written so far reaches the disk; the future is false when it could not be made sure.
    QFuture<bool> syncLater();
    bool dropAccepted();
    // Sign-out: every mutation, and the records kept aside with them.
    bool clear();
    // Removes the given mutations in one durable transaction.
    bool removeMany(const QStringList& localIds);

    // Writes that were sent again unchecked and then accepted: kept for a person to look at until they
    // dismiss them.
    bool keepSentAgain(const QueuedMutation& mutation);
    QList<QueuedMutation> loadSentAgain();
    bool removeSentAgain(const QString& localId);

    // Keeps text that could not be read as a mutation, with the reason, in damaged_mutations.
    bool keepAside(const QString& raw, const QString& reason);
    int damagedCount() const;
    // Where a damaged queue file was moved at start (empty when none was), and whether reading it stopped
    // before every row was recovered.
    QString movedAsidePath() const;
    bool salvageIncomplete() const;

private:
    bool updateRecordRow(const QueuedMutation& mutation);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zentrova
