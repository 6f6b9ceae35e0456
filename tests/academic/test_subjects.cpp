// The curriculum screen: import and export rules with fixture files from more than one producer, the model
// against the substitute service (and a scripted transport for refusals and timing), the offline queue and
// the screen.
#include "academic/subject_assign_dialog.h"
#include "academic/subject_form_dialog.h"
#include "academic/subject_import_dialog.h"
#include "academic/subject_rules.h"
#include "academic/subjects_model.h"
#include "academic/subjects_screen.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"
#include "core/workspace_store.h"
#include "shell/kit/file_drop_area.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/record_table.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/modal.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::closeWhileHeld;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::findAccessible;
using zentrova::test::QueuedWrite;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;
using zentrova::test::snap;
using Dialog = SubjectsModel::Dialog;
using Record = QMap<QString, QString>;

// importRows_data() carries this type as a test column, and QtTest stores and fetches columns by
// their meta type. The macro specialises a Qt template, so it stands at global scope, outside the
// unnamed namespace. Record is an alias because the comma in the QMap type would split the macro's
// argument.
Q_DECLARE_METATYPE(QList<Record>)

namespace {

// A file under subjects/ wins over one of the same name under spreadsheets/. A name found in
// neither comes back as a spreadsheets/ path that does not exist, without an error here; the
// "missing file" row of unreadableFiles_data() relies on that.
QString fixture(const QString& name) {
    const QString subjects = QStringLiteral(ZENTROVA_TEST_DATA "/subjects/") + name;
    return QFile::exists(subjects) ? subjects : QStringLiteral(ZENTROVA_TEST_DATA "/spreadsheets/") + name;
}

// The subject whose service field (_id, subjectName, subjectCode) has that value; an empty one when none has.
subjects::Subject named(const QList<subjects::Subject>& list, const QString& field, const QString& value) {
    // The first match wins, and the result is a copy, so it stays usable after the model reloads
    // its list. Callers recognise "none" by the empty id or by a field that does not compare
    // equal.
    for (const subjects::Subject& s : list) {
        // A field other than "_id" and "subjectName" is read as the code, so a misspelt field name
        // searches the codes without any complaint.
        const QString v = field == "_id" ? s.id : field == "subjectName" ? s.name : s.code;
        if (v == value)
            return s;
    }
    return {};
}

// The first session of that title gives its id; an unknown title gives an empty string.
QString sessionId(const QList<SessionRecord>& sessions, const QString& title) {
    for (const SessionRecord& s : sessions)
        if (s.session == title)
            return s.id;
    return {};
}

// Depth-first search of the accessible tree for an element of that name.
QString cellText(kit::RecordTable* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

// The service logs a request's body as text, which is parsed again here. An empty body and "{}"
// both come out as an empty object, so a test that must tell them apart compares the logged text
// itself, as offlineWritesQueueAndReplay() does for the replayed status change.
QJsonObject bodyOf(const QJsonValue& logged) {
    return QJsonDocument::fromJson(logged["body"].toString().toUtf8()).object();
}

// The lists the screen loads, as the service gives them.
void scriptLists(CoreHarness& h, const QJsonArray& subjects = {}) {
    // Call this before a test sets its own answers: a later setAnswer() for the same method and
    // path takes the place of the one set here. The lists sit under different keys ("data",
    // "sections", "sessions", "terms"), and a list under the wrong key would not be found.
    h.transport().setAnswer("GET", "/subject", ScriptedAnswer::json(200, QJsonObject{{"data", subjects}}));
    h.transport().setAnswer("GET", "/subject-class/get",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
    // One section is enough to give the forms a starting value. It also fills the rows of a sheet
    // without a Section column; with no section at all such rows are not importable, and the
    // import case of refusedWrites() would have nothing to send.
    h.transport().setAnswer(
        "GET", "/section",
        ScriptedAnswer::json(
            200, QJsonObject{{"sections", QJsonArray{QJsonObject{{"_id", "sec-1"}, {"name", "Primary"}}}}}));
    // refusedWrites() assigns a subject without choosing a session or term, so the form has to
    // take both from the single entries of this list and the next.
    h.transport().setAnswer(
        "GET", "/session",
        ScriptedAnswer::json(
            200,
            QJsonObject{{"sessions", QJsonArray{QJsonObject{{"_id", "ses-1"}, {"session", "2025/2026"}}}}}));
    h.transport().setAnswer(
        "GET", "/term",
        ScriptedAnswer::json(
            200, QJsonObject{{"terms", QJsonArray{QJsonObject{{"_id", "term-1"}, {"term", "1st"}}}}}));
    h.transport().setAnswer("GET", "/class", ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
}

// The id is part of the scripted paths, such as /subject/sub-1/deactivate and
// /subject/update/sub-1, so the two have to change together. The record is active, so toggling it
// asks for "inactive".
const QJsonObject kPhysics{{"_id", "sub-1"},
                           {"subjectName", "Physics"},
                           {"subjectCode", "PHY"},
                           {"section", QJsonObject{{"_id", "sec-1"}, {"name", "Primary"}}},
                           {"status", "active"}};

// Runs a python snippet with Debian's interpreter (openpyxl); its standard output.
QString python(const QString& code, const QStringList& args) {
    // A script that does not start, runs longer than 60 seconds or exits with an error gives a
    // text starting with "python failed: ". That is not JSON, so the caller's parse yields an
    // empty object and the text serves as the failure message.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for its namesake. The tests that share m_service read from it without
// submitting a write; tests that do write to a live service start a ServiceProcess of their own,
// so that counts and names in the shared one hold whatever ran before.
class TestSubjects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode moves the standard data, config and cache paths away from the user's own. It
        // has to come before the first store is created, or that store could resolve the real
        // paths.
        QStandardPaths::setTestModeEnabled(true);
        // The scheme is set before any widget exists, so the snapshots are taken in light colours.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        m_service = std::make_unique<ServiceProcess>();
        m_client = test::startSignedIn(*m_service);
        // A failure in initTestCase() makes QtTest skip the test functions, which is why they use
        // m_client without checking it again.
        QVERIFY(m_client);
    }
    void cleanupTestCase() {
        // The client goes first, so it has no service vanishing under it while its stores are
        // still alive.
        m_client.reset();
        m_service.reset();
    }

    void displayTexts_data();
    void displayTexts();
    void importRows_data();
    void importRows();
    void assignmentTexts_data();
    void assignmentTexts();
    void classChoices_data();
    void classChoices();
    void importFromFiles_data();
    void importFromFiles();
    void unreadableFiles_data();
    void unreadableFiles();
    void exportWritesEveryLoadedSubject();

    void loadsListsAndStartingValues();
    void loadFailures_data();
    void loadFailures();
    void ownAssignmentsNeedAnId();
    void writesReachTheService();
    void refusedWrites_data();
    void refusedWrites();
    void refusedStatusShowsAlert_data();
    void refusedStatusShowsAlert();
    void offlineWritesQueueAndReplay();
    void openScoreSheet_data();
    void openScoreSheet();
    void lateAnswerAfterModelGone();
    void supersededLoadIsDropped();

    void screen();

private:
    // Declared before m_client, so that plain member destruction also ends the client before the
    // service process.
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<ServiceClient> m_client;
};

void TestSubjects::displayTexts_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("texts"); // badge, code, section, status, creator, status tooltip
    // A name of two words gives its initials as the badge, here FM. The code is shown as stored,
    // "fmth", while the status is put in capitals; an active subject's tooltip names the action on
    // offer, Deactivate.
    QTest::newRow("full") << QJsonObject{{"subjectName", "Further Mathematics"},
                                         {"subjectCode", "fmth"},
                                         {"section",
                                          QJsonObject{{"_id", "s"}, {"name", "Senior Secondary School"}}},
                                         {"status", "active"},
                                         {"createdBy", QJsonObject{{"firstName", "Ada"}, {"surname", "Obi"}}}}
                          << QStringList{"FM",     "fmth",    "Senior Secondary School",
                                         "ACTIVE", "Ada Obi", "Deactivate"};
    // A name of one word gives its first two letters in capitals, "music" to MU. A missing code or
    // creator shows as a dash, but a missing section reads "All Sections", since such a subject is
    // not tied to one.
    QTest::newRow("no code, no section")
        << QJsonObject{{"subjectName", "music"}, {"status", "inactive"}}
        << QStringList{"MU", "—", "All Sections", "INACTIVE", "—", "Activate"};
    // "pending" is offered Activate, just as "inactive" is. The creator's name has no trailing
    // space when the surname is missing.
    QTest::newRow("creator without surname")
        << QJsonObject{{"subjectName", "Art"},
                       {"status", "pending"},
                       {"createdBy", QJsonObject{{"firstName", "Ada"}}}}
        << QStringList{"AR", "—", "All Sections", "PENDING", "Ada", "Activate"};
}

void TestSubjects::displayTexts() {
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, texts);
    // The record goes through the JSON parser rather than being filled in by hand, so a wrong
    // service key shows up here as a wrong text.
    const subjects::Subject subject = subjects::subjectFromJson(record);
    QCOMPARE(subjects::badgeText(subject), texts[0]);
    QCOMPARE(subjects::codeLabel(subject), texts[1]);
    QCOMPARE(subjects::sectionLabel(subject), texts[2]);
    QCOMPARE(subjects::statusLabel(subject), texts[3]);
    QCOMPARE(subjects::personName(subject.createdBy), texts[4]);
    QCOMPARE(subjects::statusTooltip(subject), texts[5]);
}

void TestSubjects::assignmentTexts_data() {
    QTest::addColumn<QJsonObject>("record");
    // subject, class, teacher, period, badge, status, class line, sheet title
    QTest::addColumn<QStringList>("texts");
    // An active assignment reads "Portal Active" instead of the raw status. The badge is the
    // subject's code when it has one, here CHM.
    QTest::newRow("full")
        << QJsonObject{{"_id", "a1"},
                       {"subject", QJsonObject{{"subjectName", "Chemistry"}, {"subjectCode", "CHM"}}},
                       {"class", QJsonObject{{"code", "SSS 2"}, {"subclass", "Gold"}}},
                       {"teacher", QJsonObject{{"firstName", "Ada"}, {"surname", "Obi"}}},
                       {"session", QJsonObject{{"session", "2025/2026"}}},
                       {"term", QJsonObject{{"term", "1st"}}},
                       {"status", "active"}}
        << QStringList{"Chemistry (CHM)", "SSS 2 Gold",        "Ada Obi",        "2025/2026 / 1st", "CHM",
                       "Portal Active",   "Class: SSS 2 Gold", "Chemistry Sheet"};
    // Without a code the badge falls back to the subject's name and the brackets disappear.
    // Session and term get a dash each, giving "— / —", and a status other than active is shown as
    // the service sent it.
    QTest::newRow("sparse") << QJsonObject{{"_id", "a2"},
                                           {"subject", QJsonObject{{"subjectName", "Music"}}},
                                           {"class", QJsonObject{{"code", "JSS 1"}}},
                                           {"status", "pending"}}
                            << QStringList{"Music",   "JSS 1",        "—",          "— / —", "Music",
                                           "pending", "Class: JSS 1", "Music Sheet"};
}

void TestSubjects::assignmentTexts() {
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, texts);
    const subjects::Assignment a = subjects::assignmentFromJson(record);
    QCOMPARE(a.id, record["_id"].toString());
    // The texts are compared as one list, so the order here has to match the order given for the
    // column in assignmentTexts_data().
    const QStringList got{subjects::assignmentSubject(a),   subjects::assignmentClass(a),
                          subjects::assignmentTeacher(a),   subjects::assignmentPeriod(a),
                          subjects::assignmentBadge(a),     subjects::assignmentStatus(a),
                          subjects::assignmentClassLine(a), subjects::scoreSheetTitle(a)};
    QCOMPARE(got, texts);
}

