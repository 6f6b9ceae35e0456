// Read-back probes of queued writes: which writes get one, what a list answer tells about them, and how they
// are kept with the queued record.
#include "core/queued_mutation.h"
#include "core/write_probes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace zentrova;

// QTest::addColumn and QFETCH carry values through the meta-type system, so the enum is declared
// here, at global scope, before findWrite_data uses it as a column type.
Q_DECLARE_METATYPE(zentrova::ProbeFinding)

namespace {

// Parse errors are not reported: a malformed literal, or one whose top level is a list, gives an
// empty object. A typing slip in a row below therefore shows up as a failed comparison, not as a
// parse message.
QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Turns the probe's records into one JSON value that QCOMPARE can set against a data column. An
// absent probe and a probe without records both give an empty array, so probeForWrite tests
// has_value() separately.
QJsonArray records(const std::optional<WriteProbe>& probe) {
    QJsonArray out;
    if (probe) {
        for (const QJsonObject& r : probe->records)
            out.append(r);
    }
    return out;
}

} // namespace

class TestQueueProbes : public QObject {
    Q_OBJECT
private slots:
    void probeForWrite_data();
    void probeForWrite();
    void findWrite_data();
    void findWrite();
    void resendIsHarmless_data();
    void resendIsHarmless();
    void keptWithTheQueuedRecord();
};

