// The attendance screen: its rules, the model against a scripted service where the offline cache's answers
// matter, against the substitute service (including registers taken with the service down and sent after a
// restart), and the screen offscreen.
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/requests.h"
#include "core/write_probes.h"
#include "host/network_transport.h"
#include "people/attendance_model.h"
#include "people/attendance_screen.h"
#include "shell/kit/date_field.h"
#include "shell/kit/message_policy.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/offline_notice.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/golden.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

#include <ctime>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using Mode = AttendanceModel::Mode;

namespace {

// The demo class teacher. serviceRefusals_data puts this address in its `who` column, and
// registersTakenOfflineAreSentAfterRestart logs in with the account it names.
const QString kTeacherEmail = QStringLiteral("teacher@zentrova-academy.test");

void snap(QWidget& window, const QString& name) {
    settle();
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/people");
    QDir().mkpath(dir);
    ZENTROVA_VERIFY_GOLDEN(window, dir + u'/' + name + ".png");
}

// `cls` is a QJsonValue because an enrolment can carry its class either as an embedded object or
// as a bare id string, and the fixture needs both forms.
QJsonObject enrolment(const QJsonValue& cls, const QString& status) {
    return {{"class", cls}, {"status", status}};
}

// The registration number is derived from the id, so "s1" gets "R/s1"; the roster test relies on
// this to check that number without a column of its own.
QJsonObject student(const QString& id, const QString& first, const QString& middle, const QString& last,
                    const QJsonArray& enrolments) {
    return {{"_id", id},
            {"firstName", first},
            {"middleName", middle},
            {"lastName", last},
            {"registrationNumber", "R/" + id},
            {"enrollments", enrolments}};
}

// c1 has s1 (embedded class), s2 (class as an id) and s5 (moved in from c2); s3 left c1; s4 is in c2.
QJsonArray studentsFixture() {
    const QJsonObject c1{{"_id", "c1"}, {"code", "JSS 1"}, {"subclass", "Gold"}};
    // The expected rosters name their ids in this order (s1, s2, s5 for c1), so moving a student
    // here breaks those comparisons.
    return {student("s1", "Ada", "", "Okafor", {enrolment(c1, "active")}),
            student("s2", "Chidi", "Emeka", "Obi", {enrolment("c1", "active")}),
            student("s3", "Tunde", "", "Bello", {enrolment(c1, "inactive")}),
            student("s4", "Ngozi", "", "Eze", {enrolment("c2", "active")}),
            student("s5", "Bola", "", "Ade", {enrolment("c2", "inactive"), enrolment(c1, "active")})};
}

// Builds the body of a register as the service would send it. The roster is the same three
// students whatever `classId` is, so asking for c2 online also gives s1, s2 and s5. That differs
// from c2's offline roster, s4 alone, which lets offlineRegister tell the two sources apart.
// `taken` follows from whether there are marks at all.
QJsonObject registerJson(const QString& classId, const QString& date, const QHash<QString, QString>& marks) {
    QJsonArray roster;
    for (const QString id : {"s1", "s2", "s5"}) {
        // A student without a mark is sent with a null status, not left out, so the roster stays
        // complete on a day whose register has not been taken.
        const QJsonValue status =
            marks.contains(id) ? QJsonValue(marks.value(id)) : QJsonValue(QJsonValue::Null);
        roster.append(QJsonObject{{"studentId", id},
                                  {"name", "Student " + id},
                                  {"registrationNumber", "R/" + id},
                                  {"status", status}});
    }
    return {{"class", QJsonObject{{"_id", classId}, {"code", "JSS 1"}}},
            {"date", date},
            {"taken", !marks.isEmpty()},
            {"students", roster}};
}

// Gives an empty string when the request has no such parameter, so a missing one fails the
// comparisons with a date or class id.
QString query(const HttpRequest& r, const char* name) {
    return QUrlQuery(r.url).queryItemValue(QLatin1String(name));
}

// A scripted service for one director: the classes, registers (c1 on `markedDay` has marks), the student
// list and summaries; everything fails without an answer while `down`.
struct Scripted {
    // The handlers capture `this` and read `down`, `markedDay` and `putAnswer` when a request
    // arrives, so a test may change them after construction, even after a model has loaded. For
    // the same reason the object has to stay where it was built.
    Scripted() {
        harness.signIn();
        auto& t = harness.transport();
        t.setHandler("GET", "/class", [this](const HttpRequest&) {
            // Two shapes in one list: g1 is a group whose arms sit in `classes`, while c3 stands
            // directly in the list as a class of its own.
            return answer(
                {{"data",
                  QJsonArray{
                      QJsonObject{
                          {"_id", "g1"},
                          {"classes",
                           QJsonArray{
                               QJsonObject{{"_id", "c1"}, {"code", "JSS 1"}, {"subclass", "Gold"}},
                               QJsonObject{{"_id", "c2"}, {"code", "JSS 1"}, {"subclass", "Diamond"}}}}},
                      QJsonObject{{"_id", "c3"}, {"code", "Primary 4"}}}}});
        });
        // Marks depend on the date alone. On 2 March 2026 all three students are marked, one of
        // them late and one absent; on other days the marks are empty and the register reads as
        // not taken.
        t.setHandler("GET", "/attendance/register", [this](const HttpRequest& r) {
            const QString date = query(r, "date");
            const QHash<QString, QString> marks =
                date == markedDay
                    ? QHash<QString, QString>{{"s1", "present"}, {"s2", "late"}, {"s5", "absent"}}
                    : QHash<QString, QString>{};
            return answer({{"data", registerJson(query(r, "classId"), date, marks)}});
        });
        // The list goes out under both `data` and `students`, the same body that the roster test
        // hands straight to offlineRoster.
        t.setHandler("GET", "/student", [this](const HttpRequest&) {
            return answer({{"data", studentsFixture()}, {"students", studentsFixture()}});
        });
        // The same single row for s1 answers each class and range. A summary that wrongly showed a
        // cached copy for another class would therefore not be empty, which is what
        // summaryNeverViewedOnlineIsEmpty looks for.
        t.setHandler("GET", "/attendance/summary", [this](const HttpRequest& r) {
            return answer(
                {{"data", QJsonObject{{"students", QJsonArray{QJsonObject{{"studentId", "s1"},
                                                                          {"name", "Ada Okafor"},
                                                                          {"present", 9},
                                                                          {"late", 1},
                                                                          {"absent", 0},
                                                                          {"excused", 0},
                                                                          {"attendanceRate", 100}}}},
                                      {"class", QJsonObject{{"_id", query(r, "classId")}}}}}});
        });
        // `down` wins over `putAnswer`: with the service away a save meets a network error, not a
        // refusal, and the two are handled differently (queued against reported).
        t.setHandler("PUT", "/attendance/register", [this](const HttpRequest&) {
            return down ? ScriptedAnswer::networkError() : putAnswer;
        });
    }
    // Reads share this switch: the body with status 200, or a network error while `down` is set.
    ScriptedAnswer answer(const QJsonObject& body) const {
        return down ? ScriptedAnswer::networkError() : ScriptedAnswer::json(200, body);
    }
    AppServices& services() { return harness.services(); }

