// The class timetable: starting choices, arms of a section, the grid's order, editing and saving against
// the substitute service (and a scripted transport for refusals and timing), the offline queue, printing to
// PDF and the screen.
#include "academic/timetable_clashes.h"
#include "academic/timetable_model.h"
#include "academic/timetable_rules.h"
#include "academic/timetable_screen.h"
#include "academic/timetable_slot_dialog.h"
#include "academic/timetable_slot_item.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/time_field.h"
#include "shell/kit/write_result.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/page_header.h"
#include "support/academic_checks.h"
#include "support/accessible_tree.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zentrova;
using zentrova::test::academicOutput;
using zentrova::test::awaitTask;
using zentrova::test::closeWhileHeld;
using zentrova::test::CoreHarness;
using zentrova::test::findAccessible;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;
using zentrova::test::snap;

// Lets a list of JSON objects serve as a column type in the data tables below. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and before its first
// use.
Q_DECLARE_METATYPE(QList<QJsonObject>)

namespace {

// The identifier of the first record whose `title` is `value`.
template <typename Record, typename Title>
QString idNamed(const QList<Record>& records, Title title, const QString& value) {
    // The comparison is exact and stops at the first hit, so of two records with the same title
    // the earlier one wins.
    for (const Record& r : records)
        if (title(r) == value)
            return r.id;
    // Empty means not found. Tests that depend on the record check for this before they pass the
    // id on.
    return {};
}

// Looks in the lists the model has already loaded, so it gives an empty string until start() has
// brought the sessions in.
QString sessionId(const TimetableModel& model, const QString& title) {
    return idNamed(
        model.state().sessions, [](const SessionRecord& r) { return r.session; }, title);
}

// Matches the stored term value, such as "1st", not the label "First Term" that the screen shows.
QString termId(const TimetableModel& model, const QString& term) {
    return idNamed(
        model.state().terms, [](const TermRecord& r) { return r.term; }, term);
}

QString sectionId(const TimetableModel& model, const QString& name) {
    return idNamed(
        model.state().sections, [](const SectionRecord& r) { return r.name; }, name);
}

// Arms are found by the label a user reads, which armLabel builds from code and subclass: "Primary
// 3" with "Blue" is "Primary 3 Blue".
QString armId(const TimetableModel& model, const QString& label) {
    return idNamed(model.state().classes, timetable::armLabel, label);
}

// Gives the section's `_id` for an arm. An unknown arm, or one whose section carries no `_id`,
// gives an empty string.
QString sectionOfArm(const TimetableModel& model, const QString& armId) {
    for (const ClassArm& arm : model.state().classes)
        if (arm.id == armId)
            return arm.section["_id"].toString();
    return {};
}

// Keeps the order of the list, which matters to the tests that expect the first record as the
// fallback choice.
QJsonArray arrayOf(const QList<QJsonObject>& objects) {
    QJsonArray out;
    for (const QJsonObject& o : objects)
        out.append(o);
    return out;
}

// Depth-first search of the accessible tree for an element of that name.
TimeSlot slot(const QString& day, const QString& start, const QString& end, const QString& subject) {
    // Slots made this way have no `_id`, like a period added on the screen and unlike one the
    // service has sent.
    return timetable::newSlot(day, start, end, subject);
}

// Runs an outside program and returns what it printed. A program that is not installed, or is
// still running after 60 seconds, gives an empty string, which then fails the caller's text
// checks. The exit code is not looked at.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Scripted reference lists: two sections, three arms (one with a section given as a name only).
void scriptLists(CoreHarness& h) {
    // Scripted paths leave out the "/api/v1" prefix that appears when requests are counted on the
    // real service process.
    h.transport().setAnswer(
        "GET", "/session",
        ScriptedAnswer::json(
            200,
            QJsonObject{{"sessions", QJsonArray{QJsonObject{{"_id", "ses-1"}, {"session", "2025/2026"}}}}}));
    // With no current term set, the first entry becomes the starting choice, so tests on these
    // lists begin at "t-1" and move to "t-2".
    h.transport().setAnswer(
        "GET", "/term",
        ScriptedAnswer::json(
            200, QJsonObject{{"terms", QJsonArray{QJsonObject{{"_id", "t-1"}, {"term", "1st"}},
                                                  QJsonObject{{"_id", "t-2"}, {"term", "2nd"}}}}}));
    h.transport().setAnswer(
        "GET", "/section",
        ScriptedAnswer::json(
            200, QJsonObject{{"sections", QJsonArray{QJsonObject{{"_id", "sec-1"}, {"name", "Primary"}},
                                                     QJsonObject{{"_id", "sec-2"}, {"name", "Junior"}}}}}));
    const QJsonObject primary{{"_id", "sec-1"}, {"name", "Primary"}};
    // Arms come nested, as a list under "classes" inside each entry of "data". For section "sec-1"
    // the choice falls on "c-1", since "c-2" names its section as text and has no section id to
    // match.
    h.transport().setAnswer(
        "GET", "/class",
        ScriptedAnswer::json(
            200,
            QJsonObject{
                {"data",
                 QJsonArray{QJsonObject{
                     {"classes",
                      QJsonArray{QJsonObject{{"_id", "c-1"}, {"code", "Primary 1"}, {"section", primary}},
                                 QJsonObject{{"_id", "c-2"},
                                             {"code", "Primary 2"},
                                             {"subclass", "Blue"},
                                             {"section", "Primary"}}}}}}}}));
    h.transport().setAnswer(
        "GET", "/subject",
        ScriptedAnswer::json(200,
                             QJsonObject{{"data", QJsonArray{QJsonObject{{"subjectName", "Mathematics"}}}}}));
}

// Wraps periods the way the service answers for a timetable. An empty list gives a timetable
// without periods, which is a different answer from the 404 used for no timetable at all.
QJsonObject timetableAnswer(const QList<TimeSlot>& periods) {
    QJsonArray timeSlots;
    for (const TimeSlot& s : periods)
        timeSlots.append(timetable::slotJson(s));
    return QJsonObject{{"data", QJsonArray{QJsonObject{{"_id", "tt-1"}, {"timeSlots", timeSlots}}}}};
}

} // namespace

class TestTimetable : public QObject {
    Q_OBJECT
private slots:
    // Test mode comes first so that standard paths asked for later point to test folders and not
    // to the user's own data. If the sign-in fails, Qt Test skips the test functions, which is why
    // they can use m_client without checking it.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        m_service = std::make_unique<ServiceProcess>();
        m_client = test::startSignedIn(*m_service);
        QVERIFY(m_client);
    }
    // The client goes before the service it is connected to.
    void cleanupTestCase() {
        m_client.reset();
        m_service.reset();
    }

    void startingChoiceRules_data();
    void startingChoiceRules();
    void offeredArms_data();
    void offeredArms();
    void daySlotsSortByStartTime();
    void clashCases_data();
    void clashCases();

    void startingChoicesFromService_data();
    void startingChoicesFromService();
    void sectionWithoutArms();
    void editSaveAndReload();
    void unsavedChangesDroppedOnTermChange();
    void loadFailures_data();
    void loadFailures();
    void refusedSave_data();
    void refusedSave();
    void olderAnswerIsDropped();
    void offlineSaveQueuedAndReplayed();
    void clashWarnedOfflineFromCache();
    void printsToPdf();

    void screen();
    void screenClosedWhileLoading();

