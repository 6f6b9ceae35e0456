#include "core/local_settings.h"
#include "core/school_store.h"
#include "support/core_harness.h"
#include "support/harness_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;

// Lets scripted answers serve as data columns in the two fetch tests.
Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)

namespace {

// Maps an absent value to JSON null, so an optional field can be compared with a QJsonValue
// column. An empty object stays distinct from an absent one.
QJsonValue orNull(const std::optional<QJsonObject>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue orNull(const std::optional<QJsonArray>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

// Wraps a payload in the data member used by the service's answers. A default QJsonValue gives
// {"data":null}, an answer that arrives but carries nothing.
QJsonObject enveloped(const QJsonValue& data) {
    return QJsonObject{{"data", data}};
}

} // namespace

class TestSchoolStore : public test::HarnessTest {
    Q_OBJECT
private slots:
    void noOfCaRule_data();
    void noOfCaRule();
    void contextSurvivesRestart();
    void storedTermLabelReadsBackAsValue_data();
    void storedTermLabelReadsBackAsValue();
    void damagedRecordFallsBackToInitialValues_data();
    void damagedRecordFallsBackToInitialValues();
    void fetchSettings_data();
    void fetchSettings();
    void fetchDashboardOverview_data();
    void fetchDashboardOverview();
    void incrementStudentCount();

private:
    // Asks the harness anew at each call, so store() can be used after h->restart() without a
    // reference kept from before it.
    SchoolStore& store() { return h->services().school(); }
};

// The setter takes raw JSON and settles on 2 or 3: a value that reads as exactly 3 gives 3, and
// the other rows fall to 2.
void TestSchoolStore::noOfCaRule_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("3") << QJsonValue(3) << 3;
    QTest::newRow("text 3") << QJsonValue("3") << 3;
    // Text is read as a number after trimming, so " 3.0 " equals 3.
    QTest::newRow("text 3.0 with blanks") << QJsonValue(" 3.0 ") << 3;
    QTest::newRow("2") << QJsonValue(2) << 2;
    // An out-of-range count is not clamped to the nearest allowed value: 4 gives 2, not 3.
    QTest::newRow("4") << QJsonValue(4) << 2;
    QTest::newRow("3.5") << QJsonValue(3.5) << 2;
    QTest::newRow("text three") << QJsonValue("three") << 2;
    QTest::newRow("true") << QJsonValue(true) << 2;
    QTest::newRow("null") << QJsonValue() << 2;
}

void TestSchoolStore::noOfCaRule() {
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    store().setNoOfCa(expected == 3 ? 2 : 3); // start from the other value so that the change shows
    // Created after the starting value is set, so the count checked below covers the second call
    // only.
    QSignalSpy changed(&store(), &SchoolStore::changed);
    store().setNoOfCa(value);
    QCOMPARE(store().state().noOfCa, expected);
    QCOMPARE(changed.count(), 1);
}

void TestSchoolStore::contextSurvivesRestart() {
    h->signIn(); // the context is kept for a signed-in session only
    const QJsonObject school{{"_id", "sc1"}, {"schoolName", "Unity College"}};
    const QJsonArray classes{QJsonObject{{"_id", "c1"}, {"name", "JSS 1A"}}};
    const QJsonObject overview{{"summary", QJsonObject{{"totalStudents", 41}}}, {"analytics", QJsonObject{}}};
    store().setSchool(school);
    store().setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("1st"));
    store().setClasses(classes);
    store().setDashboardOverview(overview);
    store().setLastSyncTime(QStringLiteral("08:15"));
    store().setNoOfCa(3);
    store().setOfflineMode(true);

    // The record on disk has the agreed shape.
    const auto raw = h->services().settings().get(SchoolStore::kStorageKey);
    QVERIFY(raw);
    const QJsonObject record = QJsonDocument::fromJson(raw->toUtf8()).object();
    QCOMPARE(record.value("version"), QJsonValue(0));
    QCOMPARE(record.value("state").toObject().value("school"), QJsonValue(school));