void TestSubjects::classChoices_data() {
    QTest::addColumn<QStringList>("arms"); // code/subclass
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("codes");
    // Choices and arm names keep the order in which they first appear; they are not sorted. TC 1
    // comes before JSS 2, Gold before Diamond, and the second TC 1/Gold adds nothing.
    QTest::newRow("arms of one code together")
        << QStringList{"TC 1/Gold", "JSS 2/", "TC 1/Diamond", "TC 1/Gold"}
        << QStringList{"TC 1 (Gold, Diamond)", "JSS 2"} << QStringList{"TC 1", "JSS 2"};
    // An empty arm name and one of a single space both count as no name, so the label is the bare
    // code, without empty brackets.
    QTest::newRow("a code without arm names")
        << QStringList{"SSS 3/", "SSS 3/ "} << QStringList{"SSS 3"} << QStringList{"SSS 3"};
    QTest::newRow("an arm without a code is no choice")
        << QStringList{"/Gold"} << QStringList{} << QStringList{};
    QTest::newRow("none") << QStringList{} << QStringList{} << QStringList{};
}

void TestSubjects::classChoices() {
    QFETCH(QStringList, arms);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, codes);
    QList<ClassArm> list;
    // The text before the first slash is the code and the rest is the arm: "JSS 2/" gives an empty
    // arm and "/Gold" an empty code.
    for (const QString& a : arms)
        list.append(ClassArm{.code = a.section('/', 0, 0), .subclass = a.section('/', 1)});
    QStringList gotLabels;
    QStringList gotCodes;
    for (const subjects::ClassChoice& c : subjects::classChoices(list)) {
        gotLabels << c.label;
        gotCodes << c.code;
    }
    QCOMPARE(gotLabels, labels);
    QCOMPARE(gotCodes, codes);
}

// A record maps a header to its cell, as the reader delivers it. The expected rows are in the JSON
// form that would be sent, and "importable" counts those that survive the filter before sending.
void TestSubjects::importRows_data() {
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QString>("firstSection");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<int>("importable");

    // A section in the sheet wins over the first loaded one, so "Senior" stays although "Primary"
    // is on offer.
    QTest::newRow("subject headers")
        << QList<Record>{{{"Subject Name", "Physics"}, {"Subject Code", "PHY"}, {"Section", "Senior"}}}
        << "Primary"
        << QJsonArray{QJsonObject{{"subjectName", "Physics"}, {"subjectCode", "PHY"}, {"section", "Senior"}}}
        << 1;
    // "Name" and "Code" are accepted in place of the longer headers, and the missing section is
    // filled with the first loaded one, Primary.
    QTest::newRow("name and code headers, no section")
        << QList<Record>{{{"Name", "Music"}, {"Code", "MUS"}}} << "Primary"
        << QJsonArray{QJsonObject{{"subjectName", "Music"}, {"subjectCode", "MUS"}, {"section", "Primary"}}}
        << 1;
    // With both spellings in one sheet the longer headers are taken: A and C are used, B and D are
    // dropped.
    QTest::newRow("subject headers win")
        << QList<Record>{{{"Subject Name", "A"},
                          {"Name", "B"},
                          {"Subject Code", "C"},
                          {"Code", "D"},
                          {"Section", "S"}}}
        << "Primary" << QJsonArray{QJsonObject{{"subjectName", "A"}, {"subjectCode", "C"}, {"section", "S"}}}
        << 1;
    // A missing code leaves the key out of the row altogether instead of sending an empty text.
    QTest::newRow("no code is left out")
        << QList<Record>{{{"Subject Name", "Art"}, {"Section", "S"}}} << "Primary"
        << QJsonArray{QJsonObject{{"subjectName", "Art"}, {"section", "S"}}} << 1;
    // The section, unlike the code, stays in the row as an empty text. Such a row can be previewed
    // but does not count as importable, hence 0.
    QTest::newRow("no section and none loaded")
        << QList<Record>{{{"Name", "Art"}}} << ""
        << QJsonArray{QJsonObject{{"subjectName", "Art"}, {"section", ""}}} << 0;
    // Whether a name is blank is judged without its surrounding spaces, yet the value keeps them:
    // " Drama " is the one importable row of three and still carries its spaces.
    QTest::newRow("blank and spaces-only names are kept but not sent")
        << QList<Record>{{{"Subject Code", "X1"}, {"Section", "S"}},
                         {{"Subject Name", "  "}, {"Section", "S"}},
                         {{"Subject Name", " Drama "}, {"Section", "S"}}}
        << "Primary"
        << QJsonArray{QJsonObject{{"subjectName", ""}, {"subjectCode", "X1"}, {"section", "S"}},
                      QJsonObject{{"subjectName", "  "}, {"section", "S"}},
                      QJsonObject{{"subjectName", " Drama "}, {"section", "S"}}}
        << 1;
}