// A row gives a write and the read expected for it. The read key is the list path, a colon and the
// parameters as compact JSON. Rows for writes without a probe leave both the key and the records
// empty.
void TestQueueProbes::probeForWrite_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<QString>("readKey"); // empty: no probe
    QTest::addColumn<QJsonArray>("records");

    // The record keeps only the identifying field, with blanks trimmed: " 2031/2032 " becomes
    // "2031/2032", and openDate is dropped.
    QTest::newRow("session") << QByteArray("POST") << "/session/create"
                             << obj(R"({"session":" 2031/2032 ","openDate":"x"})")
                             << R"(/session:{"limit":100})" << QJsonArray{obj(R"({"session":"2031/2032"})")};
    QTest::newRow("term") << QByteArray("POST") << "/term" << obj(R"({"term":"1st","session":"2031/2032"})")
                          << R"(/term:{"limit":100})"
                          << QJsonArray{obj(R"({"term":"1st","session":"2031/2032"})")};
    // The method is in lower case here and must still count as a create.
    QTest::newRow("section") << QByteArray("post") << "/section/create" << obj(R"({"name":"Primary"})")
                             << R"(/section:{"limit":100})" << QJsonArray{obj(R"({"name":"Primary"})")};
    // sectionId in the payload becomes section in the record. The missing arm name is recorded as
    // an empty subclass instead of being left out, so findWrite can tell this arm from a named one
    // of the same code.
    QTest::newRow("arm without arm name")
        << QByteArray("POST") << "/class" << obj(R"({"sectionId":"s1","code":"JSS 1"})")
        << R"(/class:{"limit":200})" << QJsonArray{obj(R"({"section":"s1","code":"JSS 1","subclass":""})")};
    // Each element of the list gives one record, in payload order. The order matters because
    // QJsonArray comparison is positional.
    QTest::newRow("bulk arms") << QByteArray("POST") << "/class/bulk"
                               << obj(R"({"classes":[{"section":"Junior","code":"JSS 2","subclass":"A"},
                                          {"section":"Junior","code":"JSS 2","subclass":"B"}]})")
                               << R"(/class:{"limit":200})"
                               << QJsonArray{obj(R"({"section":"Junior","code":"JSS 2","subclass":"A"})"),
                                             obj(R"({"section":"Junior","code":"JSS 2","subclass":"B"})")};
    // subjectCode is sent but takes no part in the record; name and section identify the subject.
    QTest::newRow("subject") << QByteArray("POST") << "/subject"
                             << obj(R"({"subjectName":"Physics","subjectCode":"PHY","section":"Senior"})")
                             << R"(/subject:{"limit":200})"
                             << QJsonArray{obj(R"({"subjectName":"Physics","section":"Senior"})")};
    // Dotted names address members of embedded records, because the list answers with class and
    // subject as objects while the write sends plain values. teacherEmail is not part of the
    // record.
    QTest::newRow("assignment") << QByteArray("POST") << "/subject-class/create"
                                << obj(R"({"classCode":"JSS 1","subjectName":"Physics","teacherEmail":"t@x",
                                           "session":"se","term":"te"})")
                                << R"(/subject-class/get:{"limit":200})"
                                << QJsonArray{obj(R"({"class.code":"JSS 1","subject.subjectName":"Physics",
                                                      "session":"se","term":"te"})")};
    // The first name goes along with the registration number, so that a number held by a different
    // student does not pass for this write.
    QTest::newRow("student") << QByteArray("POST") << "/student/create"
                             << obj(R"({"firstName":"A","registrationNumber":"REG/1"})")
                             << R"(/student:{"limit":500})"
                             << QJsonArray{obj(R"({"registrationNumber":"REG/1","firstName":"A"})")};
    // With both present the e-mail alone identifies the staff member, and staffId stays out of the
    // record.
    QTest::newRow("staff by e-mail") << QByteArray("POST") << "/staff/create"
                                     << obj(R"({"email":"a@b.ng","staffId":"S1"})")
                                     << R"(/staff:{"limit":300})" << QJsonArray{obj(R"({"email":"a@b.ng"})")};
    // An empty e-mail counts as missing, which makes staffId the key.
    QTest::newRow("staff without e-mail")
        << QByteArray("POST") << "/staff/create" << obj(R"({"email":"","staffId":"S1"})")
        << R"(/staff:{"limit":300})" << QJsonArray{obj(R"({"staffId":"S1"})")};
    QTest::newRow("fee schedule") << QByteArray("POST") << "/schoolfees/create"
                                  << obj(R"({"session":"se","term":"te","section":"sc","amount":5})")
                                  << R"(/schoolfees:{"limit":100})"
                                  << QJsonArray{obj(R"({"section":"sc","term":"te","session":"se"})")};
    QTest::newRow("no natural key: event")
        << QByteArray("POST") << "/calendar" << obj(R"({"title":"Fair"})") << QString() << QJsonArray();
    // A name made only of blanks is empty after trimming and cannot identify anything, so no probe
    // results.
    QTest::newRow("key missing") << QByteArray("POST") << "/section/create" << obj(R"({"name":"  "})")
                                 << QString() << QJsonArray();
    // The second row has no subjectName, and that drops the probe for the whole write. A probe for
    // "A" alone could report the write as applied without having looked at the other row.
    QTest::newRow("one bulk row without key")
        << QByteArray("POST") << "/subject/bulk"
        << obj(R"({"subjects":[{"subjectName":"A"},{"section":"B"}]})") << QString() << QJsonArray();
    QTest::newRow("not a create") << QByteArray("PUT") << "/subject/update/1" << obj(R"({"subjectName":"A"})")
                                  << QString() << QJsonArray();
}

void TestQueueProbes::probeForWrite() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, payload);
    QFETCH(QString, readKey);
    QFETCH(QJsonArray, records);
    // The qualification is needed because the slot of the same name hides the free function inside
    // this class.
    const std::optional<WriteProbe> probe = zentrova::probeForWrite(method, path, payload);
    QCOMPARE(probe.has_value(), !readKey.isEmpty());
    // The optional may be dereferenced only when set. Rows without a probe have had their check in
    // the comparison above.
    if (probe)
        QCOMPARE(probe->readKey(), readKey);
    // The leading :: reaches the helper in the unnamed namespace, which the fetched local variable
    // records would otherwise hide.
    QCOMPARE(::records(probe), records);
}

