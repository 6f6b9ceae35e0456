// Score sheets: the sheet's rules (rows, totals, figures, import and export, the dialog's checks), the model
// against the substitute service online and offline, and the screen offscreen.
#include "academic/periods_model.h"
#include "academic/subject_rules.h"
#include "assessment/grade_badge.h"
#include "assessment/register.h"
#include "assessment/results_screen.h"
#include "assessment/score_card.h"
#include "assessment/score_table.h"
#include "assessment/scoresheet_dialogs.h"
#include "assessment/scoresheet_model.h"
#include "assessment/scoresheet_screen.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/navigation.h"
#include "core/school_store.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"
#include "core/sync_service.h"
#include "core/workspace_store.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/workspace/header_model.h"
#include "shell/workspace/screen_registry.h"
#include "shell/workspace/tab_content.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/live_services.h"
#include "support/screen_checks.h"
#include "support/scripted_transport.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace zentrova;
using scoresheet::Field;
using scoresheet::Row;
using zentrova::test::awaitTask;
using zentrova::test::LiveServices;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;
using Record = QMap<QString, QString>;

// The tests work from the inside out: the first ones call the scoresheet functions directly on
// hand-made rows, the next ones drive ScoreSheetModel through load, edit and save against a
// running service process, and the last ones click and type in the real widgets. Tests that need a
// stored sheet look it up by subject and class with sheetOf, so they depend on what the demo seed
// contains. The class has no data members: each test builds its own service, client and model, and
// only the setup in initTestCase is common. The metatype declarations let lists of rows and
// records, and the score field, travel through data-table columns to QFETCH.
Q_DECLARE_METATYPE(QList<scoresheet::Row>)
Q_DECLARE_METATYPE(QList<Record>)
Q_DECLARE_METATYPE(scoresheet::Field)

namespace {

// Builds a student as the service lists one. An empty middle name is still sent as an empty
// string, which lets a test check that the joined name gets no double space.
QJsonObject student(const QString& id, const QString& first, const QString& middle, const QString& last,
                    const QString& reg) {
    return {{"_id", id},
            {"firstName", first},
            {"middleName", middle},
            {"lastName", last},
            {"registrationNumber", reg}};
}

// Builds one stored score entry. The student is a nested object holding its id, not a plain id
// string, and the scores are QJsonValue so that a test can pass null for an assessment that was
// never entered.
QJsonObject saved(const QString& studentId, QJsonValue ca1, QJsonValue ca2, QJsonValue ca3, QJsonValue exam) {
    return {{"studentId", QJsonObject{{"_id", studentId}}},
            {"firstCA", ca1},
            {"secondCA", ca2},
            {"thirdCA", ca3},
            {"exam", exam}};
}

// The first score sheet of the demo school whose subject and class match.
subjects::Assignment sheetOf(ServiceProcess& service, const QString& token, const QString& subject,
                             const QString& arm) {
    // The listing arrives grouped, so it is flattened before the search. Subject and class must
    // both match exactly, with the arm included in the class, as in "JSS 1 Gold".
    const auto reply = service.call("GET", "/subject-class/get?limit=200", QJsonValue::Undefined, token);
    for (const subjects::Assignment& a : subjects::assignmentsFrom(subjects::flattenGroups(reply.data()))) {
        if (a.subjectName == subject && subjects::assignmentClass(a) == arm)
            return a;
    }
    // With no match the result is a default assignment whose id is empty. Check the id before
    // building a path from it, otherwise a changed seed shows up later as a confusing request
    // failure.
    return {};
}

} // namespace

class TestScoreSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode moves the standard paths to separate test locations, so a run neither reads
        // nor overwrites the settings and data of the person running it. It has to be set before
        // the first services object asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        // Applied once before any widget exists, so the cards and screens built later all start
        // from the same scheme whatever the desktop uses.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void rowsFromTheAnswer();
    void totals_data();
    void totals();
    void figures_data();
    void figures();
    void importRecords_data();
    void importRecords();
    void exportThenImportLeavesScores_data();
    void exportThenImportLeavesScores();
    void twoAssessmentsIgnoreASavedThird();
    void dialogChecks_data();
    void dialogChecks();

    void loadsAndSavesTheSheet();
    void refusedSheetsChangeNothing_data();
    void refusedSheetsChangeNothing();
    void anotherSheetsCacheIsRefused();
    void offlineSaveReplaysOnceAfterRestart();
    void typedScoresOnAnyLocale_data();
    void typedScoresOnAnyLocale();
    void importBeyondLimitsIsListedNotSent();
    void savedUnderTheTermTheServiceNames();
    void unsavedScoresStayWithTheirTab();
    void scoreTableByKeyboard();
    void screen();
    void screenClosedWhileLoading();
};

void TestScoreSheet::rowsFromTheAnswer() {
    // Two students and two score entries that only partly overlap. s1 has an entry with a null
    // third assessment, s2 has no entry, and "ghost" has an entry but is not in the student list.
    const QJsonObject answer{
        {"students",
         QJsonArray{student("s1", "Ada", "", "Obi", "R/1"), student("s2", "Bola", "Ife", "Ade", "R/2")}},
        {"assignments", QJsonArray{saved("s1", 12.5, 14, QJsonValue::Null, 40), saved("ghost", 1, 1, 1, 1)}},
        {"subjectClass", QJsonObject{{"subject", QJsonObject{{"subjectName", "Mathematics"}}},
                                     {"class", QJsonObject{{"code", "JSS 1"}, {"subclass", "Gold"}}}}}};
    const scoresheet::Sheet sheet = scoresheet::sheetFrom(answer);
    QCOMPARE(sheet.subjectName, QString("Mathematics"));
    QCOMPARE(sheet.classLabel, QString("JSS 1 Gold"));
    // The student list decides which rows exist and in what order. The null third assessment
    // becomes 0, s2 gets a row of zeros, and the "ghost" entry adds no row.
    QCOMPARE(sheet.rows, (QList<Row>{{"s1", "Ada Obi", "R/1", 12.5, 14, 0, 40},
                                     {"s2", "Bola Ife Ade", "R/2", 0, 0, 0, 0}}));
    // Not scored yet: nothing, and the lowest grade of the scale.
    const grading::Scale scale;
    QCOMPARE(scoresheet::total(sheet.rows[1], 3), 0.0);
    QCOMPARE(scale.grade(scoresheet::total(sheet.rows[1], 3)).waec, QString("F"));
    // A total of 0 still lands on the scale, in its lowest tone, so an unscored student is shown
    // with a grade and not with a gap.
    QCOMPARE(scale.grade(0).tone, grading::GradeTone::Lowest);
    // A class without its arm.
    QCOMPARE(scoresheet::sheetFrom(
                 QJsonObject{{"subjectClass", QJsonObject{{"class", QJsonObject{{"code", "SSS 2"}}}}}})
                 .classLabel,
             QString("SSS 2"));
}