    CoreHarness harness;
    bool down = false;
    QString markedDay = "2026-03-02";
    ScriptedAnswer putAnswer =
        ScriptedAnswer::json(200, QJsonObject{{"message", "Attendance saved successfully."}});
};

// Ids in the order the model shows them, so comparisons check the order as well as who is on the
// roster.
QStringList rosterIds(const AttendanceModel& m) {
    QStringList ids;
    for (const RosterStudent& s : m.state().roster)
        ids << s.studentId;
    return ids;
}

// Makes "today" 4 March 2026 for the scripted tests. Their literal dates hang on it: the marked
// day is two days earlier, 9 March is in the future, and the default summary range starts on 3
// February.
QDateTime fixedClock() {
    return QDateTime(QDate(2026, 3, 4), QTime(9, 0), QTimeZone::utc());
}

// Gives a model that has loaded its classes but has none selected yet, so tests go on with
// selectClass(). Call it before setting `down`: the student list must be fetched online here for
// the offline roster to have something to read. `s` must outlive the model, so tests declare it
// first.
std::unique_ptr<AttendanceModel> scriptedModel(Scripted& s, bool withStudents = true) {
    auto model = std::make_unique<AttendanceModel>(s.services(), nullptr, fixedClock);
    awaitTask(model->load());
    if (withStudents) { // what the sync-down keeps for the offline roster
        awaitTask(s.services().api().request(requests::students()));
        // The students screen's own copy, newer and of another shape, is never taken for it.
        s.services().offlineCache().putCached(
            "students_list", QJsonArray{student("sX", "Stale", "", "Copy", {enrolment("c1", "active")})},
            "students_list");
    }
    return model;
}

// A client process on a data folder that outlives it, with credential items that outlive it too.
struct Program {
    // Starts the whole client on the given folder and returns once start() has finished. Building
    // a second Program with the same `dataDir` and `commands` acts as a restart: the queue and the
    // sign-in must come back from those two alone. The timeouts are a few seconds, so that calls
    // to a stopped service fail soon.
    Program(const QString& dataDir, const QString& baseUrl, test::FakeHostCommands& commands) {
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
    // `services` works with `transport` and holds the address of `network`, so it is declared
    // after both: members are destroyed in reverse order, and it has to go first.
    NetworkTransport transport;
    test::FakeNetworkStatus network;
    std::unique_ptr<AppServices> services;
};

} // namespace

class TestAttendance : public QObject {
    Q_OBJECT
private slots:
    // Test mode sends Qt's standard paths to separate test folders, away from the user's real
    // settings and data. The fixed light scheme keeps the saved pictures independent of the
    // desktop's own setting.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void offlineRosterTakesActiveEnrolmentsOfTheArm_data();
    void offlineRosterTakesActiveEnrolmentsOfTheArm();
    void classEntriesAndTexts();
    void registerWriteIsAReplaceByArmAndDay();

    void nonManagerClasses_data();
    void nonManagerClasses();
    void offlineRegister_data();
    void offlineRegister();
    void offlineWithNoRegisterCached();
    void unmarkedStudentsStopTheSave();
    void markAllPresentReplacesOtherMarks();
    void refusedSaveKeepsTheMarks();
    void saveAnsweredAfterTheDayChanged();
    void rangeAndDateLimits();
    void summaryNeverViewedOnlineIsEmpty();
    void midnightAheadOfUtc();

    void teacherWithOneClassLandsOnToday();
    void registerAndSummaryAgainstService();
    void serviceRefusals_data();
    void serviceRefusals();
    void registersTakenOfflineAreSentAfterRestart();
    void queuedRegisterStopsSayingItWillSync();