void TestSubjects::importRows() {
    QFETCH(QList<Record>, records);
    QFETCH(QString, firstSection);
    // The rows alone are set, which is enough because importRows() looks cells up by their header.
    SpreadsheetRows sheet;
    sheet.rows = records;
    const QList<subjects::ImportRow> rows = subjects::importRows(sheet, firstSection);
    QJsonArray json;
    for (const subjects::ImportRow& r : rows)
        json.append(r.toJson());
    QTEST(json, "rows");
    // Parsing keeps every row so that the preview can show it; leaving rows out is a separate step
    // just before sending.
    const QList<subjects::ImportRow> kept = subjects::importableRows(rows);
    QTEST(int(kept.size()), "importable");
    // Rows are sent as parsed, not trimmed.
    const QJsonArray sent = subjects::bulkWrite(kept).payload["subjects"].toArray();
    for (int i = 0; i < sent.size(); ++i)
        QCOMPARE(sent[i].toObject(), kept[i].toJson());
}

void TestSubjects::importFromFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("buttonText");
    // The button counts the rows read while this counts the rows sent, so the two may differ: of
    // 12 rows, 2 have no name, and 10 go out under "Import 12 Subjects".
    QTest::addColumn<int>("sent");
    QTest::addColumn<QJsonObject>("sample"); // one sent row

    // openpyxl: "Name"/"Code" headers, no Section column, a numeric code.
    QTest::newRow("xlsx with Name and Code") << "name_code_headers.xlsx"
                                             << "Import 3 Subjects" << 3
                                             << QJsonObject{{"subjectName", "Agricultural Science"},
                                                            {"subjectCode", "101"},
                                                            {"section", "Nursery School"}};
    // LibreOffice .xls: 12 rows, two without a name, one without a section; a second sheet is ignored.
    QTest::newRow("xls with 12 rows, 2 unnamed")
        << "twelve_rows.xls"
        << "Import 12 Subjects" << 10
        << QJsonObject{{"subjectName", "Economics"}, {"subjectCode", "IMP04"}, {"section", "Nursery School"}};
}

void TestSubjects::importFromFiles() {
    ServiceProcess service; // its writes stay with this test
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    QFETCH(QString, file);
    QFETCH(int, sent);
    QFETCH(QJsonObject, sample);
    SubjectsModel model(client->services());
    awaitTask(model.load());
    // A precondition for what follows: rows without a section get the first loaded one, and both
    // the sample rows and the last check expect that to be "Nursery School".
    QCOMPARE(model.state().sections.first().name, QString("Nursery School"));
    const int before = int(model.state().subjects.size());

    model.openImport();
    // The file is read before the call returns, so its error and rows can be checked at once,
    // without waiting.
    model.readImportFile(fixture(file));
    QCOMPARE(model.state().dialog.error, QString());
    QTEST(model.importSubmitText(), "buttonText");

    // Clearing the log after the load leaves the import's own traffic in it, so that the count of
    // posts below is exact.
    service.resetRequests();
    QVERIFY(awaitTask(model.submitImport()));
    const QJsonArray posts = service.requestsTo("POST", "/api/v1/subject/bulk");
    // The whole sheet goes out in one request, not in one request per row.
    QCOMPARE(posts.size(), 1);
    const QJsonArray rows = bodyOf(posts[0])["subjects"].toArray();
    QCOMPARE(rows.size(), sent);
    // contains() compares whole objects and ignores their position, so an extra or missing key
    // fails as well. For the first file it also shows that the numeric code cell is sent as the
    // text "101".
    QVERIFY2(rows.contains(sample), qPrintable(QJsonDocument(rows).toJson()));
    for (const QJsonValue& r : rows)
        QVERIFY(r["subjectName"].toString() != "Not imported");
    // Closed, emptied, and the list reloaded with the new subjects.
    QVERIFY(!model.state().dialog.open);
    QVERIFY(model.state().importRows.isEmpty());
    // The list grows by the rows sent, not by the rows previewed: 10 for the file of 12.
    QCOMPARE(int(model.state().subjects.size()), before + sent);
    // The sample is looked up by its code in the reloaded list, so this is the record as the
    // service stored it, not the row that was parsed.
    const subjects::Subject imported =
        named(model.state().subjects, "subjectCode", sample["subjectCode"].toString());
    QCOMPARE(subjects::sectionName(imported), QString("Nursery School"));
}

// Four different faults share one message. The header-only sheet is no fault: it has an empty
// error and, like the others, no rows.
void TestSubjects::unreadableFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("not a spreadsheet") << "not_a_spreadsheet.xlsx"
                                       << "Invalid spreadsheet format.";
    QTest::newRow("empty file") << "empty.xlsx"
                                << "Invalid spreadsheet format.";
    QTest::newRow("truncated xls") << "truncated.xls"
                                   << "Invalid spreadsheet format.";
    QTest::newRow("missing file") << "no-such-file.xlsx"
                                  << "Invalid spreadsheet format.";
    // A header row and no data rows: nothing to preview, no error; the drop area stays.
    QTest::newRow("header only") << "header_only.xlsx"
                                 << "";
}

void TestSubjects::unreadableFiles() {
    QFETCH(QString, file);
    CoreHarness h;
    h.signIn();
    scriptLists(h);
    // The screen begins a load of its own when it is created; awaiting another one makes sure that
    // the lists are there before the dialog is used.
    SubjectsScreen screen(h.services());
    awaitTask(screen.model().load());
    screen.model().openImport();
    screen.model().readImportFile(fixture(file));
    QTEST(screen.model().state().dialog.error, "error");
    QVERIFY(screen.model().state().importRows.isEmpty());
    // isHidden() reads the widget's own flag. The screen is not shown in this test, so isVisible()
    // would be false for the drop area and the preview alike and would tell nothing.
    QVERIFY(!screen.importDialog()->dropArea()->isHidden());
    QVERIFY(screen.importDialog()->preview()->isHidden());
    QCOMPARE(screen.importDialog()->errorBanner()->message(), screen.model().state().dialog.error);
    // With no rows to send the submit answers false by itself, and no request leaves the program.
    QVERIFY(!awaitTask(screen.model().submitImport()));
    QCOMPARE(h.transport().count("POST", "/subject/bulk"), 0);
}