    // A new process, started with the network reported up, still has the stored values — offline flag too.
    h->transport().setAnswer("GET", "/school-settings",
                             ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"noOfCa", 3}}}}));
    h->restart();
    const auto& s = store().state();
    QCOMPARE(orNull(s.school), QJsonValue(school));
    QCOMPARE(s.currentSession.value_or(""), QStringLiteral("2025/2026"));
    QCOMPARE(s.currentTerm.value_or(""), QStringLiteral("1st"));
    QCOMPARE(s.classes, classes);
    QCOMPARE(s.dashboardOverview, overview);
    QCOMPARE(s.lastSyncTime.value_or(""), QStringLiteral("08:15"));
    QCOMPARE(s.noOfCa, 3);
    QVERIFY(s.isOfflineMode);
    QVERIFY(!s.schoolSettings);
}

// An earlier version stored the term's label; the service knows the term by its value.
void TestSchoolStore::storedTermLabelReadsBackAsValue_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("term");
    QTest::newRow("first") << "First Term"
                           << "1st";
    QTest::newRow("second") << "Second Term"
                            << "2nd";
    QTest::newRow("third") << "Third Term"
                           << "3rd";
    QTest::newRow("a value already") << "2nd"
                                     << "2nd";
    QTest::newRow("a school's own name") << "Harmattan"
                                         << "Harmattan";
}

void TestSchoolStore::storedTermLabelReadsBackAsValue() {
    QFETCH(QString, stored);
    QFETCH(QString, term);
    h->signIn();
    const QJsonObject record{{"state", QJsonObject{{"currentSession", "2025/2026"}, {"currentTerm", stored}}},
                             {"version", 0}};
    QVERIFY(h->services().settings().set(SchoolStore::kStorageKey,
                                         QString::fromUtf8(QJsonDocument(record).toJson())));
    h->transport().setAnswer("GET", "/school-settings",
                             ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"noOfCa", 2}}}}));
    h->restart();
    QCOMPARE(store().state().currentTerm.value_or(""), term);
    QCOMPARE(store().state().currentSession.value_or(""), QStringLiteral("2025/2026"));
}

void TestSchoolStore::damagedRecordFallsBackToInitialValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("noOfCa");
    // The text breaks off and cannot be parsed, so nothing is taken from it and noOfCa has its
    // initial value 2.
    QTest::newRow("not JSON") << "{\"state\": {" << 2;
    // Fields are judged one by one: each of the others has the wrong JSON type and is reset, while
    // the valid noOfCa 3 is kept.
    QTest::newRow("wrong field types")
        << R"({"state":{"school":"sc1","classes":{"a":1},"isOfflineMode":"yes","currentTerm":5,
               "dashboardOverview":[],"examSettings":{"a":1},"noOfCa":3},"version":0})"
        << 3;
}

void TestSchoolStore::damagedRecordFallsBackToInitialValues() {
    QFETCH(QString, stored);
    QFETCH(int, noOfCa);
    // Writes the damaged text straight to the settings, past the store, so that the restart has to
    // cope with it.
    QVERIFY(h->services().settings().set(SchoolStore::kStorageKey, stored));
    AppServicesOptions options;
    // Set to true so that the hint can be told from a plain false default when the stored "yes" is
    // rejected.
    options.initialOffline = true;
    h->restart(options);
    const auto& s = store().state();
    QVERIFY(!s.school);
    QVERIFY(s.classes.isEmpty());
    QVERIFY(s.isOfflineMode); // the start-up hint, not the damaged value
    QVERIFY(!s.currentTerm);
    QVERIFY(!s.examSettings);
    QCOMPARE(s.dashboardOverview, SchoolStore::initialDashboardOverview());
    QCOMPARE(s.noOfCa, noOfCa);
}

