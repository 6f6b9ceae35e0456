#include "core/mutation_queue.h"

#include "core/local_settings.h"
#include "core/mutation_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtDebug>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace zentrova {

namespace {

const QString kLog = QStringLiteral("[mutationQueue]");

QString rejectionText(const ApiError& error) {
    const QString message = error.serviceMessage();
    return message.isEmpty() ? QStringLiteral("Rejected by server (%1)").arg(error.status()) : message;
}

} // namespace

MutationQueue::MutationQueue(QString databasePath, LocalSettings* legacySettings, QObject* parent)
    : QObject(parent)
    , m_memoryOnly(databasePath.isEmpty())
    , m_settings(legacySettings) {
    m_store = std::make_unique<MutationStore>(std::move(databasePath));
    m_state.mutations = m_store->load();
    // A replay that was cut short left its mutation SYNCING; nothing is sending it now.
    for (QueuedMutation& m : m_state.mutations) {
        if (m.status == MutationStatus::Syncing)
            m.status = MutationStatus::Pending;
    }
    if (legacySettings)
        migrateLegacy(*legacySettings);
    applyTombstones();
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
    qWarning().noquote() << kLog << "Could not remove discarded writes from the queue file";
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
            qWarning().noquote() << kLog
                                 << "A stored queued write cannot be read (" + problem + "); kept aside";
            keptAll = m_store->keepAside(text, problem) && keptAll;
            continue;
        }
        if (m->status == MutationStatus::Syncing)
            m->status = MutationStatus::Pending;
        if (indexOf(m->localId) >= 0 || seen.contains(m->localId))
            continue; // moved by an earlier, interrupted start
        seen.insert(m->localId);
        migrated.append(std::move(*m));
    }
    if (!m_store->appendAll(migrated) || !keptAll) {
        qWarning().noquote()
            << kLog << "Could not move the stored queue into its table; will try again at next start";
        m_state.mutations.append(migrated);
        return;
    }
    m_state.mutations.append(migrated);
    settings.remove(key);
    if (!migrated.isEmpty())
        qInfo().noquote()
            << kLog << QStringLiteral("Moved %1 queued writes into the queue table").arg(migrated.size());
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
        throw ApiError(QStringLiteral("Network Error"), QStringLiteral("ERR_NETWORK"));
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
    // The service answered: a refusal is the screen's to show. Without an answer the write is queued.
    if (failure->hasResponse() || !self)
        throw *failure;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QueuedMutation m =
        QueuedMutation::fromDescriptor(descriptor, uniqueLocalId(now.toMSecsSinceEpoch()), key, now);
    m.owner = owner;
    if (!m_memoryOnly && !m_store->append(m)) {
        qWarning().noquote() << kLog << "Could not store a write made offline; it was not queued";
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

QCoro::Task<ReplayCounts> MutationQueue::replay(QPointer<ApiClient> client) {
    ReplayCounts counts;
    if (m_state.isSyncing || !client)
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

    for (const QString& id : std::as_const(ids)) {
        int index = indexOf(id);
        if (index < 0)
            continue; // discarded meanwhile
        if (currentOwner() != owner)
            break; // signed out (or someone else signed in) during the replay
        QueuedMutation& m = m_state.mutations[index];
        m.status = MutationStatus::Syncing;
        m.errorMessage.reset();
        m_store->updateStatus(m, MutationStore::Sync::Relaxed);
        const ApiRequest request = m.request();
        emit changed();

        bool accepted = false;
        std::optional<ApiError> failure;
        try {
            QCoro::Task<ApiResponse> sending = client->request(request);
            co_await sending;
            accepted = true;
        } catch (const ApiError& e) {
            failure = e;
        } catch (const std::exception& e) {
            failure = ApiError(QString::fromUtf8(e.what()), QStringLiteral("ERR_NETWORK"));
        }
        if (!self)
            co_return counts;

        index = indexOf(id); // the list may have changed while the request ran
        if (accepted) {
            ++counts.success;
            if (index >= 0) {
                m_store->remove(id, MutationStore::Sync::Relaxed);
                m_state.mutations.removeAt(index);
                emit changed();
            }
            continue;
        }
        if (failure->isNoAnswer() || failure->status() == 401) {
            if (index >= 0) {
                m_state.mutations[index].status = MutationStatus::Pending;
                m_store->updateStatus(m_state.mutations[index], MutationStore::Sync::Relaxed);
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

    m_state.isSyncing = false;
    emit changed();
    emit replayFinished();
    co_return counts;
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
    m_store->updateStatus(m, MutationStore::Sync::Durable);
    emit changed();
}

bool MutationQueue::clearQueue() {
    if (m_memoryOnly || m_store->clear()) {
        const bool had = !m_state.mutations.isEmpty();
        m_state.mutations.clear();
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