    void screenRegisterAndSummary();
    void registerByKeyboard();
    void screenClosedWhileLoading();
};

void TestAttendance::offlineRosterTakesActiveEnrolmentsOfTheArm_data() {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("names");
    // s3 is missing because that enrolment is inactive. "Ada Okafor" has a single space although
    // the middle name is empty, while "Chidi Emeka Obi" keeps all three parts.
    QTest::newRow("embedded class, bare id, moved in")
        << "c1" << QStringList{"s1", "s2", "s5"} << QStringList{"Ada Okafor", "Chidi Emeka Obi", "Bola Ade"};
    // s5 was once in c2 but that enrolment is inactive, so only s4 remains. An id that no student
    // carries, as in the next row, gives an empty roster and not a failure.
    QTest::newRow("moved out is left out") << "c2" << QStringList{"s4"} << QStringList{"Ngozi Eze"};
    QTest::newRow("no such class") << "c9" << QStringList{} << QStringList{};
}

// Calls offlineRoster directly with a hand-built body, so a failure here lies in the enrolment
// filter or the names and not in the cache.
void TestAttendance::offlineRosterTakesActiveEnrolmentsOfTheArm() {
    QFETCH(QString, classId);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    const QList<RosterStudent> roster = attendance::offlineRoster(
        QJsonObject{{"data", studentsFixture()}, {"students", studentsFixture()}}, classId);
    QStringList gotIds, gotNames;
    for (const RosterStudent& s : roster) {
        gotIds << s.studentId;
        gotNames << s.name;
        QCOMPARE(s.registrationNumber, "R/" + s.studentId);
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotNames, names);
    // The students screen's own copy is a bare list, which holds no body `students`.
    QVERIFY(attendance::offlineRoster(studentsFixture(), classId).isEmpty());
}

// Checks the helpers that need neither a service nor a model: reading class lists, telling
// managers apart, and the texts on the screen.
void TestAttendance::classEntriesAndTexts() {
    // The first arm sits inside a group and has no subclass, the second stands alone and has one.
    // The labels must be "JSS 1", with no trailing space, and "SSS 1 Arts".
    const QJsonObject groups{
        {"data",
         QJsonArray{QJsonObject{{"classes", QJsonArray{QJsonObject{{"_id", "a"}, {"code", "JSS 1"}}}}},
                    QJsonObject{{"_id", "b"}, {"code", "SSS 1"}, {"subclass", "Arts"}}}}};
    QStringList labels;
    for (const ClassArm& arm : attendance::managerClassesFrom(groups))
        labels << attendance::classLabel(arm);
    QCOMPARE(labels, (QStringList{"JSS 1", "SSS 1 Arts"}));
    // Bodies of an unexpected shape, with no `data` or with `data` as an object instead of a list,
    // count as having no classes.
    QVERIFY(attendance::managerClassesFrom(QJsonObject{{"classes", QJsonArray{}}}).isEmpty());
    QVERIFY(attendance::assignedClassesFrom(QJsonObject{{"data", QJsonObject{}}}).isEmpty());

    // "Head-Mistress" counts despite its capitals and hyphen, and the universal director flag
    // makes a manager even of someone whose staff type is teacher.
    QVERIFY(attendance::isManager({{"staffType", "Head-Mistress"}}));
    QVERIFY(attendance::isManager({{"staffType", "teacher"}, {"isUniversalDirector", true}}));
    QVERIFY(!attendance::isManager({{"staffType", "exam-officer"}}));

    // c has no mark, so the line counts one present and one absent and c appears in none of the
    // four totals. With only a marked, unmarkedCount gives 3 - 1 = 2.
    const QList<RosterStudent> roster{{"a", "A", ""}, {"b", "B", ""}, {"c", "C", ""}};
    QCOMPARE(
        attendance::statusLine(true, roster, {{"a", "present"}, {"b", "absent"}}),
        QString("Register already taken for this day. \u00b7 1 present \u00b7 0 late \u00b7 1 absent \u00b7 "
                "0 excused"));
    QCOMPARE(attendance::unmarkedCount(roster, {{"a", "late"}}), 2);
    // A new row has no rate, shown as a dash and not as 0%. A fraction keeps its decimal (93.3%),
    // while a whole number is shown without one (100%).
    SummaryRow row;
    QCOMPARE(attendance::rateText(row), QString("\u2014"));
    row.attendanceRate = 93.3;
    QCOMPARE(attendance::rateText(row), QString("93.3%"));
    row.attendanceRate = 100;
    QCOMPARE(attendance::rateText(row), QString("100%"));
}

// The records follow the roster's order, s2 before s1, and not the order of the marks, which live
// in a QHash and have no dependable order. A stable order is what lets later tests compare whole
// request bodies.
void TestAttendance::registerWriteIsAReplaceByArmAndDay() {
    const QList<RosterStudent> roster{{"s2", "B", ""}, {"s1", "A", ""}};
    const MutationDescriptor d =
        AttendanceModel::saveWrite("c1", QDate(2026, 3, 2), roster, {{"s1", "late"}, {"s2", "present"}});
    QCOMPARE(d.feature, QString("attendance"));
    QCOMPARE(d.operation, QString("RECORD"));
    QCOMPARE(d.method, QByteArray("PUT"));
    QCOMPARE(d.path, QString("/attendance/register"));
    // The write names no single entity and carries no snapshot for display; class and day travel
    // in the payload.
    QVERIFY(!d.entityId);
    QVERIFY(d.displaySnapshot.isUndefined());
    QCOMPARE(d.payload.toObject(),
             (QJsonObject{{"classId", "c1"},
                          {"date", "2026-03-02"},
                          {"records", QJsonArray{QJsonObject{{"studentId", "s2"}, {"status", "present"}},
                                                 QJsonObject{{"studentId", "s1"}, {"status", "late"}}}}}));
    // A resend after a lost answer writes the same register again.
    QVERIFY(resendIsHarmless(d.method, d.path));
}

// With two classes the model must not guess, so `chosen` stays empty; only a single class is
// opened without asking.
void TestAttendance::nonManagerClasses_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("one: its register at once") << 1 << "a0";
    QTest::newRow("two: the teacher chooses") << 2 << "";
}

// Signs in as a plain teacher through a scripted login, because the staff member in that answer
// decides which class list the model asks for. CoreHarness is used directly, since Scripted signs
// in a director.
void TestAttendance::nonManagerClasses() {
    QFETCH(int, count);
    QFETCH(QString, chosen);
    CoreHarness harness;
    auto& t = harness.transport();
    const QJsonObject teacher{{"_id", "t1"}, {"staffType", "Teacher"}};
    t.enqueue("POST", "/staff/login",
              ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"token", "a"},
                                                                         {"refresh_token", "r"},
                                                                         {"noOfCa", 2},
                                                                         {"staffMember", teacher}}}}));
    awaitTask(harness.services().auth().login("t@school.test", "pw"));
    // Ids are numbered from a0, so with one class the expected choice is "a0".
    QJsonArray arms;
    for (int i = 0; i < count; ++i)
        arms.append(QJsonObject{{"_id", QString("a%1").arg(i)}, {"code", "JSS 2"}});
    t.setAnswer("GET", "/attendance/my-classes", ScriptedAnswer::json(200, QJsonObject{{"data", arms}}));
    t.setHandler("GET", "/attendance/register", [](const HttpRequest& r) {
        return ScriptedAnswer::json(
            200, QJsonObject{{"data", registerJson(query(r, "classId"), query(r, "date"), {})}});
    });
    AttendanceModel model(harness.services(), nullptr, fixedClock);
    awaitTask(model.load());
    QVERIFY(!model.state().manager);
    // A teacher's classes come from /attendance/my-classes; the managers' list must not be
    // requested at all.
    QCOMPARE(t.count("GET", "/class"), 0);
    QCOMPARE(model.state().classes.items.size(), count);
    QCOMPARE(model.state().classId, chosen);
    // No class chosen means no register request and an empty roster; one class means exactly one
    // request, so the automatic choice must not load it twice.
    QCOMPARE(t.count("GET", "/attendance/register"), chosen.isEmpty() ? 0 : 1);
    QCOMPARE(model.state().roster.isEmpty(), chosen.isEmpty());
}