// Covers the order of the two requests: /exam-settings is asked only when /school-settings fails
// or brings no data.
void TestSchoolStore::fetchSettings_data() {
    QTest::addColumn<ScriptedAnswer>("schoolSettings");
    QTest::addColumn<ScriptedAnswer>("examSettings"); // kind TimeOut with hold: not requested at all
    QTest::addColumn<int>("initialNoOfCa");
    QTest::addColumn<int>("result");
    QTest::addColumn<QJsonValue>("storedSchoolSettings");
    QTest::addColumn<QJsonValue>("storedExamSettings");
    QTest::addColumn<bool>("warnsSchoolSettings");

    // A marker for the test function, which recognises it by its hold flag and never hands it to
    // the transport.
    const ScriptedAnswer notRequested = ScriptedAnswer::timeOut().held();
    const QJsonObject settings{{"noOfCa", 3}, {"rankingMethod", "dense"}};
    const QJsonObject exam{{"noOfCa", 3}, {"passMark", 40}};
    QTest::newRow("school settings answer 3; exam settings not requested")
        << ScriptedAnswer::json(200, enveloped(settings)) << notRequested << 2 << 3 << QJsonValue(settings)
        << QJsonValue() << false;
    // An answer without a data member is itself taken as the settings. It is stored with its 4
    // unchanged, while the state's noOfCa becomes 2.
    QTest::newRow("school settings answer 4")
        << ScriptedAnswer::json(200, QJsonObject{{"noOfCa", 4}}) << notRequested << 3 << 2
        << QJsonValue(QJsonObject{{"noOfCa", 4}}) << QJsonValue() << false;
    // A single exam record is stored as a list of one. The failed first request is what causes the
    // warning.
    QTest::newRow("school settings failing; exam settings one record")
        << ScriptedAnswer::json(500, QJsonObject{}) << ScriptedAnswer::json(200, enveloped(exam)) << 3 << 3
        << QJsonValue() << QJsonValue(QJsonArray{exam}) << true;
    // A null data member leads to the second request without a warning. Both exam records say 3,
    // yet the result stays at the initial 2, so noOfCa is not taken from exam settings.
    QTest::newRow("empty school settings; exam settings list")
        << ScriptedAnswer::json(200, enveloped(QJsonValue()))
        << ScriptedAnswer::json(200, QJsonArray{exam, exam}) << 2 << 2 << QJsonValue()
        << QJsonValue(QJsonArray{exam, exam}) << false;
    // With nothing loaded, the initial 3 is kept and both stored settings stay absent.
    QTest::newRow("both without answer") << ScriptedAnswer::networkError() << ScriptedAnswer::networkError()
                                         << 3 << 3 << QJsonValue() << QJsonValue() << true;
}

void TestSchoolStore::fetchSettings() {
    QFETCH(ScriptedAnswer, schoolSettings);
    QFETCH(ScriptedAnswer, examSettings);
    QFETCH(int, initialNoOfCa);
    QFETCH(int, result);
    QFETCH(QJsonValue, storedSchoolSettings);
    QFETCH(QJsonValue, storedExamSettings);
    QFETCH(bool, warnsSchoolSettings);

    const bool examRequested = !examSettings.hold;
    store().setNoOfCa(initialNoOfCa);
    h->transport().setAnswer("GET", "/school-settings", schoolSettings);
    if (examRequested)
        h->transport().setAnswer("GET", "/exam-settings", examSettings);
    // ignoreMessage also makes the test fail if the warning does not come. The closing \S in the
    // pattern demands that some reason follows the colon.
    if (warnsSchoolSettings)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                R"(^\[schoolStore\] Could not load /school-settings, trying /exam-settings: \S)"));

    QCOMPARE(awaitTask(store().fetchSettings()), result);
    QCOMPARE(store().state().noOfCa, result);
    QCOMPARE(orNull(store().state().schoolSettings), storedSchoolSettings);
    QCOMPARE(orNull(store().state().examSettings), storedExamSettings);
    // Shows whether the second request was really made; the stored values alone could not tell a
    // skipped request from a failed one.
    QCOMPARE(h->transport().count("GET", "/exam-settings"), examRequested ? 1 : 0);
}

