// Sessions, terms and sections: the display rules, the model against the substitute service (and a
// scripted transport for refusals), the offline queue and the screen.
#include "academic/periods_model.h"
#include "academic/periods_screen.h"
#include "academic/periods_view.h"
#include "academic/section_card.h"
#include "core/messages.h"
#include "core/mutation_queue.h"
#include "core/records/fields.h"
#include "core/records/periods.h"
#include "core/school_store.h"
#include "core/sync_service.h"
#include "core/workspace_store.h"
#include "shell/kit/date_field.h"
#include "shell/kit/record_table.h"
#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/status_chip.h"
#include "support/academic_checks.h"
#include "support/accessible_tree.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QAccessible>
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
#include <QVBoxLayout>

#include <memory>

using namespace zentrova;
using zentrova::test::academicOutput;
using zentrova::test::awaitTask;
using zentrova::test::closeWhileHeld;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::findAccessible;
using zentrova::test::QueuedWrite;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using View = PeriodsModel::View;

namespace {

// Returns a pointer into the model's own list, not a copy, so read it before the next load or
// write replaces the items. The first match wins and null means no such title. Callers that
// dereference at once rely on the title being in the demo data.
const SessionRecord* sessionTitled(const PeriodsModel& model, const QString& title) {
    for (const SessionRecord& s : model.state().sessions.items)
        if (s.session == title)
            return &s;
    return nullptr;
}

// Needs both values, because a term such as "1st" comes back in several sessions. The term is the
// stored code ("2nd"), not the label ("Second Term"). The pointer goes stale on a reload, as in
// sessionTitled.
const TermRecord* termOf(const PeriodsModel& model, const QString& session, const QString& term) {
    for (const TermRecord& t : model.state().terms.items)
        if (t.session == session && t.term == term)
            return &t;
    return nullptr;
}

// Scripted answers for the three lists, as the service gives them.
void scriptLists(CoreHarness& h, const QJsonArray& sessions, const QJsonArray& terms,
                 const QJsonArray& sections) {
    // Each answer wraps its array in an object under the plural name. A later setAnswer for the
    // same method and path replaces the one set here; failedListShowsItsText and
    // screenClosedWhileLoading depend on that.
    h.transport().setAnswer("GET", "/session",
                            ScriptedAnswer::json(200, QJsonObject{{"sessions", sessions}}));
    h.transport().setAnswer("GET", "/term", ScriptedAnswer::json(200, QJsonObject{{"terms", terms}}));
    h.transport().setAnswer("GET", "/section",
                            ScriptedAnswer::json(200, QJsonObject{{"sections", sections}}));
}

// Depth-first search of the accessible tree for an element of that name, as a screen reader finds it.
PeriodsModel::SessionForm sessionForm(const QString& title) {
    // Only the title varies. The dates are fixed and in order, so a form built here can only be
    // refused for its title, and tests can compare the sent and stored dates with 2030-09-09 and
    // 2031-07-18.
    return {title, QDate(2030, 9, 9), QDate(2031, 7, 18)};
}

} // namespace

// There are no data members: a slot that needs a model builds its own harness or service first, so
// no slot relies on what another left behind. A slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class TestPeriods : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Runs before the other slots, so that whatever is stored through QStandardPaths goes to
        // the test locations and not among the user's real files.
        QStandardPaths::setTestModeEnabled(true);
        // Set once for the whole application, so the saved screenshots have the same colours from
        // run to run.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void sectionCodes_data();
    void sectionCodes();
    void displayValues_data();
    void displayValues();
    void sessionTitleRule_data();
    void sessionTitleRule();
    void periodAfterActivation();

    void loadsListsWithStartingSession();
    void missingTermsAreNoError();
    void failedListShowsItsText_data();
    void failedListShowsItsText();
    void createsRecordsAndShowsRefusal();
    void activationSetsCurrentPeriod();
    void refusedActivationKeepsPeriod_data();
    void refusedActivationKeepsPeriod();
    void offlineWritesQueueAndReplay();
    void offlineListsComeFromPrefetch();
    void subViewFollowsTabs();

    void screenViews();
    void rowActionsByKeyboardAndReader();
    void activationOutlivesClosedScreen();
    void screenClosedWhileLoading();
};

