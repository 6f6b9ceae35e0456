// The readers of the service's records: member texts, and lists read as the substitute service sends them.
#include "core/app_services.h"
#include "core/records/fields.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "support/await_task.h"
#include "support/live_services.h"
#include "support/service_process.h"

#include <QJsonArray>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::LiveServices;
using zentrova::test::ServiceProcess;

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void textOf_data();
    void textOf();
    void subjectListKeepsTheServiceNames();
};

void TestRecords::textOf_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QJsonValue("JSS 1") << "JSS 1";
    // Registration, staff and phone numbers sent as numbers keep every digit.
    QTest::newRow("eight digits") << QJsonValue(20231234.0) << "20231234";
    QTest::newRow("phone number") << QJsonValue(8031234567.0) << "8031234567";
    QTest::newRow("largest exact whole") << QJsonValue(9007199254740992.0) << "9007199254740992";
    QTest::newRow("negative") << QJsonValue(-42.0) << "-42";
    QTest::newRow("fraction") << QJsonValue(67.25) << "67.25";
    QTest::newRow("beyond exact wholes") << QJsonValue(1e20) << "1e+20";
    QTest::newRow("true") << QJsonValue(true) << "";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << "";
}

void TestRecords::textOf() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    const QJsonObject record{{"v", value}};
    QCOMPARE(records::textOf(record, "v"), text);
    QCOMPARE(records::textOf(QJsonValue(record), "v"), text);
    QCOMPARE(records::textOf(record, "missing"), QString());
    QCOMPARE(records::textOf(QJsonValue("not an object"), "v"), QString());
}

void TestRecords::subjectListKeepsTheServiceNames() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const test::DemoAccount director = service.account("director");
    const QString token = service.login(director);
    QVERIFY(!token.isEmpty());
    const ApiRequest request = requests::subjects();
    const test::ServiceReply raw = service.call(
        "GET", request.path + QLatin1Char('?') + request.queryString(), QJsonValue::Undefined, token);
    QCOMPARE(raw.status, 200);
    const QJsonValue named = raw.object().value(QLatin1String("subjects"));
    const QJsonArray sent = named.isArray() ? named.toArray() : raw.data().toArray();
    QVERIFY(!sent.isEmpty());

    LiveServices client(service.baseUrl());
    QVERIFY(client.signIn(director));
    const records::Fetched<QList<SubjectRecord>> read = awaitTask(lists::subjects(&client.services().api()));
    QCOMPARE(read.value.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QJsonObject s = sent[i].toObject();
        const SubjectRecord& r = read.value[i];
        QCOMPARE(r.id, s.value(QLatin1String("_id")).toString());
        QVERIFY(!r.name.isEmpty());
        QCOMPARE(r.name, s.value(QLatin1String("subjectName")).toString());
        QCOMPARE(r.code, s.value(QLatin1String("subjectCode")).toString());
        QCOMPARE(r.section,
                 s.value(QLatin1String("section")).toObject().value(QLatin1String("name")).toString());
    }
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