void TestSchoolStore::fetchDashboardOverview_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("error");

    const QJsonObject overview{{"summary", QJsonObject{{"totalStudents", 312}}}};
    QTest::newRow("answer with data") << ScriptedAnswer::json(200, enveloped(overview)) << true << "";
    // The overview sits at the top level here. Unlike the settings, it is not accepted without a
    // data member, but no error is recorded either.
    QTest::newRow("answer without data member") << ScriptedAnswer::json(200, overview) << false << "";
    QTest::newRow("refusal with message")
        << ScriptedAnswer::json(500, QJsonObject{{"message", "Database down"}}) << false << "Database down";
    // Without a message in the body the text is built from the status code, here 403.
    QTest::newRow("refusal without message")
        << ScriptedAnswer::json(403, QJsonObject{}) << false << "Request failed with status code 403";
    // An empty transport error text is replaced by a general one, so a failed load still leaves
    // something to show.
    QTest::newRow("no answer, no text") << ScriptedAnswer::networkError("") << false << "Network Error";
}

void TestSchoolStore::fetchDashboardOverview() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, replaced);
    QFETCH(QString, error);

    const QJsonObject before{{"summary", QJsonObject{{"totalStudents", 7}}}};
    store().setDashboardOverview(before);
    // A failed earlier load leaves its text; the next load clears it when it starts.
    h->transport().enqueue("GET", "/schools/dashboard/overview", ScriptedAnswer::networkError("earlier"));
    awaitTask(store().fetchDashboardOverview());
    QCOMPARE(store().state().dashboardLoadError.value_or(""), QStringLiteral("earlier"));

    // Holding the answer keeps the load unfinished, which makes the loading state observable
    // before it is released.
    h->transport().enqueue("GET", "/schools/dashboard/overview", answer.held());
    // The flags are checked right after the call and before any waiting, so the load must set them
    // before it returns its task.
    auto load = store().fetchDashboardOverview();
    QVERIFY(store().state().isDashboardLoading);
    QVERIFY(!store().state().dashboardLoadError);
    // Runs the event loop until the request has reached the transport. Releasing earlier could
    // find nothing held, and the load would then stay waiting.
    QTRY_COMPARE(h->transport().heldCount(), 1);
    h->transport().releaseAll();
    awaitTask(std::move(load));

    const auto& s = store().state();
    QVERIFY(!s.isDashboardLoading);
    QCOMPARE(s.dashboardLoadError.value_or(""), error);
    // For a replaced overview the expected value is read from the data member of the scripted
    // body; otherwise the one set at the start must still be there.
    QCOMPARE(s.dashboardOverview,
             replaced ? QJsonDocument::fromJson(answer.body).object().value("data").toObject() : before);
}

void TestSchoolStore::incrementStudentCount() {
    QSignalSpy changed(&store(), &SchoolStore::changed);
    store().incrementStudentCount();
    // With false only the total goes up, so the two calls give 2 students in total but 1 active.
    store().incrementStudentCount(false);
    QJsonObject summary = store().state().dashboardOverview.value("summary").toObject();
    QCOMPARE(summary.value("totalStudents"), QJsonValue(2));
    QCOMPARE(summary.value("activeStudents"), QJsonValue(1));
    QCOMPARE(summary.value("totalStaffs"), QJsonValue(0)); // other figures kept
    QCOMPARE(changed.count(), 2);

    // An overview without figures gets them; an absent overview stays absent.
    store().setDashboardOverview(QJsonObject{{"analytics", QJsonObject{}}});
    // Without a summary the count starts from zero, so one call gives 1.
    store().incrementStudentCount();
    summary = store().state().dashboardOverview.value("summary").toObject();
    QCOMPARE(summary.value("totalStudents"), QJsonValue(1));
    store().setDashboardOverview(QJsonObject{});
    // Drops the signals of the setters above, so that the final count belongs to the last
    // increment alone.
    changed.clear();
    store().incrementStudentCount();
    QCOMPARE(store().state().dashboardOverview, QJsonObject{});
    // An increment that changes nothing must not announce a change.
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestSchoolStore)
#include "test_school_store.moc"
