// Classes and form masters: the display and filter rules, the model against the substitute service (and
// a scripted transport where failures matter), the offline queue and the screen.
#include "academic/class_card.h"
#include "academic/class_dialogs.h"
#include "academic/class_records.h"
#include "academic/classes_model.h"
#include "academic/classes_screen.h"
#include "core/mutation_queue.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::academicOutput;
using zentrova::test::awaitTask;
using zentrova::test::closeWhileHeld;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::QueuedWrite;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using Dialog = ClassesModel::Dialog;

namespace {

// Section is a bare JSON value so that a test can pass an object, a plain name or null, the three
// shapes the class rules must read. An empty arm name leaves the subclass key out altogether
// instead of sending "".
QJsonObject arm(const QString& id, const QString& code, const QString& subclass, const QJsonValue& section) {
    QJsonObject a{{"_id", id}, {"code", code}, {"section", section}};
    if (!subclass.isEmpty())
        a.insert("subclass", subclass);
    return a;
}

// The object form of a section. A test that wants the other form passes only the name to arm().
QJsonObject section(const QString& id, const QString& name) {
    return {{"_id", id}, {"name", name}, {"status", "active"}};
}

// The middle name is sent as an empty string, so the expected "Ada Obi" below also checks that a
// blank name part adds no second space.
QJsonObject historyEntry(const QString& classId, const QString& first, const QString& surname, bool current) {
    return {{"class", QJsonObject{{"_id", classId}}},
            {"teacher", QJsonObject{{"firstName", first}, {"otherName", ""}, {"surname", surname}}},
            {"isCurrent", current}};
}

// The auxiliary lists and the class list as the service shapes them.
void scriptService(CoreHarness& h, const QJsonArray& groups, const QJsonArray& history,
                   const QJsonArray& sections) {
    // Each list sits under its own envelope key. Staff, sessions and terms are empty here; a test
    // that needs records, a failure or a held answer calls setAnswer again for the same path after
    // this function, because the later answer replaces the earlier one.
    h.transport().setAnswer("GET", "/class", ScriptedAnswer::json(200, QJsonObject{{"data", groups}}));
    h.transport().setAnswer("GET", "/teacherClass/history",
                            ScriptedAnswer::json(200, QJsonObject{{"data", history}}));
    h.transport().setAnswer("GET", "/section",
                            ScriptedAnswer::json(200, QJsonObject{{"sections", sections}}));
    h.transport().setAnswer("GET", "/staff",
                            ScriptedAnswer::json(200, QJsonObject{{"staffMembers", QJsonArray{}}}));
    h.transport().setAnswer("GET", "/session",
                            ScriptedAnswer::json(200, QJsonObject{{"sessions", QJsonArray{}}}));
    h.transport().setAnswer("GET", "/term", ScriptedAnswer::json(200, QJsonObject{{"terms", QJsonArray{}}}));
}

// Returns the first match, or null when there is none. The pointer leads into the model's own
// list, which a reload may rebuild, so callers copy the id or the whole arm before they start
// another write.
const ClassArm* armNamed(const ClassesModel& model, const QString& code, const QString& subclass) {
    for (const ClassArm& a : model.state().classes.items)
        if (a.code == code && a.subclass == subclass)
            return &a;
    return nullptr;
}

// The first term and its own session (the service refuses a term of another session).
ClassesModel::MasterForm masterFor(const ClassesModel& model, const QString& teacherId) {
    // Needs loaded terms, since first() on an empty list is not allowed. The session is matched on
    // the session value both records carry, not on its id, and the id of the match goes into the
    // form.
    const TermRecord& term = model.state().terms.first();
    for (const SessionRecord& session : model.state().sessions)
        if (session.session == term.session)
            return {teacherId, session.id, term.id};
    // No loaded session matches the term: the session id stays empty and the term is still given.
    return {teacherId, QString(), term.id};
}

// Comparing titles instead of records checks code, arm name and order at once, and a failed
// comparison prints readable text.
QStringList titles(const QList<ClassArm>& arms) {
    QStringList out;
    for (const ClassArm& a : arms)
        out << classes::armTitle(a);
    return out;
}

} // namespace

