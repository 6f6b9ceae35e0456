#include "shell/kit/screen_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/records/lists.h"
#include "core/school_store.h"
#include "core/sync_service.h"

namespace zentrova::kit {

ScreenServices::ScreenServices(AppServices& services)
    : ScreenServices(services.api(), services.queue(), services.school(), services.sync()) {}

ScreenModel::ScreenModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_app(&services)
    , m_base(services) {}

ScreenModel::ScreenModel(ScreenServices services, QObject* parent)
    : QObject(parent)
    , m_base(services) {}

bool ScreenModel::knownOffline() const {
    return m_base.school->state().isOfflineMode;
}

// Times are compared as text, which needs them all in one ISO format. A live answer plus copies
// from 09:30 and 08:00 gives 08:00.
Origin ScreenModel::origin() const {
    Origin out;
    for (const Origin& o : m_origins) {
        if (!o.fromCache)
            continue;
        out.fromCache = true;
        // The oldest copy shown is the one worth naming.
        if (out.cachedAt.isEmpty() || (!o.cachedAt.isEmpty() && o.cachedAt < out.cachedAt))
            out.cachedAt = o.cachedAt;
    }
    return out;
}

void ScreenModel::noteOrigin(const QString& name, const Origin& origin) {
    m_origins.insert(name, origin);
}

std::function<void(qsizetype, qint64)> ScreenModel::progressInto(PageProgress* target) {
    QPointer<ScreenModel> self(this);
    return [self, target](qsizetype loaded, qint64 total) {
        if (!self)
            return;
        *target = PageProgress{loaded, total};
        self->commit();
    };
}

QCoro::Task<> nothing() {
    co_return;
}

QCoro::Task<> ScreenModel::loadPickers(Pickers pickers, std::function<void()> then) {
    ApiClient* api = m_base.api;
    const MessagePolicy quiet;
    QCoro::Task<> sessions =
        pickers.sessions ? fetch<QList<SessionRecord>>(QString::fromLatin1("sessions"), lists::sessions(api),
                                                       quiet, replaceWhenLoaded(pickers.sessions, then))
                         : nothing();
    QCoro::Task<> terms = pickers.terms
                              ? fetch<QList<TermRecord>>(QString::fromLatin1("terms"), lists::terms(api),
                                                         quiet, replaceWhenLoaded(pickers.terms, then))
                              : nothing();
    QCoro::Task<> sections =
        pickers.sections ? fetch<QList<SectionRecord>>(QString::fromLatin1("sections"), lists::sections(api),
                                                       quiet, replaceWhenLoaded(pickers.sections, then))
                         : nothing();
    co_await sessions;
    co_await terms;
    co_await sections;
}

QCoro::Task<> ScreenModel::after(QCoro::Task<> task, std::function<void()> done) {
    QPointer<ScreenModel> self(this);
    co_await task;
    if (!self)
        co_return;
    done();
    commit();
}

QCoro::Task<> ScreenModel::followedBy(QCoro::Task<> task, std::function<QCoro::Task<>()> next) {
    QPointer<ScreenModel> self(this);
    co_await task;
    if (!self)
        co_return;
    QCoro::Task<> following = next();
    co_await following;
}

QCoro::Task<WriteResult> ScreenModel::write(Write w, std::function<void(const WriteResult&)> done,
                                            std::function<QCoro::Task<>()> then) {
    if (w.busy && *w.busy)
        co_return WriteResult{};
    QPointer<ScreenModel> self(this);
    MutationQueue* queue = m_base.queue;
    bool* busy = w.busy;
    const QString sentText = std::move(w.sentText);
    const QString queuedText = std::move(w.queuedText);
    if (busy)
        *busy = true;
    m_notice.clear();
    commit();
    QCoro::Task<WriteResult> sending =
        sendWrite(queue, std::move(w.descriptor), std::move(w.messages), std::move(w.call));
    const WriteResult result = co_await sending;
    if (!self)
        co_return result;
    if (busy)
        *busy = false;
    if (!m_ownNotices) {
        m_notice = result.confirmation();
        if (result.sent() && !sentText.isEmpty())
            m_notice = sentText;
        else if (result.queued() && !queuedText.isEmpty())
            m_notice = queuedText;
    }
    if (result.queued())
        noteQueued(result.localId);
    // A notice of the model's own words stays until it is closed or replaced.
    if (!result.queued() || m_ownNotices)
        m_noticeWrite.clear();
    if (done)
        done(result);
    commit();
    if (result.ok() && then) {
        QCoro::Task<> after = then();
        co_await after;
    }
    co_return result;
}

} // namespace zentrova::kit

namespace zentrova::kit {

void ScreenModel::followConnection(std::function<QCoro::Task<>()> reload) {
    const bool first = !m_reload;
    m_reload = std::move(reload);
    if (!first)
        return;
    m_wasOffline = m_base.school->state().isOfflineMode;
    connect(m_base.school, &SchoolStore::changed, this, &ScreenModel::followOfflineMode);
    connect(m_base.sync, &SyncService::syncedDown, this, &ScreenModel::reloadForConnection);
    connect(m_base.queue, &MutationQueue::changed, this, &ScreenModel::followQueue);
}

void ScreenModel::noteQueued(const QString& localId) {
    m_noticeWrite = localId;
    if (localId.isEmpty())
        return;
    m_queued.insert(localId);
    // A write may be queued while a reload already watches; without one, nothing follows it.
    if (!m_reload)
        connect(m_base.queue, &MutationQueue::changed, this, &ScreenModel::followQueue, Qt::UniqueConnection);
}

void ScreenModel::followQueue() {
    if (m_queued.isEmpty())
        return;
    QSet<QString> waiting;
    for (const QueuedMutation& m : m_base.queue->state().mutations) {
        if (m_queued.contains(m.localId))
            waiting.insert(m.localId);
    }
    if (waiting.size() == m_queued.size())
        return;
    const QSet<QString> left = m_queued - waiting;
    m_queued = std::move(waiting);
    for (const QString& id : left)
        queuedWriteLeft(id);
    // Sent (or discarded): either way the "will sync" words are no longer true.
    if (!m_noticeWrite.isEmpty() && !m_queued.contains(m_noticeWrite)) {
        m_noticeWrite.clear();
        m_notice.clear();
        commit();
    }
    reloadForConnection();
}

void ScreenModel::followOfflineMode() {
    const bool offline = m_base.school->state().isOfflineMode;
    const bool back = m_wasOffline && !offline;
    m_wasOffline = offline;
    // Only what was shown from the cache, or waits to be sent, needs the service again; a screen whose own
    // first answer ended offline mode has nothing older to replace.
    // A load refused as not available offline said it would load when the connection is back.
    if (back && (origin().fromCache || !m_queued.isEmpty() || m_awaitingConnection)) {
        m_awaitingConnection = false;
        reloadForConnection();
    }
}

void ScreenModel::reloadForConnection() {
    if (!m_reload)
        return;
    // Started and left to run: each load inside it already holds the lifetime check.
    QCoro::Task<> reloading = m_reload();
    Q_UNUSED(reloading);
}

} // namespace zentrova::kit
