// The offline write queue: durable enqueue cost, replay rate against the local service and event-thread
// stalls during a long replay. Prints "name value" lines.
//
// The replay figures need the substitute service: bench_queue --service <path to zentrova-service>, or the
// environment variable ZENTROVA_SERVICE_BIN, else ../service/zentrova-service beside this program's folder
// (the build tree's layout). Without it those figures are skipped with a note on stderr.
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/host_commands.h"
#include "core/mutation_queue.h"
#include "host/network_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zentrova;

using bench::median;
using bench::MemoryCommands;
using bench::print;
using bench::Service;
using bench::serviceProgram;

namespace {

constexpr int kSample = 200;
constexpr int kBacklog = 5000;
constexpr int kReplay = 1000;
constexpr int kStallReplay = 10000;
constexpr int kTickMs = 16;
constexpr int kRounds = 5; // alternating rounds: the machine is shared, so each ratio is of neighbours

void note(const QString& text) {
    std::fprintf(stderr, "bench_queue: %s\n", qPrintable(text));
}

MutationDescriptor write(int i) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = QStringLiteral("/calendar");
    d.payload =
        QJsonObject{{QStringLiteral("title"), QStringLiteral("bench-%1").arg(i)},
                    {QStringLiteral("startDate"), QStringLiteral("2026-03-01")},
                    {QStringLiteral("description"), QStringLiteral("Queued while the service was away.")}};
    d.displaySnapshot = QJsonObject{{QStringLiteral("title"), QStringLiteral("bench-%1").arg(i)}};
    return d;
}

// A write made while the service cannot be reached, without touching the network: what is measured is the
// queue's own cost. The connection was refused, so the write surely never arrived (a lost answer would put
// every write in doubt, and the replay would measure the checks after a crash instead).
QCoro::Task<ApiResponse> noAnswer(QString) {
    throw ApiError(QStringLiteral("Connection refused"), QStringLiteral("ERR_NETWORK"));
    co_return ApiResponse{};
}

struct EnqueueCost {
    double meanMs = 0;
    double medianMs = 0; // steadier than the mean on a busy machine
};

// The cost of `count` durable enqueues starting at write number `first`.
EnqueueCost enqueueCost(MutationQueue& queue, int first, int count) {
    std::vector<double> each;
    QElapsedTimer total;
    total.start();
    for (int i = first; i < first + count; ++i) {
        QElapsedTimer one;
        one.start();
        const RunResult r = QCoro::waitFor(queue.run(write(i), noAnswer));
        each.push_back(double(one.nsecsElapsed()) / 1e6);
        if (!r.pending)
            note(QStringLiteral("a write was not queued"));
    }
    std::sort(each.begin(), each.end());
    return {double(total.nsecsElapsed()) / 1e6 / count, each.at(each.size() / 2)};
}