// QTest runs the private slots in the order declared here, and a slot ending in _data supplies the
// rows for its namesake. A test that needs a harness or a service builds its own, so none depends
// on what an earlier one left behind.
class TestClasses : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. Test mode points QStandardPaths at separate locations, so it has
    // to be set before anything asks for a path; otherwise the run could read and write the user's
    // own application data. The fixed scheme keeps the saved pictures alike from run to run.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void bulkArmNames_data();
    void bulkArmNames();
    void flattensGroupsAndFillsFormMasters();
    void searchAndSectionFilter_data();
    void searchAndSectionFilter();
    void addAndEditBodies();
    void formsNeedALoadedSection();
    void writesAgainstService();
    void refusedWritesKeepTheDialog_data();
    void refusedWritesKeepTheDialog();
    void offlineWritesQueueAndReplay();
    void screenCardsAndDialogs();
    void screenClosedWhileLoading();
};

// The first row splits at the commas into six pieces, " ", " Gold", " ", "Diamond " and two empty
// ones. Trimming and dropping the blanks leaves Gold and Diamond.
void TestClasses::bulkArmNames_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("blank piece and trailing commas")
        << " , Gold, ,Diamond ,," << QStringList{"Gold", "Diamond"};
    // Repeated names are not merged: two pieces give two names, a hint that counts 2 and two
    // entries in the request.
    QTest::newRow("duplicates kept") << "Gold, Gold" << QStringList{"Gold", "Gold"};
    // With only blanks the count is 0 and the request's class array is empty, so the entry loop in
    // the test has nothing to visit.
    QTest::newRow("nothing") << " , ," << QStringList{};
}

void TestClasses::bulkArmNames() {
    QFETCH(QString, field);
    QFETCH(QStringList, names);
    QCOMPARE(classes::bulkArmNames(field), names);
    // The hint takes only the number of names, so it agrees with the request as long as both are
    // fed by the same splitting rule.
    QCOMPARE(classes::bulkHint(int(names.size())),
             QString("Creates %1 distinct arms automatically").arg(names.size()));
    // The level is padded on purpose: the entries must carry "JSS 1" without the spaces. The
    // section travels by name here, while the single add sends its id.
    ClassesModel::BulkForm form{" JSS 1 ", field, "Junior Secondary School"};
    const MutationDescriptor d = ClassesModel::bulkWrite(form);
    const QJsonArray entries = d.payload["classes"].toArray();
    QCOMPARE(entries.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(
            entries[i].toObject(),
            (QJsonObject{{"section", "Junior Secondary School"}, {"code", "JSS 1"}, {"subclass", names[i]}}));
}

void TestClasses::flattensGroupsAndFillsFormMasters() {
    // The first group mixes a section object with a plain section name. The last has no code of
    // its own and still yields its arm, because the code is read from the arm itself.
    const QJsonArray groups{
        QJsonObject{
            {"code", "JSS 1"},
            {"classes", QJsonArray{arm("c1", "JSS 1", "Gold", section("s1", "Junior Secondary School")),
                                   arm("c2", "JSS 1", "Diamond", "Junior Secondary School")}}},
        QJsonObject{{"code", "Lost"}}, // no `classes`: nothing
        QJsonObject{{"classes", QJsonArray{arm("c3", "SSS 1", "", QJsonValue())}}},
    };
    // Flattening keeps the order of the groups and of the arms inside them, which the checks by
    // index below rely on.
    QList<ClassArm> arms = classes::armsFrom(records::flattenClassGroups(groups));
    QCOMPARE(titles(arms), (QStringList{"JSS 1 (Gold)", "JSS 1 (Diamond)", "SSS 1"}));
    QCOMPARE(classes::sectionName(arms[0].section), QString("Junior Secondary School"));
    QCOMPARE(classes::sectionName(arms[1].section), QString("Junior Secondary School"));
    QCOMPARE(classes::sectionName(arms[2].section), QString("General Section"));

    // Two current entries for one arm: the later wins; a past entry gives nothing; no name: a placeholder.
    const QJsonArray history{historyEntry("c1", "Yusuf", "Bello", true),
                             historyEntry("c1", "Ada", "Obi", true),
                             historyEntry("c2", "Old", "Master", false), historyEntry("c3", "", "", true)};
    const auto masters = classes::currentFormMasters(history);
    // The masters go in by pointer because a missing history and a history without an entry
    // differ. Given a history, an arm it does not list as current, such as c2, becomes
    // "Unassigned".
    classes::fillFormMasters(arms, &masters);
    QCOMPARE(arms[0].formMaster, QString("Ada Obi"));
    QCOMPARE(arms[1].formMaster, QString("Unassigned"));
    QCOMPARE(arms[2].formMaster, QString("Assigned Teacher"));

    // Without the history each arm keeps what the class list said.
    QJsonObject withMaster = arm("c4", "SSS 2", "Arts", "Senior Secondary School");
    withMaster.insert("formMaster", "Grace Eze");
    QList<ClassArm> fallback = classes::armsFrom({withMaster, arm("c5", "SSS 3", "", "x")});
    // Null means that no history could be had: a name from the class list stays, and only an arm
    // without one gets "Unassigned".
    classes::fillFormMasters(fallback, nullptr);
    QCOMPARE(fallback[0].formMaster, QString("Grace Eze"));
    QCOMPARE(fallback[1].formMaster, QString("Unassigned"));

    // Against a scripted service whose history call fails.
    CoreHarness h;
    h.signIn();
    scriptService(h, {QJsonObject{{"classes", QJsonArray{withMaster}}}}, {}, {});
    // Has to follow scriptService, which sets a good answer for this path. The failed history must
    // not count as a failed class list: the error stays empty and the name from the list is shown.
    h.transport().setAnswer("GET", "/teacherClass/history", ScriptedAnswer::json(500, QJsonObject{}));
    ClassesModel model(h.services());
    awaitTask(model.load());
    QCOMPARE(model.state().classes.error, QString());
    QCOMPARE(model.state().classes.items.first().formMaster, QString("Grace Eze"));
}

void TestClasses::searchAndSectionFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // An empty search and the filter value "ALL" each let every arm through.
    QTest::newRow("everything") << ""
                                << "ALL" << QStringList{"JSS 1 (Gold)", "SSS 1 (Science)", "Primary 2"};
    // No code, arm name or section contains "bello", so this row passes only if the form master's
    // name is searched too.
    QTest::newRow("form master surname") << "bello"
                                         << "ALL" << QStringList{"JSS 1 (Gold)"};
    // Capitals in the search text must still find "Science", so matching ignores case.
    QTest::newRow("arm name") << "SCI"
                              << "ALL" << QStringList{"SSS 1 (Science)"};
    // Only the section name of SSS 1 contains "senior"; neither its code nor its arm name does.
    QTest::newRow("section name") << "senior"
                                  << "ALL" << QStringList{"SSS 1 (Science)"};
    QTest::newRow("section filter, any case") << ""
                                              << "junior secondary school" << QStringList{"JSS 1 (Gold)"};
    // Primary 2 has a null section, so the filter has to compare the displayed section name and
    // not the raw value.
    QTest::newRow("general section only by name") << ""
                                                  << "General Section" << QStringList{"Primary 2"};
    // The search "1" alone would find both JSS 1 and SSS 1; the section filter then removes the
    // first, which shows that both conditions must hold.
    QTest::newRow("both") << "1"
                          << "Senior Secondary School" << QStringList{"SSS 1 (Science)"};
    QTest::newRow("none") << "zzz"
                          << "ALL" << QStringList{};
}