// Each row sends its write through probeForWrite first, so the payloads must be creates with a
// complete key. The finding then depends on the list answer alone.
void TestQueueProbes::findWrite_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<ProbeFinding>("finding");

    const QJsonObject section = obj(R"({"name":"Primary"})");
    // "primary " matches "Primary": letter case and surrounding blanks are ignored in the
    // comparison.
    QTest::newRow("in the named member, other case")
        << QByteArray("POST") << "/section/create" << section
        << obj(R"({"sections":[{"_id":"1","name":"Nursery"},{"_id":"2","name":"primary "}]})")
        << ProbeFinding::Applied;
    QTest::newRow("member inside data")
        << QByteArray("POST") << "/section/create" << section
        << obj(R"({"data":{"sections":[{"name":"Primary"}]}})") << ProbeFinding::Applied;
    QTest::newRow("absent") << QByteArray("POST") << "/section/create" << section
                            << obj(R"({"sections":[{"name":"Nursery"}]})") << ProbeFinding::NotApplied;
    // An answer without any list reads as not applied, the same as a list that lacks the record.
    QTest::newRow("no list at all") << QByteArray("POST") << "/section/create" << section
                                    << obj(R"({"message":"ok"})") << ProbeFinding::NotApplied;

    const QJsonObject arm = obj(R"({"sectionId":"s1","code":"JSS 1","subclass":"Gold"})");
    // The arms sit one level deeper, in the classes list of a group. The recorded section "s1" is
    // matched with the _id of the embedded section object.
    QTest::newRow("arm in a group, section embedded")
        << QByteArray("POST") << "/class" << arm
        << obj(R"({"data":[{"code":"JSS 1","classes":[{"code":"JSS 1","subclass":"Blue","section":{"_id":"s1"}},
                   {"code":"JSS 1","subclass":"Gold","section":{"_id":"s1","name":"Junior"}}]}]})")
        << ProbeFinding::Applied;
    // Code and arm name agree, but "s2" is not "s1". One differing field is enough to rule a
    // record out.
    QTest::newRow("same arm in another section")
        << QByteArray("POST") << "/class" << arm
        << obj(R"({"data":[{"classes":[{"code":"JSS 1","subclass":"Gold","section":{"_id":"s2"}}]}]})")
        << ProbeFinding::NotApplied;
    // The probe holds an empty subclass, which does not match "Gold". Without that field the code
    // and section would have matched, and the write would wrongly count as applied.
    QTest::newRow("level without arm name is not an arm of it")
        << QByteArray("POST") << "/class" << obj(R"({"sectionId":"s1","code":"JSS 1"})")
        << obj(R"({"data":[{"classes":[{"code":"JSS 1","subclass":"Gold","section":{"_id":"s1"}}]}]})")
        << ProbeFinding::NotApplied;
    // Two records are sought and only "A" is listed, which gives the third finding between applied
    // and not applied.
    QTest::newRow("bulk partly there") << QByteArray("POST") << "/subject/bulk"
                                       << obj(R"({"subjects":[{"subjectName":"A"},{"subjectName":"B"}]})")
                                       << obj(R"({"data":[{"subjectName":"A"}]})") << ProbeFinding::Partly;
    // class.code and subject.subjectName are followed into the embedded objects. The embedded
    // session has both an _id "se" and a member session "2031/2032"; the match must be made on the
    // _id.
    QTest::newRow("assignment by embedded records")
        << QByteArray("POST") << "/subject-class/create"
        << obj(R"({"classCode":"JSS 1","subjectName":"Physics","session":"se","term":"te"})")
        << obj(R"({"data":[{"classes":[{"class":{"code":"JSS 1"},"subject":{"subjectName":"Physics"},
                   "session":{"_id":"se","session":"2031/2032"},"term":{"_id":"te","term":"1st"}}]}]})")
        << ProbeFinding::Applied;
    // REG/7 is in the list, but under Emeka instead of Chioma, so the number alone does not prove
    // this write.
    QTest::newRow("registration number taken by another student")
        << QByteArray("POST") << "/student/create"
        << obj(R"({"firstName":"Chioma","lastName":"Okafor","registrationNumber":"REG/7"})")
        << obj(R"({"students":[{"firstName":"Emeka","lastName":"Obi","registrationNumber":"REG/7"}]})")
        << ProbeFinding::NotApplied;
    // Session and section match and only the term differs, "t2" against "te".
    QTest::newRow("fee schedule of another term")
        << QByteArray("POST") << "/schoolfees/create" << obj(R"({"session":"se","term":"te","section":"sc"})")
        << obj(R"({"schoolFeess":[{"session":{"_id":"se"},"term":{"_id":"t2"},"section":{"_id":"sc"}}]})")
        << ProbeFinding::NotApplied;
}