void TestPeriods::sectionCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("three words") << "Senior Secondary School"
                                 << "SSS";
    QTest::newRow("one word") << "Primary"
                              << "P";
    // No word here starts with a letter, so there are no initials to join and the code falls back
    // to the name's own characters.
    QTest::newRow("digits only") << "123"
                                 << "123";
    // J, S and S come from the first three words; the word "1" adds nothing, since it does not
    // start with a letter.
    QTest::newRow("number word skipped") << "Junior Secondary School 1"
                                         << "JSS";
    // The initials would be N, A, K, C and U; the fifth is cut off. Small words count too, so
    // "and" gives the A.
    QTest::newRow("at most four") << "Nursery and Kindergarten Care Unit"
                                  << "NAKC";
    // Two spaces in a row must not produce an empty word between them. The initials E and Y also
    // show that lower case is raised.
    QTest::newRow("double spaces") << "early  years"
                                   << "EY";
    // É is outside A to Z, so the only word yields no initial. The fallback then takes the first
    // three characters in upper case: é, c, o become ÉCO.
    QTest::newRow("no ascii letter") << "école"
                                     << "ÉCO";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPeriods::sectionCodes() {
    QFETCH(QString, name);
    QTEST(records::sectionCode(name), "code");
}

void TestPeriods::displayValues_data() {
    QTest::addColumn<QString>("kind");
    // A JSON value rather than a string, because a creator can come as an object with names, as a
    // bare id or not at all.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date empty") << "date" << QJsonValue("") << "—";
    // Text that is no date is shown as it came, so the user still sees what is stored instead of a
    // dash.
    QTest::newRow("date unparsable") << "date" << QJsonValue("next Monday") << "next Monday";
    QTest::newRow("date only") << "date" << QJsonValue("2025-09-08") << "2025-09-08";
    QTest::newRow("midnight utc") << "date" << QJsonValue("2025-09-08T00:00:00.000Z") << "2025-09-08";
    // 23:30 at two hours behind UTC is 01:30 UTC on the next day, so the expected day is the UTC
    // one, the 9th, and not the one written in the text.
    QTest::newRow("offset crosses midnight")
        << "date" << QJsonValue("2025-09-08T23:30:00-02:00") << "2025-09-09";
    QTest::newRow("creator missing") << "person" << QJsonValue() << "—";
    // A bare id says nothing to a reader, so it gives the same dash as a missing creator.
    QTest::newRow("creator is an id") << "person" << QJsonValue("a02a620e114ba557") << "—";
    // The empty middle name is left out together with its space: "Adaeze Okafor" has one space,
    // not two.
    QTest::newRow("creator names") << "person"
                                   << QJsonValue(QJsonObject{
                                          {"firstName", "Adaeze"}, {"otherName", ""}, {"surname", "Okafor"}})
                                   << "Adaeze Okafor";
    QTest::newRow("creator without names") << "person" << QJsonValue(QJsonObject{{"firstName", ""}}) << "—";
    QTest::newRow("term 1st") << "term" << QJsonValue("1st") << "First Term";
    QTest::newRow("term 2nd") << "term" << QJsonValue("2nd") << "Second Term";
    QTest::newRow("term 3rd") << "term" << QJsonValue("3rd") << "Third Term";
    // A term outside the three known codes passes through unchanged.
    QTest::newRow("term other") << "term" << QJsonValue("Summer") << "Summer";
}

void TestPeriods::displayValues() {
    QFETCH(QString, kind);
    QFETCH(QJsonValue, value);
    // Whatever is neither "date" nor "person" is treated as a term, so a row with a new kind needs
    // its own branch here or it will be checked against the wrong function.
    const QString shown = kind == "date"     ? records::displayDate(value.toString())
                          : kind == "person" ? records::personName(value)
                                             : records::termLabel(value.toString());
    QTEST(shown, "shown");
}