void TestSubjects::exportWritesEveryLoadedSubject() {
    SubjectsScreen screen(m_client->services());
    SubjectsModel& model = screen.model();
    awaitTask(model.load());
    model.setSearch("Mathematics"); // the export ignores the search
    const QList<subjects::Subject>& all = model.state().subjects;
    // Makes sure that the search does narrow the list. If it matched everything, the export could
    // follow the search and the row count below would still agree.
    QVERIFY(model.filteredSubjects().size() < all.size());

    // "Export XLSX" through the save dialog, answered by the test.
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    QString suggested;
    // A real save dialog would wait for a user. The chooser stands in for it and keeps the
    // suggested path for a later check. It refers to two local variables, so it is taken out again
    // once the file has been written.
    setSavePathChooser([&path, &suggested](const QString& suggestedPath, const QString&) {
        suggested = suggestedPath;
        return path;
    });
    QVERIFY(screen.exportButton()->isEnabled());
    QTest::mouseClick(screen.exportButton(), Qt::LeftButton);
    // The file need not be there when the click returns, so the check is repeated until it has
    // content or the time runs out.
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    setSavePathChooser({});
    QCOMPARE(QFileInfo(suggested).fileName(), QString("Zentrova_School_Subjects.xlsx"));

    // Read back with openpyxl, not with this program's reader.
    const QString dump = python("import json, sys, openpyxl\n"
                                "book = openpyxl.load_workbook(sys.argv[1])\n"
                                "sheet = book.worksheets[0]\n"
                                "print(json.dumps({'sheets': book.sheetnames, 'rows': [list(r) for r in "
                                "sheet.iter_rows(values_only=True)]}))\n",
                                {path});
    // When the script fails, the dump is its error text, which parses to an empty object and is
    // then printed by the next line.
    const QJsonObject book = QJsonDocument::fromJson(dump.toUtf8()).object();
    QVERIFY2(!book.isEmpty(), qPrintable(dump));
    QCOMPARE(book["sheets"].toArray(), QJsonArray{"Curriculum"});
    const QJsonArray rows = book["rows"].toArray();
    QCOMPARE(rows.first().toArray(),
             (QJsonArray{"Subject Name", "Subject Code", "Section", "Status", "Created By"}));
    // One header row plus one row for each loaded subject, so sheet row i + 1 belongs to subject
    // i. The loop below uses that offset to check the names and their order together.
    QCOMPARE(rows.size(), all.size() + 1);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(rows[i + 1][0].toString(), all[i].name);
    // The demo school's subject without code or section.
    bool found = false;
    // The row is searched for by name, because its position depends on the service's order. The
    // flag makes the test fail when the subject is absent; otherwise the checks inside would be
    // skipped without notice.
    for (const QJsonValue& row : rows) {
        if (row[0].toString() != "Physical and Health Education")
            continue;
        found = true;
        // An empty cell reaches JSON as null. The export thus leaves a missing code empty, whereas
        // codeLabel() shows a dash on the screen.
        QVERIFY2(row[1].isNull(), "an empty code cell");
        QCOMPARE(row[2].toString(), QString("All Sections"));
        // The status is exported as stored, in small letters, not in the capitals of
        // statusLabel().
        QCOMPARE(row[3].toString(), QString("active"));
        QVERIFY(!row[4].toString().isEmpty());
    }
    QVERIFY(found);
}

void TestSubjects::loadsListsAndStartingValues() {
    SubjectsModel model(m_client->services());
    // The model counts as loading before load() is called, so a new screen can show its
    // placeholder instead of an empty list.
    QVERIFY(model.state().loading);
    // The service is shared with other tests, so its log is emptied for the counts of requests
    // below to cover this load alone.
    m_service->resetRequests();
    awaitTask(model.load());
    const SubjectsModel::State& s = model.state();
    QVERIFY(!s.loading);
    QCOMPARE(s.error, QString());
    // More than 20 subjects are needed further down, where the third page of ten is read at index
    // 20.
    QVERIFY(s.subjects.size() > 20);
    QVERIFY(!s.assignments.isEmpty());
    QVERIFY(s.myAssignments.isEmpty()); // the director teaches nothing
    QVERIFY(!s.classes.isEmpty());
    // The forms start with the first entry of each loaded list: the section by its name, session
    // and term by their ids.
    QCOMPARE(s.subjectForm.section, s.sections.first().name);
    QCOMPARE(s.assignForm.session, s.sessions.first().id);
    QCOMPARE(s.assignForm.term, s.terms.first().id);
    // The lists' limits, as the sync-down pre-fetch asks for them.
    for (const auto& [path, limit] :
         {std::pair{"/api/v1/subject", "200"}, std::pair{"/api/v1/class", "200"},
          std::pair{"/api/v1/section", "100"}, std::pair{"/api/v1/session", "100"},
          std::pair{"/api/v1/term", "100"}}) {
        const QJsonArray got = m_service->requestsTo("GET", path);
        // One request per list; a load that fetched the same list twice would fail here.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0]["query"]["limit"].toString(), QString(limit));
    }
    const QJsonArray assignments = m_service->requestsTo("GET", "/api/v1/subject-class/get");
    // The assignments are asked for twice, once for the whole school and once for the signed-in
    // person. The second carries that person's id as "teacher"; in the first the parameter is
    // absent and reads as an empty text.
    QCOMPARE(assignments.size(), 2);
    QStringList teachers;
    for (const QJsonValue& r : assignments)
        teachers << r["query"]["teacher"].toString();
    QVERIFY(teachers.contains(m_client->services().auth().state().user->value("_id").toString()));

    // The groups are flattened into assignment records.
    const subjects::Assignment first = s.assignments.first();
    // The service groups assignments, with shared details on the group. A flattened record has to
    // carry its own subject, class and teacher, since the tables show it without the group.
    QVERIFY(!first.subjectName.isEmpty() && !first.classCode.isEmpty() && first.teacher.isObject());
    // A dash would mean that the session or the term was lost in flattening.
    QVERIFY(!subjects::assignmentPeriod(first).contains("—"));
    QCOMPARE(model.state().view, subjects::SubView::Subjects);

    // Search on name, code or section, ignoring case; paging over the filtered list.
    model.setSearch("  jss"); // no name or code holds it
    QVERIFY(model.filteredSubjects().isEmpty());
    model.setSearch("senior secondary");
    for (const subjects::Subject& subject : model.filteredSubjects())
        QCOMPARE(subjects::sectionName(subject), QString("Senior Secondary School"));
    // "fmth" is not part of the name it finds, so the match comes from the code.
    model.setSearch("fmth");
    QCOMPARE(model.filteredSubjects().size(), 1);
    QCOMPARE(model.filteredSubjects().first().name, QString("Further Mathematics"));
    model.setSearch("");
    model.setPageSize(10);
    // Pages count from 1: page 3 with ten rows each starts at (3 - 1) * 10 = 20. The search was
    // cleared first because paging works on the filtered list.
    model.setPage(3);
    QCOMPARE(model.subjectPage().first(), s.subjects[20]);
}

void TestSubjects::loadFailures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("error");
    // A refusal of the subjects or the assignments is shown with the service's own message, as
    // both are what the screen is there to display.
    QTest::newRow("subjects refused")
        << "/subject" << 500 << QJsonObject{{"message", "Database unavailable"}} << "Database unavailable";
    QTest::newRow("assignments refused")
        << "/subject-class/get" << 403 << QJsonObject{{"message", "Not allowed"}} << "Not allowed";
    // A 404 for the assignments means that there are none, so the list is empty and no error is
    // shown.
    QTest::newRow("no assignments") << "/subject-class/get" << 404 << QJsonObject{{"message", "None"}} << "";
    // Sections and classes merely feed the forms' choices, so their failure leaves those empty
    // without an error on the screen.
    QTest::newRow("sections refused silently") << "/section" << 500 << QJsonObject{{"message", "x"}} << "";
    QTest::newRow("classes refused silently") << "/class" << 500 << QJsonObject{{"message", "x"}} << "";
}

void TestSubjects::loadFailures() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    CoreHarness h;
    h.signIn();
    scriptLists(h, {kPhysics});
    // Set after scriptLists(), so that one path is refused while the others keep working. The
    // error checked below can then come from this path alone.
    h.transport().setAnswer("GET", path, ScriptedAnswer::json(status, body));
    SubjectsModel model(h.services());
    awaitTask(model.load());
    QTEST(model.state().error, "error");
    // The scripted list held one subject, so an empty list here shows that the refusal took
    // effect.
    if (path == "/subject")
        QVERIFY(model.state().subjects.isEmpty());
    if (path == "/subject-class/get") {
        QVERIFY(model.state().assignments.isEmpty());
        QVERIFY(model.state().myAssignments.isEmpty());
    }
    if (path == "/class")
        QVERIFY(model.state().classes.isEmpty());
    if (path == "/section") {
        QVERIFY(model.state().sections.isEmpty());
        // Without sections there is no starting value, and the form's section stays empty instead
        // of naming one that was not loaded.
        QCOMPARE(model.state().subjectForm.section, QString());
    }
    // A failed load has to end the loading state too, or the placeholder would stay on the screen
    // for good.
    QVERIFY(!model.state().loading);
}

