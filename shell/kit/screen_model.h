#pragma once

#include "core/api_error.h"
#include "shell/kit/list_state.h"
#include "shell/kit/message_policy.h"
#include "shell/kit/write_result.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

struct SectionRecord;
struct SessionRecord;
struct TermRecord;

class ApiClient;
class AppServices;
class MutationQueue;
class SchoolStore;
class SyncService;

namespace kit {

// What a typed loader hands back (core/records/fetched.h).
using records::Fetched;

// What a load hands its handler: the records, or the worded failure (with the failure itself, for
// screens that treat a status such as 404 as an empty answer).
template <typename T> struct Loaded {
    std::optional<T> value;
    QString error;
    std::optional<ApiError> failure;
    Origin origin;
    Coverage coverage;
    // Refused: offline, the cache held only another query's answer. `error` names what is missing.
    bool unavailableOffline = false;

    bool ok() const { return value.has_value(); }
};

// One write: the descriptor, how its refusal is worded, and the state's busy flag. While the flag is set
// a second write is not sent (a double click sends once).
struct Write {
    MutationDescriptor descriptor;
    MessagePolicy messages;
    bool* busy = nullptr; // a member of the model's state
    std::optional<MutationQueue::Call> call;
    // A screen's own words for the notice once sent or queued; empty: the kit's.
    QString sentText;
    QString queuedText;
};

// What the base of every screen model uses: the API client (its loads and pickers), the write queue, the
// school's state (offline or not) and the sync that reports "Refresh Page". A model adds the services of its
// own (the session, the offline cache).
struct ScreenServices {
    ApiClient* api = nullptr;
    MutationQueue* queue = nullptr;
    SchoolStore* school = nullptr;
    SyncService* sync = nullptr;

    ScreenServices(ApiClient& a, MutationQueue& q, SchoolStore& s, SyncService& y)
        : api(&a)
        , queue(&q)
        , school(&s)
        , sync(&y) {}
    // The window's own.
    ScreenServices(AppServices& services); // NOLINT(google-explicit-constructor)
};

// The base of a screen's model: `changed()`, and the one road for its loads (fetch) and writes. Both hold the
// lifetime check: the handler runs only while the model lives, so a late answer never touches a destroyed
// screen; a load also drops the answer of one superseded by a newer load of the same name.
class ScreenModel : public QObject {
    Q_OBJECT
public:
    explicit ScreenModel(AppServices& services, QObject* parent = nullptr);
    // A model that names the services it uses has no services(): tests build it from exactly those.
    explicit ScreenModel(ScreenServices services, QObject* parent = nullptr);

    AppServices& services() const {
        Q_ASSERT(m_app);
        return *m_app;
    }
    // "Saved" or "Saved on this computer — will sync" after the last write that was sent or queued;
    // cleared by the next write, and once the queued write has left the queue. A model that words its
    // own notices (ownNotices) shows only those.
    const QString& notice() const { return m_notice; }
    // The person closed the notice.
    void dismissNotice() { clearState(m_notice); }
    // True while any load's answer came from the offline cache, with its time.
    Origin origin() const;

signals:
    void changed();

protected:
    void commit() { emit changed(); }
    // Takes back the last write's notice (an answer about a register no longer shown, a reload).
    void clearNotice() {
        m_noticeWrite.clear();
        clearState(m_notice);
    }
    // Tells the screen only when something changed: `model.changeIf(view.setSearch(text))`.
    void changeIf(bool changed) {
        if (changed)
            commit();
    }
    // Empties one piece of state (a notice, an alert, an open record) and tells the screen, when it held
    // something: dismissing what is not there paints nothing.
    template <typename T> void clearState(T& field) {
        bool empty = false;
        if constexpr (requires { field.has_value(); })
            empty = !field.has_value();
        else
            empty = field.isEmpty();
        if (empty)
            return;
        field = T{};
        commit();
    }

    // One named load: runs `call` and hands its answer to `done` while the model lives, unless a newer
    // load of the same name started meanwhile. Screens keep `load()` for their own opening. An
    // approximate offline answer (another query's records) is refused as not available offline unless
    // the loader marked it usable.
    template <typename T>
    QCoro::Task<> fetch(QString name, QCoro::Task<Fetched<T>> call, MessagePolicy policy,
                        std::function<void(Loaded<T>)> done);

    // Runs the write and, when it was sent or queued, `then` (typically a silent reload), awaited. `done`
    // and `then` run only while the model lives. Skipped (nothing sent) while `busy` is set.
    QCoro::Task<WriteResult> write(Write w, std::function<void(const WriteResult&)> done,
                                   std::function<QCoro::Task<>()> then = {});

    // The API client every model reads through.
    ApiClient& api() const { return *m_base.api; }
    // The program knows it is offline (the school's state): nothing live is asked for then.
    bool knownOffline() const;
    // Only the model's own words (setNotice) make the notice, never the plain "Saved" after a write.
    void ownNotices() { m_ownNotices = true; }
    // The notice after the write `done` is handling (or any other moment); replaced by the next write's.
    void setNotice(const QString& text) { m_notice = text; }