void TestScoreSheet::totals_data() {
    QTest::addColumn<int>("noOfCa");
    QTest::addColumn<double>("caTotal");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("waec");
    // ca1 10.5, ca2 12, ca3 9.5, exam 35.5
    QTest::newRow("two assessments") << 2 << 22.5 << 58.0 << "C";
    // The same row as above with the third assessment counted: 10.5 + 12 + 9.5 = 32, and with the
    // exam 67.5. The 9.5 points lift the grade from C to B, so the number of assessments affects
    // more than the displayed columns.
    QTest::newRow("three assessments") << 3 << 32.0 << 67.5 << "B";
}

void TestScoreSheet::totals() {
    QFETCH(int, noOfCa);
    QFETCH(double, caTotal);
    QFETCH(double, total);
    QFETCH(QString, waec);
    const Row row{"s", "n", "r", 10.5, 12, 9.5, 35.5};
    // The row holds a third score in both cases; only the noOfCa argument decides whether it
    // counts. Exact comparison is fine here because halves have an exact binary form.
    QCOMPARE(scoresheet::caTotal(row, noOfCa), caTotal);
    QCOMPARE(scoresheet::total(row, noOfCa), total);
    // Graded unrounded.
    QCOMPARE(grading::Scale().grade(scoresheet::total(row, noOfCa)).waec, waec);
}

void TestScoreSheet::figures_data() {
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("passRate");
    QTest::newRow("none") << QList<Row>{} << "0%"
                          << "0%"
                          << "0%";
    // 50 passes whatever the scale says; 49.5 does not.
    QTest::newRow("exactly 50 passes")
        << QList<Row>{{"a", "", "", 10, 10, 0, 30}, {"b", "", "", 10, 9.5, 0, 30}} << "49.8%"
        << "50.0%"
        << "50%";
    // One total of 100 and two of 0 give 100 / 3. The average and the highest keep one decimal,
    // while the pass rate, one student in three, is rounded to a whole percent. Unscored students
    // count in both divisions.
    QTest::newRow("rounded") << QList<Row>{{"a", "", "", 20, 20, 0, 60},
                                           {"b", "", "", 0, 0, 0, 0},
                                           {"c", "", "", 0, 0, 0, 0}}
                             << "33.3%"
                             << "100.0%"
                             << "33%";
}

// Figures are compared as finished strings, so the number of decimals and the percent sign are
// part of what is checked. The fixed 2 leaves the third assessment out, which is why the rows
// carry 0 there. An empty list must give "0%" three times and not a division by zero.
void TestScoreSheet::figures() {
    QFETCH(QList<Row>, rows);
    QFETCH(QString, average);
    QFETCH(QString, highest);
    QFETCH(QString, passRate);
    QCOMPARE(scoresheet::figures(rows, 2), (scoresheet::Figures{average, highest, passRate}));
}

// Rows a and b are the sheet before the import. An expected list that names them unchanged says
// that the import did not touch that student.
void TestScoreSheet::importRecords_data() {
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QList<Row>>("expected");
    const Row a{"a", "A", "R/1", 1, 2, 3, 4};
    const Row b{"b", "B", "R/2", 5, 6, 7, 8};
    QTest::newRow("exported names") << QList<Record>{{{"Reg No", "R/2"},
                                                      {"1st CA Test", "10"},
                                                      {"2nd CA Test", "11.5"},
                                                      {"3rd CA Test", "12"},
                                                      {"Exam", "50"}}}
                                    << QList<Row>{a, {"b", "B", "R/2", 10, 11.5, 12, 50}};
    // Each column is found under more than one heading, so a sheet typed by hand with "CA 1" or
    // "Exams" imports like an exported one. Bola's counterpart b has no record here and keeps all
    // four scores.
    QTest::newRow("other names") << QList<Record>{{{"Registration Number", "R/1"},
                                                   {"CA 1", "9"},
                                                   {"CA 2", "8"},
                                                   {"CA 3", "7"},
                                                   {"Exams", "45"}}}
                                 << QList<Row>{{"a", "A", "R/1", 9, 8, 7, 45}, b};
    // A record replaces all four scores of its student, not just the cells it has. Here "twelve"
    // cannot be read and two columns are absent, so the old 1, 2 and 3 all become 0 and only the
    // exam gets a number.
    QTest::newRow("missing and unreadable cells are 0")
        << QList<Record>{{{"Reg No", "R/1"}, {"1st CA Test", "twelve"}, {"Exam", "33"}}}
        << QList<Row>{{"a", "A", "R/1", 0, 0, 0, 33}, b};
    QTest::newRow("the later record wins")
        << QList<Record>{{{"Reg No", "R/1"}, {"Exam", "10"}}, {{"Reg No", "R/1"}, {"Exam", "20"}}}
        << QList<Row>{{"a", "A", "R/1", 0, 0, 0, 20}, b};
    // R/9 belongs to no row and adds none. The 75 for R/2 is taken although the dialog's check
    // stops at 60 for an exam, so code that runs after an import cannot assume scores within the
    // limits.
    QTest::newRow("unknown numbers ignored, limits not checked")
        << QList<Record>{{{"Reg No", "R/9"}, {"Exam", "10"}}, {{"Reg No", "R/2"}, {"Exam", "75"}}}
        << QList<Row>{a, {"b", "B", "R/2", 0, 0, 0, 75}};
    // Registration numbers are compared with their case: "r/1" does not find R/1, and both rows
    // come back as they were.
    QTest::newRow("number must match exactly")
        << QList<Record>{{{"Reg No", "r/1"}, {"Exam", "10"}}} << QList<Row>{a, b};
}