void TestSubjects::ownAssignmentsNeedAnId() {
    CoreHarness h;
    // The staff record has no "_id". The test signs in by hand for that reason, with a login
    // answer built around this record.
    const QJsonObject staff{{"name", "No Id"}, {"staffType", "director"}};
    h.transport().enqueue(
        "POST", "/staff/login",
        ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"token", "a"},
                                                                   {"refresh_token", "r"},
                                                                   {"noOfCa", 2},
                                                                   {"staffMember", staff}}}}));
    awaitTask(h.services().auth().login("x@school.test", "pw"));
    // Drops the login from the record, so that the requests looked at below belong to the load.
    h.transport().clearRecords();
    scriptLists(h);
    // One group with one class flattens to one assignment. The same answer would serve a request
    // for the person's own assignments too, so if that request were sent, myAssignments would not
    // stay empty.
    h.transport().setAnswer(
        "GET", "/subject-class/get",
        ScriptedAnswer::json(
            200, QJsonObject{{"data", QJsonArray{QJsonObject{
                                          {"classes", QJsonArray{QJsonObject{{"_id", "a1"}}}}}}}}));
    SubjectsModel model(h.services());
    awaitTask(model.load());
    QCOMPARE(model.state().error, QString());
    QCOMPARE(model.state().assignments.size(), 1);
    QVERIFY(model.state().myAssignments.isEmpty());
    const QList<HttpRequest> calls = h.transport().requestsTo("GET", "/subject-class/get");
    // Without an id the second request is left out altogether, rather than sent with an empty
    // teacher.
    QCOMPARE(calls.size(), 1);
    QVERIFY(!calls.first().url.query().contains("teacher"));
}

void TestSubjects::writesReachTheService() {
    ServiceProcess service; // its writes stay with this test
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    SubjectsModel model(client->services());
    awaitTask(model.load());

    // Create: title and code trimmed, the code sent as typed (not in capitals).
    model.openAddSubject();
    QCOMPARE(model.subjectDialogTitle(), QString("Add New Subject"));
    QCOMPARE(model.subjectSubmitText(), QString("Create Subject"));
    model.setSubjectTitle("  Music Theory ");
    model.setSubjectCode(" mth2 ");
    model.setSubjectSection("Senior Secondary School");
    service.resetRequests();
    QVERIFY(awaitTask(model.submitSubject()));
    // Whole objects are compared, so a key that should not be sent fails the test as much as a
    // wrong value does.
    QCOMPARE(bodyOf(service.requestsTo("POST", "/api/v1/subject").first()),
             (QJsonObject{{"subjectName", "Music Theory"},
                          {"subjectCode", "mth2"},
                          {"section", "Senior Secondary School"}}));
    QVERIFY(!model.state().dialog.open);
    // Title and code are emptied for the next subject, while the section stays, which helps when
    // several subjects of one section are entered in turn.
    QCOMPARE(model.state().subjectForm.title, QString());
    QCOMPARE(model.state().subjectForm.code, QString());
    QCOMPARE(model.state().subjectForm.section, QString("Senior Secondary School")); // kept
    const subjects::Subject created = named(model.state().subjects, "subjectName", "Music Theory");
    QCOMPARE(created.code, QString("mth2"));
    // The id is copied out because the list is replaced by the reload after each write; it
    // identifies the subject through the edit and both status changes.
    const QString id = created.id;

    // Edit: preset from the record; an emptied code is left out of the body.
    model.openEditSubject(id);
    QCOMPARE(model.subjectDialogTitle(), QString("Edit Subject"));
    QCOMPARE(model.subjectSubmitText(), QString("Save Changes"));
    QCOMPARE(model.state().subjectForm.title, QString("Music Theory"));
    QCOMPARE(model.state().subjectForm.code, QString("mth2"));
    // Trimmed, this is empty, so the key is missing from the body. The service takes a missing
    // code as none, and the reloaded record below has an empty one.
    model.setSubjectCode("   ");
    model.setSubjectSection("Junior Secondary School");
    service.resetRequests();
    QVERIFY(awaitTask(model.submitSubject()));
    QCOMPARE(bodyOf(service.requestsTo("PUT", "/api/v1/subject/update/" + id).first()),
             (QJsonObject{{"subjectName", "Music Theory"}, {"section", "Junior Secondary School"}}));
    // Leaving the editing state matters for the next opening: otherwise a later Add could be sent
    // as a change to this subject.
    QVERIFY(!model.state().editing);
    const subjects::Subject edited = named(model.state().subjects, "subjectName", "Music Theory");
    QCOMPARE(edited.id, id);
    QCOMPARE(edited.code, QString());
    QCOMPARE(subjects::sectionName(edited), QString("Junior Secondary School"));

    // Status: sent at once with the status in the query and an empty body, then back again.
    service.resetRequests();
    QVERIFY(awaitTask(model.toggleStatus(id)));
    // The path ends in "deactivate" in both directions. The status in the query decides the
    // outcome: "inactive" here, "active" for the toggle that follows.
    const QJsonArray patches = service.requestsTo("PATCH", "/api/v1/subject/" + id + "/deactivate");
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches[0]["query"]["status"].toString(), QString("inactive"));
    QCOMPARE(bodyOf(patches[0]), QJsonObject());
    QCOMPARE(named(model.state().subjects, "_id", id).status, QString("inactive"));
    QVERIFY(awaitTask(model.toggleStatus(id)));
    QCOMPARE(named(model.state().subjects, "_id", id).status, QString("active"));

    // Assign: names, code and e-mail as the service expects them; both assignment lists reload.
    const int before = int(model.state().assignments.size());
    model.openAssign();
    model.setAssignSubject("Basic Technology");
    model.setAssignClass("JSS 2");
    // Subject and class alone are not enough; the e-mail is what is still missing.
    QVERIFY(!model.canSubmitAssignment());
    model.setAssignEmail("  teacher@zentrova-academy.test ");
    QVERIFY(model.canSubmitAssignment());
    // The first session is the older one; its terms are not the current ones.
    model.setAssignSession(sessionId(model.state().sessions, "2025/2026"));
    service.resetRequests();
    QVERIFY2(awaitTask(model.submitAssignment()), qPrintable(model.state().dialog.error));
    const QJsonObject assignBody = bodyOf(service.requestsTo("POST", "/api/v1/subject-class/create").first());
    QCOMPARE(assignBody["teacherEmail"].toString(), QString("teacher@zentrova-academy.test"));
    QCOMPARE(assignBody["classCode"].toString(), QString("JSS 2"));
    // Session and term go out as ids, whereas subject and class go out as the name and the code
    // that the form holds.
    QCOMPARE(assignBody["session"].toString(), model.state().assignForm.session);
    // Choosing another session left the term as it was: the first one loaded, the form's starting
    // value.
    QCOMPARE(assignBody["term"].toString(), model.state().terms.first().id);
    QVERIFY(!model.state().dialog.open);
    QCOMPARE(model.state().assignForm.email, QString());
    QCOMPARE(model.state().assignForm.subject, QString("Basic Technology")); // kept between openings
    // A class code can stand for several arms, so one assignment may add more than one record; the
    // check asks for growth, not for exactly one more.
    QVERIFY(model.state().assignments.size() > before);
    QCOMPARE(service.requestsTo("GET", "/api/v1/subject-class/get").size(), 2);
    // An assignment does not change the subjects, so that list is not fetched again.
    QCOMPARE(service.requestsTo("GET", "/api/v1/subject").size(), 0);
}

void TestSubjects::refusedWrites_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("error");
    // When the service gives a message it is shown as it is; with an empty body the dialog shows a
    // fixed text for the kind of write. Creating and editing a subject share theirs.
    QTest::newRow("subject, service text")
        << "subject" << QJsonObject{{"message", "Code taken"}} << "Code taken";
    QTest::newRow("subject, fixed text") << "subject" << QJsonObject{} << "Could not save subject.";
    QTest::newRow("edit, fixed text") << "edit" << QJsonObject{} << "Could not save subject.";
    QTest::newRow("assign, service text")
        << "assign" << QJsonObject{{"message", "No such teacher"}} << "No such teacher";
    QTest::newRow("assign, fixed text") << "assign" << QJsonObject{} << "Could not assign subject to class.";
    QTest::newRow("import, fixed text") << "import" << QJsonObject{} << "Bulk import failed.";
}