void TestClasses::searchAndSectionFilter() {
    QFETCH(QString, search);
    QFETCH(QString, filter);
    QList<ClassArm> arms =
        classes::armsFrom({arm("c1", "JSS 1", "Gold", section("s1", "Junior Secondary School")),
                           arm("c2", "SSS 1", "Science", section("s2", "Senior Secondary School")),
                           arm("c3", "Primary 2", "", QJsonValue())});
    // The sample arms carry no form master, so one is set by hand for the surname row.
    arms[0].formMaster = "Yusuf Bello";
    QTEST(titles(classes::filtered(arms, search, filter)), "shown");

    // Changing the search or the filter returns to page 1.
    CoreHarness h;
    h.signIn();
    scriptService(h, {}, {}, {});
    ClassesModel model(h.services());
    model.setPage(3);
    // The added "x" makes the text non-empty in every row, and the filter below different from
    // "ALL", so each setter gets a real change even in rows that hold the plain starting values.
    model.setSearch(search + "x");
    QCOMPARE(model.state().pager.page, 1);
    model.setPage(2);
    model.setSectionFilter(filter + "x");
    QCOMPARE(model.state().pager.page, 1);
}

void TestClasses::addAndEditBodies() {
    // The add form is filled in the order section id, code, arm name. An arm name of three spaces
    // trims to nothing, and its key is then left out of the body.
    const MutationDescriptor add = ClassesModel::addWrite({"s1", " JSS 1 ", "   "});
    QCOMPARE(add.payload.toObject(), (QJsonObject{{"sectionId", "s1"}, {"code", "JSS 1"}}));
    QCOMPARE(ClassesModel::addWrite({"s1", "JSS 1", " Gold "}).payload.toObject(),
             (QJsonObject{{"sectionId", "s1"}, {"code", "JSS 1"}, {"subclass", "Gold"}}));
    // The edit form has another order: code, arm name, section id. All three are strings, so
    // swapped values would still compile. Unlike the add, the edit sends an empty arm name, which
    // is how an existing name is taken away, and it names the section instead of giving its id.
    const MutationDescriptor edit =
        ClassesModel::editWrite("c1", {" JSS 2 ", "  ", "s1"}, "Junior Secondary School");
    QCOMPARE(edit.payload.toObject(),
             (QJsonObject{{"section", "Junior Secondary School"}, {"code", "JSS 2"}, {"subclass", ""}}));
    QCOMPARE(edit.path, QString("/class/c1"));

    // The edit form is preset from the arm; a section given by name is found among the loaded ones.
    CoreHarness h;
    h.signIn();
    // The three arms cover a section name that is loaded, a name that is not, and a section object
    // with its own id.
    scriptService(h,
                  {QJsonObject{{"classes", QJsonArray{arm("c1", "JSS 1", "Gold", "Junior Secondary School"),
                                                      arm("c2", "JSS 2", "", "Unknown Section"),
                                                      arm("c3", "SSS 1", "", section("s2", "Senior"))}}}},
                  {}, {section("s1", "Junior Secondary School"), section("s2", "Senior")});
    ClassesModel model(h.services());
    awaitTask(model.load());
    model.openEdit("c1");
    QCOMPARE(model.state().editForm.code, QString("JSS 1"));
    QCOMPARE(model.state().editForm.subclass, QString("Gold"));
    QCOMPARE(model.state().editForm.sectionId, QString("s1"));
    model.openEdit("c2");
    // An unmatched name leaves the section empty instead of falling back to the first loaded one,
    // which would move the arm to another section unnoticed when saved.
    QCOMPARE(model.state().editForm.sectionId, QString());
    QVERIFY(!awaitTask(model.submitEdit())); // a section must be chosen
    // The form is refused before anything is sent, so the transport must have seen no request.
    QCOMPARE(h.transport().count("PUT", "/class/c2"), 0);
    model.openEdit("c3");
    QCOMPARE(model.state().editForm.sectionId, QString("s2"));
}