void TestPeriods::sessionTitleRule_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("slash") << "2025/2026" << true;
    // Accepted because the title is trimmed first. The request body checked in the test must then
    // hold "2025/2026" without the spaces.
    QTest::newRow("padded") << "  2025/2026 " << true;
    QTest::newRow("dash") << "2025-2026" << false;
    QTest::newRow("short years") << "25/26" << false;
    QTest::newRow("five digits") << "2025/20267" << false;
    // These are digits in Unicode, so a check such as QChar::isDigit would let them through. The
    // rule takes only 0 to 9.
    QTest::newRow("arabic-indic digits") << "٢٠٢٥/٢٠٢٦" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPeriods::sessionTitleRule() {
    QFETCH(QString, title);
    QFETCH(bool, accepted);
    // The static rule is asked first, then the same title goes through a whole submit, so the two
    // cannot drift apart unnoticed.
    const auto problems = PeriodsModel::sessionFormProblems(sessionForm(title));
    QCOMPARE(problems.isEmpty(), accepted);

    // A refused title sends nothing.
    CoreHarness h;
    h.signIn();
    // A submit that succeeds reloads the lists, so the GET requests need answers as well as the
    // POST.
    scriptLists(h, {}, {}, {});
    PeriodsModel model(h.services(), "session");
    model.openDialog(PeriodsModel::Dialog::Session);
    model.setSessionForm(sessionForm(title));
    h.transport().setAnswer("POST", "/session/create", ScriptedAnswer::json(201, QJsonObject{}));
    QCOMPARE(awaitTask(model.submitSession()), accepted);
    // Counting requests is what proves that a refused title stops before the network; the false
    // result alone would also fit a refusal by the service.
    QCOMPARE(h.transport().count("POST", "/session/create"), accepted ? 1 : 0);
    QCOMPARE(model.state().dialog.isOpen(PeriodsModel::Dialog::Session), !accepted);
    if (accepted) {
        // Reading the first request is only possible in this branch, because a refused title
        // leaves the list of requests empty.
        const QByteArray body = *h.transport().requestsTo("POST", "/session/create").first().body;
        // Session dates travel as midnight UTC timestamps. Terms send the plain day instead, as
        // the queued term in offlineWritesQueueAndReplay shows.
        QCOMPARE(QJsonDocument::fromJson(body).object(),
                 (QJsonObject{{"session", "2025/2026"},
                              {"openDate", "2030-09-09T00:00:00.000Z"},
                              {"closeDate", "2031-07-18T00:00:00.000Z"}}));
    } else {
        QVERIFY(!model.state().dialog.problems.value(PeriodsModel::kTitleField).isEmpty());
    }
}

void TestPeriods::periodAfterActivation() {
    SessionRecord session{"s1", "2026/2027", {}, {}, "inactive", {}};
    QCOMPARE(PeriodsModel::periodAfterSessionActivation(session, QString("Second Term")),
             std::make_pair(QString("2026/2027"), QString("Second Term")));
    QCOMPARE(PeriodsModel::periodAfterSessionActivation(session, std::nullopt),
             std::make_pair(QString("2026/2027"), QString()));
    TermRecord term{"t1", "2nd", "2025/2026", {}, {}, "inactive", {}};
    QCOMPARE(PeriodsModel::periodAfterTermActivation(term, QString("2024/2025")),
             std::make_pair(QString("2025/2026"), QString("2nd")));
    term.session.clear();
    QCOMPARE(PeriodsModel::periodAfterTermActivation(term, QString("2024/2025")),
             std::make_pair(QString("2024/2025"), QString("2nd")));
    QCOMPARE(PeriodsModel::periodAfterTermActivation(term, std::nullopt),
             std::make_pair(QString(), QString("2nd")));
}

void TestPeriods::loadsListsWithStartingSession() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    // Clears the log so that the counts of GET requests below cover the load alone.
    service.resetRequests();

    PeriodsModel model(client->services(), "term");
    // The view comes from the tab name given to the constructor, so it is right before anything
    // has loaded.
    QCOMPARE(model.state().view, View::Terms);
    awaitTask(model.load());
    const auto& s = model.state();
    QVERIFY(!s.sessions.loading && !s.terms.loading && !s.sections.loading);
    QCOMPARE(s.error, QString());
    QCOMPARE(s.sessions.items.size(), 2);
    QCOMPARE(s.terms.items.size(), 3);
    QCOMPARE(s.sections.items.size(), 4);
    // The demo school lists its active session first; the active one is chosen wherever it stands.
    QCOMPARE(s.sessions.items.first().session, QString("2025/2026"));
    // The load also presets the session in the term form, so the user need not choose the active
    // one by hand.
    QCOMPARE(s.termForm.session, QString("2025/2026"));
    QList<SessionRecord> activeLast = s.sessions.items;
    // With the order reversed, 2024/2025 stands first. Code that simply took the first item would
    // pass the check on the form above but fail the one below.
    std::reverse(activeLast.begin(), activeLast.end());
    QCOMPARE(activeLast.first().session, QString("2024/2025"));
    QCOMPARE(PeriodsModel::startingSessionTitle(activeLast), QString("2025/2026"));
    for (const char* path : {"/api/v1/session", "/api/v1/term", "/api/v1/section"}) {
        const QJsonArray calls = service.requestsTo("GET", path);
        // One request per list: a second call for the same path would mean that the model loads
        // twice.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first()["queryString"].toString(), QString("limit=100"));
    }
    const periods::SessionRow row = periods::sessionRow(*sessionTitled(model, "2025/2026"));
    QCOMPARE(row.start, QString("2025-09-08"));
    QCOMPARE(row.createdBy, QString("Adaeze Ngozi Okafor"));
    // The active session offers no activation, while the older one checked next does.
    QVERIFY(!row.canActivate);
    QVERIFY(periods::sessionRow(*sessionTitled(model, "2024/2025")).canActivate);
}

