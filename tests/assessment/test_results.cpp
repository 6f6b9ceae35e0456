// The results list: rows and report-card sets from the section groups, the generate dialog, and the score
// sheets a teacher or exam officer keeps, opened from here and saved.
#include "academic/subject_rules.h"
#include "academic/subjects_model.h"
#include "assessment/register.h"
#include "assessment/results_dialogs.h"
#include "assessment/results_model.h"
#include "assessment/results_screen.h"
#include "assessment/scoresheet_model.h"
#include "assessment/scoresheet_screen.h"
#include "core/auth_store.h"
#include "core/navigation.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/workspace_store.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/page_header.h"
#include "shell/workspace/screen_registry.h"
#include "shell/workspace/tab_content.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/screen_checks.h"
#include "support/scripted_transport.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;

namespace {

// Builds one result record in the nested shape the service sends, with session, term, average 60
// and ranking by position filled in so that a test names only what it varies. Passing
// QJsonValue::Undefined for the position gives a record with no position key at all, which is how
// a student without a place is expressed here.
QJsonObject result(const QString& id, const QString& name, const QString& code, const QString& arm,
                   QJsonValue position, const QString& method = "position", double average = 60) {
    QJsonObject info{{"average", average}, {"rankingMethod", method}};
    if (!position.isUndefined())
        info.insert("position", position);
    return {{"resultId", id},
            {"resultReference", "REF-" + id},
            {"studentInfo", QJsonObject{{"name", name}, {"registrationNumber", "R-" + id}}},
            {"classInfo", QJsonObject{{"code", code}, {"subclass", arm}}},
            {"session", QJsonObject{{"session", "2025/2026"}}},
            {"term", QJsonObject{{"term", "1st"}}},
            {"academicInfo", info}};
}

// Puts all records of a section under a single class entry, even when they belong to different
// classes. The class shown for a row therefore has to come from the record's own classInfo, not
// from where it sits in the grouping.
QJsonArray groups(const QList<QPair<QString, QJsonArray>>& sections) {
    QJsonArray out;
    for (const auto& [section, records] : sections)
        out.append(
            QJsonObject{{"section", section}, {"classes", QJsonArray{QJsonObject{{"results", records}}}}});
    return out;
}

// Keeps the order of the records, so comparing the result with a list checks sorting as well as
// membership.
QStringList namesOf(const QList<QJsonObject>& records) {
    QStringList out;
    for (const QJsonObject& r : records)
        out << r["studentInfo"].toObject()["name"].toString();
    return out;
}

} // namespace

class TestResults : public QObject {
    Q_OBJECT
private slots:
    // One seeded service is started for the whole run, and what one test saves is still there for
    // the tests after it. Test mode is switched on before any client exists, so that files kept in
    // standard locations go to Qt's separate test folders and not to the user's own.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->start({"--seed", "demo"}));
    }
    void cleanupTestCase() { m_service.reset(); }

    void rowsAndPositions();
    void setsAcrossSectionGroups();
    void termsOfTheChosenSession_data();
    void termsOfTheChosenSession();
    void commentEditorOffered_data();
    void commentEditorOffered();
    void generateDialog();
    void generateSaysWhatItIsMadeFrom();
    void scoresChangedSince_data();
    void scoresChangedSince();
    void sheetSavedAfterGenerationIsMarked();
    void generateDialogReadsEveryClassShape_data();
    void generateDialogReadsEveryClassShape();
    void teacherOpensAndSavesOwnSheet();
    void examOfficerSavesAnySheet();
    void directorStillUsesSubjects();
    void teacherCannotSaveAnotherTeachersSheet();
    void teacherOfflineSeesOnlyOwnSheets();
    void openSheetIsReplacedInItsTab();

    void screenClosedWhileLoading();

private:
    // Shared by the tests that sign in, apart from the offline one, which has to stop its service
    // and so starts its own.
    std::unique_ptr<ServiceProcess> m_service;
};