void TestClasses::formsNeedALoadedSection() {
    CoreHarness h;
    h.signIn();
    scriptService(h, {}, {}, {});
    ClassesModel model(h.services());
    awaitTask(model.load());
    QVERIFY(model.state().sections.isEmpty());
    model.openAdd();
    // Code and arm name are filled in, so the missing section is the only reason left for a
    // refusal.
    model.setAddForm({"", "JSS 1", "Gold"});
    QVERIFY(!awaitTask(model.submitAdd()));
    QVERIFY(model.state().dialog.problems.contains(ClassesModel::kSectionField));
    model.closeDialog(Dialog::Add);
    model.openBulk();
    model.setBulkForm({"JSS 1", "Gold, Diamond", "Junior Secondary School"}); // a name no loaded section has
    QVERIFY(!awaitTask(model.submitBulk()));
    QVERIFY(model.state().dialog.isOpen(Dialog::Bulk));
    // Both refusals come from the model's own check: neither path was called.
    QCOMPARE(h.transport().count("POST", "/class"), 0);
    QCOMPARE(h.transport().count("POST", "/class/bulk"), 0);
}

// The steps build on one another. The SSS 4 arm is added, renamed, given a form master and finally
// deleted, so a step moved or dropped breaks those after it.
void TestClasses::writesAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    ClassesModel model(client->services());
    awaitTask(model.load());
    // A reference to the model's live state, not a snapshot: every check on s below sees what the
    // latest write or reload left.
    const auto& s = model.state();
    QCOMPARE(s.classes.error, QString());
    QVERIFY(!s.classes.loading);
    QVERIFY(s.classes.items.size() >= 14);
    QCOMPARE(s.sections.size(), 4);
    QVERIFY(!s.teachers.isEmpty());
    // Starting values: the first of each list.
    QCOMPARE(s.addForm.sectionId, s.sections.first().id);
    QCOMPARE(s.bulkForm.sectionName, s.sections.first().name);
    QCOMPARE(s.masterForm.sessionId, s.sessions.first().id);
    QCOMPARE(s.masterForm.termId, s.terms.first().id);
    // The third of the four sections the seeded service lists, so this depends on the order of the
    // seed. The name is copied because the writes below reload the model's lists.
    const QString junior = s.sections.at(2).name;

    // Bulk: blanks dropped, one entry per name.
    model.openBulk();
    model.setBulkForm({"JSS 3", "Ruby, , Pearl,", junior});
    QVERIFY(awaitTask(model.submitBulk()));
    QVERIFY(!s.dialog.isOpen(Dialog::Bulk));
    // Success clears the names but keeps the level, so the dialog does not return to a fully blank
    // form.
    QCOMPARE(s.bulkForm.names, QString());
    QCOMPARE(s.bulkForm.level, QString("JSS 3"));
    QVERIFY(armNamed(model, "JSS 3", "Ruby"));
    QVERIFY(armNamed(model, "JSS 3", "Pearl"));

    // Add without an arm name; edit that arm to carry one, then take it away again.
    model.openAdd();
    model.setAddForm({s.sections.at(3).id, "SSS 4", ""});
    QVERIFY(awaitTask(model.submitAdd()));
    const ClassArm* added = armNamed(model, "SSS 4", "");
    QVERIFY(added);
    // Copied now because the arm pointer may not outlive the reload after the next write. The id
    // stays the same through the renames, while a search by code and name would not.
    const QString addedId = added->id;
    model.openEdit(addedId);
    // openEdit comes first because it presets the form; the section id is then taken from that
    // preset, so the edit leaves the arm in its section.
    model.setEditForm({"SSS 4", "Commerce", s.editForm.sectionId});
    QVERIFY(awaitTask(model.submitEdit()));
    QVERIFY(armNamed(model, "SSS 4", "Commerce"));
    model.openEdit(addedId);
    model.setEditForm({"SSS 4", "", s.editForm.sectionId});
    QVERIFY(awaitTask(model.submitEdit()));
    QVERIFY(armNamed(model, "SSS 4", ""));

    // A form master appears once the service lists the assignment as current.
    const StaffRecord teacher = s.teachers.first();
    model.openMaster(addedId);
    // The starting form takes the first session and the first term separately, and these need not
    // belong together, so a matching pair is built here.
    model.setMasterForm(masterFor(model, teacher.id));
    QVERIFY2(awaitTask(model.submitMaster()), qPrintable(s.dialog.error));
    QVERIFY(!s.dialog.isOpen(Dialog::Master));
    QVERIFY(!s.masterArm);
    QCOMPARE(armNamed(model, "SSS 4", "")->formMaster, (teacher.firstName + ' ' + teacher.surname));
    model.setSearch(teacher.surname);
    // Checks for membership, not equality, because the same surname may also find other arms.
    QVERIFY(titles(model.filteredClasses()).contains("SSS 4"));
    model.setSearch({});

    // Delete asks first; only the confirmation sends it.
    model.askDelete(addedId);
    // Reading the candidate is valid only after askDelete has found the arm. At this point nothing
    // has been deleted, and cancelDelete leaves the arm in the list.
    QCOMPARE(classes::deleteQuestion(*s.deletion.candidate),
             QString("Delete class arm \"SSS 4\"? This cannot be undone."));
    model.cancelDelete();
    QVERIFY(armNamed(model, "SSS 4", ""));
    model.askDelete(addedId);
    QVERIFY(awaitTask(model.confirmDelete()));
    QVERIFY(!armNamed(model, "SSS 4", ""));

    // A delete the service refuses (an arm with students) raises the alert.
    const ClassArm* gold = armNamed(model, "JSS 1", "Gold");
    QVERIFY(gold);
    model.askDelete(gold->id);
    QVERIFY(!awaitTask(model.confirmDelete()));
    // A refused delete has no form to return to, so the service's message goes to the deletion
    // alert and not to the dialog error used by the other writes.
    QCOMPARE(s.deletion.alert, QString("This class arm still has students. Move them to another arm first."));
    QVERIFY(armNamed(model, "JSS 1", "Gold"));
}

