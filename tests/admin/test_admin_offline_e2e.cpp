// Offline from end to end: a stock issue and a calendar event made while the service is down stay in the
// queue across a restart of the program and, once the service is back, are each applied once, in the
// order they were made; the activity log then lists both.
#include "admin/activity_model.h"
#include "admin/calendar_model.h"
#include "admin/inventory_model.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "host/network_transport.h"
#include "support/await_task.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/service_process.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

namespace {

// One run of the program: its services on a data folder, through the real HTTP transport.
struct Program {
    Program(const QString& dataDir, const QString& baseUrl) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.apiTimeoutMs = 3000;
        options.initialOffline = false;
        options.networkStatus = &network;
        options.syncTimings.probeTimeoutMs = 2000;
        services = std::make_unique<AppServices>(options, transport, commands);
        awaitTask(services->start());
    }
    NetworkTransport transport;
    zentrova::test::FakeHostCommands commands;
    zentrova::test::FakeNetworkStatus network;
    std::unique_ptr<AppServices> services;
};

} // namespace

class TestAdminOfflineE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void issueAndEventMadeOfflineAreAppliedOnceInOrder() {
        ServiceProcess service;
        QVERIFY(service.start({"--seed", "demo"}));
        const int port = service.port();
        const zentrova::test::DemoAccount account = service.account("admin-officer");
        QTemporaryDir dataDir;
        InventoryItem item;
        const QString title = QStringLiteral("Offline PTA meeting");
        {
            Program program(dataDir.path(), service.baseUrl());
            awaitTask(program.services->auth().login(account.email, account.password));
            InventoryModel inventory(*program.services);
            awaitTask(inventory.load());
            for (const InventoryItem& i : inventory.state().items.items)
                if (item.id.isEmpty() && i.quantity >= 5)
                    item = i;
            QVERIFY(!item.id.isEmpty());
            CalendarModel calendar(*program.services);
            awaitTask(calendar.load());

            service.stop();
            inventory.open(InventoryModel::Dialog::Issue, item.id);
            inventory.setMoveForm({"2", "JSS 2 Gold", "made offline"});
            QVERIFY(awaitTask(inventory.submit()));
            QCOMPARE(inventory.state().result,
                     QString("Items issued on this computer. It will sync when you are back online."));
            calendar.openAdd();
            calendar.setForm({title, "meeting", "2027-03-06", "", "Hall"});
            QVERIFY(awaitTask(calendar.save()));
            QCOMPARE(program.services->queue().getPendingCount(), 2);
        } // the program ends with both writes queued

        QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
        Program program(dataDir.path(), service.baseUrl());
        QCOMPARE(program.services->queue().getPendingCount(), 2); // kept on disk
        awaitTask(program.services->auth().login(account.email, account.password));
        for (int round = 0; round < 5 && program.services->queue().getPendingCount() > 0; ++round)
            awaitTask(program.services->queue().processQueue(program.services->api()));
        QCOMPARE(program.services->queue().getPendingCount(), 0);

        // Each sent once, the issue first.
        QStringList writes;
        for (const QJsonValue& r : service.requests()) {
            const QString method = r["method"].toString();
            if (method != "GET" && !r["path"].toString().contains("/staff/"))
                writes << method + ' ' + r["path"].toString();
        }
        QCOMPARE(writes,
                 (QStringList{"PATCH /api/v1/inventory/" + item.id + "/issue", "POST /api/v1/calendar"}));

        const QString token = service.login(account);
        const QJsonArray items = service.call("GET", "/inventory?limit=500", {}, token).data().toArray();
        for (const QJsonValue& i : items)
            if (i["_id"].toString() == item.id)
                QCOMPARE(i["quantity"].toDouble(), item.quantity - 2);
        int events = 0;
        for (const QJsonValue& e : service.call("GET", "/calendar", {}, token).data().toArray())
            events += e["title"].toString() == title;
        QCOMPARE(events, 1);

        ActivityModel log(*program.services);
        awaitTask(log.load());
        const QList<Activity>& entries = log.state().activities.items;
        QVERIFY(entries.size() >= 2);
        QCOMPARE(entries.at(0).module + ' ' + entries.at(0).action, QString("calendar CREATE"));
        QCOMPARE(entries.at(1).module + ' ' + entries.at(1).action, QString("inventory ISSUE"));
        QCOMPARE(entries.at(1).staffType, QString("admin-officer"));
    }
};

QTEST_MAIN(TestAdminOfflineE2e)
#include "test_admin_offline_e2e.moc"