void TestScoreSheet::importRecords() {
    QFETCH(QList<Record>, records);
    QFETCH(QList<Row>, expected);
    SpreadsheetRows sheet;
    sheet.rows = records;
    // These starting rows must stay equal to a and b in the data function, because the expected
    // lists use those two for students the import leaves alone.
    QCOMPARE(scoresheet::applyImport({{"a", "A", "R/1", 1, 2, 3, 4}, {"b", "B", "R/2", 5, 6, 7, 8}}, sheet),
             expected);
}

void TestScoreSheet::exportThenImportLeavesScores_data() {
    QTest::addColumn<int>("noOfCa");
    QTest::newRow("two assessments") << 2;
    QTest::newRow("three assessments") << 3;
}

void TestScoreSheet::exportThenImportLeavesScores() {
    QFETCH(int, noOfCa);
    // The third score is 0 when only two assessments are kept. That column is then missing from
    // the file and reads back as 0, so another value here could not survive the round trip.
    const QList<Row> rows{{"a", "Ada Obi", "ZDA/2025/0001", 12.5, 19.5, noOfCa == 3 ? 7.5 : 0.0, 58.5},
                          {"b", "Bola Ade", "ZDA/2025/0002", 0, 0, 0, 0},
                          {"c", "Chidi Eze", "ZDA/2025/0003", 20, 20, noOfCa == 3 ? 20.0 : 0.0, 60}};
    QTemporaryDir dir;
    const QString path = dir.filePath(scoresheet::exportFileName("JSS 1 Gold", "Mathematics"));
    const SpreadsheetTable table = scoresheet::exportTable(rows, noOfCa, grading::Scale());
    QCOMPARE(table.sheetName, QString("Score Sheet"));
    QCOMPARE(table.columns.contains("3rd CA Test"), noOfCa == 3);
    // The first row adds up to 12.5 + 19.5 + 58.5 = 90.5, or 98 with the third assessment of 7.5.
    // Both are grade A, so the next check holds in either case.
    QCOMPARE(table.rows[0].value("Total"), QVariant(noOfCa == 3 ? 98.0 : 90.5));
    QCOMPARE(table.rows[0].value("Grade"), QVariant("Grade A"));
    QCOMPARE(table.rows[1].value("Remark"), QVariant("Fail"));
    // An empty string from the writer means success. The path is printed on failure because the
    // file name is built from the class and subject, which may hold characters a file system
    // refuses.
    QVERIFY2(writeSpreadsheet(path, table).isEmpty(), qPrintable(path));

    const SpreadsheetReadResult read = readSpreadsheet(path);
    QVERIFY(read.ok());
    // Every score is set to 1 first, so each value in the result must have come from the file. A
    // score that the import skipped would stay 1 and be noticed, even where the right value is 0.
    QList<Row> blank = rows;
    for (Row& r : blank)
        r.ca1 = r.ca2 = r.ca3 = r.exam = 1;
    QCOMPARE(scoresheet::applyImport(blank, read.sheet), rows);
    // Importing over the original rows must change nothing, so an export that is read straight
    // back is harmless.
    QCOMPARE(scoresheet::applyImport(rows, read.sheet), rows);
}

void TestScoreSheet::twoAssessmentsIgnoreASavedThird() {
    // The row holds a third score of 15 that must not count: 10 + 10 + 30 gives 50, where three
    // assessments would give 65.
    const QList<Row> rows{{"a", "Ada", "R/1", 10, 10, 15, 30}};
    QCOMPARE(scoresheet::total(rows[0], 2), 50.0);
    const QJsonObject body = scoresheet::saveBody(rows, 2, QString("1st"), QString("2025/2026"));
    // The whole body is compared, so thirdCA must be absent and not merely 0. A zero would tell
    // the service that the third assessment was scored.
    QCOMPARE(body, (QJsonObject{{"assignments", QJsonArray{QJsonObject{{"registrationNumber", "R/1"},
                                                                       {"term", "1st"},
                                                                       {"session", "2025/2026"},
                                                                       {"firstCA", 10},
                                                                       {"secondCA", 10},
                                                                       {"exam", 30}}}}}));
    const SpreadsheetTable table = scoresheet::exportTable(rows, 2, grading::Scale());
    QCOMPARE(table.columns, (QStringList{"Reg No", "Full Name", "1st CA Test", "2nd CA Test", "Total CA",
                                         "Exam", "Total", "Grade", "WAEC Grade", "Remark"}));
    QVERIFY(!table.rows[0].contains("3rd CA Test"));
    QCOMPARE(table.rows[0].value("Total CA"), QVariant(20.0));
    // With three it is sent, and an unknown period goes as null.
    const QJsonObject three = scoresheet::saveBody(rows, 3, std::nullopt, std::nullopt);
    const QJsonObject entry = three["assignments"].toArray()[0].toObject();
    // The 15 was only hidden by the count of two: the same row sends it once the count is three.
    QCOMPARE(entry["thirdCA"], QJsonValue(15));
    // isNull is false for a key that does not exist, so this also proves that term and session are
    // present in the entry with an explicit null.
    QVERIFY(entry["term"].isNull() && entry["session"].isNull());
    ScoreCard card;
    card.setRow(rows[0], 2, grading::Scale());
    QCOMPARE(card.lines(), (QStringList{"CA 1 10.0", "CA 2 10.0", "Exam 30.0"}));
    QCOMPARE(card.totalLabel()->text(), QString("50.0 / 100"));
}

// Each limit is tested from both sides with the smallest step: 20 passes and 20.5 fails for an
// assessment, 60 passes and 60.5 fails for the exam. An empty text is a problem, unlike a zero
// that was typed.
void TestScoreSheet::dialogChecks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Field>("field");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << Field::Ca1 << false;
    QTest::newRow("blank") << "  " << Field::Exam << false;
    QTest::newRow("not a number") << "ten" << Field::Ca2 << false;
    QTest::newRow("half step") << "12.5" << Field::Ca1 << true;
    QTest::newRow("off the step") << "12.3" << Field::Ca1 << false;
    QTest::newRow("assessment limit") << "20" << Field::Ca3 << true;
    QTest::newRow("over the assessment limit") << "20.5" << Field::Ca3 << false;
    QTest::newRow("exam limit") << "60" << Field::Exam << true;
    QTest::newRow("over the exam limit") << "60.5" << Field::Exam << false;
    QTest::newRow("negative") << "-0.5" << Field::Exam << false;
    QTest::newRow("zero") << "0" << Field::Ca2 << true;
}