void TestSubjects::refusedWrites() {
    QFETCH(QString, action);
    QFETCH(QJsonObject, body);
    CoreHarness h;
    h.signIn();
    scriptLists(h, {kPhysics});
    SubjectsModel model(h.services());
    awaitTask(model.load());
    // All four writes are refused alike, so the setup does not depend on the action under test. A
    // 400 is an answer from the service, unlike a lost connection, and must therefore not lead to
    // queuing.
    for (const auto& [method, path] : {std::pair<QByteArray, QString>{"POST", "/subject"},
                                       {"PUT", "/subject/update/sub-1"},
                                       {"POST", "/subject-class/create"},
                                       {"POST", "/subject/bulk"}})
        h.transport().setAnswer(method, path, ScriptedAnswer::json(400, body));
    // Starts as true so that an action which does not set it fails the check below.
    bool sent = true;
    Dialog dialog = Dialog::Subject;
    if (action == "subject" || action == "edit") {
        if (action == "edit")
            model.openEditSubject("sub-1");
        else
            model.openAddSubject();
        model.setSubjectTitle("Chemistry");
        sent = awaitTask(model.submitSubject());
        QCOMPARE(model.state().subjectForm.title, QString("Chemistry")); // kept for another try
    } else if (action == "assign") {
        dialog = Dialog::Assign;
        model.openAssign();
        model.setAssignSubject("Physics");
        model.setAssignClass("JSS 1");
        model.setAssignEmail("t@school.test");
        sent = awaitTask(model.submitAssignment());
    } else {
        dialog = Dialog::Import;
        model.openImport();
        model.readImportFile(fixture("name_code_headers.xlsx"));
        sent = awaitTask(model.submitImport());
        // The rows stay after a refusal, so the import can be sent again without choosing the file
        // once more.
        QCOMPARE(model.state().importRows.size(), 3);
    }
    QVERIFY(!sent);
    QVERIFY(model.state().dialog.isOpen(dialog));
    QTEST(model.state().dialog.error, "error");
    QVERIFY(!model.state().saving);
    // A write that the service has refused must not end up in the offline queue, where it would be
    // sent again later.
    QVERIFY(h.services().queue().state().mutations.isEmpty());
}

void TestSubjects::refusedStatusShowsAlert_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("alert");
    QTest::newRow("service text") << QJsonObject{{"message", "Subject is locked"}} << "Subject is locked";
    QTest::newRow("fixed text") << QJsonObject{} << "Could not update subject status.";
}

void TestSubjects::refusedStatusShowsAlert() {
    QFETCH(QJsonObject, body);
    CoreHarness h;
    h.signIn();
    scriptLists(h, {kPhysics});
    SubjectsScreen screen(h.services());
    // The screen is given a size and shown because the test clicks a button in its alert dialog.
    screen.resize(900, 700);
    screen.show();
    awaitTask(screen.model().load());
    // The subject is active, so the toggle sends this request; the 409 makes it a refusal by the
    // service.
    h.transport().setAnswer("PATCH", "/subject/sub-1/deactivate", ScriptedAnswer::json(409, body));
    QVERIFY(!awaitTask(screen.model().toggleStatus("sub-1")));
    QTEST(screen.model().state().alert, "alert");
    QVERIFY(screen.alertDialog()->isOpen());
    QCOMPARE(screen.alertDialog()->textLabel()->text(), screen.model().state().alert);
    // Confirming has to clear the model's alert, not just hide the dialog; a text left in the
    // state would still count as an open alert.
    QTest::mouseClick(screen.alertDialog()->confirmButton(), Qt::LeftButton);
    QCOMPARE(screen.model().state().alert, QString());
}

void TestSubjects::offlineWritesQueueAndReplay() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    // Noted before the service stops. The client keeps its address, so the service must come back
    // on the same port for the replay to reach it.
    const int port = service.port();
    SubjectsModel model(client->services());
    awaitTask(model.load());
    const QString physicsId = named(model.state().subjects, "subjectCode", "PHY").id;
    // The subject starts as inactive, so the toggle asks for "active" and its effect can be seen
    // once the queue has been replayed.
    const QString frenchId = named(model.state().subjects, "subjectCode", "JFRN").id; // inactive
    // An unknown code gives an empty id, which would build a wrong path and fail much later and
    // less clearly.
    QVERIFY(!physicsId.isEmpty() && !frenchId.isEmpty());
    const QString session = sessionId(model.state().sessions, "2025/2026");
    const QString termId = model.state().assignForm.term;
    // From here on requests find no service. The writes below have to end in the queue, in the
    // order in which they are made.
    service.stop();

    model.openAddSubject();
    model.setSubjectTitle("Robotics");
    model.setSubjectCode("ROB");
    model.setSubjectSection("Senior Secondary School");
    // A queued write counts as a success for the dialog: the submit answers true and the dialog
    // closes.
    QVERIFY(awaitTask(model.submitSubject()));
    QVERIFY(!model.state().dialog.open);
    model.openEditSubject(physicsId);
    // The title alone is changed. Code and section keep what the form took from the record, and
    // the full body expected below shows it.
    model.setSubjectTitle("Applied Physics");
    QVERIFY(awaitTask(model.submitSubject()));
    model.openImport();
    model.readImportFile(fixture("name_code_headers.xlsx"));
    QVERIFY(awaitTask(model.submitImport()));
    QVERIFY(!model.state().dialog.open);
    model.openAssign();
    model.setAssignSubject("Chemistry");
    model.setAssignClass("SSS 2");
    model.setAssignEmail("teacher@zentrova-academy.test");
    model.setAssignSession(session);
    QVERIFY(awaitTask(model.submitAssignment()));
    QVERIFY(awaitTask(model.toggleStatus(frenchId)));
    // No text of its own for a queued write; the reloads came from the cache.
    QCOMPARE(model.state().dialog.error, QString());
    QCOMPARE(model.state().error, QString());
    // The new subject does not appear before the service has stored it, because the list holds
    // what was last loaded.
    QVERIFY(named(model.state().subjects, "subjectName", "Robotics").id.isEmpty());

    // The rows in the order of the sheet. The file has no Section column, so they carry the first
    // loaded section, and the row without a code has no such key.
    const QJsonArray imported{
        QJsonObject{
            {"subjectName", "Civic Education"}, {"subjectCode", "CIV"}, {"section", "Nursery School"}},
        QJsonObject{
            {"subjectName", "Agricultural Science"}, {"subjectCode", "101"}, {"section", "Nursery School"}},
        QJsonObject{{"subjectName", "Music"}, {"section", "Nursery School"}}};
    // One entry for each write, in the order made. The last value is the id of the subject that an
    // update is aimed at; creations have none. The status change keeps its query as part of the
    // path and has no body, which is why its body is given as undefined.
    const QList<QueuedWrite> expected{
        {"CREATE", "POST", "/subject",
         QJsonObject{
             {"subjectName", "Robotics"}, {"subjectCode", "ROB"}, {"section", "Senior Secondary School"}},
         std::nullopt},
        {"UPDATE", "PUT", "/subject/update/" + physicsId,
         QJsonObject{{"subjectName", "Applied Physics"},
                     {"subjectCode", "PHY"},
                     {"section", "Senior Secondary School"}},
         physicsId},
        {"CREATE", "POST", "/subject/bulk", QJsonObject{{"subjects", imported}}, std::nullopt},
        {"CREATE", "POST", "/subject-class/create",
         QJsonObject{{"classCode", "SSS 2"},
                     {"subjectName", "Chemistry"},
                     {"teacherEmail", "teacher@zentrova-academy.test"},
                     {"session", session},
                     {"term", termId}},
         std::nullopt},
        {"UPDATE", "PATCH", "/subject/" + frenchId + "/deactivate?status=active", QJsonValue::Undefined,
         frenchId},
    };
    compareQueued(client->services().queue().state().mutations, "general", expected);
    // A failed comparison inside compareQueued() returns from that function and not from this one.
    // Without this check the test would go on to replay a queue already known to be wrong.
    if (QTest::currentTestFailed())
        return;

    // The service starts afresh from the demo data, so the changed name and status below come from
    // the replay. The ids noted earlier have to mean the same subjects again, as the edits are
    // addressed by them.
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    // The log then holds the replay and the reload, so the single PATCH counted below is the
    // replayed one.
    service.resetRequests();
    client->replayQueue();
    awaitTask(model.load());
    const QList<subjects::Subject>& after = model.state().subjects;
    QCOMPARE(subjects::sectionName(named(after, "subjectName", "Robotics")),
             QString("Senior Secondary School"));
    QCOMPARE(named(after, "_id", physicsId).name, QString("Applied Physics"));
    QCOMPARE(named(after, "subjectCode", "CIV").name, QString("Civic Education"));
    bool assigned = false;
    // The class is compared by its beginning, because an assignment's class text may go on with
    // the arm's name.
    for (const subjects::Assignment& a : model.state().assignments)
        assigned |= subjects::assignmentSubject(a) == "Chemistry (CHM)" &&
                    subjects::assignmentClass(a).startsWith("SSS 2");
    QVERIFY(assigned);
    // Each replayed write has left the queue; one that stayed would be sent again.
    QCOMPARE(client->services().queue().state().mutations.size(), 0);
    QCOMPARE(named(after, "_id", frenchId).status, QString("active"));
    // The status change was replayed with the status in the query only.
    const QJsonArray patches = service.requestsTo("PATCH", "/api/v1/subject/" + frenchId + "/deactivate");
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first()["queryString"].toString(), QString("status=active"));
    // The logged text itself is compared, since bodyOf() would give the same empty object for "{}"
    // as for no body.
    QCOMPARE(patches.first()["body"].toString(), QString());
}