void TestPeriods::missingTermsAreNoError() {
    ServiceProcess service;
    QVERIFY(service.start()); // a school without sessions or terms: /term answers 404
    ServiceClient client(service.baseUrl());
    QVERIFY(client.signIn(service.account("director")));
    // Asks the service directly first, to prove that it really answers 404. Without this the test
    // would also pass on an empty list with status 200 and would say nothing about how the model
    // treats the 404.
    QCOMPARE(service.call("GET", "/term", QJsonValue::Undefined, service.login(service.account("director")))
                 .status,
             404);

    PeriodsModel model(client.services(), "term");
    awaitTask(model.load());
    QVERIFY(model.state().terms.items.isEmpty());
    QVERIFY(!model.state().terms.loading);
    QCOMPARE(model.state().error, QString());
    QCOMPARE(periods::emptyTitle(View::Terms), QString("No academic terms yet"));
}

void TestPeriods::failedListShowsItsText_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("service message") << "/session"
                                     << ScriptedAnswer::json(500, QJsonObject{{"message", "Database down"}})
                                     << "Database down";
    // A plain text body carries no message field, so the text is built from the status code: 502
    // gives "Request failed with status code 502".
    QTest::newRow("no message: the failure's")
        << "/section" << ScriptedAnswer::text(502, "Bad gateway") << "Request failed with status code 502";
    // With no stored copy to fall back on, the missing answer has to be shown.
    // offlineListsComeFromPrefetch covers the case where a copy exists.
    QTest::newRow("no answer, nothing cached")
        << "/term" << ScriptedAnswer::networkError() << offlineMessageText();
    // For terms a 404 means that there are none yet, so no error is expected even though the
    // answer carries a message.
    QTest::newRow("term 404") << "/term" << ScriptedAnswer::json(404, QJsonObject{{"message", "No terms"}})
                              << "";
}

void TestPeriods::failedListShowsItsText() {
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, error);
    CoreHarness h;
    h.signIn();
    // One record carries the fields of a session, a term and a section together, so it can fill
    // each of the three lists with one item.
    const QJsonObject record{
        {"_id", "x1"}, {"session", "2025/2026"}, {"term", "1st"}, {"name", "Primary"}, {"status", "active"}};
    scriptLists(h, {record}, {record}, {record});
    // Must come after scriptLists, since it replaces the good answer for the one path under test.
    h.transport().setAnswer("GET", path, answer);
    PeriodsModel model(h.services(), "session");
    awaitTask(model.load());
    const auto& s = model.state();
    // Three requests feed this single error text, so the check also shows that the lists that
    // succeed do not wipe it.
    QCOMPARE(s.error, error);
    // The failed list is empty, the others are unaffected.
    QCOMPARE(s.sessions.items.size(), path == "/session" ? 0 : 1);
    QCOMPARE(s.terms.items.size(), path == "/term" ? 0 : 1);
    QCOMPARE(s.sections.items.size(), path == "/section" ? 0 : 1);
}

