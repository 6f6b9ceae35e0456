#include "core/mutation_queue.h"
#include "core/list_pages.h"
#include "core/log.h"
#include "core/requests.h"

#include "core/local_settings.h"
#include "core/mutation_store.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtDebug>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace zentrova {

namespace {

const QString kNotConnected = QStringLiteral("No client to send through");

// A write that got no answer may still have reached the service, unless the connection never opened.
// Erring towards doubt costs one read before the write is sent again.
bool mayHaveArrived(const ApiError& error) {
    const QString m = error.message();
    return m != kNotConnected && !m.contains(QLatin1String("refused"), Qt::CaseInsensitive) &&
           !m.contains(QLatin1String("not found"), Qt::CaseInsensitive);
}

QString notSentAgainText() {
    return QStringLiteral("Not sent a third time: the program stopped twice while sending it. Check whether "
                          "it was recorded, then try again or discard it.");
}

QString rejectionText(const ApiError& error) {
    const QString message = error.serviceMessage();
    return message.isEmpty() ? QStringLiteral("Rejected by server (%1)").arg(error.status()) : message;
}

} // namespace

MutationQueue::MutationQueue(QString databasePath, LocalSettings* legacySettings, QObject* parent)
    : QObject(parent)
    , m_memoryOnly(databasePath.isEmpty())
    , m_settings(legacySettings) {
    m_waitTimer = new QTimer(this);
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setTimerType(Qt::PreciseTimer);
    m_loadedAt = m_clock->nowMs();
    m_store = std::make_unique<MutationStore>(std::move(databasePath));
    m_state.mutations = m_store->load();
    m_state.sentAgain = m_store->loadSentAgain();
    // A replay that was cut short left its mutation SYNCING: the service may have applied it without the
    // answer arriving. It is checked before it is sent again.
    for (QueuedMutation& m : m_state.mutations) {
        if (m.status == MutationStatus::Syncing) {
            m.status = MutationStatus::Pending;
            m.inDoubt = true;
        }
    }
    if (legacySettings)
        migrateLegacy(*legacySettings);
    applyTombstones();
}

qint64 QueueClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

void MutationQueue::setClock(QueueClock* clock) {
    disconnect(m_clockMoved);
    m_clock = clock ? clock : &m_systemClock;
    m_loadedAt = m_clock->nowMs();
    m_clockMoved = connect(m_clock, &QueueClock::moved, this, &MutationQueue::wakeWaiting);
}

void MutationQueue::wakeWaiting() {
    if (m_waitTimer->isActive())
        m_waitTimer->start(0);
}

QString MutationQueue::checkingText(qsizetype count) {
    if (count <= 0)
        return {};
    return QStringLiteral("Checking whether %1 %2 reached the service\u2026")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("change") : QStringLiteral("changes"));
}

std::optional<MutationOwner> MutationQueue::currentOwner() const {
    return m_owner ? m_owner() : std::nullopt;
}

// A queue without an owner source (a bare queue in tests) belongs to whoever uses it.
bool MutationQueue::ownedBy(const QueuedMutation& m, const std::optional<MutationOwner>& owner) const {
    return !m_owner || m.belongsTo(owner);
}

QString MutationQueue::filePath() const {
    return m_store->path();
}

QString MutationQueue::damagedFilePath() const {
    return m_store->movedAsidePath();
}

bool MutationQueue::damagedFileIncomplete() const {
    return m_store->salvageIncomplete();
}

// Mutations a person discarded must not come back, even when the file refused to forget them.
void MutationQueue::applyTombstones() {
    if (!m_settings)
        return;
    const QString key = QString::fromLatin1(kDiscardedKey);
    const std::optional<QString> raw = m_settings->get(key);
    if (!raw)
        return;
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(raw->toUtf8()).array())
        ids.append(v.toString());
    m_state.mutations.removeIf([&ids](const QueuedMutation& m) { return ids.contains(m.localId); });
    // Forgotten only once the file has forgotten them too.
    if (m_store->isOpen() && m_store->removeMany(ids))
        m_settings->remove(key);
}