void TestScoreSheet::dialogChecks() {
    QFETCH(QString, text);
    QFETCH(Field, field);
    QFETCH(bool, accepted);
    // scoreProblem answers with the message to show, and an empty message means the text is
    // accepted. Only its presence is compared, so the wording can change freely.
    QCOMPARE(scoresheet::scoreProblem(text, field).isEmpty(), accepted);
}

void TestScoreSheet::loadsAndSavesTheSheet() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    const subjects::Assignment sheet =
        sheetOf(service, service.login(service.account("director")), "Mathematics", "JSS 1 Gold");
    QVERIFY(!sheet.id.isEmpty());
    // Set before the load and save because the count decides whether the third assessment is used,
    // and the period goes out with every entry.
    services.school().setNoOfCa(3);
    services.school().setAcademicPeriod(QString("2025/2026"), QString("1st"));

    ScoreSheetModel model(services, sheet.id);
    awaitTask(model.load());
    // A reference to the model's live state, not a copy. The checks further down therefore see the
    // edits and the saved flag without asking for the state again.
    const ScoreSheetModel::State& s = model.state();
    QVERIFY2(s.loadError.isEmpty(), qPrintable(s.loadError));
    QCOMPARE(s.subjectName, QString("Mathematics"));
    QCOMPARE(s.classLabel, QString("JSS 1 Gold"));
    QVERIFY(s.rows.size() > 10);
    // The demo leaves the first student of every sheet unscored; mathematics keeps a third assessment.
    QCOMPARE(scoresheet::total(s.rows[0], 3), 0.0);
    QVERIFY(s.rows[1].ca3 > 0);

    const QString first = s.rows[0].studentId;
    model.setScore(first, Field::Ca1, "12.5");
    model.setScore(first, Field::Exam, "48");
    // In the model an empty text is a score of 0, though the dialog's check refuses it. The reload
    // further down confirms that 0 is also what the service stored.
    model.setScore(s.rows[1].studentId, Field::Ca2, "");
    // Forgets the requests made by sign-in and load, so the count after the save covers the save
    // alone. One post carries the entire sheet, not one post per student.
    service.resetRequests();
    QVERIFY(awaitTask(model.save()));
    QVERIFY(s.saved);
    const QJsonArray saves = service.requestsTo("POST", "/api/v1/result/add-assignment/" + sheet.id);
    QCOMPARE(saves.size(), 1);

    // A second model starts with no rows of its own, so what it shows had to be loaded. Its rows
    // must match the first model in full, which also covers students that were not edited.
    ScoreSheetModel again(services, sheet.id);
    awaitTask(again.load());
    QCOMPARE(again.state().rows[0].ca1, 12.5);
    QCOMPARE(again.state().rows[0].exam, 48.0);
    QCOMPARE(again.state().rows[1].ca2, 0.0);
    QCOMPARE(again.state().rows, s.rows);

    // A refusal is shown and the rows stay.
    service.fault(QJsonObject{{"method", "POST"},
                              {"path", "/api/v1/result/add-assignment/" + sheet.id},
                              {"mode", "status"},
                              {"status", 422},
                              {"count", 1}});
    QVERIFY(!awaitTask(again.save()));
    QVERIFY(!again.state().saveError.isEmpty());
    // The rows must outlive a failed save, otherwise the scores a teacher typed would be lost
    // along with the request.
    QCOMPARE(again.state().rows, s.rows);
}

void TestScoreSheet::refusedSheetsChangeNothing_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QJsonValue>("exam");
    QTest::newRow("a student of another class") << "ZDA/2025/9999" << QJsonValue(10);
    QTest::newRow("a negative score") << "" << QJsonValue(-1);
    QTest::newRow("a score that is text") << "" << QJsonValue("ten");
    QTest::newRow("an exam beyond 60") << "" << QJsonValue(600);
    QTest::newRow("an exam just beyond 60") << "" << QJsonValue(60.5);
}

void TestScoreSheet::refusedSheetsChangeNothing() {
    QFETCH(QString, number);
    QFETCH(QJsonValue, exam);
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const QString token = service.login(service.account("director"));
    const subjects::Assignment sheet = sheetOf(service, token, "Mathematics", "JSS 2 Gold");
    const auto before =
        service.call("GET", "/result/get-assignment?subjectClass=" + sheet.id, QJsonValue::Undefined, token);
    const QJsonArray students = before.data()["students"].toArray();
    QVERIFY(students.size() > 1);
    // The first entry is sound; the second is refused, and with it the whole sheet.
    const QJsonArray entries{
        QJsonObject{{"registrationNumber", students[0]["registrationNumber"]},
                    {"firstCA", 20},
                    {"secondCA", 20},
                    {"exam", 60}},
        QJsonObject{
            {"registrationNumber", number.isEmpty() ? students[1]["registrationNumber"] : QJsonValue(number)},
            {"firstCA", 1},
            {"secondCA", 1},
            {"exam", exam}}};
    const auto refused = service.call("POST", "/result/add-assignment/" + sheet.id,
                                      QJsonObject{{"assignments", entries}}, token);
    QCOMPARE(refused.status, 400);
    QVERIFY(!refused.message().isEmpty());
    const auto after =
        service.call("GET", "/result/get-assignment?subjectClass=" + sheet.id, QJsonValue::Undefined, token);
    QCOMPARE(after.data()["assignments"], before.data()["assignments"]);
}