// Flattens two sections into three rows and checks the text shown for each. Bayo has position 4
// but is ranked by average, while Chi is ranked by position but has none, so the dash is reached
// by two different routes.
void TestResults::rowsAndPositions() {
    const QList<results::ResultRow> rows = results::rowsFrom(
        groups({{"Junior", QJsonArray{result("1", "Ada", "JSS 1", "Gold", 2),
                                      result("2", "Bayo", "JSS 1", "Gold", 4, "average", 67.25)}},
                {"Senior", QJsonArray{result("3", "Chi", "SSS 1", "", QJsonValue::Undefined)}}}));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].section, QString("Junior"));
    QCOMPARE(rows[0].classCode, QString("JSS 1 Gold"));
    // An empty arm must not leave a trailing space behind the class code.
    QCOMPARE(rows[2].classCode, QString("SSS 1"));
    QCOMPARE(results::positionText(rows[0].position), QString("2"));
    // Ranked by average: no position shown even where the record carries one.
    QCOMPARE(results::positionText(rows[1].position), QString("\u2014"));
    QCOMPARE(results::positionText(rows[2].position), QString("\u2014"));
    // 67.25 is held exactly in binary, so this is a true tie between 67.2 and 67.3. The expected
    // text rounds it up; a formatter that rounds ties to even would give 67.2% and fail here.
    QCOMPARE(results::averageText(rows[1].average), QString("67.3%"));
    QCOMPARE(results::periodText(rows[0]), QString("2025/2026 / 1st"));
}

// Card sets are formed by class, session and term, and the section plays no part. Zara from
// section A joins the four JSS 1 Gold students of section B, giving five cards in one set, and
// Musa's JSS 2 makes the second.
void TestResults::setsAcrossSectionGroups() {
    const QList<results::ResultRow> rows = results::rowsFrom(
        groups({{"A", QJsonArray{result("1", "Zara", "JSS 1", "Gold", QJsonValue::Undefined),
                                 result("2", "Musa", "JSS 2", "", 1)}},
                {"B", QJsonArray{result("3", "Emeka", "JSS 1", "Gold", 2),
                                 result("4", "Bisi", "JSS 1", "Gold", QJsonValue::Undefined),
                                 result("5", "Ade", "JSS 1", "Gold", 2),
                                 result("6", "Kemi", "JSS 1", "Gold", 1)}}}));
    // In the first set Kemi is 1st, Ade and Emeka share 2nd and are ordered by name, and Bisi and
    // Zara follow without a position, also by name. The input order differs from this, so the
    // check fails if sorting is dropped.
    const QList<results::CardSet> sets = results::cardSets(rows);
    QCOMPARE(sets.size(), 2);
    QCOMPARE(sets[0].key, QString("JSS 1 Gold|2025/2026|1st"));
    QCOMPARE(results::setTitle(sets[0]), QString("JSS 1 Gold \u00b7 2025/2026 \u00b7 1st"));
    QCOMPARE(results::setButtonCount(sets[0]), QString("5 cards"));
    // By position, ties by name, then those without a position by name.
    QCOMPARE(namesOf(sets[0].records), (QStringList{"Kemi", "Ade", "Emeka", "Bisi", "Zara"}));
    // Finds the set a row belongs to. The row is Musa's, whose arm is empty, so the class part of
    // the key is the bare code.
    QCOMPARE(results::setFor(sets, rows[1])->key, QString("JSS 2|2025/2026|1st"));
}

// A term may name its session as an id string, as an object with an _id, as a label, or not at
// all. Each row gives one of these forms, the chosen session id and whether the term should be
// offered.
void TestResults::termsOfTheChosenSession_data() {
    QTest::addColumn<QJsonObject>("term");
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<bool>("offered");
    // With no session chosen nothing is filtered out, so even a term of s-2 is offered.
    QTest::newRow("no session chosen") << QJsonObject{{"session", "s-2"}} << "" << true;
    // A term that names no session cannot be ruled out, so it stays on offer under any choice.
    QTest::newRow("names no session") << QJsonObject{} << "s-1" << true;
    QTest::newRow("by id") << QJsonObject{{"session", "s-1"}} << "s-1" << true;
    QTest::newRow("by object") << QJsonObject{{"session", QJsonObject{{"_id", "s-1"}}}} << "s-1" << true;
    // This matches through the label that the test passes as third argument, since the text
    // differs from the id s-1.
    QTest::newRow("by label") << QJsonObject{{"session", "2025/2026"}} << "s-1" << true;
    QTest::newRow("another id") << QJsonObject{{"session", "s-2"}} << "s-1" << false;
    QTest::newRow("another object") << QJsonObject{{"session", QJsonObject{{"_id", "s-2"}}}} << "s-1"
                                    << false;
}

void TestResults::termsOfTheChosenSession() {
    QFETCH(QJsonObject, term);
    QFETCH(QString, sessionId);
    QFETCH(bool, offered);
    QCOMPARE(results::termOffered(term, sessionId, "2025/2026"), offered);
}