// The floor of a durable enqueue: the same rows inserted by a bare SQLite loop, one row per transaction, in
// WAL mode with synchronous=FULL, the record texts made beforehand.
class BareInserts {
public:
    explicit BareInserts(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        for (const char* sql :
             {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL",
              "CREATE TABLE mutations (seq INTEGER PRIMARY KEY AUTOINCREMENT, local_id TEXT "
              "NOT NULL UNIQUE, record TEXT NOT NULL, status TEXT NOT NULL, error_message "
              "TEXT, send_started_at INTEGER)"})
            sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO mutations (local_id, record, status, error_message, send_started_at) "
                           "VALUES (?, ?, ?, ?, ?)",
                           -1, &m_insert, nullptr);
    }
    ~BareInserts() {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    // Milliseconds for `count` inserts starting at write number `first`.
    double insert(int first, int count) {
        std::vector<std::pair<QByteArray, QByteArray>> rows;
        for (int i = first; i < first + count; ++i) {
            const QueuedMutation m =
                QueuedMutation::fromDescriptor(write(i), QStringLiteral("offline-mut-%1-bare").arg(i),
                                               newIdempotencyKey(), QDateTime::currentDateTimeUtc());
            rows.emplace_back(m.localId.toUtf8(), QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact));
        }
        QElapsedTimer timer;
        timer.start();
        for (const auto& [id, record] : rows) {
            sqlite3_bind_text(m_insert, 1, id.constData(), int(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_insert, 2, record.constData(), int(record.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_insert, 3, "PENDING", -1, SQLITE_STATIC);
            sqlite3_bind_null(m_insert, 4);
            sqlite3_bind_int64(m_insert, 5, QDateTime::currentMSecsSinceEpoch());
            if (sqlite3_step(m_insert) != SQLITE_DONE)
                note(QStringLiteral("a bare insert failed"));
            sqlite3_reset(m_insert);
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

void fill(MutationQueue& queue, int from, int count) {
    for (int i = from; i < from + count; ++i)
        QCoro::waitFor(queue.run(write(i), noAnswer));
}

struct Client {
    Client(const QString& dataDir, const QString& baseUrl) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.initialOffline = false;
        services = std::make_unique<AppServices>(options, transport, commands);
        QCoro::waitFor(services->start());
    }
    NetworkTransport transport;
    MemoryCommands commands;
    std::unique_ptr<AppServices> services;
};

QCoro::Task<> sendDirect(ApiClient* api, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const MutationDescriptor d = write(i);
        QueuedMutation m = QueuedMutation::fromDescriptor(d, QString(), newIdempotencyKey(), QDateTime());
        QCoro::Task<ApiResponse> sending = api->request(m.request());
        co_await sending;
    }
}

// The lateness of each tick of a 16 ms timer while `work` runs on the same thread.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_delays.push_back(std::max(0.0, double(now - m_last) / 1e6 - kTickMs));
            m_last = now;
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double percentile(double p) {
        if (m_delays.empty())
            return 0;
        std::sort(m_delays.begin(), m_delays.end());
        return m_delays.at(std::min(m_delays.size() - 1, size_t(p * double(m_delays.size()))));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_delays;
};

void benchReplay(const QString& program) {
    QTemporaryDir dir;
    Service service;
    if (!service.start(program, QDir(dir.path()).filePath(QStringLiteral("service.sqlite")))) {
        note(QStringLiteral("the service did not start (%1)").arg(program));
        return;
    }
    Client client(QDir(dir.path()).filePath(QStringLiteral("client")), service.baseUrl());
    QCoro::waitFor(client.services->auth().login(service.email, service.password));
    ApiClient& api = client.services->api();
    MutationQueue& queue = client.services->queue();

    QCoro::waitFor(sendDirect(&api, 0, 50)); // warm the connection and the service
    QElapsedTimer timer;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        QCoro::waitFor(sendDirect(&api, 100000 + round * kReplay, kReplay));
        const double directMs = double(timer.nsecsElapsed()) / 1e6;

        fill(queue, 200000 + round * kReplay, kReplay);
        timer.restart();
        const ReplayCounts counts = QCoro::waitFor(queue.processQueue(api));
        const double replayMs = double(timer.nsecsElapsed()) / 1e6;
        if (counts.success != kReplay)
            note(QStringLiteral("replay sent %1 of %2").arg(counts.success).arg(kReplay));
        note(QStringLiteral("%1 writes: %2 ms sent directly, %3 ms replayed")
                 .arg(kReplay)
                 .arg(directMs)
                 .arg(replayMs));
        ratios.push_back(directMs / replayMs);
    }
    print("queue.replay_1000.ratio_vs_direct", median(ratios));

    fill(queue, 20000, kStallReplay);
    StallMeter meter;
    meter.start();
    timer.restart();
    const ReplayCounts longRun = QCoro::waitFor(queue.processQueue(api));
    meter.stop();
    note(QStringLiteral("%1 writes replayed in %2 ms; longest tick delay %3 ms")
             .arg(kStallReplay)
             .arg(double(timer.nsecsElapsed()) / 1e6)
             .arg(meter.percentile(1.0)));
    if (longRun.success != kStallReplay)
        note(QStringLiteral("long replay sent %1 of %2").arg(longRun.success).arg(kStallReplay));
    print("ui.stall_during_replay_10k.p99_ms", meter.percentile(0.99));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    {
        // In the same folder, alternating with the queue's own enqueues.
        MutationQueue queue(QDir(dir.path()).filePath(QStringLiteral("ratio-queue.sqlite")), nullptr);
        BareInserts bare(QDir(dir.path()).filePath(QStringLiteral("bare.sqlite")));
        fill(queue, 900000, 20);
        bare.insert(900000, 20);
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            const double queueMs = enqueueCost(queue, 500000 + round * kSample, kSample).meanMs * kSample;
            const double bareMs = bare.insert(500000 + round * kSample, kSample);
            note(QStringLiteral("%1 durable enqueues: %2 ms by the queue, %3 ms by a bare SQLite loop")
                     .arg(kSample)
                     .arg(queueMs)
                     .arg(bareMs));
            ratios.push_back(bareMs / queueMs);
        }
        print("queue.enqueue.ratio_vs_sqlite", median(ratios));
    }
    {
        MutationQueue queue(QDir(dir.path()).filePath(QStringLiteral("zentrova-queue.sqlite")), nullptr);
        const EnqueueCost first = enqueueCost(queue, 0, kSample);
        print("queue.enqueue.per_s", 1000.0 / first.meanMs);
        fill(queue, kSample, kBacklog - kSample);
        const EnqueueCost atBacklog = enqueueCost(queue, kBacklog, kSample);
        note(QStringLiteral("enqueue median %1 ms empty, %2 ms with %3 queued")
                 .arg(first.medianMs)
                 .arg(atBacklog.medianMs)
                 .arg(kBacklog));
        print("queue.enqueue_at_5000.ratio_vs_first", atBacklog.medianMs / first.medianMs);
    }

    const QString program = serviceProgram(app.arguments());
    if (program.isEmpty()) {
        note(QStringLiteral("no service program: pass --service <path> or set ZENTROVA_SERVICE_BIN"));
        return 0;
    }
    benchReplay(program);
    return 0;
}