// `marked` is the number of marks expected. Only the first row was opened online, so only there do
// marks and a saving time exist. In the other two the roster comes from the cached student list,
// where nobody is marked and no saving time is known.
void TestAttendance::offlineRegister_data() {
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("marked");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("cachedAtKnown");
    QTest::newRow("day opened online before")
        << "c1" << QDate(2026, 3, 2) << QStringList{"s1", "s2", "s5"} << 3 << true << true;
    QTest::newRow("day never opened")
        << "c1" << QDate(2026, 3, 3) << QStringList{"s1", "s2", "s5"} << 0 << false << false;
    // c2 must give s4 alone. Getting s1, s2 and s5 would mean that the cached register of c1 had
    // been shown under another class.
    QTest::newRow("class never opened")
        << "c2" << QDate(2026, 3, 2) << QStringList{"s4"} << 0 << false << false;
}

void TestAttendance::offlineRegister() {
    QFETCH(QString, classId);
    QFETCH(QDate, day);
    QFETCH(QStringList, ids);
    QFETCH(int, marked);
    QFETCH(bool, taken);
    QFETCH(bool, cachedAtKnown);
    Scripted s;
    const auto model = scriptedModel(s);
    awaitTask(model->selectClass("c1"));
    awaitTask(model->setDate(QDate(2026, 3, 2))); // opened online: kept in the cache
    awaitTask(model->setDate(QDate(2026, 3, 4)));
    QVERIFY(!model->state().origin.fromCache);

    s.down = true;
    awaitTask(model->setDate(QDate(2026, 3, 1)));
    awaitTask(model->selectClass(classId));
    awaitTask(model->setDate(day));
    const AttendanceModel::State& st = model->state();
    QCOMPARE(st.error, QString());
    QCOMPARE(rosterIds(*model), ids);
    QCOMPARE(st.marks.size(), marked);
    QCOMPARE(st.taken, taken);
    QVERIFY(st.origin.fromCache);
    QCOMPARE(!st.origin.cachedAt.isEmpty(), cachedAtKnown);
    QCOMPARE(attendance::statusLine(st.taken, st.roster, st.marks).startsWith("Register not taken yet"),
             !taken);
    const QString notice = offlineNoticeText(QDateTime::fromString(st.origin.cachedAt, Qt::ISODateWithMs));
    QVERIFY2(notice.startsWith(cachedAtKnown ? "You're offline. Showing data saved at "
                                             : "You're offline. Showing data saved earlier;"),
             qPrintable(notice));

    // Saving it queues the register as shown.
    model->markAllPresent();
    QVERIFY(awaitTask(model->save()));
    QCOMPARE(model->notice(), attendance::queuedText());
    QVERIFY(st.taken);
    compareQueued(s.services().queue().state().mutations, "attendance",
                  {{"RECORD", "PUT", "/attendance/register",
                    AttendanceModel::saveWrite(classId, day, st.roster, st.marks).payload, std::nullopt}});
}

// Differs from the "class never opened" row of offlineRegister in that no register of any class or
// day was ever fetched. The student list is cached here too, but that alone is not enough: the
// model reports the offline error and shows no roster.
void TestAttendance::offlineWithNoRegisterCached() {
    Scripted s;
    const auto model = scriptedModel(s);
    s.down = true;
    awaitTask(model->selectClass("c1"));
    QCOMPARE(model->state().error, kit::offlineText());
    QVERIFY(model->state().roster.isEmpty());
}

// An incomplete register is stopped in the model, before any request and before the queue. Only
// the first of the three marks below is accepted, so 3 - 1 = 2 students are left, as the message
// says.
void TestAttendance::unmarkedStudentsStopTheSave() {
    Scripted s;
    const auto model = scriptedModel(s);
    awaitTask(model->selectClass("c1"));
    model->mark("s1", "present");
    model->mark("nobody", "present"); // not on the roster: ignored
    model->mark("s2", "sleeping");    // no such status: ignored
    QVERIFY(!awaitTask(model->save()));
    QCOMPARE(model->state().error, QString("Mark every student first (2 left)."));
    QCOMPARE(s.harness.transport().count("PUT", "/attendance/register"), 0);
    QVERIFY(s.services().queue().state().mutations.isEmpty());
    // The same with the service away: nothing queued either.
    s.down = true;
    // The completeness check must also come before the offline path. Otherwise a half-marked
    // register would wait in the queue and be sent later without the user seeing it.
    QVERIFY(!awaitTask(model->save()));
    QVERIFY(s.services().queue().state().mutations.isEmpty());
}

void TestAttendance::markAllPresentReplacesOtherMarks() {
    Scripted s;
    const auto model = scriptedModel(s);
    awaitTask(model->selectClass("c1"));
    model->mark("s1", "late");
    model->mark("s5", "late");
    model->markAllPresent();
    const QHash<QString, QString> all{{"s1", "present"}, {"s2", "present"}, {"s5", "present"}};
    QCOMPARE(model->state().marks, all);
    QVERIFY(awaitTask(model->save()));
    QCOMPARE(model->notice(), attendance::savedText());
    QCOMPARE(attendance::saveButtonText(model->state().taken, false), QString("Update register"));
    const auto puts = s.harness.transport().requestsTo("PUT", "/attendance/register");
    QCOMPARE(puts.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(*puts[0].body).object(),
             attendance::saveBody("c1", QDate(2026, 3, 4), model->state().roster, all));
    // The next register load clears the notice.
    awaitTask(model->loadRegister());
    QCOMPARE(model->notice(), QString());
}

// A 400 is an answer from the service, not a lost connection, so the write must not be queued:
// sending it again would meet the same refusal. The service's own message is shown, and the marks
// stay so that the user can correct them and try again.
void TestAttendance::refusedSaveKeepsTheMarks() {
    Scripted s;
    s.putAnswer = ScriptedAnswer::json(400, QJsonObject{{"message", "Registers for this term are closed."}});
    const auto model = scriptedModel(s);
    awaitTask(model->selectClass("c1"));
    model->markAllPresent();
    model->mark("s2", "excused");
    QVERIFY(!awaitTask(model->save()));
    QCOMPARE(model->state().error, QString("Registers for this term are closed."));
    QCOMPARE(model->state().marks.value("s2"), QString("excused"));
    QCOMPARE(model->state().marks.size(), 3);
    QVERIFY(!model->state().taken);
    QVERIFY(s.services().queue().state().mutations.isEmpty());
}

void TestAttendance::saveAnsweredAfterTheDayChanged() {
    Scripted s;
    s.putAnswer = s.putAnswer.held();
    const auto model = scriptedModel(s);
    awaitTask(model->selectClass("c1"));
    model->markAllPresent();
    QCoro::Task<bool> saving = model->save();
    QTRY_COMPARE(s.harness.transport().heldCount(), 1);
    awaitTask(model->setDate(QDate(2026, 3, 3)));
    s.harness.transport().releaseAll();
    QVERIFY(awaitTask(std::move(saving)));
    // The register shown is another day's: not taken, no notice.
    QVERIFY(!model->state().taken);
    QCOMPARE(model->notice(), QString());
    QVERIFY(!model->state().saving);
}