private:
    // A model showing JSS 1 Gold in the current first term (the demo school has its timetable).
    void showGold(TimetableModel& model);

    // Declared before the client on purpose to match cleanupTestCase(): members are destroyed in
    // reverse order, so the client is again the first to go.
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<ServiceClient> m_client;
};

// Each row gives the records, the school's current period and the id expected as the starting
// choice. The "kind" column decides whether the session rule or the term rule is run on them.
void TestTimetable::startingChoiceRules_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QJsonObject>>("records");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("chosen");
    // The current session is deliberately second in the list. A match gives "s2" and the fallback
    // gives "s1", so the rows can tell the two apart.
    const QList<QJsonObject> sessions{{{"_id", "s1"}, {"session", "2024/2025"}},
                                      {{"_id", "s2"}, {"session", "2025/2026"}}};
    const QList<QJsonObject> terms{{{"_id", "t1"}, {"term", "1st"}}, {{"_id", "t2"}, {"term", "2nd"}}};
    QTest::newRow("session title matches") << "session" << sessions << "2025/2026"
                                           << "s2";
    QTest::newRow("session title unknown") << "session" << sessions << "2030/2031"
                                           << "s1";
    // An empty text stands for "no current period"; the test turns it into an empty optional
    // before calling the rule.
    QTest::newRow("no current session") << "session" << sessions << ""
                                        << "s1";
    // With no records there is nothing to fall back on, so the result is an empty id and not a
    // failure.
    QTest::newRow("no sessions") << "session" << QList<QJsonObject>{} << "2025/2026"
                                 << "";
    QTest::newRow("term value matches") << "term" << terms << "2nd"
                                        << "t2";
    // The current term is held as its label (after a sync-down as after an activation).
    QTest::newRow("term label against raw value") << "term" << terms << "Second Term"
                                                  << "t2";
    // A label that fits no term is treated like a missing one: the first term is taken.
    QTest::newRow("unknown term label") << "term" << terms << "Fourth Term"
                                        << "t1";
}

void TestTimetable::startingChoiceRules() {
    QFETCH(QString, kind);
    QFETCH(QList<QJsonObject>, records);
    QFETCH(QString, current);
    // The rules take an optional, so the table's empty text is translated here. Passing an empty
    // string on would test a different input.
    const std::optional<QString> period = current.isEmpty() ? std::nullopt : std::optional<QString>(current);
    // The records go through the same parsing functions as real answers, so the rows also cover
    // how the title and `_id` are read.
    const QString chosen = kind == "session"
                               ? timetable::startingSession(records::sessionsFrom(arrayOf(records)), period)
                               : timetable::startingTerm(records::termsFrom(arrayOf(records)), period);
    QTEST(chosen, "chosen");
}

// Rows pair a chosen section and arm with the arms that should be offered and the one that should
// end up chosen. The arms themselves are listed in the test function.
void TestTimetable::offeredArms_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("section chosen") << "sec-1"
                                    << "" << QStringList{"a1", "a3"} << "a1";
    QTest::newRow("chosen arm stays") << "sec-1"
                                      << "a3" << QStringList{"a1", "a3"} << "a3";
    // "a4" belongs to "sec-2", so it cannot stay chosen under "sec-1" and the first offered arm,
    // "a1", takes its place.
    QTest::newRow("arm of another section") << "sec-1"
                                            << "a4" << QStringList{"a1", "a3"} << "a1";
    // Without a section nothing is filtered out, so even "a2", whose section is only text, is
    // offered and may stay chosen.
    QTest::newRow("no section: every arm") << ""
                                           << "a2" << QStringList{"a1", "a2", "a3", "a4"} << "a2";
    // No arm offered means no arm chosen: the choice becomes empty and does not keep an old value.
    QTest::newRow("section without arms") << "sec-9"
                                          << "" << QStringList{} << "";
}

void TestTimetable::offeredArms() {
    QFETCH(QString, section);
    QFETCH(QString, current);
    // The list order is the order in which arms are offered, and the expected lists rely on it.
    const QList<ClassArm> classes = records::classesFrom(arrayOf({
        {{"_id", "a1"}, {"code", "Primary 1"}, {"section", QJsonObject{{"_id", "sec-1"}}}},
        {{"_id", "a2"},
         {"code", "Primary 2"},
         {"section", "sec-1"}}, // a section given as text: never offered
        {{"_id", "a3"},
         {"code", "Primary 3"},
         {"subclass", "Blue"},
         {"section", QJsonObject{{"_id", "sec-1"}}}},
        {{"_id", "a4"}, {"code", "JSS 1"}, {"section", QJsonObject{{"_id", "sec-2"}}}},
    }));
    const QList<ClassArm> offered = timetable::offeredArms(classes, section);
    QStringList ids;
    for (const ClassArm& arm : offered)
        ids << arm.id;
    QTEST(ids, "offered");
    // The choice is made among the offered arms, not all arms. That is what drops an arm left over
    // from another section.
    QTEST(timetable::armChoice(offered, current), "chosen");
    // The subclass is appended after a space when there is one; an arm without it is shown by its
    // code alone, with no trailing space.
    QCOMPARE(timetable::armLabel(classes[2]), QString("Primary 3 Blue"));
    QCOMPARE(timetable::armLabel(classes[0]), QString("Primary 1"));
}

// daySlots() returns positions in the full list and not the slots themselves, so a row on the
// screen can be traced back to the entry to remove.
void TestTimetable::daySlotsSortByStartTime() {
    const QList<TimeSlot> timeSlots{
        slot("Monday", "10:00", "10:40", "Mathematics"), slot("Monday", "08:30", "09:10", "English"),
        slot("Tuesday", "07:00", "07:40", "Basic Science"), slot("Monday", "08:30", "09:00", "Assembly")};
    // Monday has positions 0 (10:00), 1 (08:30) and 3 (08:30); position 2 is Tuesday's. Sorted by
    // start time this gives 1, 3, 0, and the earlier end of slot 3 does not move it ahead of slot
    // 1.
    QCOMPARE(timetable::daySlots(timeSlots, "Monday"), (QList<int>{1, 3, 0})); // equal times keep list order
    QCOMPARE(timetable::daySlots(timeSlots, "Tuesday"), QList<int>{2});
    QVERIFY(timetable::daySlots(timeSlots, "Friday").isEmpty());
    QCOMPARE(timetable::slotTimes(timeSlots[1]), QString("08:30 - 09:10"));
    QCOMPARE(timetable::periodsText(3), QString("3 Periods"));
    QCOMPARE(timetable::emptyDayText("Friday"), QString("No periods allocated for Friday"));

    // A slot the service sent goes back as it came; one added here has no `_id`.
    const QJsonObject served{{"_id", "slot-1"},
                             {"dayOfWeek", "Monday"},
                             {"startTime", "08:00"},
                             {"endTime", "08:40"},
                             {"subject", QJsonObject{{"_id", "sub-1"}, {"subjectName", "English"}}}};
    // The round trip has to keep the slot's `_id` and the subject's `_id`, because a save sends
    // the loaded periods back along with the new ones.
    QCOMPARE(timetable::slotJson(timetable::slotFromJson(served)), served);
    // The end before the start passes through unchanged, and the `_id` key is absent altogether,
    // not present with an empty value.
    QCOMPARE(timetable::slotJson(slot("Friday", "14:00", "13:15", "Art")),
             (QJsonObject{{"dayOfWeek", "Friday"},
                          {"startTime", "14:00"},
                          {"endTime", "13:15"},
                          {"subject", QJsonObject{{"subjectName", "Art"}}}}));
}