void TestSubjects::openScoreSheet_data() {
    QTest::addColumn<QJsonObject>("assignment");
    QTest::addColumn<QString>("title");
    QTest::newRow("named") << QJsonObject{{"_id", "sc-1"},
                                          {"subject", QJsonObject{{"subjectName", "Chemistry"}}}}
                           << "Chemistry Sheet";
    // Without a subject name the tab gets the plain title "Score Sheet" instead of one that starts
    // with a gap.
    QTest::newRow("unnamed") << QJsonObject{{"_id", "sc-2"}, {"subject", QJsonObject{}}} << "Score Sheet";
}

void TestSubjects::openScoreSheet() {
    QFETCH(QJsonObject, assignment);
    CoreHarness h;
    h.signIn();
    SubjectsModel model(h.services());
    // No load comes before this: the title and the id are taken from the record handed in.
    model.openScoreSheet(subjects::assignmentFromJson(assignment));
    const WorkspaceStore::State& ws = h.services().workspace().state();
    QCOMPARE(ws.activeTabId, QString("results"));
    const WorkspaceStore::Tab* tab = h.services().workspace().tab("results");
    QVERIFY(tab);
    QTEST(tab->title, "title");
    // The tab receives the assignment's id as its one parameter, which tells it whose scores to
    // show.
    QCOMPARE(tab->params, std::optional<QJsonObject>(QJsonObject{{"subjectClassId", assignment["_id"]}}));
}

void TestSubjects::lateAnswerAfterModelGone() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, {kPhysics});
    // Replaces the plain answer of scriptLists() with one that is held back, so the screen's first
    // load is still waiting when the screen goes away.
    h.transport().setAnswer("GET", "/subject",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{kPhysics}}}).held());
    h.transport().setAnswer("POST", "/subject", ScriptedAnswer::json(201, QJsonObject{}).held());
    // Created on the heap because its life has to end in the middle of the test, while its
    // requests are unanswered.
    auto* screen = new SubjectsScreen(h.services());
    // The load starts with the screen, without a call from here. Waiting for it first fixes the
    // order: the list request is out before the new subject is sent.
    QTRY_VERIFY(h.transport().heldCount() > 0);
    screen->model().openAddSubject();
    screen->model().setSubjectTitle("Drama");
    screen->model().setSubjectSection("Primary");
    // The task is deliberately not awaited: its answer is held, so waiting here would not end.
    screen->model().submitSubject();
    // Two answers are held by now, the subject list and the new subject. When they arrive, the
    // coroutines that asked must not touch the model that is gone.
    closeWhileHeld(h.transport(), screen, 2);
}

void TestSubjects::supersededLoadIsDropped() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, {kPhysics});
    h.transport().setAnswer("GET", "/subject",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{kPhysics}}}).held());
    SubjectsModel model(h.services());
    // The task runs up to its first wait as soon as it is called. It is kept in a variable so that
    // it can be awaited after the newer load has finished.
    QCoro::Task<> first = model.load();
    QTRY_COMPARE(h.transport().heldCount(), 1);
    QJsonObject chemistry = kPhysics;
    chemistry["_id"] = "sub-2";
    chemistry["subjectName"] = "Chemistry";
    // This answer is not held, so the refresh overtakes the first load. The different id and name
    // show which of the two answers ends up in the list.
    h.transport().setAnswer("GET", "/subject",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{chemistry}}}));
    awaitTask(model.refresh());
    QCOMPARE(named(model.state().subjects, "_id", "sub-2").name, QString("Chemistry"));
    // The older answer comes last and is not shown.
    h.transport().releaseAll();
    // QCoro tasks can be moved but not copied. Waiting for the older load to end ensures that it
    // has had its chance to overwrite the list before the checks.
    awaitTask(std::move(first));
    QCOMPARE(model.state().subjects.size(), 1);
    QCOMPARE(model.state().subjects.first().id, QString("sub-2"));
    // The load that was dropped must not leave its flags behind, or the screen would go on showing
    // that it is busy.
    QVERIFY(!model.state().loading);
    QVERIFY(!model.state().refreshing);
}

