// The activity log: badges, the user line, grouping by local day, the search on the loaded page, the
// filters sent to the substitute service (module `fees` from page 1; "All Modules" sends none), and the
// screen with its PNG.
#include "admin/activity_model.h"
#include "admin/activity_screen.h"
#include "core/app_services.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/golden.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

class TestActivity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void badges_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("label");
        QTest::newRow("settings") << "school_settings"
                                  << "Settings";
        QTest::newRow("case ignored") << "EXAM"
                                      << "Results";
        QTest::newRow("finance") << "school_fees_payment"
                                 << "Finance";
        QTest::newRow("auth") << "auth"
                              << "Authentication";
        QTest::newRow("unknown") << "branch_transfer"
                                 << "branch transfer";
    }
    void badges() {
        QFETCH(QString, module);
        QFETCH(QString, label);
        QCOMPARE(activity::badgeOf(module).label, label);
    }

    void usersAndDays() {
        const Activity idOnly = Activity::fromJson(
            {{"_id", "a1"}, {"userId", "64f0c2"}, {"createdAt", "2027-01-04T09:00:00.000Z"}});
        QCOMPARE(activity::userText(idOnly), QString("Staff"));
        const Activity named = Activity::fromJson(
            {{"_id", "a2"},
             {"action", "CREATE"},
             {"details", "Payment recorded."},
             {"userId", QJsonObject{{"firstName", "Ada"}, {"surname", "Obi"}, {"staffType", "director"}}},
             {"createdAt", "2027-01-03T22:30:00.000Z"}});
        QCOMPARE(activity::userText(named), QString("Ada Obi (director)"));
        Activity older = named;
        older.id = "a3";
        older.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
        // Local days (the tests run in UTC), in the order of their first entry.
        const QList<activity::Group> groups =
            activity::byDay({idOnly, named, older, named}, QDate(2027, 1, 4));
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).title, QString("Today"));
        QCOMPARE(groups.at(1).title, QString("Yesterday"));
        QCOMPARE(groups.at(1).entries.size(), 2);
        QCOMPARE(groups.at(2).title, QString("Mon Jan 05 2026"));
        // The search keeps details, action or surname matches of the page.
        QCOMPARE(activity::searched({idOnly, named}, "OBI").size(), 1);
        QCOMPARE(activity::searched({idOnly, named}, "payment").size(), 1);
        QCOMPARE(activity::searched({idOnly, named}, "").size(), 2);
    }

    void filtersGoToTheService() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service, "director");
        QVERIFY(client);
        QWidget window;
        window.resize(1280, 1000);
        auto* screen = new ActivityScreen(client->services(), "activity_log", &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ActivityModel& model = screen->model();
        QTRY_VERIFY(!model.state().activities.loading);
        QVERIFY(model.state().total > 10);
        QCOMPARE(model.state().activities.items.size(), 10);
        model.setPage(2);
        QTRY_VERIFY(!model.state().activities.loading);
        QCOMPARE(model.state().page, 2);

        service.resetRequests();
        const int fees = screen->moduleFilter()->findData("fees");
        QVERIFY(fees > 0);
        screen->moduleFilter()->setCurrentIndex(fees);
        emit screen->moduleFilter()->activated(fees);
        QTRY_VERIFY(!model.state().activities.loading);
        QJsonArray sent = service.requestsTo("GET", "/api/v1/activity-logs/school");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.last().toObject().value("queryString").toString(),
                 QString("page=1&limit=10&module=fees"));
        for (const Activity& a : model.state().activities.items)
            QCOMPARE(a.module, QString("fees"));

        const qint64 total = model.state().total;
        screen->search()->setText("payment");
        QCOMPARE(screen->count()->text(),
                 QString("%1 Recorded Activities").arg(total)); // the search is local
        QCOMPARE(service.requestsTo("GET", "/api/v1/activity-logs/school").size(), 1);
        screen->search()->clear();
        zentrova::test::settle();
        QVERIFY(!screen->groups()->findChildren<QWidget*>("activityGroup").isEmpty());
        QDir().mkpath(ZENTROVA_TEST_OUTPUT "/admin");
        zentrova::test::settle();
        zentrova::test::saveIn(window, QStringLiteral("admin"),
                               "activity-log"); // grouped by days counted back from today

        emit screen->moduleFilter()->activated(0); // All Modules
        QTRY_VERIFY(!model.state().activities.loading);
        sent = service.requestsTo("GET", "/api/v1/activity-logs/school");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().toObject().value("queryString").toString(), QString("page=1&limit=10"));
    }
};

QTEST_MAIN(TestActivity)
#include "test_activity.moc"