void TestResults::commentEditorOffered_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<bool>("offered");
    const auto staff = [](const QString& id, const QString& role, const QJsonArray& permissions = {}) {
        return QJsonObject{{"_id", id}, {"staffType", role}, {"permissions", permissions}};
    };
    QTest::newRow("the class's form master") << staff("t1", "teacher") << true;
    QTest::newRow("another class's form master") << staff("t2", "teacher") << false;
    QTest::newRow("a teacher") << staff("t3", "teacher") << false;
    QTest::newRow("principal") << staff("p1", "Principal") << true;
    QTest::newRow("exam officer") << staff("e1", "exam-officer") << true;
    QTest::newRow("exam officer by permission") << staff("e2", "teacher", {"exam-officer"}) << true;
    QTest::newRow("finance officer") << staff("f1", "finance-officer") << false;
    QTest::newRow("admin officer") << staff("a1", "admin-officer") << false;
}

void TestResults::commentEditorOffered() {
    QFETCH(QJsonObject, profile);
    QFETCH(bool, offered);
    const QJsonArray classes{
        QJsonObject{
            {"section", "Junior"},
            {"classes", QJsonArray{QJsonObject{{"_id", "c1"}, {"code", "JSS 1"}, {"formMaster", "t1"}}}}},
        QJsonObject{{"_id", "c2"}, {"code", "JSS 2"}, {"formMaster", "t2"}}};
    QCOMPARE(results::mayComment(profile, "c1", classes), offered);
}

void TestResults::generateDialogReadsEveryClassShape_data() {
    QTest::addColumn<QJsonArray>("payload");
    QTest::addColumn<QStringList>("offered");
    const QJsonObject gold{{"_id", "c1"}, {"code", "JSS 1"}, {"subclass", "Gold"}};
    const QJsonObject named{{"_id", "c2"}, {"name", "Primary 4"}, {"subclass", "B"}};
    QTest::newRow("grouped, with code")
        << QJsonArray{QJsonObject{{"section", "Junior"}, {"classes", QJsonArray{gold}}}}
        << QStringList{"JSS 1 Gold"};
    QTest::newRow("grouped, name only")
        << QJsonArray{QJsonObject{{"section", "Primary"}, {"classes", QJsonArray{named}}}}
        << QStringList{"Primary 4 B"};
    QTest::newRow("plain, with code") << QJsonArray{gold} << QStringList{"JSS 1 Gold"};
    QTest::newRow("plain, name only") << QJsonArray{named, QJsonObject{{"_id", "c3"}, {"name", "Nursery 1"}}}
                                      << QStringList{"Primary 4 B", "Nursery 1"};
    QTest::newRow("both shapes, in order")
        << QJsonArray{named, QJsonObject{{"section", "Junior"}, {"classes", QJsonArray{gold}}}}
        << QStringList{"Primary 4 B", "JSS 1 Gold"};
}

void TestResults::generateDialogReadsEveryClassShape() {
    QFETCH(QJsonArray, payload);
    QFETCH(QStringList, offered);
    test::CoreHarness h;
    h.signIn();
    h.transport().setAnswer("GET", "/class", test::ScriptedAnswer::json(200, QJsonObject{{"data", payload}}));
    h.transport().setAnswer("GET", "/session",
                            test::ScriptedAnswer::json(200, QJsonObject{{"sessions", QJsonArray{}}}));
    h.transport().setAnswer("GET", "/term",
                            test::ScriptedAnswer::json(200, QJsonObject{{"terms", QJsonArray{}}}));
    ResultsModel model(h.services(), "results");
    awaitTask(model.openGenerate());
    QStringList labels;
    for (const ClassArm& c : model.state().generate.classes)
        labels.append((c.code + ' ' + c.subclass).trimmed());
    QCOMPARE(labels, offered);
}