void TestPeriods::createsRecordsAndShowsRefusal() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    PeriodsModel model(client->services(), "session");
    awaitTask(model.load());

    // A duplicate title is the service's to refuse: the dialog stays open with its fields.
    model.openDialog(PeriodsModel::Dialog::Session);
    model.setSessionForm(sessionForm("2025/2026"));
    QVERIFY(!awaitTask(model.submitSession()));
    QVERIFY(model.state().dialog.isOpen(PeriodsModel::Dialog::Session));
    QCOMPARE(model.state().dialog.error, QString("The session 2025/2026 already exists."));
    QCOMPARE(model.state().sessionForm.title, QString("2025/2026"));
    // The saving flag has to drop after a refusal too, so that the corrected form below can be
    // sent.
    QVERIFY(!model.state().saving);

    // The dialog is still open from the refused attempt, so the form is corrected in place, as a
    // user would do it. The spaces are trimmed before sending.
    model.setSessionForm(sessionForm(" 2030/2031 "));
    QVERIFY(awaitTask(model.submitSession()));
    QVERIFY(!model.state().dialog.isOpen(PeriodsModel::Dialog::Session));
    QCOMPARE(model.state().sessionForm.title, QString());
    QVERIFY(model.state().sessionForm.startDate.isNull());
    // No load is called here: the new session is found because the submit itself reloads the
    // lists.
    const SessionRecord* created = sessionTitled(model, "2030/2031");
    QVERIFY(created);
    QCOMPARE(records::displayDate(created->openDate), QString("2030-09-09"));

    // Term: the dates are emptied, the term and session stay for the next one.
    model.openDialog(PeriodsModel::Dialog::Term);
    // Uses the session created just above, so this part depends on that one having worked.
    model.setTermForm({"2nd", "2030/2031", QDate(2031, 1, 5), QDate(2031, 4, 2)});
    QVERIFY(awaitTask(model.submitTerm()));
    QCOMPARE(model.state().termForm.term, QString("2nd"));
    QCOMPARE(model.state().termForm.session, QString("2030/2031"));
    QVERIFY(model.state().termForm.openDate.isNull());
    const TermRecord* term = termOf(model, "2030/2031", "2nd");
    QVERIFY(term);
    QCOMPARE(term->openDate, QString("2031-01-05"));

    // Section: the service's message, else the fixed text.
    model.openDialog(PeriodsModel::Dialog::Section);
    model.setSectionForm({"  Vocational Studies "});
    QVERIFY(awaitTask(model.submitSection()));
    // Relies on the service adding a new section at the end of its list.
    QCOMPARE(model.state().sections.items.last().name, QString("Vocational Studies"));
    model.openDialog(PeriodsModel::Dialog::Section);
    // This name is already in the demo school, so the service refuses it and its own text must
    // reach the dialog.
    model.setSectionForm({"Primary School"});
    QVERIFY(!awaitTask(model.submitSection()));
    QCOMPARE(model.state().dialog.error, QString("The section Primary School already exists."));
}

void TestPeriods::activationSetsCurrentPeriod() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    SchoolStore& school = client->services().school();
    PeriodsModel model(client->services(), "term");
    awaitTask(model.load());
    service.resetRequests();

    const QString second = termOf(model, "2025/2026", "2nd")->id;
    QVERIFY(awaitTask(model.activateTerm(second)));
    QCOMPARE(school.state().currentSession, QString("2025/2026"));
    QCOMPARE(school.state().currentTerm, QString("2nd"));
    // The reloaded list shows what the service made of it.
    QVERIFY(termOf(model, "2025/2026", "2nd")->isActive());
    QVERIFY(!termOf(model, "2025/2026", "1st")->isActive());
    const QJsonArray patches = service.requestsTo("PATCH", "/api/v1/term/" + second);
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first()["queryString"].toString(), QString("status=active"));

    // A session keeps the present term label.
    const QString older = sessionTitled(model, "2024/2025")->id;
    QVERIFY(awaitTask(model.activateSession(older)));
    QCOMPARE(school.state().currentSession, QString("2024/2025"));
    QCOMPARE(school.state().currentTerm, QString("2nd"));
    QVERIFY(sessionTitled(model, "2024/2025")->isActive());
    QCOMPARE(periods::activeChipText(school.state().currentSession, school.state().currentTerm),
             QString("Active: 2024/2025 • Second Term"));
}

void TestPeriods::refusedActivationKeepsPeriod_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("alert");
    QTest::newRow("service message") << ScriptedAnswer::json(409, QJsonObject{{"message", "Term is locked."}})
                                     << "Term is locked.";
    // Unlike a failed list, which falls back to the status code text, a failed activation without
    // a message shows a fixed sentence.
    QTest::newRow("fixed text") << ScriptedAnswer::text(500, "oops") << "Could not activate this term.";
}

void TestPeriods::refusedActivationKeepsPeriod() {
    QFETCH(ScriptedAnswer, answer);
    CoreHarness h;
    h.signIn();
    h.services().school().setAcademicPeriod(QString("2025/2026"), QString("1st"));
    scriptLists(
        h, {},
        {QJsonObject{{"_id", "t2"}, {"term", "2nd"}, {"session", "2025/2026"}, {"status", "inactive"}}}, {});
    h.transport().setAnswer("PATCH", "/term/t2", answer);
    PeriodsModel model(h.services(), "term");
    awaitTask(model.load());
    QVERIFY(!awaitTask(model.activateTerm("t2")));
    QTEST(model.state().alert, "alert");
    QCOMPARE(h.services().school().state().currentTerm, QString("1st"));
    QVERIFY(model.state().activatingId.isEmpty());
    QCOMPARE(h.services().queue().state().mutations.size(), 0);
    // Sent with the status in the query and in the body.
    const HttpRequest sent = h.transport().requestsTo("PATCH", "/term/t2").first();
    QCOMPARE(sent.url.query(), QString("status=active"));
    QCOMPARE(QJsonDocument::fromJson(*sent.body).object(), (QJsonObject{{"status", "active"}}));
    model.dismissAlert();
    QCOMPARE(model.state().alert, QString());
}