namespace {

// An assignment as GET /subject-class/get lists it.
QJsonObject teaching(const QString& classId, const QString& code, const QString& subclass,
                     const QString& subject, const QString& teacherId, const QString& first,
                     const QString& surname, const QString& termId = "t-1") {
    return QJsonObject{
        {"class", QJsonObject{{"_id", classId}, {"code", code}, {"subclass", subclass}}},
        {"subject", QJsonObject{{"subjectName", subject}}},
        {"teacher", QJsonObject{{"_id", teacherId}, {"firstName", first}, {"surname", surname}}},
        {"session", QJsonObject{{"_id", "ses-1"}, {"session", "2025/2026"}}},
        {"term", QJsonObject{{"_id", termId}, {"term", "1st"}}}};
}

} // namespace

void TestTimetable::clashCases_data() {
    QTest::addColumn<QList<TimeSlot>>("own");
    QTest::addColumn<QList<TimeSlot>>("jss1b");
    QTest::addColumn<QList<TimeSlot>>("jss1c");
    QTest::addColumn<QStringList>("reasons"); // "{slot index}: {reason}"
    const TimeSlot maths = slot("Monday", "08:00", "08:40", "Mathematics");
    QTest::newRow("overlap by one minute")
        << QList<TimeSlot>{maths} << QList<TimeSlot>{slot("Monday", "08:39", "09:20", "Mathematics")}
        << QList<TimeSlot>{} << QStringList{"0: Chinedu Obi also teaches JSS 1 B on Monday 08:39\u201309:20"};
    QTest::newRow("touching periods do not clash")
        << QList<TimeSlot>{maths} << QList<TimeSlot>{slot("Monday", "08:40", "09:20", "Mathematics")}
        << QList<TimeSlot>{slot("Monday", "07:20", "08:00", "Mathematics")} << QStringList{};
    QTest::newRow("another day does not clash")
        << QList<TimeSlot>{maths} << QList<TimeSlot>{slot("Tuesday", "08:00", "08:40", "Mathematics")}
        << QList<TimeSlot>{} << QStringList{};
    QTest::newRow("two arms of one teacher")
        << QList<TimeSlot>{maths} << QList<TimeSlot>{slot("Monday", "08:10", "08:30", "Mathematics")}
        << QList<TimeSlot>{slot("Monday", "07:30", "08:20", "mathematics")}
        << QStringList{"0: Chinedu Obi also teaches JSS 1 B on Monday 08:10\u201308:30",
                       "0: Chinedu Obi also teaches JSS 1 C on Monday 07:30\u201308:20"};
    QTest::newRow("another teacher at the same time")
        << QList<TimeSlot>{maths} << QList<TimeSlot>{slot("Monday", "08:00", "08:40", "English Language")}
        << QList<TimeSlot>{} << QStringList{};
    QTest::newRow("a subject with no assignment")
        << QList<TimeSlot>{slot("Monday", "08:00", "08:40", "Art")}
        << QList<TimeSlot>{slot("Monday", "08:00", "08:40", "Art")} << QList<TimeSlot>{} << QStringList{};
    QTest::newRow("an assignment of another term")
        << QList<TimeSlot>{slot("Monday", "10:00", "10:40", "Physics")}
        << QList<TimeSlot>{slot("Monday", "10:00", "10:40", "Physics")} << QList<TimeSlot>{} << QStringList{};
    QTest::newRow("overlapping periods of one class")
        << QList<TimeSlot>{maths, slot("Monday", "08:30", "09:10", "English Language"),
                           slot("Monday", "09:10", "09:50", "Art")}
        << QList<TimeSlot>{} << QList<TimeSlot>{}
        << QStringList{"0: JSS 1 A also has English Language on Monday 08:30\u201309:10",
                       "1: JSS 1 A also has Mathematics on Monday 08:00\u201308:40"};
    QTest::newRow("an end before its start overlaps nothing")
        << QList<TimeSlot>{slot("Monday", "09:00", "08:00", "Mathematics"), maths}
        << QList<TimeSlot>{slot("Monday", "08:20", "08:30", "Mathematics")} << QList<TimeSlot>{}
        << QStringList{"1: Chinedu Obi also teaches JSS 1 B on Monday 08:20\u201308:30"};
}

void TestTimetable::clashCases() {
    QFETCH(QList<TimeSlot>, own);
    QFETCH(QList<TimeSlot>, jss1b);
    QFETCH(QList<TimeSlot>, jss1c);
    QList<timetable::Teaching> teachings;
    for (const QJsonObject& t : {teaching("a", "JSS 1", "A", "Mathematics", "st-1", "Chinedu", "Obi"),
                                 teaching("b", "JSS 1", "B", "Mathematics", "st-1", "Chinedu", "Obi"),
                                 teaching("c", "JSS 1", "C", "Mathematics", "st-1", "Chinedu", "Obi"),
                                 teaching("a", "JSS 1", "A", "English Language", "st-2", "Grace", "Johnson"),
                                 teaching("b", "JSS 1", "B", "English Language", "st-3", "Yusuf", "Bello"),
                                 teaching("a", "JSS 1", "A", "Physics", "st-4", "Kemi", "Alabi", "t-2"),
                                 teaching("b", "JSS 1", "B", "Physics", "st-4", "Kemi", "Alabi", "t-2")})
        teachings.append(timetable::teachingFromJson(t));
    const timetable::Choice choice{"ses-1", "t-1", "sec-1", "a"};
    // The arm's own saved copy is what the save replaces: never a clash.
    const QList<timetable::ArmTimetable> others{
        {"a", "JSS 1 A", own}, {"b", "JSS 1 B", jss1b}, {"c", "JSS 1 C", jss1c}};
    const timetable::ClashIndex index(others, teachings, choice, "2025/2026", "1st");
    QStringList reasons;
    for (const timetable::Clash& c : index.check({"a", "JSS 1 A", own}))
        reasons << QString::number(c.slot) + ": " + c.reason;
    QTEST(reasons, "reasons");
}

// In the last two columns "first" is a marker for the first entry of the loaded list; any other
// value is looked up by its title.
void TestTimetable::startingChoicesFromService_data() {
    QTest::addColumn<QString>("currentSession");
    QTest::addColumn<QString>("currentTerm");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("term");
    QTest::newRow("current period as labels") << "2025/2026"
                                              << "First Term"
                                              << "2025/2026"
                                              << "first";
    QTest::newRow("older session, raw term") << "2024/2025"
                                             << "2nd"
                                             << "2024/2025"
                                             << "2nd";
    // Neither value can be matched here, since the session is unknown and the term is not set, so
    // both choices fall back to the first entry.
    QTest::newRow("unknown session") << "1999/2000"
                                     << ""
                                     << "first"
                                     << "first";
}