// Works through the model first, where refusals and cleared choices are easy to read, and then
// through the real screen, where the dialog's widgets and pictures are checked.
void TestResults::generateDialog() {
    ServiceClient client(m_service->baseUrl());
    QVERIFY(client.signIn(m_service->account("exam-officer")));
    ResultsModel model(client.services(), "results");
    awaitTask(model.load());
    QVERIFY(!model.state().rows.items.isEmpty()); // the demo's first-term results
    awaitTask(model.openGenerate());
    // Bound to the model's own state, so the later checks on g read whatever the setters and
    // generate() have changed since.
    const ResultsModel::Generate& g = model.state().generate;
    QVERIFY(g.open && !g.sessions.isEmpty() && !g.terms.isEmpty() && !g.classes.isEmpty());

    // Nothing is chosen yet, so generate() reports failure and leaves its reason in the state for
    // the dialog to show.
    QVERIFY(!awaitTask(model.generate()));
    QCOMPARE(g.error, QString("Choose a session, term and class."));
    model.setGenerateSession(g.sessions.first().id);
    model.setGenerateTerm(model.offeredTerms().first()["_id"].toString());
    model.setGenerateClass(g.classes.first().id);
    // Another session clears the term.
    model.setGenerateSession(g.sessions.last().id);
    QVERIFY(g.term.isEmpty());
    // Going back to the first session does not bring the cleared term back, so it is chosen again.
    // With the choices complete, the offline refusal below cannot be mistaken for the one about
    // missing choices.
    model.setGenerateSession(g.sessions.first().id);
    model.setGenerateTerm(model.offeredTerms().first()["_id"].toString());
    // Both the id and the label of the session are passed, because a term may refer to either.
    for (const QJsonObject& t : model.offeredTerms())
        QVERIFY(results::termOffered(t, g.session, g.sessions.first().session));

    // Offline: refused before anything is sent.
    m_service->resetRequests();
    client.services().school().setOfflineMode(true);
    QVERIFY(!awaitTask(model.generate()));
    QCOMPARE(g.error, QString("Generating results needs an internet connection. Connect and try again."));
    QCOMPARE(m_service->requestsTo("POST", "/api/v1/result/generate-result").size(), 0);
    // The attempt must not be stored for sending later either; generating is refused outright and
    // not queued.
    QVERIFY(client.services().queue().state().mutations.isEmpty());
    // The screen below uses the same services, so it needs the connection back.
    client.services().school().setOfflineMode(false);

    // The dialog as shown.
    QWidget window;
    window.resize(1280, 860);
    // Owned by the window, which is declared after the client and model and so is destroyed before
    // them. The screen never outlives the services it holds.
    auto* screen = new ResultsScreen(client.services(), "results", &window);
    screen->resize(window.size());
    window.show();
    QTRY_VERIFY(!screen->model().state().rows.loading);
    QVERIFY(screen->generateButton());
    QVERIFY(screen->cardsButton()->isEnabled());
    // Tied to the order of the columns: adding or moving one before Position means changing this
    // number.
    const int positionColumn = 6;
    QCOMPARE(screen->table()->model()->headerData(positionColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString("Position"));
    test::snap(window, "results-list");
    QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
    // The click only starts the loading of the choices. This waits with the event loop running
    // until the classes have arrived, so the checks that follow see a filled dialog.
    QTRY_VERIFY(!screen->model().state().generate.classes.isEmpty());
    ResultsDialogs* dialogs = screen->dialogs();
    // The first entry of each box is a prompt, so real choices begin at index 1.
    QCOMPARE(dialogs->sessionChoice()->itemText(0), QString("Select session"));
    QCOMPARE(dialogs->termChoice()->itemText(0), QString("Select term"));
    QCOMPARE(dialogs->classChoice()->itemText(0), QString("Select class"));
    test::snap(window, "results-generate");
    screen->model().closeGenerate();
    screen->model().openPicker();
    QVERIFY(!dialogs->setButtons().isEmpty());
    test::snap(window, "results-picker");
}

// Follows a teacher from the list of own sheets to an open score sheet and a saved score, checking
// at each step what the screen asks the service for and what the tab records.
void TestResults::teacherOpensAndSavesOwnSheet() {
    ServiceClient client(m_service->baseUrl());
    const test::DemoAccount teacher = m_service->account("teacher@zentrova-academy.test");
    QVERIFY(client.signIn(teacher));
    AppServices& services = client.services();
    QVERIFY(!nav::isTabOpenTo(*services.auth().state().user, "subjects")); // unchanged access rule
    // Opened first because choosing a sheet changes what this tab shows, and the checks below read
    // the tab back by its key.
    services.workspace().openTab("results");

    QWidget window;
    window.resize(1280, 860);
    auto* screen = new ResultsScreen(services, "results", &window);
    screen->resize(window.size());
    window.show();
    QTRY_VERIFY(!screen->model().state().sheets.loading);
    const ResultsModel::State& s = screen->model().state();
    QVERIFY(s.keepsSheets);
    QVERIFY(!s.sheets.items.isEmpty());
    // A teacher keeps sheets but does not generate results, so the button is absent and not merely
    // disabled.
    QVERIFY(!screen->generateButton());
    QCOMPARE(screen->frame()->header()->subtitle(), results::keepersLine());
    const QString teacherId = services.auth().state().user->value("_id").toString();
    // The same request as the subjects screen's own assignments.
    const QJsonArray loads = m_service->requestsTo("GET", "/api/v1/subject-class/get");
    QVERIFY(!loads.isEmpty());
    // Searches the whole recorded request as text, so the teacher's id is found wherever in the
    // request it travels.
    QVERIFY(QJsonDocument(loads.last().toObject()).toJson().contains(teacherId.toUtf8()));
    for (const subjects::Assignment& a : s.sheets.items)
        QCOMPARE(a.subjectName, QString("Mathematics"));
    // The buttons carry subject and class.
    auto* rows = screen->sheetsTable()->tableModel();
    QCOMPARE(rows->actionName(0, {"open", "Open Score Sheet"}),
             "Open Score Sheet Mathematics " + subjects::assignmentClass(s.sheets.items.first()));
    test::snap(window, "results-teacher-sheets");

    // A copy, so the id stays usable whatever opening the sheet does to the list.
    const subjects::Assignment first = s.sheets.items.first();
    // Runs the row's action directly, as its button would.
    rows->trigger(0, "open");
    const WorkspaceStore::Tab* tab = services.workspace().tab("results");
    QCOMPARE(tab->params, std::optional<QJsonObject>(QJsonObject{{"subjectClassId", first.id}}));
    QCOMPARE(tab->title, QString("Mathematics Sheet"));
    // The tab key stays "results"; it is the subjectClassId in the parameters that makes it
    // resolve to the score sheet screen instead of the list.
    QCOMPARE(nav::screenKeyForTab("results", *tab->params), QString(nav::kScoreSheetScreen));

    // A separate model on the same sheet, so saving is tested without going through the score
    // sheet's widgets.
    ScoreSheetModel sheet(services, first.id);
    awaitTask(sheet.load());
    QVERIFY(!sheet.state().rows.isEmpty());
    sheet.setScore(sheet.state().rows[0].studentId, scoresheet::Field::Exam, "41");
    // Forgets the earlier requests, so that the count below covers this save alone: exactly one
    // post, to this sheet's own path.
    m_service->resetRequests();
    QVERIFY(awaitTask(sheet.save()));
    QCOMPARE(m_service->requestsTo("POST", "/api/v1/result/add-assignment/" + first.id).size(), 1);

    // Another sheet chosen while one is shown replaces it in the same tab.
    if (s.sheets.items.size() > 1) {
        // Starts from a fresh list model while the tab already shows a sheet. The tab's parameters
        // must then name the second sheet.
        ResultsModel list(services, "results");
        awaitTask(list.load());
        list.openScoreSheet(s.sheets.items[1].id);
        QCOMPARE(services.workspace().tab("results")->params,
                 std::optional<QJsonObject>(QJsonObject{{"subjectClassId", s.sheets.items[1].id}}));
    }
}

// The exam officer is not limited to own assignments. The list is created for the "assessment" tab
// here, which checks that a sheet opens in the tab the model was made for and not in a fixed one.
void TestResults::examOfficerSavesAnySheet() {
    ServiceClient client(m_service->baseUrl());
    QVERIFY(client.signIn(m_service->account("exam-officer")));
    AppServices& services = client.services();
    ResultsModel model(services, "assessment");
    awaitTask(model.load());
    const ResultsModel::State& s = model.state();
    QVERIFY(s.keepsSheets);
    QVERIFY(s.sheets.items.size() > 20); // every assignment
    // Taken from the end of the long list; any assignment must open and save for this role.
    const subjects::Assignment other = s.sheets.items.last();
    services.workspace().openTab("assessment");
    model.openScoreSheet(other.id);
    QCOMPARE(services.workspace().tab("assessment")->params,
             std::optional<QJsonObject>(QJsonObject{{"subjectClassId", other.id}}));
    ScoreSheetModel sheet(services, other.id);
    awaitTask(sheet.load());
    // Prints the load error on failure, and guards the line below, which reads the first row of a
    // sheet that must have loaded.
    QVERIFY2(sheet.state().loadError.isEmpty(), qPrintable(sheet.state().loadError));
    sheet.setScore(sheet.state().rows[0].studentId, scoresheet::Field::Ca1, "15");
    m_service->resetRequests();
    QVERIFY(awaitTask(sheet.save()));
    QCOMPARE(m_service->requestsTo("POST", "/api/v1/result/add-assignment/" + other.id).size(), 1);
}

// A director sees results but keeps no sheets on this screen: there is no sheets card, and the
// subtitle points to the subjects screen. The second half shows that this other way in still
// works.
void TestResults::directorStillUsesSubjects() {
    ServiceClient client(m_service->baseUrl());
    QVERIFY(client.signIn(m_service->account("director")));
    AppServices& services = client.services();
    QWidget window;
    window.resize(1280, 860);
    auto* screen = new ResultsScreen(services, "results", &window);
    window.show();
    QTRY_VERIFY(!screen->model().state().rows.loading);
    QVERIFY(!screen->model().state().keepsSheets);
    QVERIFY(!screen->sheetsCard());
    QCOMPARE(screen->frame()->header()->subtitle(), results::subjectsLine());

    SubjectsModel subjectsModel(services);
    awaitTask(subjectsModel.load());
    QVERIFY(!subjectsModel.state().assignments.isEmpty());
    // The subjects model also opens sheets in the results tab, so that tab is the one opened and
    // read back here.
    services.workspace().openTab("results");
    subjectsModel.openScoreSheet(subjectsModel.state().assignments.first());
    QCOMPARE(services.workspace().tab("results")->params,
             std::optional<QJsonObject>(
                 QJsonObject{{"subjectClassId", subjectsModel.state().assignments.first().id}}));
}

// Checks the refusal twice: in the client's model, which reports it as a load error, and in the
// service itself, called directly so that no client check stands in between.
void TestResults::teacherCannotSaveAnotherTeachersSheet() {
    ServiceClient client(m_service->baseUrl());
    QVERIFY(client.signIn(m_service->account("teacher@zentrova-academy.test")));
    // The list is read as the director, because the teacher's own view would not show other
    // teachers' assignments.
    const QString token = m_service->login(m_service->account("director"));
    const auto all = m_service->call("GET", "/subject-class/get?limit=200", QJsonValue::Undefined, token);
    const QString teacherId = client.services().auth().state().user->value("_id").toString();
    QString foreign;
    // Anything other than Mathematics in a JSS class counts as someone else's in the demo data.
    // The loop does not stop at the first match, so the last one is used.
    for (const subjects::Assignment& a : subjects::assignmentsFrom(subjects::flattenGroups(all.data()))) {
        if (a.subjectName != "Mathematics" || !a.classCode.startsWith("JSS"))
            foreign = a.id;
    }
    QVERIFY(!foreign.isEmpty());
    ScoreSheetModel sheet(client.services(), foreign);
    awaitTask(sheet.load());
    QCOMPARE(sheet.state().loadError, QString("You are not assigned to this subject and class."));
    // The body carries no scores, and the answer must still be 403: the service refuses the
    // teacher for this sheet even when there is nothing to write.
    const auto refused = m_service->call(
        "POST", "/result/add-assignment/" + foreign, QJsonObject{{"assignments", QJsonArray{}}},
        m_service->login(m_service->account("teacher@zentrova-academy.test")));
    QCOMPARE(refused.status, 403);
}

// Uses a service of its own because it is stopped halfway; stopping the shared one would break the
// tests that follow.
void TestResults::teacherOfflineSeesOnlyOwnSheets() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    ServiceClient client(service.baseUrl());
    QVERIFY(client.signIn(service.account("teacher@zentrova-academy.test")));
    AppServices& services = client.services();
    // The sync-down keeps the school's whole list; the teacher's own list was never read online.
    awaitTask(services.api().request(requests::subjectClasses()));
    // From here on only what was kept from the request above can answer, so any sheets listed must
    // come from the cached school-wide list.
    service.stop();
    ResultsModel model(services, "results");
    awaitTask(model.load());
    const ResultsModel::State& s = model.state();
    QVERIFY(!s.sheets.items.isEmpty());
    QVERIFY(s.sheets.origin.fromCache);
    // The cached list holds every teacher's assignments, so the model has to narrow it to the
    // signed-in teacher itself; online, the request does that by naming the teacher.
    const QString me = services.auth().state().user->value("_id").toString();
    for (const subjects::Assignment& a : s.sheets.items)
        QCOMPARE(a.teacher.toObject()["_id"].toString(), me);
}