void TestPeriods::offlineWritesQueueAndReplay() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    const int port = service.port();
    PeriodsModel model(client->services(), "session");
    awaitTask(model.load());
    const QString olderSession = sessionTitled(model, "2024/2025")->id;
    const QString secondTerm = termOf(model, "2025/2026", "2nd")->id;
    service.stop();

    model.openDialog(PeriodsModel::Dialog::Session);
    model.setSessionForm(sessionForm("2030/2031"));
    QVERIFY(awaitTask(model.submitSession()));
    QVERIFY(!model.state().dialog.isOpen(PeriodsModel::Dialog::Session));
    QVERIFY(awaitTask(model.activateSession(olderSession)));
    model.openDialog(PeriodsModel::Dialog::Term);
    model.setTermForm({"1st", "2024/2025", QDate(2024, 9, 9), QDate(2024, 12, 13)});
    QVERIFY(awaitTask(model.submitTerm()));
    QVERIFY(awaitTask(model.activateTerm(secondTerm)));
    model.openDialog(PeriodsModel::Dialog::Section);
    model.setSectionForm({"Vocational Studies"});
    QVERIFY(awaitTask(model.submitSection()));
    // The period follows the activations although nothing reached the service.
    QCOMPARE(client->services().school().state().currentSession, QString("2025/2026"));
    QCOMPARE(client->services().school().state().currentTerm, QString("2nd"));
    // The reloads came from the cache: the new records do not show yet.
    QVERIFY(!sessionTitled(model, "2030/2031"));
    QCOMPARE(model.state().error, QString());

    const QList<QueuedWrite> expected{
        {"CREATE", "POST", "/session/create",
         QJsonObject{{"session", "2030/2031"},
                     {"openDate", "2030-09-09T00:00:00.000Z"},
                     {"closeDate", "2031-07-18T00:00:00.000Z"}},
         std::nullopt},
        {"UPDATE", "PATCH", "/session/deactivate/" + olderSession + "?status=active", QJsonValue::Undefined,
         olderSession},
        {"CREATE", "POST", "/term",
         QJsonObject{{"term", "1st"},
                     {"session", "2024/2025"},
                     {"openDate", "2024-09-09"},
                     {"closeDate", "2024-12-13"}},
         std::nullopt},
        {"UPDATE", "PATCH", "/term/" + secondTerm + "?status=active", QJsonValue::Undefined, secondTerm},
        {"CREATE", "POST", "/section/create", QJsonObject{{"name", "Vocational Studies"}}, std::nullopt},
    };
    compareQueued(client->services().queue().state().mutations, "general", expected);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    service.resetRequests();
    client->replayQueue();
    // The transport sends a bodiless PATCH without Content-Length and the substitute service then waits
    // for a body, so the replayed activations get no answer there (reported; remove once fixed).
    QCOMPARE(client->services().queue().state().mutations.size(), 0);
    // The activations were replayed with the status only in the query.
    const QJsonArray patches = service.requestsTo("PATCH", "/api/v1/term/" + secondTerm);
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first()["queryString"].toString(), QString("status=active"));
    QCOMPARE(patches.first()["body"].toString(), QString());

    awaitTask(model.load());
    QVERIFY(sessionTitled(model, "2030/2031"));
    QVERIFY(termOf(model, "2024/2025", "1st"));
    QVERIFY(termOf(model, "2025/2026", "2nd")->isActive());
    QCOMPARE(model.state().sections.items.last().name, QString("Vocational Studies"));
}

void TestPeriods::offlineListsComeFromPrefetch() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    // Has to finish before the service stops, as it is the only source of the lists in this test.
    QVERIFY(awaitTask(client->services().sync().syncDown()));
    service.stop();

    // Never loaded by this screen before: the sync-down's answers serve it.
    PeriodsModel model(client->services(), "section");
    awaitTask(model.load());
    QCOMPARE(model.state().error, QString());
    // The same counts as a load from the running service gives: 2 sessions, 3 terms and 4
    // sections.
    QCOMPARE(model.state().sessions.items.size(), 2);
    QCOMPARE(model.state().terms.items.size(), 3);
    QCOMPARE(model.state().sections.items.size(), 4);
}