void TestTimetable::startingChoicesFromService() {
    QFETCH(QString, currentSession);
    QFETCH(QString, currentTerm);
    QFETCH(QString, session);
    QFETCH(QString, term);
    // A reference to the store of the shared client, so the period set here is seen by the model
    // built below. It has to be set before start(), which makes the starting choices.
    SchoolStore& school = m_client->services().school();
    school.setAcademicPeriod(currentSession.isEmpty() ? std::nullopt : std::optional<QString>(currentSession),
                             currentTerm.isEmpty() ? std::nullopt : std::optional<QString>(currentTerm));
    TimetableModel model(m_client->services());
    awaitTask(model.start());
    // Waits on the loading flag as well, so that the choices are checked after the timetable for
    // them has been dealt with.
    QTRY_VERIFY(!model.state().loading);
    const TimetableModel::State& s = model.state();
    // The loaded lists hold ids the service gave out, so the expected id is looked up in the model
    // and not written into the table.
    QCOMPARE(s.choice.session, session == "first" ? s.sessions.first().id : sessionId(model, session));
    QCOMPARE(s.choice.term, term == "first" ? s.terms.first().id : termId(model, term));
    QCOMPARE(s.choice.section, s.sections.first().id);
    // Section and arm have no current value in the school's settings, so the first section and the
    // first arm offered for it are expected.
    QCOMPARE(s.choice.classArm, model.offeredArms().first().id);
    // The section's subjects fill the slot dialog's choice.
    QTRY_VERIFY(!model.state().subjects.isEmpty());
    // The shared store is cleared again so that this row's period does not decide the starting
    // choices of later tests.
    school.setAcademicPeriod(std::nullopt, std::nullopt);
}

void TestTimetable::sectionWithoutArms() {
    ServiceProcess service; // its writes stay with this test
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    const QString token = service.login(service.account("director"));
    QCOMPARE(service.call("POST", "/section/create", QJsonObject{{"name", "Evening Classes"}}, token).status,
             201);
    TimetableModel model(client->services());
    awaitTask(model.start());
    QTRY_VERIFY(!model.state().loading);
    QVERIFY(model.canAddSlot());
    const QString evening = sectionId(model, "Evening Classes");
    QVERIFY(!evening.isEmpty());
    QTRY_COMPARE(model.state().othersPending, 0); // the other arms' timetables, for the clash check
    service.resetRequests();
    model.setSection(evening);
    QCOMPARE(model.state().choice.classArm, QString());
    QVERIFY(model.offeredArms().isEmpty());
    QVERIFY(!model.canAddSlot());
    QVERIFY(!model.canSave());
    QVERIFY(model.state().timeSlots.isEmpty());
    QVERIFY(!awaitTask(model.save()));
    model.openSlotDialog();
    QVERIFY(!model.state().slotDialogOpen);
    QTRY_COMPARE(service.requestsTo("GET", "/api/v1/subject").size(),
                 1); // its subjects are still asked for
    QCOMPARE(service.requestsTo("GET", "/api/v1/timetable/get").size(), 0);
    QCOMPARE(service.requestsTo("POST", "/api/v1/timetable/manage").size(), 0);
}

// The section is set before the arm because setSection() makes its own choice of arm, which would
// replace "JSS 1 Gold" if the order were turned round.
void TestTimetable::showGold(TimetableModel& model) {
    awaitTask(model.start());
    // The names are turned into ids through the loaded lists, so these have to be there before any
    // of the setters is called.
    QTRY_VERIFY(!model.state().classes.isEmpty());
    const QString gold = armId(model, "JSS 1 Gold");
    QVERIFY(!gold.isEmpty());
    model.setSession(sessionId(model, "2025/2026"));
    model.setTerm(termId(model, "1st"));
    model.setSection(sectionOfArm(model, gold));
    model.setClassArm(gold);
    // One wait after the last setter is enough: answers to the choices passed through on the way
    // are dropped in favour of the latest.
    QTRY_VERIFY(!model.state().loading);
    QCOMPARE(model.state().choice.classArm, gold);
}

void TestTimetable::editSaveAndReload() {
    TimetableModel model(m_client->services());
    // Sets how long the "Saved!" state lasts before it clears by itself. A small value keeps the
    // wait for that short.
    model.setSavedDuration(50);
    showGold(model);
    // A copy, since the model's own list grows when a period is added and the comparisons below
    // need the list as first loaded.
    const QList<TimeSlot> loaded = model.state().timeSlots;
    QVERIFY(loaded.size() > 5);
    QVERIFY(!loaded.first().id.isEmpty());

    // A period whose end is before its start is taken as entered; day and times stay for the next one.
    QTRY_VERIFY(!model.state().subjects.isEmpty());
    // The defaults checked here, Monday from 08:00 to 08:45, are what a user finds on opening the
    // dialog for the first time.
    model.openSlotDialog();
    QVERIFY(model.state().slotDialogOpen);
    QCOMPARE(model.state().slotForm.day, QString("Monday"));
    QCOMPARE(model.state().slotForm.start, QString("08:00"));
    QCOMPARE(model.state().slotForm.end, QString("08:45"));
    QVERIFY(!model.addSlot()); // no subject yet
    model.setSlotDay("Friday");
    model.setSlotStart("14:00");
    model.setSlotEnd("13:15");
    model.setSlotSubject("Mathematics");
    // A successful add closes the dialog and clears the subject, so the next period cannot be
    // added until a subject is picked again.
    QVERIFY(model.addSlot());
    QVERIFY(!model.state().slotDialogOpen);
    QCOMPARE(model.state().slotForm.subject, QString());
    QCOMPARE(model.state().slotForm.day, QString("Friday"));
    QCOMPARE(model.state().timeSlots.size(), loaded.size() + 1);

    // Leaves just the save's own requests in the record, so the count of one also proves that a
    // save is not sent twice.
    m_service->resetRequests();
    QVERIFY(awaitTask(model.save()));
    QVERIFY(model.state().saved);
    QCOMPARE(timetable::saveText(model.state().saved), QString("Saved!"));
    QCOMPARE(model.notice(), kit::savedText());
    // The saved state goes away without a further call, which is what turns the button's text back
    // on the screen.
    QTRY_VERIFY(!model.state().saved);
    const QJsonArray posts = m_service->requestsTo("POST", "/api/v1/timetable/manage");
    QCOMPARE(posts.size(), 1);
    // The service records each body as text, so it is parsed here before its fields are compared.
    const QJsonObject body = QJsonDocument::fromJson(posts[0]["body"].toString().toUtf8()).object();
    const timetable::Choice& c = model.state().choice;
    QCOMPARE(body["session"].toString(), c.session);
    QCOMPARE(body["term"].toString(), c.term);
    QCOMPARE(body["class"].toString(), c.classArm);
    QCOMPARE(body["section"].toString(), c.section);
    const QJsonArray sent = body["timeSlots"].toArray();
    // A save sends the complete list of periods and not just the change, so a period left out of
    // it would count as removed.
    QCOMPARE(sent.size(), loaded.size() + 1);
    QCOMPARE(sent.first().toObject(), timetable::slotJson(loaded.first())); // in the order loaded, then added
    // The new period names its subject by text only and has no `_id`, while the loaded ones go
    // back with theirs.
    QCOMPARE(sent.last().toObject(), timetable::slotJson(slot("Friday", "14:00", "13:15", "Mathematics")));

    // Reloads from the service, so the checks below see what was stored and not what the model
    // still held.
    awaitTask(model.loadTimetable());
    const QList<TimeSlot>& again = model.state().timeSlots;
    QCOMPARE(again.size(), loaded.size() + 1);
    QCOMPARE(again.last().start, QString("14:00"));
    QCOMPARE(again.last().end, QString("13:15"));
    QCOMPARE(timetable::subjectOf(again.last()), QString("Mathematics"));
    QCOMPARE(again.first().id, loaded.first().id); // ids kept

    // Put the demo timetable back for the tests that follow.
    model.removeSlot(int(again.size()) - 1);
    QVERIFY(awaitTask(model.save()));
}