void TestScoreSheet::anotherSheetsCacheIsRefused() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    const QString token = service.login(service.account("director"));
    const subjects::Assignment opened = sheetOf(service, token, "Mathematics", "JSS 1 Gold");
    const subjects::Assignment never = sheetOf(service, token, "English Language", "JSS 1 Gold");
    QVERIFY(!opened.id.isEmpty() && !never.id.isEmpty());
    // This load has to finish while the service still runs, since it is what puts the opened sheet
    // into the cache. Both sheet ids are looked up before the stop for the same reason.
    ScoreSheetModel online(services, opened.id);
    awaitTask(online.load());
    QVERIFY(!online.state().rows.isEmpty());

    service.stop();
    ScoreSheetModel other(services, never.id);
    awaitTask(other.load());
    QCOMPARE(other.state().loadError, QString("Failed to load score sheet."));
    QVERIFY(other.state().rows.isEmpty());
    // A sheet that never loaded has no rows to send. Its save must fail outright and leave the
    // queue empty, or an empty sheet would wait there to be replayed later.
    QVERIFY(!awaitTask(other.save()));
    QCOMPARE(services.queue().state().mutations.size(), 0);

    // The sheet opened before comes from the cache.
    ScoreSheetModel cached(services, opened.id);
    awaitTask(cached.load());
    // The same client serves both cases, so the cache must be kept per sheet: the opened one
    // returns its rows and says they are cached, while the other gets an error and not this
    // sheet's students.
    QCOMPARE(cached.state().rows, online.state().rows);
    QVERIFY(cached.state().origin.fromCache);
}

void TestScoreSheet::offlineSaveReplaysOnceAfterRestart() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    // Kept so that the restarted service listens on the same port as the one that was stopped.
    const int port = service.port();
    const test::DemoAccount teacher = service.account("teacher@zentrova-academy.test");
    const subjects::Assignment sheet =
        sheetOf(service, service.login(teacher), "Mathematics", "JSS 1 Diamond");
    QVERIFY(!sheet.id.isEmpty());
    // Both clients use this directory. It is declared outside the block because the queued save
    // has to survive the first client on disk.
    QTemporaryDir dir;
    QString studentId;
    {
        AppServicesOptions options;
        options.dataDir = dir.path();
        LiveServices client(service.baseUrl(), options);
        QVERIFY(client.signIn(teacher));
        client.services().school().setNoOfCa(2);
        ScoreSheetModel model(client.services(), sheet.id);
        awaitTask(model.load());
        QVERIFY(!model.state().rows.isEmpty());
        studentId = model.state().rows[0].studentId;
        model.setScore(studentId, Field::Ca1, "17.5");
        // Stopped between the edit and the save: the rows came from a live load, and only the save
        // finds nobody listening.
        service.stop();
        QVERIFY(awaitTask(model.save()));
        QVERIFY(model.state().saved); // queued reads as saved
        QCOMPARE(client.services().queue().state().mutations.size(), 1);
    }
    // The first client is gone by now, so the queued save can only come from the data directory.
    // The sheet id from before the stop is still used, which relies on the demo seed giving the
    // same ids at each start.
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    AppServicesOptions options;
    options.dataDir = dir.path();
    LiveServices client(service.baseUrl(), options);
    QVERIFY(client.signIn(teacher));
    awaitTask(client.services().queue().processQueue(client.services().api()));
    // The second pass must find nothing left to send. The single request counted below shows that
    // a delivered save leaves the queue and is not posted twice.
    awaitTask(client.services().queue().processQueue(client.services().api()));
    QCOMPARE(service.requestsTo("POST", "/api/v1/result/add-assignment/" + sheet.id).size(), 1);
    QVERIFY(client.services().queue().state().mutations.isEmpty());
    ScoreSheetModel model(client.services(), sheet.id);
    awaitTask(model.load());
    // Without this check the 17.5 below could be the client's own cached copy. A fresh answer
    // proves that the score reached the service.
    QVERIFY(!model.state().origin.fromCache);
    QCOMPARE(model.row(studentId)->ca1, 17.5);
}

void TestScoreSheet::typedScoresOnAnyLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("kept"); // the score kept, or none (refused)
    QTest::addColumn<QString>("problem");
    for (const char* locale : {"en_NG", "fr_FR", "de_DE"}) {
        const auto row = [locale](const char* name) {
            QTestData& data =
                QTest::newRow(qPrintable(QString("%1 %2").arg(QLatin1String(locale), QLatin1String(name))));
            data << QString(locale);
            return &data;
        };
        *row("point") << "17.5" << Field::Ca1 << QVariant(17.5) << "";
        *row("comma") << "17,5" << Field::Ca1 << QVariant(17.5) << "";
        *row("the limit") << "20" << Field::Ca2 << QVariant(20.0) << "";
        *row("past the limit") << "21" << Field::Ca1 << QVariant() << "CA 1 is out of 20.";
        *row("past the exam's limit") << "60,5" << Field::Exam << QVariant() << "The exam is out of 60.";
        *row("below 0") << "-1" << Field::Ca2 << QVariant() << "CA 2 is out of 20.";
        *row("not a number") << "abc" << Field::Ca1 << QVariant() << "Enter a number.";
        *row("grouped digits") << "1.000,5" << Field::Exam << QVariant() << "Enter a number.";
        *row("cleared") << "" << Field::Exam << QVariant(0.0) << "";
    }
}

void TestScoreSheet::typedScoresOnAnyLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(Field, field);
    QFETCH(QVariant, kept);
    QFETCH(QString, problem);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });

    // The rule the table, the dialog and the import share.
    const scoresheet::Entry entry = scoresheet::readEntry(typed, field);
    QCOMPARE(entry.problem, problem);
    QCOMPARE(entry.value ? QVariant(*entry.value) : QVariant(), kept);

    // The cell's field reads what is typed by the same rule, not by the locale's.
    ScoreField cell(scoresheet::maxScore(field));
    cell.edit()->clear();
    QTest::keyClicks(cell.edit(), typed);
    if (typed == "abc") {
        QCOMPARE(cell.edit()->text(), QString()); // letters never reach the cell
        return;
    }
    QCOMPARE(cell.edit()->text(), typed);
    if (kept.isValid() && !typed.isEmpty())
        QCOMPARE(cell.value(), kept.toDouble());

    // The sheet keeps the score, or refuses it at the cell and keeps the one before.
    test::CoreHarness h;
    h.signIn();
    h.transport().setAnswer(
        "GET", "/result/get-assignment",
        test::ScriptedAnswer::json(
            200,
            QJsonObject{{"data", QJsonObject{{"students", QJsonArray{student("s1", "Ada", "", "Obi", "R/1")}},
                                             {"assignments", QJsonArray{saved("s1", 5, 5, 5, 30)}}}}}));
    ScoreSheetModel model(h.services(), "sc1");
    awaitTask(model.load());
    QCOMPARE(model.state().rows.size(), 1);
    const double previous = model.state().rows[0].score(field);
    model.setScore("s1", field, typed);
    QCOMPARE(model.state().rows[0].score(field), kept.isValid() ? kept.toDouble() : previous);
    QCOMPARE(model.state().entryProblem, problem);
    QCOMPARE(model.state().dirty, kept.isValid() && kept.toDouble() != previous);
}