void TestResults::generateSaysWhatItIsMadeFrom() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    ServiceClient client(service.baseUrl());
    QVERIFY(client.signIn(service.account("exam-officer")));
    ResultsModel model(client.services(), "results");
    awaitTask(model.openGenerate());
    const ResultsModel::Generate& g = model.state().generate;
    model.setGenerateSession(g.sessions.first().id);
    QString first;
    for (const QJsonObject& t : model.offeredTerms()) {
        if (t["term"] == "1st")
            first = t["_id"].toString();
    }
    model.setGenerateTerm(first);
    QString gold;
    for (const ClassArm& c : g.classes) {
        if (c.code == "JSS 1" && c.subclass == "Gold")
            gold = c.id;
    }
    model.setGenerateClass(gold);

    // The demo leaves the first student of every sheet unscored: said per subject, and asked first.
    service.resetRequests();
    QVERIFY(!awaitTask(model.generate()));
    QVERIFY(!g.coverage.isEmpty());
    QRegularExpression line("^(.+): (\\d+) of (\\d+) students scored$");
    for (const QString& l : g.coverage) {
        const QRegularExpressionMatch m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        QVERIFY2(m.captured(2).toInt() < m.captured(3).toInt(), qPrintable(l));
    }
    QVERIFY(g.coverage.filter(QRegularExpression("^Mathematics: ")).size() == 1);
    QCOMPARE(g.error, results::incompleteText());
    QCOMPARE(service.requestsTo("POST", "/api/v1/result/generate-result").size(), 0);

    // Agreed: generated.
    QVERIFY(awaitTask(model.generate()));
    QCOMPARE(service.requestsTo("POST", "/api/v1/result/generate-result").size(), 1);
    QCOMPARE(g.success, results::generatedText());
}

