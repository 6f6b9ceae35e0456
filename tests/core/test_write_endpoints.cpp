// The endpoint table: every write is found again from the method and path it is sent (or stored) with, so a
// write loaded from disk gets the probe and resend rule it was made with.
#include "core/queued_mutation.h"
#include "core/write_probes.h"
#include "core/writes/endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace zentrova;
using namespace zentrova::writes;

Q_DECLARE_METATYPE(zentrova::writes::Write)

namespace {

// Carries the natural key of every create the table knows.
QJsonObject sampleBody() {
    return QJsonDocument::fromJson(R"({
        "session": "2031/2032", "term": "1st", "name": "Primary", "sectionId": "s1", "code": "JSS 1",
        "classes": [{"section": "Junior", "code": "JSS 2", "subclass": "A"}],
        "subjectName": "Physics", "section": "Senior", "subjects": [{"subjectName": "Chemistry"}],
        "classCode": "JSS 1", "registrationNumber": "REG/1", "firstName": "Ada", "lastName": "Obi",
        "email": "ada@school.ng", "staffArray": [{"email": "tunde@school.ng"}]})")
        .object();
}

int bracesOf(const Endpoint& e) {
    return int(QString::fromLatin1(e.pattern).count(QLatin1Char('{')));
}

} // namespace

class TestWriteEndpoints : public QObject {
    Q_OBJECT
private slots:
    void foundAgain_data();
    void foundAgain();
    void unknownWrites();
};

void TestWriteEndpoints::foundAgain_data() {
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("id");
    for (const Endpoint& e : endpoints()) {
        const QByteArray name = QByteArray(e.method) + ' ' + e.pattern;
        QTest::newRow(name.constData()) << e.write << QStringLiteral("6650f1c2a9");
        // An identifier that names a literal segment or holds path text stays one segment.
        if (bracesOf(e) > 0) {
            QTest::newRow((name + " id that looks like a path").constData())
                << e.write << QStringLiteral("a/b?c");
            QTest::newRow((name + " id that reads as a literal").constData())
                << e.write << QStringLiteral("create");
        }
    }
}

void TestWriteEndpoints::foundAgain() {
    QFETCH(Write, write);
    QFETCH(QString, id);
    const Endpoint& row = endpoint(write);
    QCOMPARE(row.write, write);
    const QStringList ids(bracesOf(row), id);

    for (const QString& query : {QString(), QStringLiteral("status=active")}) {
        const MutationDescriptor d = describe(write, sampleBody(), ids, query);
        QCOMPARE(d.method, QByteArray(row.method));
        QCOMPARE(d.feature, QString::fromLatin1(row.feature));
        QCOMPARE(d.operation, QString::fromLatin1(row.operation));
        QVERIFY2(!d.path.contains(QLatin1Char('{')), qPrintable(d.path));
        QCOMPARE(d.path.section(QLatin1Char('?'), 1), query);

        QCOMPARE(endpointFor(d.method, d.path), &row);
        QCOMPARE(endpointFor(d.method.toLower(), d.path + QLatin1Char('/')), &row);
        QCOMPARE(d.probe.has_value(), row.probe != nullptr);
        QCOMPARE(probeForWrite(d.method, d.path, d.payload), d.probe);
        QCOMPARE(d.resendHarmless, row.resendHarmless);
        QCOMPARE(resendIsHarmless(d.method, d.path), row.resendHarmless);

        // As queued, and as loaded again by a later run from a record that kept no probe.
        const QueuedMutation m =
            QueuedMutation::fromDescriptor(d, QStringLiteral("offline-mut-1-a"), QStringLiteral("k"), {});
        QCOMPARE(m.probe, d.probe);
        QJsonObject stored = m.toJson();
        stored.remove(QStringLiteral("probe"));
        const std::optional<QueuedMutation> loaded = QueuedMutation::fromJson(stored);
        QVERIFY(loaded);
        QCOMPARE(loaded->probe, d.probe);
    }
}

void TestWriteEndpoints::unknownWrites() {
    QCOMPARE(endpointFor("POST", QStringLiteral("/calendar")), nullptr);
    // Another method on a known path, and a known path with one segment too many.
    QCOMPARE(endpointFor("GET", QStringLiteral("/student/create")), nullptr);
    QCOMPARE(endpointFor("POST", QStringLiteral("/student/create/again")), nullptr);
    // A braced segment never matches an empty one.
    QCOMPARE(endpointFor("POST", QStringLiteral("/student//reset-password")), nullptr);
    QVERIFY(!probeForWrite("POST", QStringLiteral("/calendar"), sampleBody()));
    QVERIFY(resendIsHarmless("PUT", QStringLiteral("/calendar/1")));
    QVERIFY(!resendIsHarmless("POST", QStringLiteral("/calendar")));
}

QTEST_GUILESS_MAIN(TestWriteEndpoints)
#include "test_write_endpoints.moc"