void TestScoreSheet::importBeyondLimitsIsListedNotSent() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    const subjects::Assignment sheet =
        sheetOf(service, service.login(service.account("director")), "English Language", "JSS 1 Gold");
    ScoreSheetModel model(services, sheet.id);
    awaitTask(model.load());
    const QList<Row> before = model.state().rows;
    QVERIFY(before.size() > 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("scores.xlsx");
    SpreadsheetTable table;
    table.sheetName = "Score Sheet";
    table.columns = {"Reg No", "1st CA Test", "2nd CA Test", "Exam"};
    table.rows = {
        QVariantMap{{"Reg No", before[0].regNumber}, {"1st CA Test", 10}, {"2nd CA Test", 12}, {"Exam", 600}},
        QVariantMap{
            {"Reg No", before[1].regNumber}, {"1st CA Test", "7,5"}, {"2nd CA Test", 25}, {"Exam", 40}}};
    QVERIFY(writeSpreadsheet(path, table).isEmpty());
    QVERIFY(model.importFile(path));
    QCOMPARE(model.state().rows[1].ca1, 7.5); // a decimal comma in a cell
    const QStringList listed = model.outOfLimits();
    QCOMPARE(listed.size(), 2);
    QVERIFY2(listed[0].contains(before[0].regNumber) && listed[0].contains("Exam 600") &&
                 listed[0].endsWith("the exam is out of 60."),
             qPrintable(listed[0]));
    QVERIFY2(listed[1].contains("CA 2 25"), qPrintable(listed[1]));

    service.resetRequests();
    QVERIFY(!awaitTask(model.save()));
    QCOMPARE(model.state().saveError, scoresheet::outOfLimitsText());
    QCOMPARE(service.requestsTo("POST", "/api/v1/result/add-assignment/" + sheet.id).size(), 0);
    QVERIFY(services.queue().state().mutations.isEmpty());

    // Corrected at the cell, the sheet goes.
    model.setScore(before[0].studentId, Field::Exam, "60");
    model.setScore(before[1].studentId, Field::Ca2, "20");
    QVERIFY(model.outOfLimits().isEmpty());
    QVERIFY(awaitTask(model.save()));
    QCOMPARE(service.requestsTo("POST", "/api/v1/result/add-assignment/" + sheet.id).size(), 1);
}

void TestScoreSheet::savedUnderTheTermTheServiceNames() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    const QString token = service.login(service.account("director"));
    const subjects::Assignment sheet = sheetOf(service, token, "Mathematics", "JSS 1 Gold");
    QString second;
    for (const QJsonValue& t : service.call("GET", "/term?limit=100", QJsonValue::Undefined, token)
                                   .json.toObject()["terms"]
                                   .toArray()) {
        if (t["term"] == "2nd" && t["session"] == "2025/2026")
            second = t["_id"].toString();
    }
    QVERIFY(!second.isEmpty());
    const auto saveBodyTerm = [&]() -> QJsonValue {
        ScoreSheetModel model(services, sheet.id);
        awaitTask(model.load());
        service.resetRequests();
        if (!awaitTask(model.save()))
            return QJsonValue::Undefined;
        const QJsonArray saves = service.requestsTo("POST", "/api/v1/result/add-assignment/" + sheet.id);
        return saves.isEmpty() ? QJsonValue::Undefined
                               : QJsonDocument::fromJson(saves.last()["body"].toString().toUtf8())
                                     .object()["assignments"]
                                     .toArray()
                                     .first()["term"];
    };

    // The service makes 2nd current; the sync-down holds it as sent, the header shows its label.
    QCOMPARE(
        service.call("PATCH", "/term/" + second + "?status=active", QJsonObject{{"status", "active"}}, token)
            .status,
        200);
    awaitTask(services.sync().syncDown());
    QCOMPARE(services.school().state().currentTerm, QString("2nd"));
    QCOMPARE(
        header::periodLine(services.school().state().currentSession, services.school().state().currentTerm),
        QString("2025/2026 \u2022 Second Term"));
    QCOMPARE(saveBodyTerm(), QJsonValue("2nd"));

    // Activating the term on the academic screen stores the same value.
    services.school().setAcademicPeriod(QString("2025/2026"), QString("1st"));
    PeriodsModel periods(services, "term");
    awaitTask(periods.load());
    QVERIFY(awaitTask(periods.activateTerm(second)));
    QCOMPARE(services.school().state().currentTerm, QString("2nd"));
    QCOMPARE(saveBodyTerm(), QJsonValue("2nd"));
}