// Removals live in the model until save() is called, and changing the term loads afresh. Going to
// the second term and back therefore has to bring the removed period back.
void TestTimetable::unsavedChangesDroppedOnTermChange() {
    TimetableModel model(m_client->services());
    showGold(model);
    const int count = int(model.state().timeSlots.size());
    const QString first = model.state().choice.term;
    model.removeSlot(0);
    model.removeSlot(99); // nothing there
    // One less and not two: an index past the end is ignored, without touching the list or
    // stopping the test.
    QCOMPARE(model.state().timeSlots.size(), count - 1);

    // The second term has no timetable for the arm: an empty grid without an error.
    model.setTerm(termId(model, "2nd"));
    QTRY_VERIFY(!model.state().loading);
    QVERIFY(model.state().timeSlots.isEmpty());
    // Having no timetable is a normal state for an arm, so the user sees an empty grid and no
    // error banner.
    QCOMPARE(model.state().error, QString());
    model.setTerm(first);
    QTRY_VERIFY(!model.state().loading);
    QCOMPARE(model.state().timeSlots.size(), count); // the removal was never saved
}

// Rows show where the error text comes from: a 404 gives none, a message from the service is shown
// as it is, and an answer without a message falls back to a fixed text.
void TestTimetable::loadFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("no timetable") << 404 << QJsonObject{{"message", "No timetable"}} << "";
    QTest::newRow("service text") << 400 << QJsonObject{{"message", "The term was not found."}}
                                  << "The term was not found.";
    QTest::newRow("fixed text") << 500 << QJsonObject{} << "Failed to load timetable.";
}

// The first load succeeds so that there is a period on show when the second one fails. Otherwise
// the check that the grid is emptied would pass without proving anything.
void TestTimetable::loadFailures() {
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    CoreHarness h;
    h.signIn();
    scriptLists(h);
    h.transport().setAnswer(
        "GET", "/timetable/get",
        ScriptedAnswer::json(200, timetableAnswer({slot("Monday", "08:00", "08:40", "Mathematics")})));
    TimetableModel model(h.services());
    awaitTask(model.start());
    QTRY_COMPARE(model.state().timeSlots.size(), 1);
    QCOMPARE(model.state().choice.classArm, QString("c-1")); // the arm with an embedded section
    // Replaces the scripted answer after the first load is through, so the failure applies to the
    // reload alone.
    h.transport().setAnswer("GET", "/timetable/get", ScriptedAnswer::json(status, body));
    awaitTask(model.loadTimetable());
    QTEST(model.state().error, "error");
    // After a failed load the old periods are cleared, so they cannot be taken for the timetable
    // of the current choice.
    QVERIFY(model.state().timeSlots.isEmpty());
    QVERIFY(!model.state().loading);
    const HttpRequest sent = h.transport().requestsTo("GET", "/timetable/get").last();
    // The request carries all four ids of the choice, and the text comparison also fixes their
    // order.
    QCOMPARE(sent.url.query(), QString("session=ses-1&term=t-1&class=c-1&section=sec-1"));
}

// The same rule as for loading: the service's own message wins, and the fixed text stands in when
// the body has none.
void TestTimetable::refusedSave_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("service text") << QJsonObject{{"message",
                                                  "Slot 1: the subject Art is not taught in this section."}}
                                  << "Slot 1: the subject Art is not taught in this section.";
    QTest::newRow("fixed text") << QJsonObject{} << "Could not save timetable.";
}

void TestTimetable::refusedSave() {
    QFETCH(QJsonObject, body);
    CoreHarness h;
    h.signIn();
    scriptLists(h);
    // A 404 starts the test from an empty grid without an error, so the single period counted at
    // the end is the one added here.
    h.transport().setAnswer("GET", "/timetable/get", ScriptedAnswer::json(404, QJsonObject{}));
    h.transport().setAnswer("POST", "/timetable/manage", ScriptedAnswer::json(400, body));
    TimetableModel model(h.services());
    awaitTask(model.start());
    // Both conditions are needed: the choice must be complete for a period to be added, and a load
    // still under way could replace the list after the add.
    QTRY_VERIFY(model.state().choice.complete() && !model.state().loading);
    model.openSlotDialog();
    // Setting the subject is enough, because the form already holds a default day, start and end.
    model.setSlotSubject("Art");
    QVERIFY(model.addSlot());
    QVERIFY(!awaitTask(model.save()));
    QTEST(model.state().error, "error");
    QVERIFY(!model.state().saved);
    // A refusal has to end the saving state too, or the user could not try again.
    QVERIFY(!model.state().saving);
    QCOMPARE(model.state().timeSlots.size(), 1); // kept for another try
    // A refused save is an answer, not a lost connection, so it must not be queued: replaying it
    // would send the same refused data again.
    QVERIFY(h.services().queue().state().mutations.isEmpty());
}

// Two loads overlap and the older one finishes last. The model must keep the answer that belongs
// to the present choice, whatever the order of arrival.
void TestTimetable::olderAnswerIsDropped() {
    CoreHarness h;
    h.signIn();
    scriptLists(h);
    // held() keeps this answer back until releaseAll(), which gives the test control over when the
    // first request completes.
    h.transport().setAnswer(
        "GET", "/timetable/get",
        ScriptedAnswer::json(200, timetableAnswer({slot("Monday", "08:00", "08:40", "First term")})).held());
    TimetableModel model(h.services());
    // Not awaited, since the timetable answer it leads to is being held back.
    model.start();
    // The first request must be on hold before the script changes; otherwise it could be given the
    // second term's answer and there would be no late one.
    QTRY_COMPARE(h.transport().heldCount(), 1);
    h.transport().setAnswer(
        "GET", "/timetable/get",
        ScriptedAnswer::json(200, timetableAnswer({slot("Tuesday", "09:00", "09:40", "Second term")})));
    model.setTerm("t-2");
    QTRY_VERIFY(!model.state().loading);
    // value(0) gives a default slot if the list is empty, so a failure shows as a wrong subject
    // and not as an access out of range.
    QCOMPARE(timetable::subjectOf(model.state().timeSlots.value(0)), QString("Second term"));
    h.transport().releaseAll();
    QTRY_COMPARE(h.transport().heldCount(), 0);
    // Gives the released answer a chance to reach the model. Without this the checks below might
    // run before it could do any harm.
    QCoreApplication::processEvents();
    QCOMPARE(model.state().timeSlots.size(), 1);
    QCOMPARE(timetable::subjectOf(model.state().timeSlots.first()), QString("Second term"));
    QVERIFY(!model.state().loading);
}