void TestPeriods::subViewFollowsTabs() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, {}, {}, {});
    WorkspaceStore& workspace = h.services().workspace();
    workspace.openTab("section");
    PeriodsModel model(h.services(), "section");
    QCOMPARE(model.state().view, View::Sections);
    model.setView(View::Sessions); // by hand
    // The model hears of workspace changes in general, so it must act only when the tab itself
    // changes. Applying the open tab "section" on each notice would undo the choice made by hand.
    workspace.toggleSidebar();     // another change of the workspace keeps it
    QCOMPARE(model.state().view, View::Sessions);
    workspace.openTab("term");
    QCOMPARE(model.state().view, View::Terms);
    workspace.openTab("classes"); // not one of the three: unchanged
    QCOMPARE(model.state().view, View::Terms);
    workspace.openTab("section");
    QCOMPARE(model.state().view, View::Sections);
    // Called directly, without the workspace, an unknown tab name leaves the view alone as well.
    model.followTab("students");
    QCOMPARE(model.state().view, View::Sections);
}

void TestPeriods::screenViews() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    client->services().school().setAcademicPeriod(QString("2025/2026"), QString("First Term"));

    QWidget window;
    window.resize(1280, 860);
    auto* screen = new PeriodsScreen(client->services(), "session", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().sessions.loading && !screen->model().state().terms.loading &&
                !screen->model().state().sections.loading);
    QCOMPARE(screen->header()->title(), QString("Academic Sessions, Terms & Sections"));
    QCOMPARE(screen->header()->badge(), QString("Active: 2025/2026 • First Term"));
    QCOMPARE(screen->viewButton(View::Terms)->text(), QString("Academic Terms (3)"));
    QCOMPARE(screen->createButton()->accessibleName(), QString("Create Session"));
    const SessionTableModel* sessions = screen->sessionRows();
    QCOMPARE(sessions->rowCount(), 2);
    QCOMPARE(sessions->index(0, 0).data().toString(), QString("2025/2026"));
    QCOMPARE(sessions->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Created By"));
    QCOMPARE(sessions->index(1, 5).data(kit::TableModel::ActionNamesRole).toStringList(),
             QStringList{"Make Active 2024/2025"});
    QCOMPARE(sessions->index(0, 5).data().toString(), QString(" Current Active"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-sessions.png"));

    QTest::mouseClick(screen->viewButton(View::Terms), Qt::LeftButton);
    QCOMPARE(screen->model().state().view, View::Terms);
    QCOMPARE(screen->createButton()->accessibleName(), QString("Create Term"));
    QCOMPARE(screen->termRows()->index(1, 0).data().toString(), QString("Second Term"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-terms.png"));

    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    QVERIFY(screen->termDialog()->isOpen());
    QCOMPARE(screen->termSessionInput()->currentText(), QString("2025/2026"));
    QTest::mouseClick(screen->saveButton(PeriodsModel::Dialog::Term), Qt::LeftButton);
    QVERIFY(screen->termDialog()->isOpen()); // the dates are missing
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-term-dialog.png"));
    QTest::keyClick(screen->termSessionInput(), Qt::Key_Escape);
    QVERIFY(!screen->model().state().dialog.isOpen(PeriodsModel::Dialog::Term));

    screen->showTab("section", {});
    QCOMPARE(screen->model().state().view, View::Sections);
    QCOMPARE(screen->sectionCards().size(), 4);
    QCOMPARE(screen->sectionCards().at(3)->codeBadge()->text(), QString("SSS"));
    QCOMPARE(screen->sectionCards().at(3)->codeLine()->text(), QString("Code: SSS"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-sections.png"));
    window.resize(784, 860); // the content area of the narrowest window
    screen->resize(window.size());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-sections-narrow.png"));
    QVERIFY(!screen->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());
    QCOMPARE(screen->compactPeriodChip()->text(), QString("Active: 2025/2026 • First Term"));
    QVERIFY(screen->compactPeriodChip()->isVisible());
    window.resize(1280, 860);
    screen->resize(window.size());

    screen->showTab("session", {});
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    QVERIFY(screen->sessionDialog()->isOpen());
    QTest::keyClicks(screen->sessionTitleInput(), "2025-2026");
    QTest::keyClick(screen->sessionTitleInput(), Qt::Key_Return);
    QVERIFY(screen->sessionDialog()->isOpen());
    // A date can be typed into an empty field; the arrow keys start from today.
    screen->sessionStartInput()->setFocus();
    QTest::keyClicks(screen->sessionStartInput(), "20310908"); // each full part moves on to the next
    QCOMPARE(screen->model().state().sessionForm.startDate, QDate(2031, 9, 8));
    QTest::keyClick(screen->sessionEndInput(), Qt::Key_Up);
    QCOMPARE(screen->model().state().sessionForm.endDate, QDate::currentDate());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-session-dialog.png"));

    // A school without terms: the empty state and no "Create Term" before a session exists.
    ServiceProcess empty;
    QVERIFY(empty.start());
    ServiceClient emptyClient(empty.baseUrl());
    QVERIFY(emptyClient.signIn(empty.account("director")));
    QWidget window2;
    window2.resize(1100, 700);
    auto* bare = new PeriodsScreen(emptyClient.services(), "term", &window2);
    bare->resize(window2.size());
    window2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window2));
    QTRY_VERIFY(!bare->model().state().terms.loading && !bare->model().state().sessions.loading);
    QCOMPARE(bare->shownArea(View::Terms)->findChild<EmptyState*>()->title(),
             QString("No academic terms yet"));
    QVERIFY(bare->errorBanner()->message().isEmpty());
    QVERIFY(!bare->createButton()->isEnabled());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window2, academicOutput("periods-terms-empty.png"));
}

void TestPeriods::rowActionsByKeyboardAndReader() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* screen = new PeriodsScreen(client->services(), "session", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(screen);
    window.resize(1024, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().sessions.loading && !screen->model().state().terms.loading);

    // A screen reader finds each row's action by its name, the row included; the active row has none.
    kit::RecordTable* sessions = screen->sessionsTable();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(sessions);
    QVERIFY(root);
    QVERIFY(findAccessible(root, "Make Active 2024/2025"));
    QVERIFY(!findAccessible(root, "Make Active 2025/2026"));
    screen->model().setView(View::Terms);
    // Terms repeat in every session: their actions name the session too.
    QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(screen->termsTable()),
                           "Make Active Second Term · 2025/2026"));
    screen->model().setView(View::Sessions);

    // The columns keep their minimum at the smallest window.
    for (int c = 0; c < screen->sessionRows()->columnCount(); ++c)
        QVERIFY(sessions->columnWidth(c) >= screen->sessionRows()->columns().at(c).minWidth);
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, academicOutput("periods-sessions-smallest.png"));

    // Focus a row, Enter activates it; Tab then leaves the table.
    sessions->setFocus();
    QTRY_VERIFY(sessions->hasFocus());
    // The demo school lists its active session first: the older one is the second row.
    QCOMPARE(screen->sessionRows()->index(1, 0).data().toString(), QString("2024/2025"));
    sessions->setCurrentIndex(screen->sessionRows()->index(1, 0));
    QTest::keyClick(sessions, Qt::Key_Return);
    QTRY_COMPARE(client->services().school().state().currentSession, QString("2024/2025"));
    QTRY_VERIFY(sessionTitled(screen->model(), "2024/2025")->isActive());
    QCOMPARE(screen->sessionRows()->index(1, 5).data().toString(), QString(" Current Active"));
    sessions->setFocus();
    QTest::keyClick(sessions, Qt::Key_Tab);
    QTRY_VERIFY(!sessions->hasFocus());
    QVERIFY(QApplication::focusWidget());
}

