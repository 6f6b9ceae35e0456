/*
 * Runs database jobs one after another on a thread of its own. post appends to a queue and wakes
 * the thread; run takes the jobs in order, opens the file just before the first one, and hands
 * each job the connection, or null if opening failed. Destroying the worker blocks until the jobs
 * already queued have run.
 */
#include "core/sqlite_worker.h"

#include <QSqlDatabase>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace zentrova {

// m_jobs and m_stopping are shared between threads and touched only under m_mutex; the options and
// the callback are used only by run.
class SqliteWorker::Thread : public QThread {
public:
    Thread(SqliteOpenOptions options, std::function<void(const SqliteOpenResult&)> onOpened)
        : m_options(std::move(options))
        , m_onOpened(std::move(onOpened)) {}

    void post(Job job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        // Waits without holding the lock, because run needs the mutex to empty the queue.
        wait();
    }

protected:
    void run() override {
        bool opened = false;
        bool available = false;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break; // stopping, and every job has run
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Opened here because a Qt database connection may be used only in the thread that
            // created it. A failed open is not tried again.
            if (!opened) {
                opened = true;
                const SqliteOpenResult result = openSqliteFile(m_options);
                available = result.ok;
                if (m_onOpened)
                    m_onOpened(result);
            }
            // The mutex is free while a job runs, so other threads, and the job itself, can post
            // more.
            if (available) {
                QSqlDatabase db = QSqlDatabase::database(m_options.connectionName, false);
                job(&db);
            } else {
                job(nullptr);
            }
        }
        if (available) {
            QSqlDatabase::database(m_options.connectionName, false).close();
            QSqlDatabase::removeDatabase(m_options.connectionName);
        }
    }

private:
    SqliteOpenOptions m_options;
    std::function<void(const SqliteOpenResult&)> m_onOpened;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
};

SqliteWorker::SqliteWorker(SqliteOpenOptions options, std::function<void(const SqliteOpenResult&)> onOpened)
    : m_thread(std::make_unique<Thread>(std::move(options), std::move(onOpened))) {
    m_thread->setObjectName(QStringLiteral("sqlite-worker"));
    m_thread->start();
}

SqliteWorker::~SqliteWorker() {
    m_thread->stop();
}

void SqliteWorker::post(Job job) {
    m_thread->post(std::move(job));
}

} // namespace zentrova
