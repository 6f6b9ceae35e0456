#include "shell/kit/screen_model.h"

#include "core/app_services.h"
#include "core/school_store.h"

namespace zentrova::kit {

ScreenModel::ScreenModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    connect(&services.school(), &SchoolStore::changed, this, &ScreenModel::schoolChanged);
}

void ScreenModel::schoolChanged() {
    if (!m_awaitingConnection || m_services.school().state().isOfflineMode)
        return;
    m_awaitingConnection = false;
    if (m_reloadWhenOnline)
        m_reloadWhenOnline(); // runs on its own; fetch holds the lifetime check
}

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
    MutationQueue* queue = &m_services.queue();
    bool* busy = w.busy;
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
    m_notice = result.confirmation();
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