void TestScoreSheet::unsavedScoresStayWithTheirTab() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    WorkspaceStore& tabs = services.workspace();
    const QString token = service.login(service.account("director"));
    const subjects::Assignment sheet = sheetOf(service, token, "Mathematics", "JSS 1 Gold");
    const subjects::Assignment other = sheetOf(service, token, "English Language", "JSS 1 Gold");
    QStringList asked;
    bool discard = false;
    tabs.setDiscardConfirmation([&asked, &discard](QString question) -> QCoro::Task<bool> {
        asked.append(question);
        co_return discard;
    });

    ScreenRegistry registry;
    registerAssessmentScreens(registry, services);
    QWidget window;
    window.resize(1280, 860);
    auto* content = new TabContent(tabs, std::move(registry), &window);
    content->resize(window.size());
    window.show();
    const auto openSheet = [&tabs](const QString& id) {
        WorkspaceStore::OpenTabOptions options;
        options.title = "Mathematics";
        options.params = QJsonObject{{"subjectClassId", id}};
        options.replace = true;
        tabs.openTab("results", options);
    };
    const auto shownSheet = [content] {
        return qobject_cast<ScoreSheetScreen*>(content->currentScreen());
    };
    openSheet(sheet.id);
    QVERIFY(shownSheet());
    QTRY_VERIFY(!shownSheet()->model().state().loading);
    const QString first = shownSheet()->model().state().rows[0].studentId;
    shownSheet()->model().setView(ScoreSheetModel::View::Table);
    shownSheet()->model().setScore(first, Field::Exam, "41,5");
    QVERIFY(tabs.unsavedWork("results"));

    // Another tab and back: the screen is built again with the typed score.
    tabs.openTab("dashboard");
    QVERIFY(!shownSheet());
    tabs.openTab("results");
    QVERIFY(shownSheet());
    QCOMPARE(shownSheet()->model().state().rows[0].exam, 41.5);
    QVERIFY(shownSheet()->model().state().dirty);
    QCOMPARE(shownSheet()->model().state().view, ScoreSheetModel::View::Table);
    // A sync-down (and the reload it brings) keeps it too.
    awaitTask(services.sync().syncDown());
    awaitTask(shownSheet()->model().load());
    QCOMPARE(shownSheet()->model().state().rows[0].exam, 41.5);

    // Closing the tab, another sheet in it, and the way back all ask; Cancel keeps everything.
    tabs.closeTab("results");
    openSheet(other.id);
    shownSheet()->backToResults();
    QCOMPARE(asked, QStringList(3, "Discard the unsaved scores of Mathematics JSS 1 Gold?"));
    QVERIFY(tabs.tab("results"));
    QCOMPARE(shownSheet()->model().state().subjectClassId, sheet.id);
    QCOMPARE(shownSheet()->model().state().rows[0].exam, 41.5);
    QVERIFY(!awaitTask(tabs.confirmDiscardAll())); // signing out or quitting: declined

    // Saved: nothing to ask about; "Back to results" returns to the list.
    QVERIFY(awaitTask(shownSheet()->model().save()));
    QVERIFY(!tabs.unsavedWork("results"));
    asked.clear();
    shownSheet()->backToResults();
    QVERIFY(asked.isEmpty());
    QVERIFY(qobject_cast<ResultsScreen*>(content->currentScreen()));
    QCOMPARE(tabs.tab("results")->title, nav::defaultTabTitle("results"));

    // With edits, agreeing discards them: the list again, and a fresh sheet shows what the service holds.
    openSheet(sheet.id);
    QTRY_VERIFY(!shownSheet()->model().state().loading);
    shownSheet()->model().setScore(first, Field::Exam, "12");
    discard = true;
    shownSheet()->backToResults();
    QVERIFY(qobject_cast<ResultsScreen*>(content->currentScreen()));
    QVERIFY(!tabs.hasUnsavedWork());
    openSheet(sheet.id);
    QTRY_VERIFY(!shownSheet()->model().state().loading);
    QCOMPARE(shownSheet()->model().state().rows[0].exam, 41.5);

    // Offline, a reload that finds nothing keeps the typed sheet, which is then queued.
    shownSheet()->model().setScore(first, Field::Exam, "33");
    service.stop();
    awaitTask(shownSheet()->model().load());
    QCOMPARE(shownSheet()->model().state().rows[0].exam, 33.0);
    QVERIFY(shownSheet()->model().state().loadError.isEmpty());
    QVERIFY(awaitTask(shownSheet()->model().save()));
    QCOMPARE(services.queue().state().mutations.size(), 1);
    QVERIFY(!tabs.hasUnsavedWork());
    tabs.setDiscardConfirmation({});
}

void TestScoreSheet::scoreTableByKeyboard() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    const subjects::Assignment sheet =
        sheetOf(service, service.login(service.account("director")), "English Language", "JSS 1 Gold");
    services.school().setNoOfCa(2);
    QWidget window;
    window.resize(1280, 900);
    auto* before = new QLineEdit(&window);
    auto* screen = new ScoreSheetScreen(services, sheet.id, &window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(screen, 1);
    layout->addWidget(after);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().loading);
    screen->model().setView(ScoreSheetModel::View::Table);
    ScoreTableView* table = screen->table();
    ScoreTableModel* rows = screen->tableModel();
    const int ca1 = rows->columnOf(Field::Ca1);
    const int ca2 = rows->columnOf(Field::Ca2);
    const int exam = rows->columnOf(Field::Exam);
    QCOMPARE(exam, ca2 + 2); // "Total CA" between them
    // The current cell is shown before any key.
    QCOMPARE(table->currentIndex(), rows->index(0, ca1));
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());

    // Typing lands in the current cell; Tab goes on over the editable cells only.
    const auto type = [](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    type("15");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(screen->model().state().rows[0].ca1, 15.0);
    QCOMPARE(table->currentIndex(), rows->index(0, ca2));
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(table->currentIndex(), rows->index(0, exam));
    type("48");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(table->currentIndex(), rows->index(1, exam)); // Enter: the same column, next student
    QCOMPARE(screen->model().state().rows[0].exam, 48.0);
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(table->currentIndex(), rows->index(2, ca1));
    QTest::keyClick(table, Qt::Key_Backtab);
    QCOMPARE(table->currentIndex(), rows->index(1, exam));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(table->currentIndex(), rows->index(2, exam));
    test::snap(window, "scoresheet-keyboard");

    // Ctrl+Tab leaves the table; so does Tab past the last editable cell and Shift+Tab before the first.
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!table->hasFocus());
    table->setFocus();
    table->setCurrentIndex(rows->index(rows->rowCount() - 1, exam));
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(!table->hasFocus());
    table->setFocus();
    table->setCurrentIndex(rows->index(0, ca1));
    QTest::keyClick(table, Qt::Key_Backtab);
    QVERIFY(!table->hasFocus());
}