void TestSubjects::screen() {
    QWidget window;
    window.resize(1280, 860);
    // The window is the screen's parent and deletes it. It has no layout, though, so the screen
    // does not follow the window's size and has to be resized by hand after each change below.
    auto* screen = new SubjectsScreen(m_client->services(), &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(qobject_cast<LoadingState*>(screen->shownView())); // the placeholder first
    QTRY_VERIFY(!screen->model().state().loading);
    // Lets the events posted by the finished load run, so that the widgets match the state before
    // they are read.
    QCoreApplication::processEvents();

    QCOMPARE(screen->header()->title(), QString("School Curriculum & Subjects"));
    QCOMPARE(screen->header()->subtitle(),
             QString("Subject directory, class assignments, and teacher assessment allocations"));
    QCOMPARE(screen->refreshButton()->toolTip(), QString("Refresh"));
    const SubjectsModel::State& s = screen->model().state();
    QCOMPARE(screen->viewButtons()[0]->text(), QString("Curriculum Directory (%1)").arg(s.subjects.size()));
    QCOMPARE(screen->viewButtons()[1]->text(), QString("Teacher Allocations (%1)").arg(s.assignments.size()));
    QCOMPARE(screen->viewButtons()[2]->text(), QString("My Teaching Subjects (0)"));
    QCOMPARE(screen->shownView()->objectName(), QString("subjectsDirectory"));
    QCOMPARE(screen->showingLabel()->text(), QString("Showing %1 of %1 Subjects").arg(s.subjects.size()));
    // The table shows the first page, ten rows, while the label above counts all the subjects.
    QCOMPARE(screen->subjectTable()->model()->rowCount(), 10);
    QCOMPARE(cellText(screen->subjectTable(), 0, 1), s.subjects[0].code);
    // The row's actions are on the accessible tree, named with the subject.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(screen->subjectTable());
    const QString first = s.subjects[0].name;
    // The row's actions form one accessible name, joined by a comma. For an active subject X it
    // reads "Edit X, Deactivate X".
    QVERIFY(
        findAccessible(table, "Edit " + first + ", " + subjects::statusTooltip(s.subjects[0]) + " " + first));
    // Enter on the focused row runs it from the keyboard (two actions: the menu names both).
    QMenu* menu = screen->subjectTable()->actionMenu(0);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().first()->text(), "Edit " + first);
    menu->actions().first()->trigger();
    QVERIFY(screen->model().state().dialog.isOpen(Dialog::Subject));
    QCOMPARE(screen->model().state().subjectForm.title, first);
    screen->model().closeDialog();
    // The menu is made for the caller, who has to delete it; that waits until its action has run.
    delete menu;
    // Tab moves on past the table rather than into its rows' buttons.
    window.activateWindow();
    screen->subjectTable()->setFocus();
    // Focus arrives after the window has become active, which may take a few rounds of the event
    // loop.
    QTRY_VERIFY(screen->subjectTable()->hasFocus());
    QTest::keyClick(screen->subjectTable(), Qt::Key_Tab);
    QTRY_VERIFY(!screen->subjectTable()->hasFocus());
    // The directory for the pictures has to exist before the first snapshot.
    QVERIFY(QDir().mkpath(QStringLiteral(ZENTROVA_TEST_OUTPUT "/academic")));
    snap(window, "subjects-directory");

    QTest::keyClicks(screen->searchEdit(), "chem");
    QCOMPARE(screen->showingLabel()->text(), QString("Showing 1 of %1 Subjects").arg(s.subjects.size()));
    QCOMPARE(screen->subjectTable()->model()->rowCount(), 1);
    // Without clearing, the next keys would be added to the old text and give "chemzzz".
    screen->searchEdit()->clear();
    QTest::keyClicks(screen->searchEdit(), "zzz");
    snap(window, "subjects-no-match");
    // The following steps need the full list again, so the search is taken away through the model.
    screen->model().setSearch("");

    // A narrow window: the header's buttons keep their icons and say their words as tooltips.
    window.resize(900, 860);
    screen->resize(window.size());
    snap(window, "subjects-narrow");
    // A button without words still has to be usable with a screen reader, so its accessible name
    // keeps the text that it no longer shows.
    QCOMPARE(screen->exportButton()->text(), QString());
    QCOMPARE(screen->exportButton()->toolTip(), QString("Export XLSX"));
    QCOMPARE(screen->exportButton()->accessibleName(), QString("Export XLSX"));
    window.resize(1280, 860);
    screen->resize(window.size());
    // Trimmed, because the button's text may carry spaces next to its icon.
    QCOMPARE(screen->exportButton()->text().trimmed(), QString("Export XLSX"));
    for (QPushButton* b : {screen->importButton(), screen->assignButton(), screen->addButton()})
        QVERIFY2(!b->text().trimmed().isEmpty(), qPrintable(b->accessibleName()));
    // The smallest window: the name keeps a readable width and is elided, not overlapped.
    window.resize(1024, 640);
    screen->resize(window.size());
    // The table fits its columns while events are handled, so the width is read after that.
    QCoreApplication::processEvents();
    QVERIFY(screen->subjectTable()->columnWidth(0) >= 180);
    snap(window, "subjects-smallest");
    window.resize(1280, 860);
    screen->resize(window.size());

    // The subject dialog: Add clears it, the code shows in capitals but keeps what was typed.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    SubjectFormDialog* dialog = screen->subjectDialog();
    QVERIFY(dialog->modal()->isOpen());
    QCOMPARE(dialog->modal()->title(), QString("Add New Subject"));
    QCOMPARE(dialog->submitButton()->text(), QString("Create Subject"));
    // The section is already chosen; the missing title is what keeps the button disabled.
    QVERIFY(!dialog->submitButton()->isEnabled());
    QCOMPARE(dialog->sectionChoice()->currentText(), s.sections.first().name);
    // Entry 0 is the prompt, so the sections begin at index 1.
    QCOMPARE(dialog->sectionChoice()->itemText(0), QString("Select a section"));
    QTest::keyClicks(dialog->titleEdit(), "Music Studies");
    QTest::keyClicks(dialog->codeEdit(), "mus1");
    // The capitals are a property of the font. The model keeps "mus1", and that is what a submit
    // would send.
    QCOMPARE(screen->model().state().subjectForm.code, QString("mus1"));
    QCOMPARE(dialog->codeEdit()->font().capitalization(), QFont::AllUppercase);
    QVERIFY(dialog->submitButton()->isEnabled());
    snap(window, "subjects-add-dialog");
    // Closing goes through the dialog's own request, and the model has to learn of it; otherwise
    // its state would still say that a dialog is open.
    dialog->modal()->requestClose();
    QVERIFY(!screen->model().state().dialog.open);

    QTest::mouseClick(screen->viewButtons()[1], Qt::LeftButton);
    QCOMPARE(screen->shownView()->objectName(), QString("subjectsAllocations"));
    QCOMPARE(screen->allocationHeading()->text(),
             QString("Allocated Subject Teachers (%1)").arg(s.assignments.size()));
    QCOMPARE(screen->allocationTable()->model()->headerData(4, Qt::Horizontal).toString(),
             QString("Score Sheet"));
    snap(window, "subjects-allocations");

    QTest::mouseClick(screen->assignNewClassButton(), Qt::LeftButton);
    SubjectAssignDialog* assign = screen->assignDialog();
    QVERIFY(assign->modal()->isOpen());
    QCOMPARE(assign->subjectChoice()->itemText(0), QString("Select subject"));
    QCOMPARE(assign->classChoice()->itemText(0), QString("Select class"));
    QCOMPARE(assign->sessionChoice()->currentData().toString(), s.assignForm.session);
    // One class entry per class code, naming its arms; terms name their session.
    const int jss1 = assign->classChoice()->findData("JSS 1");
    // findData() gives -1 for a missing entry, and index 0 is the prompt, so a real class lies
    // above 0.
    QVERIFY(jss1 > 0);
    QCOMPARE(assign->classChoice()->itemText(jss1), QString("JSS 1 (Gold, Diamond)"));
    // One entry more than there are class codes, for the prompt.
    QCOMPARE(assign->classChoice()->count(), int(screen->model().classChoices().size()) + 1);
    const TermRecord& term = s.terms.first();
    QCOMPARE(assign->termChoice()->currentText(), records::termLabel(term.term) + " · " + term.session);
    snap(window, "subjects-assign-dialog");
    assign->modal()->requestClose();

    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    SubjectImportDialog* import = screen->importDialog();
    QVERIFY(import->modal()->isOpen());
    QVERIFY(!import->dropArea()->isHidden());
    snap(window, "subjects-import-empty");
    screen->model().readImportFile(fixture("twelve_rows.xls"));
    QVERIFY(import->dropArea()->isHidden());
    // The preview shows all 12 rows, including the two without a name that would not be sent.
    QCOMPARE(import->preview()->rowCount(), 12);
    QCOMPARE(import->importButton()->text(), QString("Import 12 Subjects"));
    snap(window, "subjects-import-preview");
    // Clearing drops the rows that were read, and the drop area comes back for another file.
    QTest::mouseClick(import->clearButton(), Qt::LeftButton);
    QVERIFY(!import->dropArea()->isHidden());
    import->modal()->requestClose();

    // The teacher's own subjects, as cards.
    ServiceClient teacher(m_service->baseUrl());
    // The director used so far has no classes, so a second person signs in for this view to have
    // cards.
    QVERIFY(teacher.signIn(m_service->account("teacher@zentrova-academy.test")));
    auto* own = new SubjectsScreen(teacher.services(), &window);
    // Both screens fill the same window without a layout, so the first is hidden to keep it out of
    // the picture.
    screen->hide();
    own->resize(window.size());
    own->show();
    QTRY_VERIFY(!own->model().state().loading);
    own->model().setView(subjects::SubView::MySubjects);
    QCoreApplication::processEvents();
    QVERIFY(!own->teachingCards().isEmpty());
    QCOMPARE(own->viewButtons()[2]->text(),
             QString("My Teaching Subjects (%1)").arg(own->model().state().myAssignments.size()));
    // The button's object name ends in the assignment's id, which ties a card to its record.
    QVERIFY(own->findChild<QPushButton*>("openScoreSheet-" + own->model().state().myAssignments.first().id));
    snap(window, "subjects-my-subjects");
    // This screen works with the teacher client's services. That client was created after the
    // window and so is destroyed before it; left to the window, the screen would outlive the
    // services it uses.
    delete own;
}

// Builds a main() with a QApplication, which widgets need. The .moc file is included because the
// class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestSubjects)
#include "test_subjects.moc"