void TestTimetable::offlineSaveQueuedAndReplayed() {
    // A service of its own, because it is stopped and restarted here and the shared one is needed
    // by the other tests.
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    // Remembered so that the restarted service can be found by the client, which still has the old
    // address.
    const int port = service.port();
    TimetableScreen screen(client->services());
    TimetableModel& model = screen.model();
    awaitTask(model.start());
    QTRY_VERIFY(!model.state().classes.isEmpty());
    const QString science = armId(model, "SSS 1 Science");
    model.setSession(sessionId(model, "2025/2026"));
    model.setSection(sectionOfArm(model, science));
    model.setClassArm(science);
    // The loads have to be finished while the service is up: they are what the cached timetable
    // and the offline subject choice come from.
    QTRY_VERIFY(!model.state().loading && !model.state().subjects.isEmpty());
    const QList<TimeSlot> loaded = model.state().timeSlots;
    QVERIFY(!loaded.isEmpty());
    // A copy, to compare the queued data with the choice at the time of loading.
    const timetable::Choice choice = model.state().choice;
    QVERIFY(!model.origin().fromCache);
    QVERIFY(screen.frame()->offlineNotice()->isHidden());
    service.stop();
    // Offline, the timetable comes from the cache and says so.
    awaitTask(model.loadTimetable());
    // The cached list has to equal the loaded one in content and order, not merely in size.
    QCOMPARE(model.state().timeSlots, loaded);
    QVERIFY(model.origin().fromCache);
    QVERIFY(!screen.frame()->offlineNotice()->isHidden());

    model.openSlotDialog();
    model.setSlotDay("Wednesday");
    model.setSlotStart("15:00");
    model.setSlotEnd("15:40");
    model.setSlotSubject("Physics");
    QVERIFY(model.addSlot());
    // save() reports true although nothing could be sent: the change is kept in the queue and
    // counts as accepted. The notice is what tells the two cases apart.
    QVERIFY(awaitTask(model.save()));
    QVERIFY(model.state().saved); // "Saved!" as after a success
    QCOMPARE(model.notice(), kit::savedOfflineText());
    QCOMPARE(model.state().error, QString());

    const QList<QueuedMutation>& queued = client->services().queue().state().mutations;
    QCOMPARE(queued.size(), 1);
    const QueuedMutation& m = queued.first();
    QCOMPARE(m.feature, QString("general"));
    QCOMPARE(m.operation, QString("UPDATE"));
    QCOMPARE(m.method, QByteArray("POST"));
    QCOMPARE(m.path, QString("/timetable/manage"));
    // The queue entry is tied to the arm's id, as the timetable being saved is addressed by its
    // arm and not by an id of its own.
    QCOMPARE(m.entityId, std::optional<QString>(science));
    QVERIFY(m.displaySnapshot.isUndefined());
    // The queued payload is the whole timetable as an online save would send it, so the replay
    // needs nothing further from the model.
    QJsonArray expectedSlots;
    for (const TimeSlot& s : loaded)
        expectedSlots.append(timetable::slotJson(s));
    expectedSlots.append(timetable::slotJson(slot("Wednesday", "15:00", "15:40", "Physics")));
    QCOMPARE(m.payload, QJsonValue(QJsonObject{{"session", choice.session},
                                               {"term", choice.term},
                                               {"class", science},
                                               {"section", choice.section},
                                               {"timeSlots", expectedSlots}}));

    // The same port as before. The save never reached the stopped process, so the extra period
    // found below can only come from the replay.
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    // An entry that has been delivered leaves the queue, so a later replay does not send it again.
    QCOMPARE(client->services().queue().state().mutations.size(), 0);
    awaitTask(model.loadTimetable());
    QCOMPARE(model.state().timeSlots.size(), loaded.size() + 1);
    // The positions are sorted by start time, so with its start at 15:00 the new period is the
    // last one of Wednesday.
    const QList<int> wednesday = timetable::daySlots(model.state().timeSlots, "Wednesday");
    QCOMPARE(timetable::subjectOf(model.state().timeSlots[wednesday.last()]), QString("Physics"));
}

void TestTimetable::clashWarnedOfflineFromCache() {
    // The demo school's JSS 1 Diamond has mathematics while its teacher takes JSS 1 Gold.
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    QString expected;
    {
        TimetableModel online(client->services());
        showGold(online);
        QTRY_COMPARE(online.state().othersPending, 0);
        QVERIFY(online.state().teachingsRead);
        QVERIFY(online.state().othersUnread.isEmpty());
        QVERIFY(!online.state().clashes.isEmpty());
        const timetable::Clash first = online.state().clashes.first();
        QCOMPARE(first.kind, timetable::Clash::Kind::Teacher);
        QVERIFY2(first.reason.startsWith("Chinedu Obi also teaches JSS 1 Diamond on "),
                 qPrintable(first.reason));
        expected = first.reason;
        const int others = int(online.state().classes.size()) - 1;
        QCOMPARE(online.clashCheckText(),
                 QString("Clashes checked against %1 other class timetables.").arg(others));
    }
    service.stop();

    // A new screen offline reads every timetable from the cache and warns the same; saving anyway is queued.
    TimetableModel offline(client->services());
    showGold(offline);
    QTRY_COMPARE(offline.state().othersPending, 0);
    QVERIFY(offline.origin().fromCache);
    QVERIFY(!offline.state().clashes.isEmpty());
    QCOMPARE(offline.state().clashes.first().reason, expected);
    const int slot = offline.state().clashes.first().slot;
    QCOMPARE(offline.clashReasons(slot), QStringList{expected});
    const QString question = timetable::clashQuestion(offline.state().clashes, offline.state().timeSlots);
    QVERIFY(question.contains(expected));
    QVERIFY(question.endsWith("Save the timetable anyway?"));

    offline.requestSave();
    QVERIFY(offline.state().confirmingClashes);
    QVERIFY(client->services().queue().state().mutations.isEmpty()); // nothing sent before the answer
    offline.cancelSave();
    QVERIFY(!offline.state().confirmingClashes);
    offline.requestSave();
    offline.confirmSave();
    QTRY_VERIFY(offline.state().saved);
    QCOMPARE(offline.notice(), kit::savedOfflineText());
    QCOMPARE(client->services().queue().state().mutations.size(), 1);
}