void TestClasses::refusedWritesKeepTheDialog_data() {
    // The dialog travels as an int and is cast back in the test's switch.
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("error");
    // A failure without a JSON message falls back to the fixed text of each dialog, while the 409
    // below carries a message that must be shown word for word.
    const auto plain = ScriptedAnswer::text(500, "oops");
    const auto said = ScriptedAnswer::json(409, QJsonObject{{"message", "Already there."}});
    QTest::newRow("add, fixed") << int(Dialog::Add) << QByteArray("POST") << "/class" << plain
                                << "Could not create class arm.";
    QTest::newRow("add, message") << int(Dialog::Add) << QByteArray("POST") << "/class" << said
                                  << "Already there.";
    QTest::newRow("bulk") << int(Dialog::Bulk) << QByteArray("POST") << "/class/bulk" << plain
                          << "Could not generate bulk class arms.";
    QTest::newRow("edit") << int(Dialog::Edit) << QByteArray("PUT") << "/class/c1" << plain
                          << "Could not update class arm.";
    QTest::newRow("master") << int(Dialog::Master) << QByteArray("POST") << "/teacherClass/assign" << plain
                            << "Could not assign form master.";
}

void TestClasses::refusedWritesKeepTheDialog() {
    QFETCH(int, dialog);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    CoreHarness h;
    h.signIn();
    scriptService(h,
                  {QJsonObject{{"classes", QJsonArray{arm("c1", "JSS 1", "Gold", section("s1", "Junior"))}}}},
                  {}, {section("s1", "Junior")});
    // These answers replace the empty lists from scriptService and give the form master dialog one
    // teacher, one session and one term to refer to.
    h.transport().setAnswer(
        "GET", "/staff",
        ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{QJsonObject{{"_id", "t1"}}}}}));
    h.transport().setAnswer(
        "GET", "/session",
        ScriptedAnswer::json(200, QJsonObject{{"sessions", QJsonArray{QJsonObject{{"_id", "p1"}}}}}));
    h.transport().setAnswer(
        "GET", "/term",
        ScriptedAnswer::json(200, QJsonObject{{"terms", QJsonArray{QJsonObject{{"_id", "q1"}}}}}));
    h.transport().setAnswer(method, path, answer);
    ClassesModel model(h.services());
    awaitTask(model.load());
    QCOMPARE(model.state().teachers.size(), 1); // the envelope's data when staffMembers is missing

    // Both start at the value that fails the checks below, so a row whose dialog matched no case
    // could not pass by accident.
    bool sent = true;
    bool open = false;
    switch (Dialog(dialog)) {
    case Dialog::Add:
        model.openAdd();
        model.setAddForm({"s1", "JSS 2", "Blue"});
        sent = awaitTask(model.submitAdd());
        open = model.state().dialog.isOpen(Dialog::Add);
        // The typed values must survive a refusal, so that the user can correct them and send
        // again.
        QCOMPARE(model.state().addForm.code, QString("JSS 2"));
        break;
    case Dialog::Bulk:
        model.openBulk();
        model.setBulkForm({"JSS 2", "Blue, Red", "Junior"});
        sent = awaitTask(model.submitBulk());
        open = model.state().dialog.isOpen(Dialog::Bulk);
        QCOMPARE(model.state().bulkForm.names, QString("Blue, Red"));
        break;
    case Dialog::Edit:
        model.openEdit("c1");
        // The preset form goes out unchanged. Its section s1 is loaded, so the model's own check
        // passes and the refusal really comes from the service.
        sent = awaitTask(model.submitEdit());
        open = model.state().dialog.isOpen(Dialog::Edit);
        break;
    case Dialog::Master:
        model.openMaster("c1");
        model.setMasterForm({"t1", "p1", "q1"});
        sent = awaitTask(model.submitMaster());
        open = model.state().dialog.isOpen(Dialog::Master);
        // Assigning a form master has its own busy flag besides the shared one checked below; if
        // it stayed set, the dialog would still count as saving.
        QVERIFY(!model.state().masterSaving);
        break;
    }
    QVERIFY(!sent);
    QVERIFY(open);
    QTEST(model.state().dialog.error, "error");
    QVERIFY(!model.state().saving);
    // One request and an empty queue: an answer from the service, even a 500, is final here. The
    // write is neither repeated nor kept for later as an offline one would be.
    QCOMPARE(h.transport().count(method, path), 1);
    QCOMPARE(h.services().queue().state().mutations.size(), 0);
}

