// The substitute service's audit trail and campuses: every applied write leaves one activity entry (a
// refusal or a replayed Idempotency-Key none), the log filters and pages on the service, and branches page,
// search, keep their code and their one main campus.
#include "support/service_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using zentrova::test::RequestHeaders;
using zentrova::test::ServiceProcess;
using zentrova::test::ServiceReply;

namespace {

QString str(const QJsonValue& value, const char* key) {
    return value.toObject().value(QLatin1String(key)).toString();
}

} // namespace

class TestServiceAudit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(service_.start({"--seed", "demo"}));
        director_ = service_.login(service_.account("director"));
        teacher_ = service_.login(service_.account("teacher"));
        admin_ = service_.login(service_.account("admin-officer"));
        QVERIFY(!director_.isEmpty() && !teacher_.isEmpty() && !admin_.isEmpty());
    }

    void appliedWritesAreRecordedOnce() {
        const auto calendarEntries = [this] {
            return service_.call("GET", "/activity-logs/school?module=calendar&limit=100", {}, director_)
                .data();
        };
        const int before = calendarEntries().toObject().value("totalActivities").toInt();
        const RequestHeaders key{{"Idempotency-Key", "audit-once-1"}};
        const QJsonObject event{{"title", "Audit day"}, {"category", "event"}, {"startDate", "2027-02-01"}};
        QCOMPARE(service_.call("POST", "/calendar", event, admin_, key).status, 201);
        QCOMPARE(service_.call("POST", "/calendar", event, admin_, key).status, 201); // replayed, not applied
        QCOMPARE(service_.call("POST", "/calendar", QJsonObject{{"title", ""}}, admin_).status, 400);

        const QJsonObject page = calendarEntries().toObject();
        QCOMPARE(page.value("totalActivities").toInt(), before + 1);
        const QJsonObject newest = page.value("activities").toArray().first().toObject();
        QCOMPARE(newest.value("module").toString(), QString("calendar"));
        QCOMPARE(newest.value("action").toString(), QString("CREATE"));
        QCOMPARE(newest.value("status").toString(), QString("success"));
        QVERIFY(!newest.value("details").toString().isEmpty());
        const QJsonObject user = newest.value("userId").toObject();
        QCOMPARE(user.value("staffType").toString(), QString("admin-officer"));
        QVERIFY(!user.value("firstName").toString().isEmpty() && !user.value("surname").toString().isEmpty());
    }

    void moduleAndActionFollowThePath_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("action");
        QTest::newRow("issue") << "inventory"
                               << "ISSUE";
        QTest::newRow("restock") << "inventory"
                                 << "RESTOCK";
        QTest::newRow("set main") << "branch"
                                  << "SET_MAIN";
    }
    void moduleAndActionFollowThePath() {
        QFETCH(QString, module);
        QFETCH(QString, action);
        if (!prepared_) {
            prepared_ = true;
            const QJsonObject item =
                service_
                    .call("POST", "/inventory", QJsonObject{{"itemName", "Chalk"}, {"quantity", 10}}, admin_)
                    .data()
                    .toObject();
            const QString id = str(item, "_id");
            QCOMPARE(service_
                         .call("PATCH", "/inventory/" + id + "/issue",
                               QJsonObject{{"quantity", 2}, {"issuedTo", "JSS 1"}}, admin_)
                         .status,
                     200);
            QCOMPARE(service_
                         .call("PATCH", "/inventory/" + id + "/restock", QJsonObject{{"addedQuantity", 2.5}},
                               admin_)
                         .status,
                     200);
            const QJsonArray branches =
                service_.call("GET", "/branches?limit=3", {}, director_).data().toArray();
            QCOMPARE(service_
                         .call("PATCH", "/branches/" + str(branches.at(1), "_id") + "/set-main",
                               QJsonObject{}, director_)
                         .status,
                     200);
            QCOMPARE(service_
                         .call("PATCH", "/branches/" + str(branches.at(0), "_id") + "/set-main",
                               QJsonObject{}, director_)
                         .status,
                     200);
        }
        const QJsonArray entries =
            service_.call("GET", "/activity-logs/school?limit=10&module=" + module, {}, director_)
                .data()
                .toObject()
                .value("activities")
                .toArray();
        bool found = false;
        for (const QJsonValue& entry : entries)
            found = found || str(entry, "action") == action;
        QVERIFY2(found, qPrintable(action));
    }

    void logFiltersAndPages() {
        const auto page = [this](const QString& query) {
            return service_.call("GET", "/activity-logs/school?" + query, {}, director_).data().toObject();
        };
        const QJsonObject all = page("page=1&limit=10");
        const int total = all.value("totalActivities").toInt();
        QVERIFY(total > 10);
        QCOMPARE(all.value("activities").toArray().size(), 10);
        const QJsonArray last =
            page(QString("page=%1&limit=10").arg((total + 9) / 10)).value("activities").toArray();
        QCOMPARE(last.size(), total % 10 == 0 ? 10 : total % 10);

        const QJsonObject failed = page("page=1&limit=100&status=failed");
        QVERIFY(failed.value("totalActivities").toInt() > 0);
        for (const QJsonValue& entry : failed.value("activities").toArray())
            QCOMPARE(str(entry, "status"), QString("failed"));
        const QJsonObject fees = page("page=1&limit=100&module=FEES");
        QVERIFY(fees.value("totalActivities").toInt() > 0);
        QString previous = "9999";
        for (const QJsonValue& entry : fees.value("activities").toArray()) {
            QCOMPARE(str(entry, "module"), QString("fees"));
            QVERIFY(str(entry, "createdAt") <= previous); // newest first
            previous = str(entry, "createdAt");
        }
        QCOMPARE(service_.call("GET", "/activity-logs/school", {}, teacher_).status, 403);
    }

    void branchesPageAndSearch() {
        const ServiceReply first = service_.call("GET", "/branches?page=1&limit=9", {}, director_);
        QCOMPARE(first.status, 200);
        const int total = first.object().value("pagination").toObject().value("totalItems").toInt();
        QVERIFY(total > 9);
        QCOMPARE(first.data().toArray().size(), 9);
        const QJsonArray second =
            service_.call("GET", "/branches?page=2&limit=9", {}, director_).data().toArray();
        QCOMPARE(second.size(), total - 9);

        const ServiceReply found = service_.call("GET", "/branches?page=1&limit=9&q=abuja", {}, director_);
        QCOMPARE(found.object().value("pagination").toObject().value("totalItems").toInt(), 1);
        QCOMPARE(str(found.data().toArray().first(), "branchCode"), QString("ZA-ABJ"));
        // A head who left keeps only the id; a present one comes with names.
        bool idOnly = false, named = false;
        for (const QJsonValue& b : first.data().toArray() + second) {
            const QJsonValue manager = b.toObject().value("branchManager");
            idOnly = idOnly || manager.isString();
            named = named || !str(manager, "lastName").isEmpty();
        }
        QVERIFY(idOnly && named);
    }

    void branchRules() {
        const ServiceReply made = service_.call(
            "POST", "/branches", QJsonObject{{"branchName", "Uyo Campus"}, {"city", " Uyo "}}, director_);
        QCOMPARE(made.status, 201);
        const QJsonObject branch = made.data().toObject();
        QVERIFY(!str(branch, "branchCode").isEmpty()); // generated
        QCOMPARE(str(branch, "city"), QString("Uyo"));
        QVERIFY(!branch.value("isMainBranch").toBool());
        const QString id = str(branch, "_id");

        QCOMPARE(service_
                     .call("POST", "/branches", QJsonObject{{"branchName", "Copy"}, {"branchCode", "za-hq"}},
                           director_)
                     .status,
                 409);
        QCOMPARE(
            service_
                .call("POST", "/branches", QJsonObject{{"branchName", "X"}, {"email", "not-mail"}}, director_)
                .status,
            400);
        QCOMPARE(service_
                     .call("PUT", "/branches/" + id,
                           QJsonObject{{"branchName", "Uyo"}, {"branchCode", "NEW"}}, director_)
                     .status,
                 400);
        QCOMPARE(service_.call("POST", "/branches", QJsonObject{{"branchName", "Nope"}}, admin_).status, 403);

        QCOMPARE(service_.call("PATCH", "/branches/" + id + "/set-main", QJsonObject{}, director_).status,
                 200);
        int mains = 0;
        for (const QJsonValue& b : service_.call("GET", "/branches", {}, director_).data().toArray()) {
            if (b.toObject().value("isMainBranch").toBool()) {
                ++mains;
                QCOMPARE(str(b, "_id"), id);
            }
        }
        QCOMPARE(mains, 1);
        QCOMPARE(service_.call("DELETE", "/branches/" + id, {}, director_).status, 409); // the main campus
    }

private:
    ServiceProcess service_;
    QString director_, teacher_, admin_;
    bool prepared_ = false;
};

QTEST_GUILESS_MAIN(TestServiceAudit)
#include "test_service_audit.moc"