    // A list loader's page progress into `target` (a member of the state), shown while the model lives.
    std::function<void(qsizetype, qint64)> progressInto(PageProgress* target);
    // The screen's silent reload of everything it shows, run when the connection returns, after a
    // sync-down that reached the service ("Refresh Page") and when a write this model queued has left the
    // queue. Fresh answers replace the cached ones, so the offline notice goes with them.
    void followConnection(std::function<QCoro::Task<>()> reload);
    // A write this model queued has left the queue (sent, or discarded): a screen that words its own
    // "will sync" text takes it back here.
    virtual void queuedWriteLeft(const QString& localId) { Q_UNUSED(localId); }

    // The pickers of the screen's dialogs, loaded together: each list replaced when it comes, kept as it
    // was (without a word) when it fails, then `then` (the forms' starting values). A null list is not
    // loaded.
    struct Pickers {
        QList<SessionRecord>* sessions = nullptr;
        QList<TermRecord>* terms = nullptr;
        QList<SectionRecord>* sections = nullptr;
    };
    QCoro::Task<> loadPickers(Pickers pickers, std::function<void()> then = {});

    // The gate of a dialog's submit: nothing is sent while busy or closed, or while a field has a problem
    // (then shown under the fields). True when the write may go; the dialog's last error is cleared.
    template <typename E>
    bool readyToSend(DialogState<E>& dialog, E which, QHash<QString, QString> problems, bool busy) {
        return !busy && dialog.isOpen(which) && readyToSend(dialog, std::move(problems), busy);
    }
    // The same for a submit that may come while its dialog is not on screen (tests, a shortcut).
    template <typename E>
    bool readyToSend(DialogState<E>& dialog, QHash<QString, QString> problems, bool busy) {
        if (busy)
            return false;
        if (!problems.isEmpty()) {
            dialog.problems = std::move(problems);
            commit();
            return false;
        }
        dialog.error.clear();
        return true;
    }

    // Awaits `task`, then runs `done` only while the model lives (e.g. clearing a refresh flag).
    QCoro::Task<> after(QCoro::Task<> task, std::function<void()> done);
    // Awaits `task`, then, only while the model lives, starts and awaits `next` (a load that needs the
    // answers of the first).
    QCoro::Task<> followedBy(QCoro::Task<> task, std::function<QCoro::Task<>()> next);

private:
    int startLoad(const QString& name) { return ++m_generations[name]; }
    bool current(const QString& name, int generation) const {
        return m_generations.value(name) == generation;
    }
    void noteOrigin(const QString& name, const Origin& origin);
    void noteQueued(const QString& localId);
    void followQueue();
    void followOfflineMode();
    void reloadForConnection();

    AppServices* m_app = nullptr;
    ScreenServices m_base;
    QHash<QString, int> m_generations;
    QHash<QString, Origin> m_origins;
    QString m_notice;
    bool m_awaitingConnection = false; // a load was refused as not available offline
    std::function<QCoro::Task<>()> m_reload;
    QSet<QString> m_queued; // this model's writes still waiting in the queue
    QString m_noticeWrite;  // the queued write the notice speaks of
    bool m_wasOffline = false;
    bool m_ownNotices = false;
};

// A task that is done at once, for a load that has nothing to do.
QCoro::Task<> nothing();

// A list's answer into its state: the records (none after a failure), the failure's text, where it came
// from, and the end of loading.
template <typename T> void take(ListState<T>& list, Loaded<QList<T>> answer) {
    list.items = answer.value ? std::move(*answer.value) : QList<T>();
    list.error = answer.error;
    // Offline either way, but nothing of the copy it refused is shown, so no time is named.
    list.origin = answer.unavailableOffline ? Origin{true, {}} : answer.origin;
    list.unavailableOffline = answer.unavailableOffline;
    list.coverage = answer.value ? answer.coverage : Coverage{};
    list.progress = {};
    list.loading = false;
}

// A handler for a picker list: replaced when it came (then `then`), kept as it was when it failed.
template <typename T>
std::function<void(Loaded<QList<T>>)> replaceWhenLoaded(QList<T>* list, std::function<void()> then = {}) {
    return [list, then](Loaded<QList<T>> answer) {
        if (!answer.value)
            return;
        *list = std::move(*answer.value);
        if (then)
            then();
    };
}

template <typename T>
QCoro::Task<> ScreenModel::fetch(QString name, QCoro::Task<Fetched<T>> call, MessagePolicy policy,
                                 std::function<void(Loaded<T>)> done) {
    QPointer<ScreenModel> self(this);
    const int generation = startLoad(name);
    Loaded<T> result;
    try {
        Fetched<T> fetched = co_await call;
        result.origin = fetched.origin;
        result.coverage = fetched.coverage;
        if (fetched.origin.approximate && !fetched.approximateUsable) {
            result.unavailableOffline = true;
            m_awaitingConnection = true;
            result.error = policy.unavailableText();
        } else {
            result.value = std::move(fetched.value);
        }
    } catch (const ApiError& e) {
        result.failure = e;
        result.error = policy.text(e);
    } catch (const std::exception& e) {
        result.error = policy.text(e);
    }
    if (!self || !current(name, generation))
        co_return;
    if (result.ok())
        noteOrigin(name, result.origin);
    done(std::move(result));
    commit();
}

} // namespace kit

} // namespace zentrova