void TestClasses::offlineWritesQueueAndReplay() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    // Remembered so that the service can come back on the same port, the one the signed-in client
    // still uses.
    const int port = service.port();
    ClassesModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    const SectionRecord senior = s.sections.at(3);
    // Copied whole, not kept as a pointer, because the arm is needed after many reloads, down to
    // the last check.
    const ClassArm target = *armNamed(model, "SSS 1", "Science");
    // An arm with nothing filed under it, so that the service lets it go.
    model.openAdd();
    model.setAddForm({senior.id, "SSS 9", "Temporary"});
    QVERIFY(awaitTask(model.submitAdd()));
    const QString temporary = armNamed(model, "SSS 9", "Temporary")->id;
    const StaffRecord teacher = s.teachers.first();
    // From here on a write counts as successful once it is in the queue, so the submits below
    // still give true and close their dialogs.
    service.stop();

    model.openAdd();
    model.setAddForm({senior.id, "SSS 4", ""});
    QVERIFY(awaitTask(model.submitAdd()));
    QVERIFY(!s.dialog.isOpen(Dialog::Add)); // as after a success
    model.openBulk();
    // The repeated name must reach the queue as two equal entries, as in the splitting rule above.
    model.setBulkForm({"JSS 3", "Ruby, Ruby", s.sections.at(2).name});
    QVERIFY(awaitTask(model.submitBulk()));
    model.openEdit(target.id);
    model.setEditForm({"SSS 1", "", senior.id});
    QVERIFY(awaitTask(model.submitEdit()));
    model.askDelete(temporary);
    QVERIFY(awaitTask(model.confirmDelete()));
    model.openMaster(target.id);
    const ClassesModel::MasterForm master = masterFor(model, teacher.id);
    model.setMasterForm(master);
    QVERIFY(awaitTask(model.submitMaster()));
    // The silent reloads show the cached list, without the changes and without an error.
    QCOMPARE(s.classes.error, QString());
    QVERIFY(!armNamed(model, "SSS 4", ""));
    QVERIFY(model.origin().fromCache); // the screen's offline notice
    QCOMPARE(model.notice(), QString("Saved on this computer \u2014 will sync"));

    // Listed in the order the writes were made, which is the order they must keep. The last value
    // is the id of the record concerned: the edit and the delete carry one, while the creates and
    // the form master assignment have none. The delete's payload is undefined, meaning no body at
    // all.
    const QList<QueuedWrite> expected{
        {"CREATE", "POST", "/class", QJsonObject{{"sectionId", senior.id}, {"code", "SSS 4"}}, std::nullopt},
        {"CREATE", "POST", "/class/bulk",
         QJsonObject{
             {"classes",
              QJsonArray{
                  QJsonObject{{"section", s.sections.at(2).name}, {"code", "JSS 3"}, {"subclass", "Ruby"}},
                  QJsonObject{{"section", s.sections.at(2).name}, {"code", "JSS 3"}, {"subclass", "Ruby"}}}}},
         std::nullopt},
        {"UPDATE", "PUT", "/class/" + target.id,
         QJsonObject{{"section", senior.name}, {"code", "SSS 1"}, {"subclass", ""}}, target.id},
        {"DELETE", "DELETE", "/class/" + temporary, QJsonValue::Undefined, temporary},
        {"UPDATE", "POST", "/teacherClass/assign",
         QJsonObject{{"classId", target.id},
                     {"teacherId", teacher.id},
                     {"termId", master.termId},
                     {"sessionId", master.sessionId}},
         std::nullopt},
    };
    compareQueued(client->services().queue().state().mutations, "classes", expected);
    // A failed check inside a helper returns only from that helper. Without this stop the test
    // would go on to replay a queue already known to be wrong.
    if (QTest::currentTestFailed())
        return;

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    QCOMPARE(client->services().queue().state().mutations.size(), 0);
    awaitTask(model.loadClasses(true));
    QVERIFY(armNamed(model, "SSS 4", ""));
    QVERIFY(armNamed(model, "JSS 3", "Ruby"));
    QVERIFY(!armNamed(model, "SSS 9", "Temporary"));
    const ClassArm* edited = armNamed(model, "SSS 1", "");
    QVERIFY(edited);
    // The replayed edit took the name off the existing arm and made no new one. The form master,
    // queued after it for the same id, arrived as well.
    QCOMPARE(edited->id, target.id);
    QCOMPARE(edited->formMaster, teacher.firstName + ' ' + teacher.surname);
}