void TestAttendance::rangeAndDateLimits() {
    Scripted s;
    const auto model = scriptedModel(s);
    const AttendanceModel::State& st = model->state();
    // A 30-day span including today.
    QCOMPARE(st.to, QDate(2026, 3, 4));
    // 3 to 28 February is 26 days and 1 to 4 March is 4 more, 30 in all, so the start lies 29 days
    // before today and not 30.
    QCOMPARE(st.from, QDate(2026, 2, 3));
    QCOMPARE(st.from.daysTo(st.to) + 1, 30);

    awaitTask(model->selectClass("c1"));
    awaitTask(model->setDate(QDate(2026, 3, 1)));
    awaitTask(model->setDate(QDate())); // cleared: today again
    QCOMPARE(st.date, QDate(2026, 3, 4));
    // A future day is not refused with an error; the model falls back to today.
    awaitTask(model->setDate(QDate(2026, 3, 9)));
    QCOMPARE(st.date, QDate(2026, 3, 4));

    awaitTask(model->setMode(Mode::Summary));
    awaitTask(model->setFrom(QDate(2026, 2, 20)));
    // A cleared range end keeps its last value, unlike the register's date, which goes back to
    // today when cleared.
    awaitTask(model->setFrom(QDate())); // cleared: kept
    awaitTask(model->setTo(QDate()));
    QCOMPARE(st.from, QDate(2026, 2, 20));
    QCOMPARE(st.to, QDate(2026, 3, 4));
    // Each end is held within its limits and never moves the other. 30 March becomes today, 4
    // March; 1 February lies before `from` and becomes 20 February; then a `from` of 28 February
    // lies after `to` and is also brought back to 20 February.
    awaitTask(model->setTo(QDate(2026, 3, 30)));
    QCOMPARE(st.to, QDate(2026, 3, 4));
    awaitTask(model->setTo(QDate(2026, 2, 1)));
    QCOMPARE(st.to, QDate(2026, 2, 20));
    awaitTask(model->setFrom(QDate(2026, 2, 28)));
    QCOMPARE(st.from, QDate(2026, 2, 20));
    const auto sent = s.harness.transport().requestsTo("GET", "/attendance/summary");
    QVERIFY(!sent.isEmpty());
    // What was sent must match the limited values, here a range of a single day, and not the dates
    // that were typed.
    QCOMPARE(query(sent.last(), "from"), QString("2026-02-20"));
    QCOMPARE(query(sent.last(), "to"), QString("2026-02-20"));
    QCOMPARE(st.summary.size(), 1);
    QCOMPARE(attendance::rateText(st.summary.first()), QString("100%"));
}

void TestAttendance::summaryNeverViewedOnlineIsEmpty() {
    Scripted s;
    const auto model = scriptedModel(s);
    awaitTask(model->selectClass("c1"));
    awaitTask(model->setMode(Mode::Summary));
    QCOMPARE(model->state().summary.size(), 1);
    s.down = true;
    // The same class and range again: the cache's exact copy.
    awaitTask(model->loadSummary());
    QCOMPARE(model->state().summary.size(), 1);
    QVERIFY(model->state().origin.fromCache);
    // Another class, and another range: the cached summary is someone else's.
    awaitTask(model->selectClass("c2"));
    QVERIFY(model->state().summary.isEmpty());
    QCOMPARE(model->state().error, QString());
    awaitTask(model->selectClass("c1"));
    awaitTask(model->setFrom(QDate(2026, 3, 1)));
    QVERIFY(model->state().summary.isEmpty());
}

// The register's day is the UTC date. At 00:30 on 15 March in Lagos, one hour ahead, it is 23:30
// on 14 March in UTC, so 14 March is still today. Taking the local date would ask the service for
// a day that it still counts as the future.
void TestAttendance::midnightAheadOfUtc() {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Africa/Lagos");
    // Makes the C library read TZ again, so that Qt::LocalTime below means Lagos time.
    tzset();
    const QDateTime localHalfPastMidnight(QDate(2026, 3, 15), QTime(0, 30), Qt::LocalTime);
    // Confirms that the zone took effect, 3600 seconds being one hour ahead, before the later
    // checks depend on it.
    QCOMPARE(localHalfPastMidnight.offsetFromUtc(), 3600);
    Scripted s;
    AttendanceModel model(s.services(), nullptr, [localHalfPastMidnight] { return localHalfPastMidnight; });
    QCOMPARE(model.today(), QDate(2026, 3, 14));
    QCOMPARE(model.state().date, QDate(2026, 3, 14));
    QCOMPARE(model.state().from, QDate(2026, 2, 13));
    awaitTask(model.load());
    awaitTask(model.selectClass("c1"));
    awaitTask(model.setDate(QDate(2026, 3, 15))); // the local date: not yet a day of the register
    QCOMPARE(model.state().date, QDate(2026, 3, 14));
    awaitTask(model.setTo(QDate(2026, 3, 15)));
    QCOMPARE(model.state().to, QDate(2026, 3, 14));
    const auto sent = s.harness.transport().requestsTo("GET", "/attendance/register");
    QVERIFY(!sent.isEmpty());
    // The request itself must carry the UTC day, so the limit holds for what is sent as well as
    // for what is shown.
    QCOMPARE(query(sent.last(), "date"), QString("2026-03-14"));
    qputenv("TZ", oldTz);
    tzset();
}

// Runs on the real clock against the demo data, so "today" is compared with the current UTC date
// and not with a literal.
void TestAttendance::teacherWithOneClassLandsOnToday() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service, kTeacherEmail);
    QVERIFY(client);
    AttendanceModel model(client->services());
    awaitTask(model.load());
    const AttendanceModel::State& st = model.state();
    QVERIFY(!st.manager);
    QCOMPARE(st.classes.items.size(), 1);
    QCOMPARE(attendance::classLabel(st.classes.items.first()), QString("JSS 1 Gold"));
    QCOMPARE(st.classId, st.classes.items.first().id);
    QCOMPARE(st.date, QDateTime::currentDateTimeUtc().date());
    QCOMPARE(st.error, QString());
    QVERIFY(!st.roster.isEmpty());
    QVERIFY(!st.taken);
    QVERIFY(st.marks.isEmpty());
    const QJsonArray asked = service.requestsTo("GET", "/api/v1/attendance/register");
    // Landing on the only class must cost one register request. A second one would mean that the
    // automatic choice and the load both fetched it.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0]["query"]["classId"].toString(), st.classId);
    QCOMPARE(asked[0]["query"]["date"].toString(), attendance::isoDate(st.date));
}

