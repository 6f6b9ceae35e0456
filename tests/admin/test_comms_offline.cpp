// A notice and a ticket reply made while the service is down survive a restart of the program and are
// applied once each, in the order they were made, when the service is back.
#include "admin/complaint_model.h"
#include "admin/notification_model.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/connectivity_monitor.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "host/network_transport.h"
#include "support/await_task.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

class TestCommsOffline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void noticeAndReplyAppliedOnceInOrder() {
        ServiceProcess service;
        QVERIFY(service.start({"--seed", "demo"}));
        const int port = service.port();
        const QTemporaryDir dataDir;
        NetworkTransport transport;
        zentrova::test::FakeHostCommands commands;
        zentrova::test::FakeNetworkStatus network;
        const auto open = [&] {
            AppServicesOptions options;
            options.baseUrl = service.baseUrl();
            options.dataDir = dataDir.path();
            options.initialOffline = false;
            options.networkStatus = &network;
            options.syncTimings.probeTimeoutMs = 2000;
            auto services = std::make_unique<AppServices>(options, transport, commands);
            awaitTask(services->start());
            return services;
        };
        auto services = open();
        const zentrova::test::DemoAccount account = service.account("principal");
        awaitTask(services->auth().login(account.email, account.password));

        QString ticketId;
        {
            NotificationModel board(*services);
            awaitTask(board.load());
            ComplaintModel desk(*services);
            awaitTask(desk.load());
            QVERIFY(!desk.state().complaints.items.isEmpty());
            ticketId = desk.state().complaints.items.first().id;
            const int replies = int(desk.state().complaints.items.first().replies.size());

            service.stop();
            board.openPublish();
            board.setPublishForm({"school-to-teachers", {}, "Offline staff briefing", "Hall, 7:30.", {}});
            QVERIFY(awaitTask(board.submitPublish()));
            desk.openThread(ticketId);
            desk.openReply();
            desk.setReply("Offline answer");
            QVERIFY(awaitTask(desk.submitReply()));
            QCOMPARE(int(desk.state().thread->replies.size()), replies + 1);
        }
        QCOMPARE(services->queue().state().mutations.size(), 2);

        // The program ends and starts again on the same data; then the service is back.
        services.reset();
        services = open();
        const QList<QueuedMutation> queued = services->queue().state().mutations;
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued.at(0).path, QString("/notification"));
        QCOMPARE(queued.at(1).path, QString("/complain/school/" + ticketId + "/reply"));
        QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
        service.resetRequests();
        awaitTask(services->monitor().check());
        for (int round = 0; round < 3 && services->queue().getPendingCount() > 0; ++round)
            awaitTask(services->queue().processQueue(services->api()));
        QVERIFY(services->queue().state().mutations.isEmpty());
        awaitTask(services->queue().processQueue(services->api())); // nothing left to send again

        QStringList writes;
        for (const QJsonValue& r : service.requests()) {
            const QString method = r.toObject().value("method").toString();
            if (method != QLatin1String("GET"))
                writes << method + u' ' + r.toObject().value("path").toString();
        }
        writes.removeAll("POST /api/v1/staff/refresh-access-token");
        QCOMPARE(writes, (QStringList{"POST /api/v1/notification",
                                      "POST /api/v1/complain/school/" + ticketId + "/reply"}));

        const QString token = service.login(account);
        int briefings = 0;
        for (const QJsonValue& n : service.call("GET", "/notification?limit=100", {}, token)
                                       .object()
                                       .value("notifications")
                                       .toArray())
            briefings += n.toObject().value("header").toString() == QLatin1String("Offline staff briefing");
        QCOMPARE(briefings, 1);
        int answers = 0;
        for (const QJsonValue& c : service.call("GET", "/complain/school", {}, token).data().toArray()) {
            if (c.toObject().value("_id").toString() != ticketId)
                continue;
            for (const QJsonValue& r : c.toObject().value("replies").toArray())
                answers += r.toObject().value("message").toString() == QLatin1String("Offline answer");
        }
        QCOMPARE(answers, 1);
    }
};

QTEST_MAIN(TestCommsOffline)
#include "test_comms_offline.moc"