// Follows the user's path from button to printer first, then the direct PDF path, and reads the
// files back with command-line PDF tools, which have to be installed.
void TestTimetable::printsToPdf() {
    TimetableScreen screen(m_client->services());
    showGold(screen.model());
    const TimetableSheet sheet = screen.model().sheet();
    // The sheet has an entry for each of the five school days.
    QCOMPARE(sheet.days.size(), 5);
    QVERIFY(sheet.details.contains("Class: JSS 1 Gold"));
    // "Print Schedule" through the print path, the printer writing to a file instead of paper.
    QTemporaryDir dir;
    const QString path = dir.filePath("timetable.pdf");
    QPageLayout offered;
    // Takes the place of the print dialog and returns true as if the user had accepted. The layout
    // is read before the output is changed, so it is what the real dialog would have been offered.
    setPrintDialogStandIn([&path, &offered](QPrinter& printer) {
        offered = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    QTest::mouseClick(screen.printButton(), Qt::LeftButton);
    // A new QFileInfo is made on each try, which matters because one object may keep the size it
    // first read. A missing file has size 0, so the wait covers that case as well.
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    setPrintDialogStandIn({});
    QCOMPARE(offered.pageSize().id(), QPageSize::A4);
    QCOMPARE(offered.orientation(), QPageLayout::Portrait);
    QCOMPARE(offered.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    // QFile::copy() does not overwrite, so a file left from an earlier run would otherwise stay in
    // place.
    QFile::remove(academicOutput("timetable.pdf"));
    QFile::copy(path, academicOutput("timetable.pdf"));
    const QString direct = dir.filePath("direct.pdf");
    // printToPdf() returns an error text, and an empty one means success.
    QCOMPARE(screen.printToPdf(direct), QString());
    QVERIFY(QFileInfo(direct).size() > 0);

    const QString info = run("pdfinfo", {path});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    // A4 is about 595.28 by 841.89 points. The pattern accepts 841 or 842 with or without
    // decimals, as the size may be rounded.
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
             qPrintable(info));
    // The final "-" sends the text to standard output, where run() picks it up.
    const QString text = run("pdftotext", {"-layout", path, "-"});
    for (const QString& expected :
         {QString("Class Timetable"), QString("JSS 1 Gold"), QString("2025/2026"), QString("Monday"),
          QString("Friday"), sheet.days[0].periods[0].subject, sheet.days[0].periods[0].times})
        QVERIFY2(text.contains(expected), qPrintable(expected + " not in\n" + text));

    // Nothing is drawn inside the 10 mm (28.35 pt) margins.
    const QString boxes = run("pdftotext", {"-bbox", path, "-"});
    // With "-bbox" the tool lists a box for each word, in points measured from the top left corner
    // of the page.
    const QRegularExpression word(
        "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\"");
    // The extremes start out of range so that the first word replaces them. If no word is found,
    // left and top stay at 1e9 and fail the upper limits below.
    double left = 1e9, top = 1e9, right = 0, bottom = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        right = std::max(right, m.captured(3).toDouble());
        bottom = std::max(bottom, m.captured(4).toDouble());
    }
    // The lower limit allows about a third of a point of slack against the 28.35 point margin. The
    // upper limit of 40 makes sure that the text really begins at the margin.
    QVERIFY2(left >= 28.0 && left < 40.0, qPrintable(QString::number(left)));
    QVERIFY2(top >= 28.0 && top < 40.0, qPrintable(QString::number(top)));
    // The right edge may go up to 567.28 points, and the bottom below up to 813.89, with the same
    // slack.
    QVERIFY2(right <= 595.28 - 28.0, qPrintable(QString::number(right)));
    QVERIFY2(bottom <= 841.89 - 28.0, qPrintable(QString::number(bottom)));
    // Leaves a picture of the page for a person to look at; the result is not checked.
    run("pdftoppm", {"-png", "-r", "60", "-singlefile", path, academicOutput("timetable-print")});

    // A day longer than a page goes on to further pages under the day names again, without a blank page.
    TimetableSheet longSheet = sheet;
    // Adds 40 periods to Monday with hours from 10 to 19 in turn. Both "%1" marks take the same
    // number, so i = 13 gives "13:00 - 13:40" under the name "Extra 13".
    for (int i = 0; i < 40; ++i)
        longSheet.days[0].periods.append(
            {QString("%1:00 - %1:40").arg(10 + i % 10), QString("Extra %1").arg(i)});
    const QString longPath = dir.filePath("long.pdf");
    // The sheet is captured by value, so the document has its own copy to paint from whenever it
    // is written.
    const PrintDocument longDocument = PrintDocument::fromPainter(
        [longSheet](QPagedPaintDevice& device) { return longSheet.paint(device); });
    QCOMPARE(longDocument.writePdf(longPath), QString());
    const QRegularExpressionMatch pages =
        QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {longPath}));
    // If the tool gave no page count, the captured text is empty and turns into 0, which fails the
    // check below.
    const int pageCount = pages.captured(1).toInt();
    QVERIFY2(pageCount >= 2, qPrintable(pages.captured(0)));
    // Extracts the last page alone. Finding the day name and the final period there shows that the
    // heading is repeated, that nothing was cut off and that no blank page follows.
    const QString lastPage =
        run("pdftotext", {"-f", QString::number(pageCount), "-l", QString::number(pageCount), longPath, "-"});
    QVERIFY(lastPage.contains("Monday"));
    QVERIFY(lastPage.contains("Extra 39"));
}

