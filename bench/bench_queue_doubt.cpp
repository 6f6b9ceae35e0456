// Resuming after the program stopped in the middle of a replay: 100 writes in doubt, each checked by its
// read-back probe before anything is sent again. Writes whose probes read the same list share one read.
// The replay first waits until the earlier sends can no longer land (the client's time-out after they
// began); the figure counts from the moment that wait ends.
// Prints "name value" lines; needs the substitute service (see bench_queue.cpp for how it is found).
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "host/network_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <qcoro/qcoronetworkreply.h>

#include <cstdio>
#include <memory>

using namespace zentrova;

using bench::MemoryCommands;
using bench::print;
using bench::Service;
using bench::serviceProgram;

namespace {

// Measures how a restarted client settles writes whose answers were lost. A first client sends 100
// creates one after another; the service applies them, but the queue is handed a timeout, so they
// are stored in doubt in the data folder. That client is destroyed and a second one opens the same
// folder. Only the second client's processQueue is timed, and the service's request log then tells
// how many list reads the probes cost. The log has to be reset between the second login and the
// replay, or earlier reads would be counted too.
constexpr int kWrites = 100;

void note(const QString& text) {
    std::fprintf(stderr, "bench_queue_doubt: %s\n", qPrintable(text));
}

// The transport and the commands are declared before the services, so they are built first and
// destroyed last; the services work through them and must not outlive them.
struct Client {
    Client(const QString& dataDir, const QString& baseUrl) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.initialOffline = false;
        services = std::make_unique<AppServices>(options, transport, commands);
        // Blocks until the start has finished, so a constructed Client is ready for login.
        QCoro::waitFor(services->start());
    }
    NetworkTransport transport;
    MemoryCommands commands;
    std::unique_ptr<AppServices> services;
};

// Half sections, half subjects of one of them: two list endpoints.
MutationDescriptor write(int i) {
    MutationDescriptor d;
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    // Even numbers give 50 sections and odd ones 50 subjects. The subjects name "Bench Section 0",
    // which write(0) creates, so number 0 has to be sent first.
    if (i % 2 == 0) {
        d.path = QStringLiteral("/section/create");
        d.payload = QJsonObject{{QStringLiteral("name"), QStringLiteral("Bench Section %1").arg(i)}};
    } else {
        d.path = QStringLiteral("/subject");
        d.payload = QJsonObject{{QStringLiteral("subjectName"), QStringLiteral("Bench Subject %1").arg(i)},
                                {QStringLiteral("section"), QStringLiteral("Bench Section 0")}};
    }
    return d;
}

// The service applies the write; the answer is then treated as lost, so the write is stored in doubt.
QCoro::Task<ApiResponse> appliedThenLost(ApiClient* api, MutationDescriptor d) {
    // The descriptor is taken by value, so this coroutine keeps its own copy while it is
    // suspended; a reference could dangle by then.
    ApiRequest request(d.method, d.path);
    request.withPayload(d.payload);
    QCoro::Task<ApiResponse> sending = api->request(request);
    // The answer is dropped on purpose. If the request itself fails, its own exception leaves from
    // here and the timeout below is not thrown.
    co_await sending;
    // No timeout really passes: the error only has the shape of one, which leaves the sender
    // unable to tell whether the write arrived.
    throw ApiError(QStringLiteral("Request timed out after 1 ms"), QStringLiteral("ECONNABORTED"));
}

int listReads(const QString& rootUrl) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(rootUrl + QStringLiteral("/__test/requests"))));
    QCoro::waitFor(qCoro(reply).waitForFinished());
    // A body that is not the expected JSON turns into an empty array, so the count is then 0.
    const QJsonArray log =
        QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("data")).toArray();
    reply->deleteLater();
    int reads = 0;
    for (const QJsonValue& r : log) {
        const QString path = r[QLatin1String("path")].toString();
        // The method has to be checked as well as the path: a subject is created by POST to the
        // same path that lists subjects. "/section/create" does not match the ending. One read per
        // list would give 2, one per probe 100.
        reads += r[QLatin1String("method")].toString() == QLatin1String("GET") &&
                 (path.endsWith(QLatin1String("/section")) || path.endsWith(QLatin1String("/subject")));
    }
    return reads;
}

void resetLog(const QString& rootUrl) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply =
        network.post(QNetworkRequest(QUrl(rootUrl + QStringLiteral("/__test/requests/reset"))), QByteArray());
    QCoro::waitFor(qCoro(reply).waitForFinished());
    reply->deleteLater();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program = serviceProgram(app.arguments());
    if (program.isEmpty()) {
        note(QStringLiteral("no service program: pass --service <path> or set ZENTROVA_SERVICE_BIN"));
        return 0;
    }
    QTemporaryDir dir;
    Service service;
    if (!service.start(program, QDir(dir.path()).filePath(QStringLiteral("service.sqlite")),
                       {QStringLiteral("--test-hooks")})) {
        note(QStringLiteral("the service did not start (%1)").arg(program));
        return 1;
    }
    const QString clientDir = QDir(dir.path()).filePath(QStringLiteral("client"));
    {
        Client client(clientDir, service.baseUrl());
        QCoro::waitFor(client.services->auth().login(service.email, service.password));
        ApiClient* api = &client.services->api();
        for (int i = 0; i < kWrites; ++i) {
            const MutationDescriptor d = write(i);
            const RunResult queued = QCoro::waitFor(
                client.services->queue().run(d, [api, d](QString) { return appliedThenLost(api, d); }));
            if (!queued.pending)
                note(QStringLiteral("write %1 was not queued").arg(i));
        }
    }

    // The next start: the same folder, the same session.
    Client client(clientDir, service.baseUrl());
    QCoro::waitFor(client.services->auth().login(service.email, service.password));
    MutationQueue& queue = client.services->queue();
    int inDoubt = 0;
    for (const QueuedMutation& m : queue.state().mutations)
        inDoubt += m.inDoubt;
    resetLog(service.rootUrl);

    QElapsedTimer timer;
    timer.start();
    double waitedMs = 0;
    QObject::connect(&queue, &MutationQueue::waitEnded, &queue, [&] {
        waitedMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
    });
    const ReplayCounts counts = QCoro::waitFor(queue.processQueue(client.services->api()));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    note(QStringLiteral("waited %1 ms for the earlier sends").arg(waitedMs));
    const int reads = listReads(service.rootUrl);
    note(QStringLiteral("%1 in doubt, %2 found applied, %3 left, %4 list reads")
             .arg(inDoubt)
             .arg(counts.success)
             .arg(queue.state().mutations.size())
             .arg(reads));
    print("queue.resume_in_doubt_100.ms", ms);
    print("queue.resume_in_doubt_100.list_reads", reads);
    return 0;
}