void TestQueueProbes::findWrite() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, payload);
    QFETCH(QJsonObject, answer);
    QFETCH(ProbeFinding, finding);
    const std::optional<WriteProbe> probe = zentrova::probeForWrite(method, path, payload);
    // Stops the row before the dereference below if the write gave no probe.
    QVERIFY(probe);
    QCOMPARE(zentrova::findWrite(*probe, answer), finding);
}

void TestQueueProbes::resendIsHarmless_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("harmless");
    QTest::newRow("attendance register") << QByteArray("PUT") << "/attendance/register" << true;
    QTest::newRow("delete") << QByteArray("DELETE") << "/class/1" << true;
    // This PATCH sets a fixed value, so repeating it ends in the same state. The query string has
    // to be part of the decision.
    QTest::newRow("status in the query") << QByteArray("PATCH") << "/term/1?status=active" << true;
    QTest::newRow("timetable replaced") << QByteArray("POST") << "/timetable/manage" << true;
    // Also a PATCH, but each repeat would add stock again. The method alone therefore cannot
    // decide the result; the path counts too.
    QTest::newRow("restock adds") << QByteArray("PATCH") << "/inventory/1/restock" << false;
    QTest::newRow("create") << QByteArray("POST") << "/calendar" << false;
}

void TestQueueProbes::resendIsHarmless() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, harmless);
    QCOMPARE(zentrova::resendIsHarmless(method, path), harmless);
}

// Sends a queued write through toJson and fromJson, first complete and then with members removed,
// to show what is stored and what is rebuilt.
void TestQueueProbes::keptWithTheQueuedRecord() {
    MutationDescriptor d;
    d.method = "POST";
    d.path = QStringLiteral("/section/create");
    d.payload = QJsonObject{{"name", "Primary"}};
    QueuedMutation m =
        QueuedMutation::fromDescriptor(d, "offline-mut-1-a", "key", QDateTime::currentDateTimeUtc());
    QVERIFY(m.probe);
    // Both flags are set to true so that a member lost on the way through JSON would show as false
    // afterwards.
    m.inDoubt = true;
    m.sentAgainUnchecked = true;
    const std::optional<QueuedMutation> back = QueuedMutation::fromJson(m.toJson());
    QVERIFY(back);
    QCOMPARE(back->probe, m.probe);
    QVERIFY(back->inDoubt);
    QVERIFY(back->sentAgainUnchecked);

    // A record stored before probes were kept gets its probe from the write itself.
    QJsonObject old = m.toJson();
    // Only these two members go; method, path and payload stay, and they are what the probe is
    // derived from.
    old.remove("probe");
    old.remove("inDoubt");
    const std::optional<QueuedMutation> older = QueuedMutation::fromJson(old);
    QVERIFY(older);
    QCOMPARE(older->probe, m.probe);
    // A missing inDoubt member reads as false.
    QVERIFY(!older->inDoubt);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestQueueProbes)
#include "test_queue_probes.moc"