void TestAttendance::registerAndSummaryAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    AttendanceModel model(client->services());
    awaitTask(model.load());
    const AttendanceModel::State& st = model.state();
    QVERIFY(st.manager);
    QString gold;
    for (const ClassArm& arm : st.classes.items) {
        if (attendance::classLabel(arm) == QLatin1String("JSS 1 Gold"))
            gold = arm.id;
    }
    QVERIFY(!gold.isEmpty());
    QVERIFY(st.classId.isEmpty()); // managers choose
    awaitTask(model.selectClass(gold));
    QVERIFY(!st.taken);
    const int size = int(st.roster.size());
    QVERIFY(size > 5);

    // A demo register of an earlier school day reads back taken, every student marked.
    QDate earlier = model.today().addDays(-1);
    while (earlier.dayOfWeek() > 5)
        earlier = earlier.addDays(-1);
    awaitTask(model.setDate(earlier));
    QVERIFY(st.taken);
    QCOMPARE(attendance::unmarkedCount(st.roster, st.marks), 0);

    // Today's: taken, then updated; the service's reads change with it.
    awaitTask(model.setDate(model.today()));
    model.markAllPresent();
    model.mark(st.roster[0].studentId, "late");
    model.mark(st.roster[1].studentId, "absent");
    QVERIFY2(awaitTask(model.save()), qPrintable(st.error));
    QCOMPARE(model.notice(), attendance::savedText());
    awaitTask(model.loadRegister());
    QVERIFY(st.taken);
    QCOMPARE(st.roster.size(), size);
    QCOMPARE(st.marks.value(st.roster[0].studentId), QString("late"));
    QCOMPARE(st.marks.value(st.roster[1].studentId), QString("absent"));
    model.mark(st.roster[1].studentId, "excused");
    QVERIFY(awaitTask(model.save()));
    awaitTask(model.loadRegister());
    QCOMPARE(st.marks.value(st.roster[1].studentId), QString("excused"));

    awaitTask(model.setMode(Mode::Summary));
    QCOMPARE(st.error, QString());
    QCOMPARE(st.summary.size(), size);
    const SummaryRow* second = nullptr;
    for (const SummaryRow& r : st.summary) {
        if (r.studentId == st.roster[1].studentId)
            second = &r;
    }
    QVERIFY(second);
    QVERIFY(second->excused >= 1);
    QVERIFY(second->attendanceRate && *second->attendanceRate <= 100);
    // A range before any register: nothing to show.
    awaitTask(model.setFrom(model.today().addDays(-200)));
    awaitTask(model.setTo(model.today().addDays(-150)));
    QVERIFY(st.summary.isEmpty());
    QCOMPARE(st.error, QString());
}

// Each row is one request that the service must refuse, with its exact status and message. `who`
// is either the director role or the teacher's address, and an empty `body` means that none is
// sent.
void TestAttendance::serviceRefusals_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body"); // {class} stands for JSS 1 Gold, {other} for another arm
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString other = "Only the class teacher of this class can take its register.";
    QTest::newRow("no class") << "director" << QByteArray("GET") << "/attendance/register?date=2026-01-05"
                              << QJsonObject() << 400 << "classId is required.";
    QTest::newRow("bad date") << "director" << QByteArray("GET")
                              << "/attendance/register?classId={class}&date=5/1/2026" << QJsonObject() << 400
                              << "date must be a calendar date written YYYY-MM-DD.";
    QTest::newRow("range backwards") << "director" << QByteArray("GET")
                                     << "/attendance/summary?classId={class}&from=2026-02-01&to=2026-01-01"
                                     << QJsonObject() << 400 << "from must not be after to.";
    // The body has no records at all, yet the expected message is about the date, so the date must
    // be checked before the records.
    QTest::newRow("future day") << "director" << QByteArray("PUT") << "/attendance/register"
                                << QJsonObject{{"classId", "{class}"}, {"date", "2999-01-01"}} << 400
                                << "A register cannot be taken for a day that has not come yet.";
    QTest::newRow("bad status") << "director" << QByteArray("PUT") << "/attendance/register"
                                << QJsonObject{{"classId", "{class}"},
                                               {"date", "2026-01-05"},
                                               {"records", QJsonArray{QJsonObject{{"studentId", "{student}"},
                                                                                  {"status", "asleep"}}}}}
                                << 400 << "Every student needs a status: present, late, absent or excused.";
    QTest::newRow("teacher, another arm")
        << kTeacherEmail << QByteArray("GET") << "/attendance/register?classId={other}&date=2026-01-05"
        << QJsonObject() << 403 << other;
    QTest::newRow("teacher writes another arm")
        << kTeacherEmail << QByteArray("PUT") << "/attendance/register"
        << QJsonObject{{"classId", "{other}"}, {"date", "2026-01-05"}, {"records", QJsonArray{}}} << 403
        << other;
}

// Talks to the service directly. The model limits dates and ignores unknown statuses before it
// sends anything, so requests such as these would not get through it, yet the service has to
// enforce the rules on its own.
void TestAttendance::serviceRefusals() {
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const QString director = service.login(service.account("director"));
    QString gold, other;
    // The director sees all the groups. This finds the arm labelled JSS 1 Gold and, for {other},
    // the first arm in the list with a different label.
    for (const QJsonValue& v : service.call("GET", "/class?limit=200", {}, director).data().toArray()) {
        for (const QJsonValue& arm : v["classes"].toArray()) {
            const QString label = arm["code"].toString() + " " + arm["subclass"].toString();
            if (label == "JSS 1 Gold")
                gold = arm["_id"].toString();
            else if (other.isEmpty())
                other = arm["_id"].toString();
        }
    }
    QVERIFY(!gold.isEmpty() && !other.isEmpty());
    const QString studentId =
        service.call("GET", "/student?limit=1", {}, director).data()[0]["_id"].toString();
    // Takes the text by value because replace() changes it in place; the row's own data stays as
    // it was.
    auto fill = [&](QString text) {
        return text.replace("{class}", gold).replace("{other}", other).replace("{student}", studentId);
    };
    // Turning the body into text, filling it and parsing it again reaches placeholders at any
    // depth, such as {student} inside the list of records.
    QJsonObject filled =
        QJsonDocument::fromJson(fill(QString::fromUtf8(QJsonDocument(body).toJson())).toUtf8()).object();
    const QString token = who == "director" ? director : service.login(service.account(who));
    QVERIFY(!token.isEmpty());
    const auto reply =
        service.call(method, fill(path), body.isEmpty() ? QJsonValue() : QJsonValue(filled), token);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.message(), message);
}