void TestClasses::screenCardsAndDialogs() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new ClassesScreen(client->services(), "classes", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().classes.loading && !screen->model().state().teachers.isEmpty());
    QCOMPARE(screen->header()->title(), QString("Classes, Arms & Streams"));
    QCOMPARE(screen->cards().size(), 9);
    QCOMPARE(screen->sectionFilter()->itemText(0), QString("All Sections"));
    QCOMPARE(screen->refreshButton()->toolTip(), QString("Refresh Classes"));
    ClassCard* first = screen->cards().first();
    QCOMPARE(first->editButton()->toolTip(), QString("Edit Class Arm"));
    QCOMPARE(first->deleteButton()->toolTip(), QString("Delete Class Arm"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-grid.png"));

    // One keystroke filters; a form master's surname finds the arms they lead.
    QTest::keyClicks(screen->searchInput(), "Gold");
    QVERIFY(!screen->cards().isEmpty());
    for (ClassCard* card : screen->cards())
        QVERIFY(card->titleLabel()->text().contains("Gold"));
    QTest::keyClicks(screen->searchInput(), "zzz");
    QCOMPARE(screen->shownArea()->findChild<EmptyState*>()->title(), QString("No classes found"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-empty.png"));
    screen->searchInput()->clear();
    QCOMPARE(screen->cards().size(), 9);

    // The bulk dialog's live hint.
    QTest::mouseClick(screen->bulkButton(), Qt::LeftButton);
    ClassDialogs& dialogs = screen->dialogs();
    QVERIFY(dialogs.modal(Dialog::Bulk)->isOpen());
    QTest::keyClicks(dialogs.bulkLevel(), "JSS 3");
    QTest::keyClicks(dialogs.bulkNames(), " , Gold, ,Diamond ,,");
    QCOMPARE(dialogs.bulkNamesField()->hint(), QString("Creates 2 distinct arms automatically"));
    QCOMPARE(dialogs.bulkSection()->currentText(), QString("Nursery School"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-bulk-dialog.png"));
    QTest::keyClick(dialogs.bulkNames(), Qt::Key_Escape);
    QVERIFY(!screen->model().state().dialog.isOpen(Dialog::Bulk));

    // The form-master dialog names the arm and offers the teachers.
    QTest::mouseClick(first->masterButton(), Qt::LeftButton);
    QVERIFY(dialogs.modal(Dialog::Master)->isOpen());
    QCOMPARE(dialogs.masterTarget()->text(), first->titleLabel()->text());
    QCOMPARE(dialogs.masterTeacher()->itemText(0), QString("Select Teacher"));
    QVERIFY(dialogs.masterTeacher()->itemText(1).endsWith("@zentrova-academy.test)"));
    QTest::mouseClick(dialogs.saveButton(Dialog::Master), Qt::LeftButton);
    QVERIFY(dialogs.modal(Dialog::Master)->isOpen()); // no teacher chosen
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-master-dialog.png"));
    dialogs.modal(Dialog::Master)->requestClose();

    // Delete asks in a confirmation.
    QTest::mouseClick(first->deleteButton(), Qt::LeftButton);
    QVERIFY(dialogs.deleteQuestion()->isOpen());
    QVERIFY(dialogs.deleteQuestion()->textLabel()->text().startsWith("Delete class arm \""));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-delete-question.png"));
    QTest::mouseClick(dialogs.deleteQuestion()->cancelButton(), Qt::LeftButton);
    QVERIFY(!screen->model().state().deletion.candidate);

    QTest::mouseClick(first->editButton(), Qt::LeftButton);
    QVERIFY(dialogs.modal(Dialog::Edit)->isOpen());
    QCOMPARE(dialogs.editCode()->text(), screen->model().state().editForm.code);
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-edit-dialog.png"));
    dialogs.modal(Dialog::Edit)->requestClose();

    // The content area of the narrowest window: two columns and nothing wider than the screen.
    window.resize(784, 900);
    screen->resize(window.size());
    settle();
    QVERIFY(!screen->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());
    QCOMPARE(screen->addButton()->toolTip(), QString("Add Class Arm"));
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("classes-narrow.png"));
}

void TestClasses::screenClosedWhileLoading() {
    CoreHarness h;
    h.signIn();
    scriptService(h, {}, {}, {});
    // Replaces the immediate answers for classes and staff with held ones; the other lists still
    // answer at once. The screen is therefore closed with exactly two requests pending, which is
    // the 2 passed below and must change along with the number of held answers.
    h.transport().setAnswer("GET", "/class",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}).held());
    h.transport().setAnswer("GET", "/staff",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}).held());
    closeWhileHeld(h.transport(), new ClassesScreen(h.services(), "classes"), 2);
}

// Supplies main with a QApplication, which the theme setup and the widgets need. The moc file is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestClasses)
#include "test_classes.moc"