void TestResults::scoresChangedSince_data() {
    QTest::addColumn<QJsonObject>("times");
    QTest::addColumn<bool>("changed");
    const QString at = "2027-01-04T10:00:00.000Z";
    const QString later = "2027-01-04T10:00:00.001Z";
    QTest::newRow("saved after") << QJsonObject{{"generatedAt", at}, {"scoresUpdatedAt", later}} << true;
    QTest::newRow("saved before") << QJsonObject{{"generatedAt", later}, {"scoresUpdatedAt", at}} << false;
    QTest::newRow("same moment") << QJsonObject{{"generatedAt", at}, {"scoresUpdatedAt", at}} << false;
    QTest::newRow("updatedAt stands in")
        << QJsonObject{{"updatedAt", at}, {"scoresUpdatedAt", later}} << true;
    QTest::newRow("no save time") << QJsonObject{{"generatedAt", at}} << false;
    QTest::newRow("unreadable") << QJsonObject{{"generatedAt", "soon"}, {"scoresUpdatedAt", later}} << false;
}

void TestResults::scoresChangedSince() {
    QFETCH(QJsonObject, times);
    QFETCH(bool, changed);
    QJsonObject record = result("1", "Ada", "JSS 1", "Gold", 1);
    for (auto it = times.begin(); it != times.end(); ++it)
        record.insert(it.key(), it.value());
    QCOMPARE(results::scoresChangedSince(record), changed);
    const QList<results::ResultRow> rows = results::rowsFrom(groups({{"Junior", QJsonArray{record}}}));
    QCOMPARE(rows.first().scoresChanged, changed);
    QCOMPARE(results::changedSets(rows),
             changed ? QStringList{"JSS 1 Gold \u00B7 2025/2026 \u00B7 1st"} : QStringList());
}

