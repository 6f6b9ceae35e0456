#pragma once

#include "core/sqlite_file.h"

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <type_traits>

class QSqlDatabase;

namespace zentrova {

// One thread with its own SQLite connection that runs jobs one at a time in the order they were posted,
// so the caller's thread never waits for the disk. The file is opened by the first job; each job gets the
// open connection, or nullptr when the database is unavailable. Destruction runs every queued job first.
class SqliteWorker {
public:
    using Job = std::function<void(QSqlDatabase*)>;
    // onOpened runs once on the worker thread after the first job opened the file (or failed to), before
    // that job runs.
    SqliteWorker(SqliteOpenOptions options, std::function<void(const SqliteOpenResult&)> onOpened);
    ~SqliteWorker();
    SqliteWorker(const SqliteWorker&) = delete;
    SqliteWorker& operator=(const SqliteWorker&) = delete;

    void post(Job job);

    // Runs fn(db) on the worker; the future finishes with its result.
    template <typename F> auto submit(F fn) -> QFuture<std::invoke_result_t<F, QSqlDatabase*>> {
        using T = std::invoke_result_t<F, QSqlDatabase*>;
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        post([promise, fn = std::move(fn)](QSqlDatabase* db) mutable {
            if constexpr (std::is_void_v<T>)
                fn(db);
            else
                promise->addResult(fn(db));
            promise->finish();
        });
        return future;
    }

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
};

} // namespace zentrova