// Once the register queued on this screen has been sent, nothing on it says it will sync.
void TestAttendance::queuedRegisterStopsSayingItWillSync() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const int port = service.port();
    const test::DemoAccount teacher = service.account(kTeacherEmail);
    QTemporaryDir dataDir;
    test::FakeHostCommands commands;
    Program program(dataDir.path(), service.baseUrl(), commands);
    awaitTask(program.services->auth().login(teacher.email, teacher.password));
    QVERIFY(awaitTask(program.services->sync().syncDown()));
    AttendanceModel model(*program.services);
    awaitTask(model.load());
    const AttendanceModel::State& st = model.state();
    QVERIFY(!st.roster.isEmpty());
    service.stop();
    model.markAllPresent();
    QVERIFY(awaitTask(model.save()));
    QCOMPARE(model.notice(), attendance::queuedText());

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    awaitTask(program.services->sync().goOnline());
    QCOMPARE(program.services->queue().getPendingCount(), 0);
    QCOMPARE(model.notice(), QString());
    QTRY_VERIFY(!st.origin.fromCache);
    QTRY_VERIFY(st.taken);
}

void TestAttendance::registersTakenOfflineAreSentAfterRestart() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const int port = service.port();
    const test::DemoAccount teacher = service.account(kTeacherEmail);
    QTemporaryDir dataDir;
    test::FakeHostCommands commands; // the credential store outlives the program
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QDate longAgo = today.addDays(-60);
    QList<QJsonObject> sentBodies;
    {
        Program program(dataDir.path(), service.baseUrl(), commands);
        awaitTask(program.services->auth().login(teacher.email, teacher.password));
        QVERIFY(awaitTask(program.services->sync().syncDown()));
        AttendanceModel model(*program.services);
        awaitTask(model.load()); // today's register, opened online
        const AttendanceModel::State& st = model.state();
        QVERIFY(!st.roster.isEmpty());
        service.stop();

        model.markAllPresent();
        model.mark(st.roster.last().studentId, "late");
        QVERIFY(awaitTask(model.save()));
        QCOMPARE(model.notice(), attendance::queuedText());
        sentBodies << attendance::saveBody(st.classId, st.date, st.roster, st.marks);

        awaitTask(model.setDate(longAgo)); // never opened: the roster from the cached student list
        QVERIFY(st.origin.fromCache);
        QVERIFY(!st.roster.isEmpty());
        QVERIFY(!st.taken);
        model.markAllPresent();
        model.mark(st.roster.first().studentId, "absent");
        QVERIFY(awaitTask(model.save()));
        sentBodies << attendance::saveBody(st.classId, st.date, st.roster, st.marks);
        QCOMPARE(program.services->queue().getPendingCount(), 2);
    }

    // The program starts again, still without the service; then the service comes back.
    Program program(dataDir.path(), service.baseUrl(), commands);
    QVERIFY(program.services->auth().state().isAuthenticated);
    QCOMPARE(program.services->queue().getPendingCount(), 2);
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    service.resetRequests();
    for (int round = 0; round < 5 && program.services->queue().getPendingCount() > 0; ++round)
        awaitTask(program.services->queue().processQueue(program.services->api()));
    QCOMPARE(program.services->queue().state().mutations.size(), 0);
    const QJsonArray puts = service.requestsTo("PUT", "/api/v1/attendance/register");
    QCOMPARE(puts.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(QJsonDocument::fromJson(puts[i]["body"].toString().toUtf8()).object(), sentBodies[i]);

    AttendanceModel model(*program.services);
    awaitTask(model.load());
    for (const QJsonObject& body : sentBodies) {
        awaitTask(model.setDate(QDate::fromString(body["date"].toString(), Qt::ISODate)));
        const AttendanceModel::State& st = model.state();
        QVERIFY(!st.origin.fromCache);
        QVERIFY(st.taken);
        QCOMPARE(attendance::saveBody(st.classId, st.date, st.roster, st.marks), body);
    }
}

// The register without a mouse: Tab reaches it, the arrows choose, Space and the letters mark, Enter on the
// button saves, and the focus and the confirmation stay by the button. A refused date says why.
void TestAttendance::registerByKeyboard() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new AttendanceScreen(client->services(), "attendance", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const AttendanceModel::State& st = screen->model().state();
    QTRY_VERIFY(!st.classes.loading);
    const int gold = screen->classChoice()->findText("JSS 1 Gold");
    screen->classChoice()->setCurrentIndex(gold);
    emit screen->classChoice()->activated(gold);
    QTRY_VERIFY(!st.registerLoading && st.roster.size() >= 3);

    kit::RecordTable* view = screen->registerView();
    screen->markAllButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
    const auto markOf = [&](int row) {
        return st.marks.value(st.roster[row].studentId);
    };
    QTest::keyClick(view, Qt::Key_A); // first row: absent
    QCOMPARE(markOf(0), QString("absent"));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right); // Present -> Late
    QCOMPARE(screen->statusCursor(), 1);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(markOf(1), QString("late"));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Right); // stops at Excused
    QCOMPARE(screen->statusCursor(), 3);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(markOf(2), QString("excused"));
    QTest::keyClick(view, Qt::Key_P);
    QCOMPARE(markOf(2), QString("present"));
    QTest::keyClick(view, Qt::Key_E);
    QCOMPARE(markOf(2), QString("excused"));
    for (int row = 3; row < st.roster.size(); ++row) {
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_L);
        QCOMPARE(markOf(row), QString("late"));
    }
    snap(window, "attendance-register-keyboard");

    screen->saveButton()->setFocus();
    QTest::keyClick(screen->saveButton(), Qt::Key_Return);
    QTRY_COMPARE(screen->saveNote()->text(), attendance::savedText());
    QVERIFY(screen->saveNote()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), screen->saveButton());
    QCOMPARE(service.requestsTo("PUT", "/api/v1/attendance/register").size(), 1);

    // Refused days keep what was typed and say why; the register's day stays.
    DateField* date = screen->dateField();
    const QDate before = st.date;
    const QString future = attendance::isoDate(screen->model().today().addDays(3)).remove('-');
    for (const QString& typed : {QString("1512"), future}) {
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY2(screen->dateProblem()->isVisible(), qPrintable(date->text()));
        QCOMPARE(screen->dateProblem()->text(),
                 typed == future ? QString("A register cannot be taken for a day in the future.")
                                 : QString("Not a date: type it as %1.").arg(DateField::hintText()));
        QCOMPARE(date->text().remove('-').remove('/').remove(' '), typed);
        QCOMPARE(st.date, before);
    }
    snap(window, "attendance-date-refused");
}