void TestResults::sheetSavedAfterGenerationIsMarked() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    ServiceClient client(service.baseUrl());
    QVERIFY(client.signIn(service.account("exam-officer")));
    AppServices& services = client.services();
    ResultsModel model(services, "results");
    awaitTask(model.openGenerate());
    const ResultsModel::Generate& g = model.state().generate;
    model.setGenerateSession(g.sessions.first().id);
    for (const QJsonObject& t : model.offeredTerms()) {
        if (t["term"] == "1st")
            model.setGenerateTerm(t["_id"].toString());
    }
    for (const ClassArm& c : g.classes) {
        if (c.code == "JSS 1" && c.subclass == "Gold")
            model.setGenerateClass(c.id);
    }
    QVERIFY(!awaitTask(model.generate())); // asks first: some sheets are incomplete
    QVERIFY(awaitTask(model.generate()));

    QWidget window;
    window.resize(1280, 860);
    auto* screen = new ResultsScreen(services, "results", &window);
    screen->resize(window.size());
    window.show();
    QTRY_VERIFY(!screen->model().state().rows.loading && !screen->model().state().sheets.loading);
    const auto goldRows = [screen] {
        QList<results::ResultRow> out;
        for (const results::ResultRow& r : screen->model().state().rows.items) {
            if (r.classCode == "JSS 1 Gold" && r.term == "1st")
                out << r;
        }
        return out;
    };
    QVERIFY(!goldRows().isEmpty());
    for (const results::ResultRow& r : goldRows())
        QVERIFY(!r.scoresChanged);
    QVERIFY(screen->scoresChangedBanner()->isHidden());

    // A sheet of that class and term saved again afterwards.
    QString sheetId;
    for (const subjects::Assignment& a : screen->model().state().sheets.items) {
        if (a.classCode == "JSS 1" && a.subclass == "Gold" && a.term == "1st")
            sheetId = a.id;
    }
    QVERIFY(!sheetId.isEmpty());
    ScoreSheetModel sheet(services, sheetId);
    awaitTask(sheet.load());
    sheet.setScore(sheet.state().rows[0].studentId, scoresheet::Field::Exam, "40");
    QVERIFY(awaitTask(sheet.save()));

    awaitTask(screen->model().loadResults());
    QTRY_VERIFY(!goldRows().isEmpty());
    for (const results::ResultRow& r : goldRows())
        QVERIFY(r.scoresChanged);
    QVERIFY(!screen->scoresChangedBanner()->isHidden());
    QVERIFY(screen->scoresChangedBanner()->text().startsWith(results::scoresChangedText() + ": JSS 1 Gold"));
    // Other classes keep their results unmarked.
    for (const results::ResultRow& r : screen->model().state().rows.items) {
        if (r.classCode != "JSS 1 Gold" || r.term != "1st")
            QVERIFY2(!r.scoresChanged, qPrintable(r.classCode));
    }
    test::snap(window, "results-scores-changed");
}