void TestTimetable::screen() {
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new TimetableScreen(m_client->services(), &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TimetableModel& model = screen->model();
    QTRY_VERIFY(model.state().choice.complete() && !model.state().loading);

    QCOMPARE(screen->header()->title(), QString("Class Timetable & Daily Schedule"));
    QCOMPARE(screen->header()->subtitle(), QString("Weekly class routines and period breakdown"));
    QCOMPARE(screen->refreshButton()->toolTip(), QString("Refresh timetable"));
    // At the default width the header buttons keep their words.
    QCOMPARE(screen->printButton()->text().trimmed(), QString("Print Schedule"));
    QCOMPARE(screen->addButton()->text().trimmed(), QString("Add Period Slot"));
    QCOMPARE(screen->saveButton()->text().trimmed(), QString("Save Timetable"));
    QVERIFY(screen->addButton()->isEnabled());
    QVERIFY(screen->frame()->offlineNotice()->isHidden());

    // JSS 1 Gold, first term of 2025/2026, through the choice bar as a person would.
    const int current = screen->sessionChoice()->findText("2025/2026");
    screen->sessionChoice()->setCurrentIndex(current);
    emit screen->sessionChoice()->activated(current);
    const QString gold = armId(model, "JSS 1 Gold");
    screen->sectionChoice()->setCurrentIndex(screen->sectionChoice()->findData(sectionOfArm(model, gold)));
    emit screen->sectionChoice()->activated(screen->sectionChoice()->currentIndex());
    QCOMPARE(screen->armChoice()->currentData().toString(), model.state().choice.classArm);
    const int goldIndex = screen->armChoice()->findText("JSS 1 Gold");
    QVERIFY(goldIndex >= 0);
    screen->armChoice()->setCurrentIndex(goldIndex);
    emit screen->armChoice()->activated(goldIndex);
    QTRY_VERIFY(!model.state().loading && !model.state().timeSlots.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(screen->shownArea()->objectName(), QString("timetableGrid"));

    const QList<int> monday = timetable::daySlots(model.state().timeSlots, "Monday");
    QCOMPARE(screen->periodsLabel("Monday")->text(), QString("%1 Periods").arg(monday.size()));
    const QList<TimetableSlotItem*> items = screen->slotItems("Monday");
    QCOMPARE(items.size(), monday.size());
    QCOMPARE(items.first()->times(), timetable::slotTimes(model.state().timeSlots[monday.first()]));
    QCOMPARE(items.first()->removeButton()->toolTip(), QString("Remove slot"));
    QVERIFY(screen->emptyDayLabel("Monday")->isHidden());
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-grid.png");

    // Delete on a period removes it from the screen only.
    const int count = int(model.state().timeSlots.size());
    items.first()->setFocus();
    QTest::keyClick(items.first(), Qt::Key_Delete);
    QCOMPARE(model.state().timeSlots.size(), count - 1);
    QCOMPARE(screen->slotItems("Monday").size(), monday.size() - 1);
    QCoreApplication::processEvents(); // the column laid out again before the dialog blurs it

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    TimetableSlotDialog* dialog = screen->slotDialog();
    QVERIFY(dialog->modal()->isOpen());
    QCOMPARE(dialog->modal()->title(), QString("Add Period Slot"));
    QCOMPARE(dialog->dayChoice()->currentText(), QString("Monday"));
    QCOMPARE(dialog->subjectChoice()->itemText(0), QString("Select subject"));
    QCOMPARE(dialog->startEdit()->value(), QTime(8, 0));
    QCOMPARE(dialog->endEdit()->value(), QTime(8, 45));
    QVERIFY(!dialog->submitButton()->isEnabled());
    dialog->subjectChoice()->setCurrentIndex(1);
    emit dialog->subjectChoice()->activated(1);
    QVERIFY(dialog->submitButton()->isEnabled());
    // Typed times reach the slot as typed; a half-typed one holds the button back.
    dialog->startEdit()->setFocus(Qt::TabFocusReason);
    dialog->startEdit()->selectAll(); // as Tab leaves it
    QTest::keyClicks(dialog->startEdit(), "09:2");
    QVERIFY(!dialog->submitButton()->isEnabled());
    QTest::keyClicks(dialog->startEdit(), "0");
    QCOMPARE(model.state().slotForm.start, QString("09:20"));
    QVERIFY(dialog->submitButton()->isEnabled());
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-add-dialog.png");
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    QVERIFY(!dialog->modal()->isOpen());
    QCOMPARE(model.state().timeSlots.size(), count);
    QCOMPARE(model.state().timeSlots.constLast().start, QString("09:20"));

    // The refresh button reloads and forgets both edits.
    QVERIFY(screen->refreshButton()->isEnabled());
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(!model.state().loading);
    QCOMPARE(screen->slotItems("Monday").size(), monday.size());

    // A screen reader finds a period's remove button by the period's name, once the period has the focus.
    TimetableSlotItem* first = screen->slotItems("Monday").first();
    first->setFocus();
    QTRY_VERIFY(first->removeButton()->isVisible());
    const QString removeName = "Remove slot " + first->subject() + ", " + first->times();
    QAccessibleInterface* remove = findAccessible(QAccessible::queryAccessibleInterface(screen), removeName);
    QVERIFY2(remove, qPrintable(removeName));
    QVERIFY(remove->actionInterface());
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); // an animated click
    QTRY_COMPARE(screen->slotItems("Monday").size(), monday.size() - 1);
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(!model.state().loading);
    QCOMPARE(screen->slotItems("Monday").size(), monday.size());

    // The demo school's JSS 1 Diamond clashes with Gold: the period is marked with its reason, and saving
    // asks first; the person saves anyway.
    QTRY_COMPARE(model.state().othersPending, 0);
    QTRY_VERIFY(!model.state().clashes.isEmpty());
    const timetable::Clash clash = model.state().clashes.first();
    const TimeSlot& clashing = model.state().timeSlots[clash.slot];
    TimetableSlotItem* marked = nullptr;
    for (TimetableSlotItem* item : screen->slotItems(clashing.day)) {
        if (item->times() == timetable::slotTimes(clashing))
            marked = item;
    }
    QVERIFY(marked);
    QCOMPARE(marked->clashes(), QStringList{clash.reason});
    QVERIFY(marked->toolTip().contains(clash.reason.toHtmlEscaped()));
    QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(screen), marked->accessibleName()));
    QVERIFY(marked->accessibleDescription().startsWith("Clash: " + clash.reason));
    QVERIFY(screen->clashCheckLabel()->text().startsWith("Clashes checked against "));
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-clash.png");
    model.setSavedDuration(500);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QVERIFY(screen->clashQuestion()->isOpen());
    QVERIFY(screen->clashQuestion()->textLabel()->text().contains(clash.reason));
    QCOMPARE(screen->clashQuestion()->confirmButton()->text(), QString("Save anyway"));
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-clash-question.png");
    QTest::mouseClick(screen->clashQuestion()->confirmButton(), Qt::LeftButton);

    // Saving shows on the button for a while and in the notice.
    QTRY_COMPARE(screen->saveButton()->text().trimmed(), QString("Saved!"));
    QVERIFY(screen->frame()->noticeBanner()->isVisible());
    QCOMPARE(screen->frame()->noticeBanner()->text(), QString("Saved"));
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-saved.png");
    QTRY_COMPARE(screen->saveButton()->text().trimmed(), QString("Save Timetable"));

    // A term without a timetable: every day says it has nothing.
    // Terms are named with their session.
    const int second = screen->termChoice()->findData(termId(model, "2nd"));
    QCOMPARE(screen->termChoice()->itemText(second), QString("Second Term \u00b7 2025/2026"));
    screen->termChoice()->setCurrentIndex(second);
    emit screen->termChoice()->activated(second);
    QTRY_VERIFY(!model.state().loading);
    QCoreApplication::processEvents();
    QVERIFY(!screen->emptyDayLabel("Friday")->isHidden());
    QCOMPARE(screen->emptyDayLabel("Friday")->text(), QString("No periods allocated for Friday"));
    QCOMPARE(screen->periodsLabel("Friday")->text(), QString("0 Periods"));
    QCOMPARE(screen->errorBanner()->message(), QString());
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-empty.png");

    // The default 1280-pixel window beside the sidebar: the header buttons keep their words.
    window.resize(1040, 900);
    screen->resize(window.size());
    QCoreApplication::processEvents();
    for (QPushButton* b :
         {screen->printButton(), screen->addButton(), static_cast<QPushButton*>(screen->saveButton())})
        QCOMPARE(b->text().trimmed(), b->accessibleName());
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-default.png");

    window.resize(784, 900); // a 1024-pixel window beside the sidebar
    screen->resize(window.size());
    QCoreApplication::processEvents();
    QCOMPARE(screen->saveButton()->toolTip(), QString("Save Timetable"));
    QCOMPARE(screen->saveButton()->accessibleName(), QString("Save Timetable"));
    QTRY_COMPARE(model.state().othersPending, 0); // the clash check line settles
    snap(window, "timetable-narrow.png");
}

// Closes the screen while answers are outstanding, the case in which a late answer could reach an
// object that no longer exists.
void TestTimetable::screenClosedWhileLoading() {
    CoreHarness h;
    h.signIn();
    scriptLists(h);
    h.transport().setAnswer("GET", "/timetable/get", ScriptedAnswer::json(200, timetableAnswer({})).held());
    // Subjects are held as well as the timetable, so two different loads are open when the screen
    // goes.
    h.transport().setAnswer("GET", "/subject",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}).held());
    // A QPointer turns null when the screen is deleted, so the pointer handed on below cannot be
    // left dangling.
    QPointer<TimetableScreen> screen = new TimetableScreen(h.services());
    // Both requests must be on hold before closing, or the screen might be closed before it had
    // asked for anything.
    QTRY_COMPARE(h.transport().heldCount(), 2);
    QVERIFY(qobject_cast<LoadingState*>(screen->shownArea()));
    QVERIFY(screen->refreshSpinning());
    closeWhileHeld(h.transport(), screen, 2);
}

// Supplies main() with an application object, which the widgets need. The include after it brings
// in the generated code for Q_OBJECT, needed because the class is defined in a source file and not
// a header.
QTEST_MAIN(TestTimetable)
#include "test_timetable.moc"