void TestAttendance::screenRegisterAndSummary() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new AttendanceScreen(client->services(), "attendance", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const AttendanceModel::State& st = screen->model().state();
    QTRY_VERIFY(!st.classes.loading);
    QCOMPARE(screen->frame()->emptyState()->title(), attendance::selectClassTitle());
    QCOMPARE(screen->classChoice()->itemText(0), QString("Select a class"));
    snap(window, "attendance-select-class");

    const int gold = screen->classChoice()->findText("JSS 1 Gold");
    QVERIFY(gold > 0);
    screen->classChoice()->setCurrentIndex(gold);
    emit screen->classChoice()->activated(gold);
    QTRY_VERIFY(!st.registerLoading && !st.roster.isEmpty());
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Content);
    QVERIFY(screen->statusLine()->text().startsWith("Register not taken yet for this day. \u00b7 0 present"));
    QCOMPARE(screen->saveButton()->text(), QString("Save register"));
    QCOMPARE(screen->registerTable()->rowCount(), st.roster.size());

    screen->registerTable()->trigger(0, "late");
    QCOMPARE(st.marks.value(st.roster[0].studentId), QString("late"));
    QCOMPARE(screen->registerTable()
                 ->index(0, RegisterTableModel::StatusColumn)
                 .data(RegisterTableModel::ChosenRole),
             QVariant("late"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->frame()->errorBanner()->isVisible());
    QVERIFY(st.error.startsWith("Mark every student first ("));
    QTest::mouseClick(screen->markAllButton(), Qt::LeftButton);
    QVERIFY(screen->statusLine()->text().contains(
        QString("\u00b7 %1 present \u00b7 0 late").arg(st.roster.size())));
    screen->registerTable()->trigger(1, "absent");
    screen->registerTable()->trigger(2, "excused");
    screen->registerTable()->trigger(3, "late");
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(screen->frame()->noticeBanner()->text(), attendance::savedText());
    QCOMPARE(screen->saveButton()->text(), QString("Update register"));
    QVERIFY(screen->statusLine()->text().startsWith("Register already taken for this day."));
    snap(window, "attendance-register");

    // A date typed from the keyboard, then the field cleared: today again.
    DateField* date = screen->dateField();
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, "20250106");
    QTRY_COMPARE(st.date, QDate(2025, 1, 6));
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(st.date, screen->model().today());
    QCOMPARE(date->text(), attendance::isoDate(screen->model().today()));

    // The summary: its range from the keyboard; a cleared field keeps its day.
    QTest::mouseClick(screen->summaryButton(), Qt::LeftButton);
    QTRY_VERIFY(!st.summaryLoading);
    QVERIFY(screen->toField()->isVisible());
    QVERIFY(!screen->dateField()->isVisible());
    QCOMPARE(screen->fromField()->text(), attendance::isoDate(screen->model().today().addDays(-29)));
    QVERIFY(screen->summaryTable()->rowCount() > 0);
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Content);
    // Saved, not compared: the range shown is counted back from today.
    settle();
    QVERIFY(window.grab().save(QStringLiteral(ZENTROVA_TEST_OUTPUT "/people/attendance-summary.png")));
    DateField* from = screen->fromField();
    const QDate before = st.from;
    from->setFocus();
    from->selectAll();
    QTest::keyClick(from, Qt::Key_Backspace);
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(st.from, before);
    QCOMPARE(from->text(), attendance::isoDate(before));
    from->selectAll();
    QTest::keyClicks(from, attendance::isoDate(screen->model().today().addDays(-400)));
    QTRY_VERIFY(!st.summaryLoading && st.from == screen->model().today().addDays(-400));
    screen->toField()->setFocus();
    screen->toField()->selectAll();
    QTest::keyClicks(screen->toField(), attendance::isoDate(screen->model().today().addDays(-300)));
    QTRY_VERIFY(!st.summaryLoading && st.to == screen->model().today().addDays(-300));
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Empty);
    QCOMPARE(screen->frame()->emptyState()->title(), attendance::noSummaryTitle());
    // Saved, not compared: the range shown is counted back from today.
    settle();
    QVERIFY(window.grab().save(QStringLiteral(ZENTROVA_TEST_OUTPUT "/people/attendance-summary-empty.png")));

    // Offline on a day never opened: the roster from the cached student list, under the offline notice.
    awaitTask(client->services().api().request(requests::students()));
    service.stop();
    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, attendance::isoDate(screen->model().today().addDays(-100)));
    QTRY_VERIFY(!st.registerLoading && st.origin.fromCache);
    QVERIFY(screen->frame()->offlineNotice()->isVisible());
    QCOMPARE(screen->frame()->offlineNotice()->text(), offlineNoticeText(QDateTime()));
    QVERIFY(screen->statusLine()->text().startsWith("Register not taken yet for this day. \u00b7 0 present"));
    QCOMPARE(screen->registerTable()->rowCount(), st.roster.size());
    snap(window, "attendance-register-offline");
}

// Closes the screen with its class list still on the way. The late answer must not touch the
// deleted screen or its model.
void TestAttendance::screenClosedWhileLoading() {
    Scripted s;
    auto& t = s.harness.transport();
    t.enqueue("GET", "/class",
              ScriptedAnswer::json(
                  200, QJsonObject{{"data", QJsonArray{QJsonObject{{"_id", "c1"}, {"code", "JSS 1"}}}}})
                  .held());
    // Built without a parent, so the test owns it and can delete it at a moment of its choosing.
    auto* screen = new AttendanceScreen(s.services(), "attendance");
    // Deleting only makes sense once the request is waiting; before that there would be no late
    // answer to test.
    QTRY_COMPARE(t.heldCount(), 1);
    delete screen;
    t.releaseAll();
    // Runs the event loop while it waits, so the released answer gets its chance to reach code
    // that still refers to the screen.
    QTRY_COMPARE(t.heldCount(), 0);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAttendance)
#include "test_attendance.moc"