// Checks the shown widget and not just the workspace: the same tab goes from the list to one sheet
// and then to another, and it changes only when replacing is asked for.
void TestResults::openSheetIsReplacedInItsTab() {
    ServiceClient client(m_service->baseUrl());
    QVERIFY(client.signIn(m_service->account("exam-officer")));
    AppServices& services = client.services();
    ResultsModel list(services, "results");
    awaitTask(list.load());
    QVERIFY(list.state().sheets.items.size() > 2);
    const QString first = list.state().sheets.items[0].id;
    const QString second = list.state().sheets.items[1].id;

    ScreenRegistry registry;
    // The screens must be registered before the registry is moved into the tab content below;
    // after that the local one is no longer usable.
    registerAssessmentScreens(registry, services);
    QWidget window;
    window.resize(1280, 860);
    auto* content = new TabContent(services.workspace(), std::move(registry), &window);
    content->resize(window.size());
    window.show();
    services.workspace().openTab("results");
    // Without parameters the tab shows the list. No waiting is needed here or after opening a
    // sheet, because the content follows the workspace at once.
    QVERIFY(qobject_cast<ResultsScreen*>(content->currentScreen()));
    list.openScoreSheet(first);
    auto* sheet = qobject_cast<ScoreSheetScreen*>(content->currentScreen());
    QVERIFY(sheet);
    QCOMPARE(sheet->model().state().subjectClassId, first);

    // The subjects screen's road does the same: the open sheet follows the newly chosen one.
    WorkspaceStore::OpenTabOptions options;
    options.title = "Another Sheet";
    options.params = QJsonObject{{"subjectClassId", second}};
    options.replace = true;
    services.workspace().openTab("results", options);
    // The very same widget must remain: the open sheet screen is given the new id and loads again,
    // and is not rebuilt.
    QCOMPARE(content->currentScreen(), sheet);
    // The id changes immediately while the rows arrive later, which is why loading is waited for
    // only after this check.
    QCOMPARE(sheet->model().state().subjectClassId, second);
    QTRY_VERIFY(!sheet->model().state().loading);
    QVERIFY(sheet->model().state().loadError.isEmpty());
    QCOMPARE(services.workspace().tab("results")->title, QString("Another Sheet"));

    // Without asking to replace, an open tab keeps what it shows.
    options.params = QJsonObject{{"subjectClassId", first}};
    options.replace = false;
    services.workspace().openTab("results", options);
    // The request named the first sheet, but the tab was already open, so the second one stays.
    QCOMPARE(sheet->model().state().subjectClassId, second);
}

// Uses scripted answers instead of the service process, since a real one could not be paused at
// the right moment. Settings are answered normally while the results answer is held, so the screen
// is closed with its request still outstanding, and whatever comes back later must not touch a
// destroyed screen.
void TestResults::screenClosedWhileLoading() {
    test::CoreHarness h;
    h.signIn();
    h.transport().setAnswer("GET", "/school-settings",
                            test::ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}));
    h.transport().setAnswer("GET", "/result/results",
                            test::ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}).held());
    test::closeWhileHeld(h.transport(), new ResultsScreen(h.services(), "results"), 1);
}

// Creates the application object before the tests run, which the theme and the widgets need. The
// moc file is included after it because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestResults)
#include "test_results.moc"