bool MutationQueue::dropDiscarded(const QStringList& ids) {
    m_state.mutations.removeIf([&ids](const QueuedMutation& m) { return ids.contains(m.localId); });
    if (m_memoryOnly || !m_store->isOpen() || m_store->removeMany(ids))
        return true;
    qCWarning(lcMutationQueue).noquote() << "Could not remove discarded writes from the queue file";
    if (m_settings) {
        QJsonArray list =
            QJsonDocument::fromJson(
                m_settings->get(QString::fromLatin1(kDiscardedKey)).value_or(QString()).toUtf8())
                .array();
        for (const QString& id : ids)
            list.append(id);
        m_settings->set(QString::fromLatin1(kDiscardedKey),
                        QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    }
    return false;
}

MutationQueue::~MutationQueue() = default;

bool MutationQueue::isPersistent() const {
    return m_store->isOpen();
}

int MutationQueue::damagedCount() const {
    return m_store->damagedCount();
}

// An older release kept the whole list as one settings record. Its mutations go into the table behind the
// ones already there, in order; the record is removed only once they are stored.
void MutationQueue::migrateLegacy(LocalSettings& settings) {
    const QString key = QString::fromLatin1(kLegacyStorageKey);
    const std::optional<QString> raw = settings.get(key);
    if (!raw)
        return;
    if (!m_store->isOpen()) {
        // Leave the record where it is for a later run; use its mutations for this one.
        if (const auto state = settings.readRecord(key)) {
            for (const QJsonValue& v : state->value(QLatin1String("mutations")).toArray()) {
                if (auto m = QueuedMutation::fromJson(v.toObject()); m && indexOf(m->localId) < 0)
                    m_state.mutations.append(std::move(*m));
            }
        }
        return;
    }

    const std::optional<QJsonObject> state = settings.readRecord(key);
    if (!state) {
        if (m_store->keepAside(*raw, QStringLiteral("unreadable %1 record").arg(key)))
            settings.remove(key);
        return;
    }
    QList<QueuedMutation> migrated;
    QSet<QString> seen;
    bool keptAll = true;
    const QJsonArray list = state->value(QLatin1String("mutations")).toArray();
    for (const QJsonValue& v : list) {
        QString problem = QStringLiteral("not a record");
        std::optional<QueuedMutation> m;
        if (v.isObject())
            m = QueuedMutation::fromJson(v.toObject(), &problem);
        if (!m) {
            const QString text =
                QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
            qCWarning(lcMutationQueue).noquote()
                << "A stored queued write cannot be read (" + problem + "); kept aside";
            keptAll = m_store->keepAside(text, problem) && keptAll;
            continue;
        }
        if (m->status == MutationStatus::Syncing) {
            m->status = MutationStatus::Pending;
            m->inDoubt = true;
        }
        if (indexOf(m->localId) >= 0 || seen.contains(m->localId))
            continue; // moved by an earlier, interrupted start
        seen.insert(m->localId);
        migrated.append(std::move(*m));
    }
    if (!m_store->appendAll(migrated) || !keptAll) {
        qCWarning(lcMutationQueue).noquote()
            << "Could not move the stored queue into its table; will try again at next start";
        m_state.mutations.append(migrated);
        return;
    }
    m_state.mutations.append(migrated);
    settings.remove(key);
    if (!migrated.isEmpty())
        qCInfo(lcMutationQueue).noquote()
            << QStringLiteral("Moved %1 queued writes into the queue table").arg(migrated.size());
}

int MutationQueue::indexOf(const QString& localId) const {
    for (int i = 0; i < m_state.mutations.size(); ++i) {
        if (m_state.mutations.at(i).localId == localId)
            return i;
    }
    return -1;
}

QString MutationQueue::uniqueLocalId(qint64 ms) const {
    // Several writes in one millisecond share the prefix: make sure the random tail tells them apart.
    // Only the newest few can share it, so look from the back.
    const QString prefix = QStringLiteral("offline-mut-%1-").arg(ms);
    for (;;) {
        const QString id = newMutationLocalId(ms);
        bool taken = false;
        for (auto it = m_state.mutations.crbegin(); it != m_state.mutations.crend(); ++it) {
            if (it->localId == id) {
                taken = true;
                break;
            }
            if (!it->localId.startsWith(prefix))
                break;
        }
        if (!taken)
            return id;
    }
}

QCoro::Task<ApiResponse> MutationQueue::sendThroughClient(QueuedMutation mutation) {
    if (!m_api)
        throw ApiError(kNotConnected, QStringLiteral("ERR_NETWORK"));
    QCoro::Task<ApiResponse> sending = m_api->request(mutation.request());
    co_return co_await sending;
}

QCoro::Task<RunResult> MutationQueue::run(MutationDescriptor descriptor) {
    // The first attempt is the same request a replay sends, key included.
    Call call = [this, d = descriptor](QString key) {
        return sendThroughClient(QueuedMutation::fromDescriptor(d, QString(), std::move(key), QDateTime()));
    };
    return run(std::move(descriptor), std::move(call));
}

QCoro::Task<RunResult> MutationQueue::run(MutationDescriptor descriptor, Call call) {
    QPointer<MutationQueue> self(this);
    const QString key = newIdempotencyKey();
    // The person who made the write, even when the answer arrives after they signed out.
    const std::optional<MutationOwner> owner = currentOwner();
    std::optional<ApiResponse> response;
    std::optional<ApiError> failure;
    const qint64 sendStartedAt = m_clock->nowMs();
    try {
        QCoro::Task<ApiResponse> attempt = call(key);
        response = co_await attempt;
    } catch (const ApiError& e) {
        failure = e;
    }
    if (response) {
        RunResult result;
        result.response = std::move(response);
        co_return result;
    }
    // The service answered: a refusal is the screen's to show. Without an answer the write is queued,
    // unless it only makes sense while online.
    if (failure->hasResponse() || !self || descriptor.live)
        throw *failure;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QueuedMutation m =
        QueuedMutation::fromDescriptor(descriptor, uniqueLocalId(now.toMSecsSinceEpoch()), key, now);
    m.inDoubt = mayHaveArrived(*failure);
    m.sendStartedAt = sendStartedAt;
    m.owner = owner;
    if (!m_memoryOnly && !m_store->append(m)) {
        qCWarning(lcMutationQueue).noquote() << "Could not store a write made offline; it was not queued";
        throw *failure;
    }
    m_state.mutations.append(m);
    emit changed();

    RunResult result;
    result.pending = true;
    result.data = descriptor.displaySnapshot;
    result.localId = m.localId;
    co_return result;
}

MutationQueue::Call MutationQueue::sendAs(ApiClient& api, ApiRequest request) {
    ApiClient* client = &api; // the services' client outlives every write
    return [client, request](QString key) {
        ApiRequest keyed = request;
        keyed.setHeader(QString::fromLatin1(kIdempotencyHeader), key);
        return client->request(std::move(keyed));
    };
}

QCoro::Task<ReplayCounts> MutationQueue::replay(QPointer<ApiClient> client) {
    ReplayCounts counts;
    if (m_state.isSyncing || !client || m_stopping)
        co_return counts;
    const std::optional<MutationOwner> owner = currentOwner();
    QStringList ids;
    for (const QueuedMutation& m : m_state.mutations) {
        if (m.status != MutationStatus::Failed && ownedBy(m, owner))
            ids.append(m.localId);
    }
    if (ids.isEmpty())
        co_return counts;

    QPointer<MutationQueue> self(this);
    m_state.isSyncing = true;
    emit changed();

    QSet<QString> notApplied;
    QSet<QString> unresolved;
    bool checked = false;
    // The write the service accepted last: its removal goes into one transaction with the next mark.
    QString accepted;
    // While a write is in flight, the next one is marked as being sent and the store takes the mark to disk
    // on a thread of its own, so the wait for the disk overlaps the wait for the answer. A mark left on a
    // write not sent after all only puts it in doubt after a crash, where it is checked before it is sent.
    std::optional<QPair<QString, QFuture<bool>>> marking;
    QString markedUnsent; // marked on disk, not sent yet
    for (qsizetype at = 0; at < ids.size(); ++at) {
        const QString& id = ids.at(at);
        if (marking) {
            QFuture<bool> marked = marking->second;
            const bool onDisk = co_await marked;
            if (!self)
                co_return counts;
            if (onDisk)
                markedUnsent = marking->first;
            marking.reset();
        }
        if (!markedUnsent.isEmpty() && markedUnsent != id) {
            unmark(markedUnsent);
            markedUnsent.clear();
        }
        if (m_stopping || !client)
            break; // quitting: nothing more is sent
        int index = indexOf(id);
        if (index < 0)
            continue; // discarded meanwhile
        if (currentOwner() != owner)
            break; // signed out (or someone else signed in) during the replay
        if (m_state.mutations.at(index).inDoubt && !checked) {
            // The first write in doubt: it and every one in doubt behind it are checked together, once
            // their earlier sends can no longer land. The writes before it have been sent already.
            checked = true;
            if (!accepted.isEmpty()) {
                m_store->remove(accepted, MutationStore::Sync::Relaxed);
                accepted.clear();
            }
            QStringList doubtful;
            for (qsizetype later = at; later < ids.size(); ++later) {
                const int i = indexOf(ids.at(later));
                if (i >= 0 && m_state.mutations.at(i).inDoubt)
                    doubtful.append(ids.at(later));
            }
            m_state.checking = doubtful;
            emit changed();
            QCoro::Task<bool> waiting = waitForEarlierSends(client, doubtful, owner);
            const bool waited = co_await waiting;
            if (!self)
                co_return counts;
            if (!waited || !client) {
                m_state.checking.clear();
                break;
            }
            QCoro::Task<QSet<QString>> checking = checkInDoubt(client, doubtful, &counts, &unresolved);
            notApplied = co_await checking;
            if (!self)
                co_return counts;
            m_state.checking.clear();
            emit changed();
            if (m_stopping || !client || currentOwner() != owner)
                break;
            index = indexOf(id);
            if (index < 0)
                continue; // found applied and removed
        }
        QueuedMutation& m = m_state.mutations[index];
        const bool wasInDoubt = m.inDoubt;
        const Resend step = prepareSend(m, notApplied, unresolved);
        if (step == Resend::Hold)
            break; // not checked: it stays in doubt, and the ones behind it keep their place
        if (step == Resend::Refuse) {
            ++counts.failed;
            emit changed();
            continue;
        }
        m.status = MutationStatus::Syncing;
        m.errorMessage.reset();
        m.sendStartedAt = m_clock->nowMs();
        // The write after it is marked ahead while this one is in flight. It goes once this one is answered
        // or given up on, within one time-out: the latest start the mark can promise until the real one
        // is recorded.
        const QString ahead = markableAfter(ids, at);
        const qint64 startBound = m_clock->nowMs() + client->timeoutMs();
        bool markedAhead = false;
        if (markedUnsent == id && !wasInDoubt && m_store->recordSend(accepted, m, ahead, startBound)) {
            // Already on disk as being sent, durably. Its real start and the answer to the write before it
            // only have to outlive the process: the next sync takes them to disk.
            markedAhead = !ahead.isEmpty();
        } else {
            // The mark that it is being sent, with when the send began, must outlive a power cut too when a
            // second send could make a second record: a service that ignores the key would apply it again.
            // It goes to disk with the removal of the write accepted before it, in one transaction.
            const MutationStore::Sync sync = resendIsHarmless(m.method, m.path)
                                                 ? MutationStore::Sync::Relaxed
                                                 : MutationStore::Sync::Durable;
            m_store->advance(accepted, &m, wasInDoubt, sync);
            markedAhead = !ahead.isEmpty() && m_store->markAhead(ahead, startBound);
        }
        markedUnsent.clear();
        accepted.clear();
        const ApiRequest request = m.request();
        emit changed();

        bool wasAccepted = false;
        std::optional<ApiError> failure;
        QJsonValue answer;
        try {
            QCoro::Task<ApiResponse> sending = client->request(request);
            if (markedAhead)
                marking.emplace(ahead, m_store->syncLater());
            answer = (co_await sending).data;
            wasAccepted = true;
        } catch (const ApiError& e) {
            failure = e;
        } catch (const std::exception& e) {
            failure = ApiError(QString::fromUtf8(e.what()), QStringLiteral("ERR_NETWORK"));
        }
        if (!self)
            co_return counts;

        index = indexOf(id); // the list may have changed while the request ran
        if (wasAccepted) {
            ++counts.success;
            if (index >= 0) {
                if (m_state.mutations.at(index).sentAgainUnchecked) {
                    m_store->keepSentAgain(m_state.mutations.at(index));
                    m_state.sentAgain.append(m_state.mutations.at(index));
                }
                accepted = id; // removed from the file with the next write's mark, or below
                const QueuedMutation sent = m_state.mutations.takeAt(index);
                emit changed();
                emit replayAnswered(sent, answer);
                if (!self)
                    co_return counts;
            }
            continue;
        }
        if (failure->isNoAnswer() || failure->status() == 401) {
            if (index >= 0) {
                QueuedMutation& unanswered = m_state.mutations[index];
                unanswered.status = MutationStatus::Pending;
                if (failure->isNoAnswer() && mayHaveArrived(*failure)) {
                    unanswered.inDoubt = true;
                    m_store->updateRecord(unanswered, MutationStore::Sync::Relaxed);
                } else {
                    m_store->updateStatus(unanswered, MutationStore::Sync::Relaxed);
                }
            }
            break; // the ones behind it keep their place and wait for the next replay
        }
        ++counts.failed;
        if (index >= 0) {
            QueuedMutation& refused = m_state.mutations[index];
            refused.status = MutationStatus::Failed;
            refused.errorMessage = rejectionText(*failure);
            m_store->updateStatus(refused, MutationStore::Sync::Relaxed);
            emit changed();
        }
    }
    if (marking) {
        QFuture<bool> marked = marking->second;
        const bool onDisk = co_await marked;
        if (!self)
            co_return counts;
        if (onDisk)
            markedUnsent = marking->first;
    }
    if (!markedUnsent.isEmpty())
        unmark(markedUnsent);
    if (!accepted.isEmpty())
        m_store->remove(accepted, MutationStore::Sync::Relaxed);
    m_store->dropAccepted();

    m_state.isSyncing = false;
    emit changed();
    emit replayFinished();
    co_return counts;
}

QString MutationQueue::markableAfter(const QStringList& ids, qsizetype at) const {
    for (qsizetype later = at + 1; later < ids.size(); ++later) {
        const int index = indexOf(ids.at(later));
        if (index < 0)
            continue; // discarded meanwhile
        const QueuedMutation& next = m_state.mutations.at(index);
        // A write in doubt is checked first; one whose second send is harmless is marked as it goes.
        if (!next.inDoubt && next.status == MutationStatus::Pending &&
            !resendIsHarmless(next.method, next.path))
            return next.localId;
        return {};
    }
    return {};
}

void MutationQueue::unmark(const QString& localId) {
    const int index = indexOf(localId);
    if (index >= 0 && m_state.mutations.at(index).status != MutationStatus::Syncing)
        m_store->updateStatus(m_state.mutations.at(index), MutationStore::Sync::Relaxed);
}

QCoro::Task<bool> MutationQueue::waitForEarlierSends(QPointer<ApiClient> client, QStringList doubtful,
                                                     std::optional<MutationOwner> owner) {
    QPointer<MutationQueue> self(this);
    // A send can land until the client would have given up on its answer.
    const qint64 bound = client->timeoutMs();
    const qint64 now = m_clock->nowMs();
    qint64 until = now;
    for (const QString& id : std::as_const(doubtful)) {
        const int index = indexOf(id);
        if (index >= 0)
            until = std::max(until, m_state.mutations.at(index).sendStartedAt.value_or(m_loadedAt) + bound);
    }
    // A clock set back since the send must not hold the queue for longer than one time-out.
    until = std::min(until, now + bound);
    if (until <= now)
        co_return true;
    qCInfo(lcMutationQueue).noquote()
        << QStringLiteral("%1 writes in doubt are checked in %2 ms, once their earlier sends cannot land")
               .arg(doubtful.size())
               .arg(until - now);
    m_state.waitingUntil = until;
    emit changed();
    for (;;) {
        if (m_stopping || !client || currentOwner() != owner)
            break;
        const qint64 left = until - m_clock->nowMs();
        if (left <= 0)
            break;
        m_waitTimer->start(int(std::min<qint64>(left, bound)));
        co_await qCoro(m_waitTimer).waitForTimeout();
        if (!self)
            co_return false;
    }
    m_waitTimer->stop();
    m_state.waitingUntil.reset();
    const bool over = !m_stopping && client && currentOwner() == owner;
    emit changed();
    if (over)
        emit waitEnded();
    co_return over;
}

QCoro::Task<QSet<QString>> MutationQueue::checkInDoubt(QPointer<ApiClient> client, QStringList ids,
                                                       ReplayCounts* counts, QSet<QString>* unresolved) {
    QPointer<MutationQueue> self(this);
    QSet<QString> notApplied;
    // Writes whose probes read the same list share the read.
    QStringList keys;
    QHash<QString, WriteProbe> reads;
    QHash<QString, QStringList> waiting;
    for (const QString& id : std::as_const(ids)) {
        const int index = indexOf(id);
        if (index < 0)
            continue;
        const QueuedMutation& m = m_state.mutations.at(index);
        if (!m.inDoubt || !m.probe)
            continue;
        const QString key = m.probe->readKey();
        if (!reads.contains(key)) {
            keys.append(key);
            reads.insert(key, *m.probe);
        }
        waiting[key].append(id);
    }

    for (const QString& key : std::as_const(keys)) {
        const WriteProbe probe = reads.value(key);
        std::optional<QJsonValue> body;
        bool partialRead = false; // a record missing from it may be on a page not read
        if (client && !m_stopping) {
            try {
                if (const std::optional<QString> member = requests::everyPageMember(probe.request())) {
                    // A list longer than a page: a new record is on its last page.
                    QCoro::Task<WholeList> reading = readWholeList(client, probe.request(), *member);
                    const WholeList whole = co_await reading;
                    if (!whole.response.isFromOfflineCache())
                        body = whole.response.data;
                    partialRead = whole.partial;
                } else {
                    QCoro::Task<ApiResponse> reading = client->request(probe.request());
                    const ApiResponse answer = co_await reading;
                    if (!answer.isFromOfflineCache()) // an earlier copy cannot show a write just made
                        body = answer.data;
                }
            } catch (const ApiError& e) {
                if (e.status() == 404 && probeReadsEmptyOn404(probe))
                    body = QJsonValue(QJsonArray());
            } catch (const std::exception&) {
            }
        }
        if (!self)
            co_return notApplied;
        if (!body)
            qCWarning(lcMutationQueue).noquote() << "Could not check writes left in doubt against"
                                                 << probe.path << "; they wait for the next sync";
        for (const QString& id : waiting.value(key)) {
            const int index = indexOf(id);
            if (index < 0)
                continue;
            if (!body) {
                unresolved->insert(id);
                continue;
            }
            // The read is shared; what is looked for in it is each write's own.
            ProbeFinding finding = findWrite(*m_state.mutations.at(index).probe, *body);
            if (partialRead && finding != ProbeFinding::Applied) {
                unresolved->insert(id); // not in the part read: perhaps in the rest
                continue;
            }
            switch (finding) {
            case ProbeFinding::Applied: {
                const QueuedMutation applied = m_state.mutations.at(index);
                qCInfo(lcMutationQueue).noquote()
                    << QStringLiteral("%1 %2 %3 from an earlier run was applied; synced")
                           .arg(applied.feature, applied.operation, applied.path);
                m_store->remove(id, MutationStore::Sync::Relaxed);
                m_state.mutations.removeAt(index);
                ++counts->success;
                emit foundApplied(applied.localId, applied.displaySnapshot);
                emit changed();
                break;
            }
            case ProbeFinding::NotApplied:
                notApplied.insert(id);
                break;
            case ProbeFinding::Partly:
                break; // sent again unchecked: a person should look
            }
        }
    }
    co_return notApplied;
}

MutationQueue::Resend MutationQueue::prepareSend(QueuedMutation& m, const QSet<QString>& notApplied,
                                                 const QSet<QString>& unresolved) {
    if (!m.inDoubt)
        return Resend::Send;
    if (m.probe && unresolved.contains(m.localId))
        return Resend::Hold;
    if ((m.probe && notApplied.contains(m.localId)) || resendIsHarmless(m.method, m.path)) {
        m.inDoubt = false; // sent again with its key
        return Resend::Send;
    }
    if (m.sentAgainUnchecked) {
        // In doubt a second time: a third send could make three records. A person decides.
        m.status = MutationStatus::Failed;
        m.errorMessage = notSentAgainText();
        m_store->updateRecord(m, MutationStore::Sync::Durable);
        return Resend::Refuse;
    }
    m.inDoubt = false;
    m.sentAgainUnchecked = true;
    return Resend::Send;
}

QCoro::Task<> MutationQueue::replayIgnoringCounts(QPointer<ApiClient> client) {
    QPointer<MutationQueue> self(this);
    while (self && m_state.isSyncing)
        co_await qCoro(this, &MutationQueue::replayFinished);
    if (!self)
        co_return;
    QCoro::Task<ReplayCounts> replaying = replay(std::move(client));
    co_await replaying;
}

void MutationQueue::removeMutation(const QString& localId) {
    const int index = indexOf(localId);
    if (index < 0)
        return;
    m_store->remove(localId, MutationStore::Sync::Durable); // a discarded write must not come back
    m_state.mutations.removeAt(index);
    emit changed();
}

void MutationQueue::retryMutation(const QString& localId) {
    const int index = indexOf(localId);
    if (index < 0 || m_state.mutations.at(index).status != MutationStatus::Failed)
        return;
    QueuedMutation& m = m_state.mutations[index];
    m.status = MutationStatus::Pending;
    m.errorMessage.reset();
    // The person has decided to send it: no longer held back as in doubt.
    m.inDoubt = false;
    m.sentAgainUnchecked = false;
    m_store->updateRecord(m, MutationStore::Sync::Durable);
    emit changed();
}

bool MutationQueue::clearQueue() {
    if (m_memoryOnly || m_store->clear()) {
        const bool had = !m_state.mutations.isEmpty() || !m_state.sentAgain.isEmpty();
        m_state.mutations.clear();
        m_state.sentAgain.clear();
        if (had)
            emit changed();
        return true;
    }
    QStringList ids;
    for (const QueuedMutation& m : std::as_const(m_state.mutations))
        ids.append(m.localId);
    const bool ok = dropDiscarded(ids);
    emit changed();
    return ok;
}

void MutationQueue::dismissSentAgain(const QString& localId) {
    for (qsizetype i = 0; i < m_state.sentAgain.size(); ++i) {
        if (m_state.sentAgain.at(i).localId == localId) {
            m_store->removeSentAgain(localId);
            m_state.sentAgain.removeAt(i);
            emit changed();
            return;
        }
    }
}

void MutationQueue::stopReplaying() {
    if (m_stopping)
        return;
    m_stopping = true;
    emit changed();
    wakeWaiting(); // a replay waiting for earlier sends ends now
}

bool MutationQueue::clearQueueOf(const std::optional<MutationOwner>& owner) {
    QStringList ids;
    for (const QueuedMutation& m : std::as_const(m_state.mutations)) {
        if (ownedBy(m, owner))
            ids.append(m.localId);
    }
    if (ids.isEmpty())
        return true;
    const bool ok = dropDiscarded(ids);
    emit changed();
    return ok;
}

int MutationQueue::unsentCountOf(const std::optional<MutationOwner>& owner) const {
    return int(std::count_if(m_state.mutations.cbegin(), m_state.mutations.cend(),
                             [this, &owner](const QueuedMutation& m) { return ownedBy(m, owner); }));
}

int MutationQueue::getPendingCount() const {
    int count = 0;
    for (const QueuedMutation& m : m_state.mutations) {
        if (m.status != MutationStatus::Failed)
            ++count;
    }
    return count;
}

} // namespace zentrova
