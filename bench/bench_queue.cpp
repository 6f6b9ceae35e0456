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
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zentrova;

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
    timer.start();
    QCoro::waitFor(sendDirect(&api, 100, kReplay));
    const double directMs = double(timer.nsecsElapsed()) / 1e6;

    fill(queue, 10000, kReplay);
    timer.restart();
    const ReplayCounts counts = QCoro::waitFor(queue.processQueue(api));
    const double replayMs = double(timer.nsecsElapsed()) / 1e6;
    if (counts.success != kReplay)
        note(QStringLiteral("replay sent %1 of %2").arg(counts.success).arg(kReplay));
    note(QStringLiteral("%1 writes: %2 ms sent directly, %3 ms replayed")
             .arg(kReplay)
             .arg(directMs)
             .arg(replayMs));
    print("queue.replay_1000.ratio_vs_direct", directMs / replayMs);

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