void TestScoreSheet::screen() {
    ServiceProcess service;
    const std::unique_ptr<ServiceClient> client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    const subjects::Assignment sheet =
        sheetOf(service, service.login(service.account("director")), "Mathematics", "JSS 1 Gold");
    services.school().setNoOfCa(3);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new ScoreSheetScreen(services, sheet.id, &window);
    screen->resize(window.size());
    window.show();
    QTRY_VERIFY(!screen->model().state().loading);
    ScoreSheetModel& model = screen->model();
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Content);
    QCOMPARE(screen->shownCards().size(), 12);
    const ScoreCard* firstCard = screen->shownCards().first();
    QCOMPARE(firstCard->badge()->text(), QString("Grade F"));
    QCOMPARE(firstCard->lines(), (QStringList{"CA 1 0.0", "CA 2 0.0", "CA 3 0.0", "Exam 0.0"}));
    QCOMPARE(screen->averageLabel()->text(), model.figures().classAverage);
    QVERIFY(screen->averageLabel()->text().endsWith('%'));
    test::snap(window, "scoresheet-cards");

    // The dialog: the calculated total is rounded before it is graded.
    QTest::mouseClick(firstCard->editButton(), Qt::LeftButton);
    ScoreSheetDialogs* dialogs = screen->dialogs();
    QVERIFY(dialogs->scoreModal()->isOpen());
    QCOMPARE(dialogs->scoreModal()->title(), model.state().rows[0].name);
    model.setDialogText(Field::Ca1, "20");
    model.setDialogText(Field::Ca2, "20");
    model.setDialogText(Field::Ca3, "9.96");
    model.setDialogText(Field::Exam, "20");
    QCOMPARE(dialogs->calculatedTotal()->text(), QString("70.0 / 100"));
    QCOMPARE(dialogs->projectedGrade()->text(), QString("Grade A (A)"));
    test::snap(window, "scoresheet-dialog");
    QTest::mouseClick(dialogs->updateButton(), Qt::LeftButton);
    QVERIFY(dialogs->scoreModal()->isOpen()); // 9.96 is off the 0.5 step
    QVERIFY(!dialogs->scoreFormField(Field::Ca3)->problem().isEmpty());
    model.setDialogText(Field::Ca3, "9.5");
    QTest::mouseClick(dialogs->updateButton(), Qt::LeftButton);
    QVERIFY(!dialogs->scoreModal()->isOpen());
    QCOMPARE(model.state().rows[0].ca3, 9.5);
    QCOMPARE(firstCard->totalLabel()->text(), QString("69.5 / 100"));
    QCOMPARE(firstCard->badge()->text(), QString("Grade B"));

    // The table: clearing a cell sets that score to 0 at once.
    QTest::mouseClick(screen->tableButton(), Qt::LeftButton);
    QTableView* table = screen->table();
    QVERIFY(table->isVisible());
    ScoreTableModel* rows = screen->tableModel();
    QCOMPARE(rows->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QString("CA 3 (20)"));
    const QModelIndex cell = rows->index(0, rows->columnOf(Field::Exam));
    table->setCurrentIndex(cell);
    const double examBefore = model.state().rows[0].exam;
    table->edit(cell);
    auto* editor = table->findChild<ScoreField*>();
    QVERIFY(editor);
    editor->edit()->selectAll();
    QTest::keyClick(editor->edit(), Qt::Key_Backspace);
    QCOMPARE(model.state().rows[0].exam, 0.0);
    QCOMPARE(rows->index(0, rows->columnOf(Field::Exam) + 1).data().toString(), QString("49.5"));
    QCOMPARE(editor->edit()->text(), QString()); // left empty while typing
    QTest::keyClicks(editor->edit(), "75");
    // Beyond the limit: refused at the cell with the limit named; the cell goes back to what it held when
    // the typing began, never to the 7 typed on the way to 75.
    QCOMPARE(model.state().rows[0].exam, examBefore);
    QCOMPARE(scoresheet::readNumber(editor->edit()->text()), examBefore);
    QVERIFY(screen->entryProblemLabel()->isVisible());
    QCOMPARE(screen->entryProblemLabel()->text(), QString("The exam is out of 60."));
    editor->edit()->selectAll();
    QTest::keyClicks(editor->edit(), "7,5");
    QCOMPARE(model.state().rows[0].exam, 7.5);
    QVERIFY(!screen->entryProblemLabel()->isVisible());
    test::snap(window, "scoresheet-table");

    // A search that keeps nobody: the table is empty, the figures still describe the sheet.
    const QString average = screen->averageLabel()->text();
    model.setSearch("nobody by this name");
    QCOMPARE(rows->rowCount(), 0);
    model.setView(ScoreSheetModel::View::Cards);
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Empty);
    QCOMPARE(screen->frame()->emptyState()->title(), QString("No students enrolled in this class yet."));
    QCOMPARE(screen->averageLabel()->text(), average);
    model.setSearch({});

    // The school keeps two assessments from now on: the third column goes at once.
    model.setView(ScoreSheetModel::View::Table);
    services.school().setNoOfCa(2);
    QCOMPARE(rows->columnCount(), 8);
    QCOMPARE(rows->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Total CA"));
    services.school().setNoOfCa(3);

    // The import dialog, and a file that is no workbook: a message, and nothing changes.
    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    QVERIFY(dialogs->importModal()->isOpen());
    QCOMPARE(
        dialogs->importText()->text(),
        QString(
            "Upload an Excel file exported from this score sheet (matching reg numbers). Expected columns: "
            "Reg No, 1st CA Test, 2nd CA Test, 3rd CA Test, Exam."));
    test::snap(window, "scoresheet-import");
    QTemporaryDir dir;
    QFile junk(dir.filePath("scores.xlsx"));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a workbook") > 0);
    junk.close();
    const QList<Row> before = model.state().rows;
    QVERIFY(!model.importFile(junk.fileName()));
    QVERIFY(dialogs->alert()->isOpen());
    QCOMPARE(model.state().importAlert,
             QString("Failed to parse Excel file. Please use the exported score sheet template."));
    QCOMPARE(model.state().rows, before);
    model.dismissImportAlert();
    model.closeImport();

    // Saved for four seconds.
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(screen->saveButton()->text(), QString("Saved!"));
    QTRY_COMPARE_WITH_TIMEOUT(screen->saveButton()->text(), QString("Save Sheet"), 8000);
}

void TestScoreSheet::screenClosedWhileLoading() {
    test::CoreHarness h;
    h.signIn();
    // The answer is held back, so the load is still waiting when the screen goes away. Its empty
    // data does not matter, since the case is about a reply whose screen no longer exists.
    h.transport().setAnswer("GET", "/result/get-assignment",
                            test::ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}).held());
    test::closeWhileHeld(h.transport(), new ScoreSheetScreen(h.services(), "sc-1"), 1);
}

// Supplies main with a QApplication, which initTestCase needs through qApp and the widgets need to
// exist at all. The moc include must follow because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestScoreSheet)
#include "test_scoresheet.moc"