void TestPeriods::activationOutlivesClosedScreen() {
    CoreHarness h;
    h.signIn();
    h.services().school().setAcademicPeriod(QString("2024/2025"), QString("First Term"));
    scriptLists(
        h, {},
        {QJsonObject{{"_id", "t2"}, {"term", "2nd"}, {"session", "2025/2026"}, {"status", "inactive"}}}, {});
    auto model = std::make_unique<PeriodsModel>(h.services(), "term");
    awaitTask(model->load());
    h.transport().setAnswer("PATCH", "/term/t2", ScriptedAnswer::json(200, QJsonObject{}).held());
    model->activateTerm("t2");
    QTRY_COMPARE(h.transport().heldCount(), 1);
    QVERIFY(model->state().activating);
    QVERIFY(!awaitTask(model->activateTerm("t2"))); // one at a time
    model.reset();
    h.transport().releaseAll();
    // Sent: the period follows although the screen is gone, and nothing else is sent.
    QTRY_COMPARE(h.services().school().state().currentTerm, QString("2nd"));
    QCOMPARE(h.services().school().state().currentSession, QString("2025/2026"));
    QCOMPARE(h.transport().count("PATCH", "/term/t2"), 1);
    QCOMPARE(h.transport().count("GET", "/term"), 1);
}

void TestPeriods::screenClosedWhileLoading() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, {}, {}, {});
    // Only the session list is held back, so the screen is closed while its load is partly done.
    // The 1 passed below matches this single held answer.
    h.transport().setAnswer("GET", "/session",
                            ScriptedAnswer::json(200, QJsonObject{{"sessions", QJsonArray{}}}).held());
    closeWhileHeld(h.transport(), new PeriodsScreen(h.services(), "session"), 1);
}

// Creates the application object that the widgets need and runs the slots. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPeriods)
#include "test_periods.moc"
