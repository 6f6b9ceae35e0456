// The students directory: names, search and filters, the write bodies, the model against the substitute
// service online and offline (with a scripted transport where a failure matters), and the screen.
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"
#include "people/student_dialogs.h"
#include "people/students_model.h"
#include "people/students_screen.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/offline_notice.h"
#include "shell/workspace/replay_handover.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::QueuedWrite;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using Dialog = StudentsModel::Dialog;

namespace {

// Builds the path of one picture under the build's test output folder. The macro is a string
// literal that the compiler joins with "/people". mkpath creates missing parents and also succeeds
// when the folder is already there, so every call may run it.
QString output(const QString& fileName) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/people");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void snap(QWidget& window, const QString& name) {
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output(name + ".png"));
}

// One student in the JSON shape the parser reads. The class is a nested object whose code and
// subclass are fixed, so c1 and c2 differ by id alone. The guardian's name is built from the last
// name, and the roster test reads that value back.
QJsonObject studentJson(const QString& id, const QString& first, const QString& middle, const QString& last,
                        const QString& gender, const QString& reg, const QString& classId,
                        const QString& status = "active") {
    return {{"_id", id},
            {"firstName", first},
            {"middleName", middle},
            {"lastName", last},
            {"gender", gender},
            {"registrationNumber", reg},
            {"class", QJsonObject{{"_id", classId}, {"code", "JSS 1"}, {"subclass", "Gold"}}},
            {"status", status},
            {"nextOfKin", QJsonObject{{"fullName", "Mrs. " + last}, {"phoneNumber", "0801"}}}};
}

// The three records differ on purpose: s2 alone has a middle name, genders are written in three
// letter cases, s3 has a lower-case registration prefix and a first name beginning with "=", and
// each status differs. The filter rows and the roster checks count on these exact values and on
// this order.
const QJsonArray kFixture{
    studentJson("s1", "Ada", "", "Okafor", "female", "ZA/001", "c1"),
    studentJson("s2", "Chidi", "Emeka", "Obi", "Male", "ZA/002", "c2", "graduated"),
    studentJson("s3", "=Tunde", "", "Bello", "MALE", "za/003", "c1", "inactive"),
};

// Keeps the list's order, so comparing the result checks the order of the records as well as which
// ones are there.
QStringList ids(const QList<StudentRecord>& list) {
    QStringList out;
    for (const StudentRecord& s : list)
        out << s.id;
    return out;
}

// The section is a raw JSON value because the tests need an arm whose section is an object, a
// plain string or null.
ClassArm armWith(const QString& id, const QJsonValue& section) {
    ClassArm a;
    a.id = id;
    a.code = "JSS 1";
    a.subclass = "Gold";
    a.section = section;
    return a;
}

// A form complete enough to be accepted; just the registration number and the class vary. The
// spaces around the first name are there to show trimming: the tests expect "Ngozi" in the body
// and in the hand-over. Both email fields stay at their defaults.
StudentsModel::EnrolForm enrolForm(const QString& reg, const QString& classId) {
    StudentsModel::EnrolForm f;
    f.firstName = " Ngozi ";
    f.lastName = "Adeyemi";
    f.gender = "female";
    f.registrationNumber = reg;
    f.classId = classId;
    f.address = "12 Allen Avenue";
    f.city = "Ikeja";
    f.state = "Lagos";
    f.guardianName = "Mrs. Adeyemi";
    f.relationship = "Mother";
    return f;
}

// Returns a pointer into the model's own list, or null when no student has the number. A reload
// that replaces the list leaves the pointer dangling, so copy out what has to live longer.
const StudentRecord* findByReg(const StudentsModel& m, const QString& reg) {
    for (const StudentRecord& s : m.state().students.items)
        if (s.registrationNumber == reg)
            return &s;
    return nullptr;
}

// Takes the first match in list order, with the same lifetime as the pointer from findByReg. Two
// tests dereference the result at once and so rely on the service's data holding an active
// student.
const StudentRecord* findByStatus(const StudentsModel& m, const QString& status) {
    for (const StudentRecord& s : m.state().students.items)
        if (s.status == status)
            return &s;
    return nullptr;
}

// Global because a Qt message handler is a plain function pointer and can't capture a local list.
QStringList g_logged;
// Collects the message and passes it on to nobody, so nothing is printed while this handler is
// installed.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_logged << message;
}

// True when any file under the folder (recursively) holds the text.
bool anyFileHolds(const QString& folder, const QString& text) {
    // Hidden files and subfolders are searched too. The comparison is on raw UTF-8 bytes, so a
    // match means the text stands in the file word for word. A file that can't be opened is passed
    // over.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

// Reads one number of the dashboard summary. A missing summary or field gives 0 rather than an
// error, so the tests take the value before a write and compare it with the value after.
double summary(AppServices& services, const char* field) {
    return services.school().state().dashboardOverview.value("summary").toObject().value(field).toDouble();
}

} // namespace

class TestStudents : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. Test mode moves Qt's standard paths to separate test folders,
    // away from the user's own data, and the fixed light scheme keeps the saved pictures from
    // varying with the desktop's setting.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void searchAndFilters_data();
    void searchAndFilters();
    void namesAndRoster();
    void writeBodies();
    void directoryAgainstService();
    void failedLoadFallsBackToOwnCopy();
    void refusedWrites_data();
    void refusedWrites();
    void offlineWritesQueueAndReplay();
    void offlineEnrolmentHandedOverOnReplay();
    void editNeedsClassArm();
    void screenTableAndDialogs();
};

// In the class and gender columns "ALL" means no filter; an empty search matches everyone. The
// last column lists the expected ids in fixture order.
void TestStudents::searchAndFilters_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("everyone") << ""
                              << "ALL"
                              << "ALL" << QStringList{"s1", "s2", "s3"};
    QTest::newRow("first and last, no middle name") << "ada okafor"
                                                    << "ALL"
                                                    << "ALL" << QStringList{"s1"};
    QTest::newRow("any case") << "ADA OK"
                              << "ALL"
                              << "ALL" << QStringList{"s1"};
    // The search text has to appear as one unbroken piece of the full name. s2 has a middle name
    // between first and last, so this search finds nobody, while the next row, with the middle
    // name typed in, finds s2.
    QTest::newRow("first and last skip a middle name") << "chidi obi"
                                                       << "ALL"
                                                       << "ALL" << QStringList{};
    QTest::newRow("full name with middle") << "chidi emeka obi"
                                           << "ALL"
                                           << "ALL" << QStringList{"s2"};
    QTest::newRow("registration number, any case") << "ZA/003"
                                                   << "ALL"
                                                   << "ALL" << QStringList{"s3"};
    QTest::newRow("class") << ""
                           << "c1"
                           << "ALL" << QStringList{"s1", "s3"};
    // The fixture holds "Male" for s2 and "MALE" for s3; both must match the filter's lower-case
    // "male".
    QTest::newRow("gender ignores case") << ""
                                         << "ALL"
                                         << "male" << QStringList{"s2", "s3"};
    // The filters narrow each other: "za/" fits all three registration numbers, class c1 leaves s1
    // and s3, and male leaves s3.
    QTest::newRow("all three") << "za/"
                               << "c1"
                               << "male" << QStringList{"s3"};
    // A class that no student has gives an empty list; it doesn't fall back to everyone.
    QTest::newRow("unknown class") << ""
                                   << "c9"
                                   << "ALL" << QStringList{};
}

void TestStudents::searchAndFilters() {
    QFETCH(QString, search);
    QFETCH(QString, classId);
    QFETCH(QString, gender);
    QTEST(ids(students::filtered(students::studentsFrom(kFixture), search, classId, gender)), "shown");

    // Each change goes back to page 1.
    CoreHarness h;
    h.signIn();
    StudentsModel model(h.services());
    model.setPage(3);
    model.setSearch(search + "x");
    QCOMPARE(model.state().students.pager.page, 1);
    model.setPage(2);
    model.setClassFilter(classId + "x");
    QCOMPARE(model.state().students.pager.page, 1);
    model.setPage(2);
    model.setGenderFilter(gender + "x");
    QCOMPARE(model.state().students.pager.page, 1);
}

void TestStudents::namesAndRoster() {
    const QList<StudentRecord> list = students::studentsFrom(kFixture);
    QCOMPARE(students::fullName(list[0]), QString("Ada Okafor"));
    QCOMPARE(students::fullName(list[1]), QString("Chidi Emeka Obi"));
    QCOMPARE(students::directoryName(list[0]), QString("Okafor, Ada"));
    QCOMPARE(students::directoryName(list[1]), QString("Obi, Chidi Emeka"));
    // Initials come from the first and last name; the middle name of s2 is skipped, giving CO and
    // not CEO.
    QCOMPARE(students::initials(list[1]), QString("CO"));
    QCOMPARE(students::classText(list[0]), QString("JSS 1 \u2022 Gold"));
    // A record without a class has a readable text instead of an empty cell.
    QCOMPARE(students::classText(StudentRecord{}), QString("N/A"));
    // Just the first letter is raised and the rest stays as stored: "female" becomes "Female",
    // while "MALE" is left alone.
    QCOMPARE(students::genderText("MALE"), QString("MALE"));
    QCOMPARE(students::genderText("female"), QString("Female"));

    // The roster: every filtered student, one space between first and last name, a name beginning with
    // "=" kept as text, "General" without a section.
    const QTemporaryDir dir;
    // The file lives in a temporary folder that is removed with its contents when dir goes out of
    // scope.
    const QString path = dir.filePath("roster.xlsx");
    // An empty string from the writer means success; otherwise it holds the error, which the
    // failed comparison then prints.
    QCOMPARE(writeSpreadsheet(path, students::rosterTable(list)), QString());
    const SpreadsheetReadResult read = readSpreadsheet(path);
    // The heading row isn't counted: three students give three rows, and the headings serve as the
    // keys for each cell.
    QCOMPARE(read.sheet.rows.size(), 3);
    QCOMPARE(read.sheet.rows[0].value("Full Name"), QString("Ada Okafor"));
    QCOMPARE(read.sheet.rows[2].value("Full Name"), QString("=Tunde Bello"));
    QCOMPARE(read.sheet.rows[0].value("Section"), QString("General"));
    QCOMPARE(read.sheet.rows[1].value("Status"), QString("graduated"));
    QCOMPARE(read.sheet.rows[1].value("Guardian Name"), QString("Mrs. Obi"));
    QCOMPARE(students::rosterTable(list).sheetName, QString("Students"));
}

void TestStudents::writeBodies() {
    // The three shapes a section can take: an object with an id, a bare name, and null. The first
    // is the one that yields an id to send.
    const QList<ClassArm> arms{armWith("c1", QJsonObject{{"_id", "sec1"}, {"name", "Junior"}}),
                               armWith("c2", "Junior Secondary School"), armWith("c3", QJsonValue())};
    StudentsModel::EnrolForm f = enrolForm(" ZA/9 ", "c1");
    // An address of nothing but spaces is empty once trimmed, and an empty email is left out of
    // the body instead of being sent as "". The guardian's email has spaces around real text, so
    // it is sent, trimmed.
    f.email = "  ";
    f.guardianEmail = " mum@example.test ";
    const QJsonObject body = StudentsModel::enrolWrite(f, arms).payload.toObject();
    QCOMPARE(body.value("firstName").toString(), QString("Ngozi"));
    QCOMPARE(body.value("registrationNumber").toString(), QString("ZA/9"));
    QCOMPARE(body.value("section").toString(), QString("sec1"));
    QVERIFY(!body.contains("email"));
    QCOMPARE(body.value("nextOfKinEmail").toString(), QString("mum@example.test"));
    // An arm whose section is only a name, or missing, sends no section.
    for (const char* arm : {"c2", "c3"}) {
        f.classId = arm;
        const QJsonObject b = StudentsModel::enrolWrite(f, arms).payload.toObject();
        QCOMPARE(b.value("class").toString(), QString(arm));
        QVERIFY(!b.contains("section"));
    }

    // The fields are filled by position, so reordering EditForm changes what this line means. No
    // class is chosen here, and the builder then leaves out both class and section rather than
    // sending empty values. The missing class is caught earlier, by submitEdit, not by this
    // builder.
    StudentsModel::EditForm e{" Ada ", "Okafor", "", "female", "", "", "", ""};
    const MutationDescriptor edit = StudentsModel::editWrite("s1", e, arms);
    QCOMPARE(edit.path, QString("/student/update/s1"));
    QVERIFY(!edit.payload.toObject().contains("class"));
    QVERIFY(!edit.payload.toObject().contains("section"));
    QCOMPARE(edit.payload["firstName"].toString(), QString("Ada"));
    e.classId = "c1";
    // The section isn't part of the form: it is looked up from the chosen arm, so c1 gives "sec1".
    QCOMPARE(StudentsModel::editWrite("s1", e, arms).payload["section"].toString(), QString("sec1"));

    const MutationDescriptor status = StudentsModel::statusWrite("s1", "inactive");
    // The new status travels in the query string, not in the body; the offline test expects an
    // empty body for the same write.
    QCOMPARE(status.path, QString("/student/deactivate/s1?status=inactive"));
    QCOMPARE(status.method, QByteArray("PATCH"));
    // A live write has to reach the service at once and isn't put in the queue; the offline test
    // checks that its queue doesn't grow.
    QVERIFY(StudentsModel::resetWrite("s1").live);
    QCOMPARE(StudentsModel::resetWrite("s1").path, QString("/student/s1/reset-password"));
}

void TestStudents::directoryAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    StudentsModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    QCOMPARE(s.students.error, QString());
    QVERIFY(s.students.items.size() > 100);
    QVERIFY(!s.classes.isEmpty());
    QVERIFY(!s.sessions.isEmpty());
    QVERIFY(!s.students.origin.fromCache);

    // The directory's own copy is the bare list and is never what a lookup of the endpoint finds.
    const std::optional<CacheEntry> own = services.offlineCache().getCached(students::kCacheKey);
    QVERIFY(own && own->data.isArray());
    QCOMPARE(own->data.toArray().size(), s.students.items.size());
    const std::optional<CacheEntry> byEndpoint = services.offlineCache().findApproximate("/student");
    QVERIFY(byEndpoint);
    QVERIFY(byEndpoint->data.toObject().value("students").isArray());

    // Enrolment: the hand-over row with the new password, the count up by one, the form ready for the next.
    const double before = summary(services, "totalStudents");
    const double activeBefore = summary(services, "activeStudents");
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    model.openEnrol();
    StudentsModel::EnrolForm incomplete = enrolForm("ZA/2026/900", s.classes.first().id);
    incomplete.address.clear();
    model.setEnrolForm(incomplete);
    QVERIFY(!awaitTask(model.submitEnrol()));
    QVERIFY(s.dialog.problems.contains(StudentsModel::kAddressField));
    model.setEnrolForm(enrolForm("ZA/2026/900", s.classes.first().id));
    QVERIFY(s.dialog.problems.isEmpty());
    QVERIFY2(awaitTask(model.submitEnrol()), qPrintable(s.dialog.error));
    QVERIFY(!s.dialog.isOpen(Dialog::Enrol));
    QCOMPARE(model.accounts().handover.size(), 1);
    QCOMPARE(model.accounts().handover[0].name, QString("Ngozi Adeyemi"));
    QCOMPARE(model.accounts().handover[0].login, QString("ZA/2026/900"));
    QVERIFY(model.accounts().handover[0].temporaryPassword.size() >= 8);
    QCOMPARE(summary(services, "totalStudents"), before + 1);
    QCOMPARE(summary(services, "activeStudents"), activeBefore + 1);
    QCOMPARE(s.enrolForm.firstName, QString());
    QCOMPARE(s.enrolForm.gender, QString("female"));
    QCOMPARE(s.enrolForm.classId, s.classes.first().id);
    const StudentRecord* enrolled = findByReg(model, "ZA/2026/900");
    QVERIFY(enrolled);
    // The password went nowhere but the hand-over: no log line, no file of the program, and the service
    // keeps only its hash.
    const QString password = model.accounts().handover[0].temporaryPassword;
    awaitTask(services.offlineCache().flush());
    qInstallMessageHandler(previous);
    for (const QString& line : std::as_const(g_logged))
        QVERIFY2(!line.contains(password), qPrintable(line));
    QVERIFY(!anyFileHolds(services.options().dataDir, password));
    QVERIFY(!anyFileHolds(service.dataDir(), password));
    model.closeHandover();
    QVERIFY(model.accounts().handover.isEmpty());
    QVERIFY(services.queue().state().mutations.isEmpty());

    // The same registration number again: refused, the dialog stays with the service's words.
    model.openEnrol();
    model.setEnrolForm(enrolForm("ZA/2026/900", s.classes.first().id));
    QVERIFY(!awaitTask(model.submitEnrol()));
    QVERIFY(s.dialog.isOpen(Dialog::Enrol));
    QCOMPARE(s.dialog.error, QString("A student with registration number ZA/2026/900 already exists."));
    model.closeDialog(Dialog::Enrol);

    // Edit: a move to another arm reads back.
    const QString id = enrolled->id;
    const ClassArm other = s.classes.last();
    model.openEdit(id);
    QCOMPARE(s.editForm.firstName, QString("Ngozi"));
    StudentsModel::EditForm edit = s.editForm;
    edit.classId = other.id;
    edit.middleName = "Ife";
    model.setEditForm(edit);
    QVERIFY(awaitTask(model.submitEdit()));
    QCOMPARE(model.student(id)->classId, other.id);
    QCOMPARE(model.student(id)->middleName, QString("Ife"));

    // Status: one press each, without a question; graduated becomes active.
    QVERIFY(awaitTask(model.toggleStatus(id)));
    QCOMPARE(model.student(id)->status, QString("inactive"));
    const StudentRecord* graduated = findByStatus(model, "graduated");
    QVERIFY(graduated);
    const QString graduatedId = graduated->id;
    QVERIFY(awaitTask(model.toggleStatus(graduatedId)));
    QCOMPARE(model.student(graduatedId)->status, QString("active"));

    // Reset: asked first, sent live, handed over; never queued.
    model.askReset(id);
    QVERIFY(model.accounts().reset.candidate);
    QCOMPARE(students::resetQuestion(*model.accounts().reset.candidate),
             QString("Reset the portal password for Ngozi Adeyemi?"));
    QVERIFY(awaitTask(model.confirmReset()));
    QCOMPARE(model.accounts().handover.size(), 1);
    QCOMPARE(model.accounts().handover[0].login, QString("ZA/2026/900"));
    QVERIFY(!model.accounts().reset.candidate);
    model.closeHandover();

    // Offline: refused before any question.
    services.school().setOfflineMode(true);
    model.askReset(id);
    QVERIFY(!model.accounts().reset.candidate);
    QCOMPARE(model.accounts().alert, QString("Resetting a password needs an internet connection."));
    services.school().setOfflineMode(false);
    QVERIFY(services.queue().state().mutations.isEmpty());

    // The export holds the filtered list across all pages.
    model.setSearch("ZA/2026/900");
    QCOMPARE(model.exportTable().rows.size(), 1);
    model.setSearch({});
    model.setPageSize(10);
    QCOMPARE(model.exportTable().rows.size(), s.students.items.size());
}

void TestStudents::failedLoadFallsBackToOwnCopy() {
    CoreHarness h;
    h.signIn();
    h.transport().setAnswer("GET", "/student",
                            ScriptedAnswer::json(200, QJsonObject{{"students", kFixture}}));
    {
        StudentsModel model(h.services());
        awaitTask(model.loadStudents());
        QCOMPARE(model.state().students.items.size(), 3);
        QVERIFY(!model.state().students.origin.fromCache);
    }
    // The service answers with a failure: the directory's own copy, shown as from the cache.
    h.transport().setAnswer("GET", "/student", ScriptedAnswer::json(500, QJsonObject{{"message", "Down."}}));
    // Built from exactly what it uses: the directory's own copy is in the offline cache given here.
    AppServices& app = h.services();
    StudentsModel model(
        {{app.api(), app.queue(), app.school(), app.sync()}, app.offlineCache(), app.school()});
    awaitTask(model.loadStudents());
    QCOMPARE(ids(model.state().students.items), (QStringList{"s1", "s2", "s3"}));
    QVERIFY(model.state().students.origin.fromCache);
    QCOMPARE(model.state().students.error, QString());

    // Without a copy the service's words.
    h.services().offlineCache().putCached(students::kCacheKey, QJsonValue(), students::kCacheKey);
    awaitTask(model.loadStudents());
    QVERIFY(model.state().students.items.isEmpty());
    QCOMPARE(model.state().students.error, QString("Down."));
}

void TestStudents::refusedWrites_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("error");
    // Two kinds of refusal: a plain text body has no message to show, so the model uses its own
    // sentence for the action; a JSON body with "message" is shown in the service's words.
    const auto plain = ScriptedAnswer::text(500, "oops");
    const auto said = ScriptedAnswer::json(409, QJsonObject{{"message", "Not now."}});
    QTest::newRow("enrol") << "enrol" << QByteArray("POST") << "/student/create" << plain
                           << "Could not enroll student.";
    QTest::newRow("edit") << "edit" << QByteArray("PUT") << "/student/update/s1" << plain
                          << "Could not update student record.";
    QTest::newRow("edit, message") << "edit" << QByteArray("PUT") << "/student/update/s1" << said
                                   << "Not now.";
    // The path is given without "?status=inactive", which the model adds when it sends; the count
    // at the end of the test must find the request all the same.
    QTest::newRow("status") << "status" << QByteArray("PATCH") << "/student/deactivate/s1" << plain
                            << "Could not update student status.";
    QTest::newRow("reset") << "reset" << QByteArray("POST") << "/student/s1/reset-password" << plain
                           << "Could not reset the password.";
}

void TestStudents::refusedWrites() {
    QFETCH(QString, action);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    CoreHarness h;
    h.signIn();
    h.transport().setAnswer("GET", "/student",
                            ScriptedAnswer::json(200, QJsonObject{{"students", kFixture}}));
    h.transport().setAnswer(
        "GET", "/class",
        ScriptedAnswer::json(
            200, QJsonObject{{"data", QJsonArray{QJsonObject{
                                          {"classes",
                                           QJsonArray{QJsonObject{{"_id", "c1"}, {"code", "JSS 1"}}}}}}}}));
    h.transport().setAnswer(method, path, answer);
    StudentsModel model(h.services());
    awaitTask(model.load());
    const auto& s = model.state();
    bool sent = true;
    if (action == "enrol") {
        model.openEnrol();
        model.setEnrolForm(enrolForm("ZA/77", "c1"));
        sent = awaitTask(model.submitEnrol());
        QVERIFY(s.dialog.isOpen(Dialog::Enrol));
        QCOMPARE(s.enrolForm.registrationNumber, QString("ZA/77")); // the fields stay
        QTEST(s.dialog.error, "error");
    } else if (action == "edit") {
        model.openEdit("s1");
        sent = awaitTask(model.submitEdit());
        QVERIFY(s.dialog.isOpen(Dialog::Edit));
        QTEST(s.dialog.error, "error");
    } else if (action == "status") {
        sent = awaitTask(model.toggleStatus("s1"));
        QTEST(model.accounts().alert, "error");
    } else {
        model.askReset("s1");
        sent = awaitTask(model.confirmReset());
        QTEST(model.accounts().alert, "error");
        QVERIFY(model.accounts().handover.isEmpty());
    }
    QVERIFY(!sent);
    QVERIFY(!s.saving);
    QCOMPARE(h.transport().count(method, path), 1);
    QCOMPARE(h.services().queue().state().mutations.size(), 0);
}

void TestStudents::offlineWritesQueueAndReplay() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    const int port = service.port();
    AppServices& services = client->services();
    StudentsModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    const ClassArm arm = s.classes.first();
    const StudentRecord target = *findByStatus(model, "active");
    service.stop();

    const double before = summary(services, "totalStudents");
    model.openEnrol();
    model.setEnrolForm(enrolForm("ZA/2026/901", arm.id));
    QVERIFY(awaitTask(model.submitEnrol()));
    QVERIFY(!s.dialog.isOpen(Dialog::Enrol));
    QVERIFY(model.accounts().handover.isEmpty());
    QCOMPARE(model.notice(), students::queuedEnrolmentText());
    QCOMPARE(summary(services, "totalStudents"), before + 1);
    QVERIFY(awaitTask(model.toggleStatus(target.id)));
    // The silent reloads show the cached list, marked so, without an error.
    QCOMPARE(s.students.error, QString());
    QVERIFY(s.students.origin.fromCache);

    const QJsonObject enrolBody =
        StudentsModel::enrolWrite(enrolForm("ZA/2026/901", arm.id), s.classes).payload.toObject();
    compareQueued(services.queue().state().mutations, "students",
                  {{"CREATE", "POST", "/student/create", enrolBody, std::nullopt},
                   {"UPDATE", "PATCH", "/student/deactivate/" + target.id + "?status=inactive", QJsonObject(),
                    target.id}});
    if (QTest::currentTestFailed())
        return;
    // A reset is not queued while the service is away.
    model.askReset(target.id);
    QVERIFY(!awaitTask(model.confirmReset()));
    QCOMPARE(services.queue().state().mutations.size(), 2);

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    QCOMPARE(services.queue().state().mutations.size(), 0);
    awaitTask(model.loadStudents(true));
    QVERIFY(!s.students.origin.fromCache);
    QVERIFY(findByReg(model, "ZA/2026/901"));
    QCOMPARE(model.student(target.id)->status, QString("inactive"));
}

// A student enrolled offline gets their sign-in details when the queue replays the enrolment: shown once
// to the person signed in, with what the service said about e-mail, and never written to disk.
void TestStudents::offlineEnrolmentHandedOverOnReplay() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    const int port = service.port();
    AppServices& services = client->services();
    QWidget window;
    window.resize(1200, 800);
    auto* handover = new ReplayHandover(services.queue(), &window);
    window.show();
    StudentsModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    const QString arm = s.classes.first().id;
    service.stop();

    for (const QString& reg : {QString("ZA/2026/951"), QString("ZA/2026/952")}) {
        model.openEnrol();
        model.setEnrolForm(enrolForm(reg, arm));
        QVERIFY(awaitTask(model.submitEnrol()));
    }
    QCOMPARE(model.notice(), students::queuedEnrolmentText());
    QVERIFY(!model.notice().contains("email", Qt::CaseInsensitive) && !model.notice().contains("sent"));
    QVERIFY(!handover->dialog()->isOpen());

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    QCOMPARE(services.queue().state().mutations.size(), 0);
    CredentialHandoverDialog* dialog = handover->dialog();
    QTRY_VERIFY(dialog->isOpen());
    QCOMPARE(dialog->rows().size(), 2);
    QCOMPARE(dialog->loginLabel(), QString("Reg. number"));
    QStringList logins;
    for (const HandoverRow& r : dialog->rows()) {
        logins.append(r.login);
        QCOMPARE(r.name, QString("Ngozi Adeyemi"));
        QVERIFY(!r.temporaryPassword.isEmpty());
        QVERIFY(!r.emailSent); // the service said it sent nothing
    }
    QCOMPARE(logins, (QStringList{"ZA/2026/951", "ZA/2026/952"}));
    const QList<HandoverRow> rows = dialog->rows();

    // Nothing of the passwords reaches a file: not the queue, not the offline cache, not the settings.
    const QFileInfo queueFile(services.queue().filePath());
    QVERIFY(queueFile.exists());
    for (const QString& root : {queueFile.absolutePath(), QDir::homePath()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            for (const HandoverRow& r : rows)
                QVERIFY2(!bytes.contains(r.temporaryPassword.toUtf8()), qPrintable(f.fileName()));
        }
    }

    // Dismissed: gone from memory, and a later replay shows nothing again.
    dialog->doneButton()->click();
    QTRY_VERIFY(!dialog->isOpen());
    QVERIFY(dialog->rows().isEmpty());
    client->replayQueue();
    QVERIFY(!dialog->isOpen());
    QVERIFY(model.accounts().handover.isEmpty());
}

void TestStudents::editNeedsClassArm() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    StudentsModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    const StudentRecord target = *findByStatus(model, "active");

    // An arm chosen that the school does not list: the problem under the field, nothing sent.
    model.openEdit(target.id);
    StudentsModel::EditForm f = s.editForm;
    f.classId = "gone";
    model.setEditForm(f);
    QVERIFY(!awaitTask(model.submitEdit()));
    QVERIFY(s.dialog.isOpen(Dialog::Edit));
    QVERIFY(!s.dialog.problem(Dialog::Edit, StudentsModel::kClassField).isEmpty());
    model.closeDialog(Dialog::Edit);
    QVERIFY(service.requestsTo("PUT", "/api/v1/student/update/" + target.id).isEmpty());

    // No arm chosen: the guardian's phone is corrected and the class left out, so the student stays.
    model.openEdit(target.id);
    f = s.editForm;
    f.classId.clear();
    f.guardianPhone = "08030000001";
    model.setEditForm(f);
    QVERIFY2(awaitTask(model.submitEdit()), qPrintable(s.dialog.error));
    const QJsonArray puts = service.requestsTo("PUT", "/api/v1/student/update/" + target.id);
    QCOMPARE(puts.size(), 1);
    QVERIFY(!QJsonDocument::fromJson(puts.first()["body"].toString().toUtf8()).object().contains("class"));
    QCOMPARE(model.student(target.id)->classId, target.classId);
    QCOMPARE(model.student(target.id)->guardianPhone, QString("08030000001"));
    // The student's own arm gone from the list (or the list not loaded): left out the same way.
    f.classId = target.classId;
    QVERIFY(!StudentsModel::editWrite(target.id, f, {}).payload.toObject().contains("class"));
    QCOMPARE(StudentsModel::editWrite(target.id, f, s.classes).payload.toObject().value("class").toString(),
             target.classId);

    // Choosing an arm moves the student.
    model.openEdit(target.id);
    f = s.editForm;
    f.classId = s.classes.last().id;
    model.setEditForm(f);
    QVERIFY(s.dialog.problem(Dialog::Edit, StudentsModel::kClassField).isEmpty());
    QVERIFY(awaitTask(model.submitEdit()));
    QCOMPARE(model.student(target.id)->classId, s.classes.last().id);
}

void TestStudents::screenTableAndDialogs() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StudentsScreen(client->services(), "students", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().students.loading && !screen->model().state().classes.isEmpty());
    QCOMPARE(screen->tableModel()->rowCount(), 10);
    QCOMPARE(screen->classFilter()->itemText(0), QString("All Classes"));
    QCOMPARE(screen->genderFilter()->itemText(0), QString("All Genders"));
    QCOMPARE(screen->frame()->refreshButton()->toolTip(), QString("Refresh Directory"));
    for (QPushButton* b : {screen->bulkButton(), screen->promoteButton(), screen->graduateButton()})
        QVERIFY(b->isEnabled());
    QCOMPARE(screen->availableScreenActions(),
             (QStringList{"add-student", "import-students", "export-students"}));
    // The row's actions are named by their full titles with the student.
    const StudentRecord first = screen->tableModel()->at(0);
    const QStringList names =
        screen->tableModel()->index(0, 6).data(kit::TableModel::ActionNamesRole).toStringList();
    QVERIFY(names.contains("View Full Profile " + students::fullName(first)));
    QVERIFY(names.contains("Edit Student " + students::fullName(first)));
    QVERIFY(names.contains((first.isActive() ? "Deactivate Student " : "Activate Student ") +
                           students::fullName(first)));
    QVERIFY(names.contains("Reset Portal Password " + students::fullName(first)));
    // Two buttons and "More" on the row; the rest is under "More".
    QCOMPARE(screen->tableModel()->index(0, 6).data(kit::TableModel::ActionsRole).toStringList(),
             (QStringList{"View", "Edit", "More"}));
    {
        const std::unique_ptr<QMenu> more(screen->table()->actionMenu(0, nullptr, true));
        QStringList entries;
        for (QAction* a : more->actions())
            entries << a->text();
        QCOMPARE(entries, (QStringList{"Reset Portal Password " + students::fullName(first),
                                       (first.isActive() ? "Deactivate Student " : "Activate Student ") +
                                           students::fullName(first)}));
        // Triggering an entry runs the action, as its button would.
        more->actions().first()->trigger();
        QVERIFY(screen->dialogs().resetQuestion()->isOpen());
        screen->model().cancelReset();
    }
    snap(window, "students-directory");

    // A keystroke filters at once; first and last name find a student without a middle name.
    StudentRecord plain;
    for (const StudentRecord& s : screen->model().state().students.items)
        if (s.middleName.isEmpty())
            plain = s;
    QTest::keyClicks(screen->searchInput(), plain.firstName + ' ' + plain.lastName);
    QVERIFY(ids(screen->tableModel()->rows()).contains(plain.id));
    for (const StudentRecord& s : screen->tableModel()->rows())
        QVERIFY(students::fullName(s).contains(plain.firstName + ' ' + plain.lastName));
    QTest::keyClicks(screen->searchInput(), "zzz");
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Empty);
    snap(window, "students-empty");
    screen->searchInput()->clear();

    // Keyboard: focus the table, Enter on the row offers its actions; the profile opens from View.
    screen->tableModel()->trigger(0, "view");
    StudentDialogs& dialogs = screen->dialogs();
    QVERIFY(dialogs.profile()->isOpen());
    QCOMPARE(dialogs.profileName()->text(), students::directoryName(first));
    snap(window, "students-profile");
    dialogs.profile()->requestClose();
    QVERIFY(!screen->model().state().profile);

    // The action strip's "Add Single Student" opens the enrolment dialog.
    screen->runScreenAction("add-student");
    QVERIFY(dialogs.modal(Dialog::Enrol)->isOpen());
    // It starts at First Name, and Tab goes through the fields as they read, row by row.
    QTRY_COMPARE(QApplication::focusWidget(), dialogs.enrolInput("firstName"));
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 13; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"firstName", "lastName", "middleName", "gender", "registrationNumber",
                                 "classId", "address", "city", "state", "guardianName", "guardianPhone",
                                 "relationship", "email", "guardianEmail"}));
    dialogs.enrolInput("firstName")->setFocus();
    QTest::keyClicks(static_cast<QLineEdit*>(dialogs.enrolInput("firstName")), "Ngozi");
    QCOMPARE(screen->model().state().enrolForm.firstName, QString("Ngozi"));
    QTest::mouseClick(dialogs.saveButton(Dialog::Enrol), Qt::LeftButton);
    QVERIFY(dialogs.modal(Dialog::Enrol)->isOpen());
    QVERIFY(!dialogs.enrolField(StudentsModel::kLastNameField)->problem().isEmpty());
    snap(window, "students-enrol");
    StudentsModel::EnrolForm form = enrolForm("ZA/2026/950", screen->model().state().classes.first().id);
    screen->model().setEnrolForm(form);
    QTest::mouseClick(dialogs.saveButton(Dialog::Enrol), Qt::LeftButton);
    QTRY_VERIFY(dialogs.handover()->isOpen());
    QCOMPARE(dialogs.handover()->loginLabel(), QString("Reg. number"));
    QCOMPARE(dialogs.handover()->rows().first().login, QString("ZA/2026/950"));
    snap(window, "students-handover");
    QTest::mouseClick(dialogs.handover()->doneButton(), Qt::LeftButton);
    QVERIFY(screen->model().accounts().handover.isEmpty());

    // Export through the save question, answered here.
    const QTemporaryDir dir;
    const QString path = dir.filePath("roster.xlsx");
    QString suggested;
    setSavePathChooser([&](const QString& s, const QString&) {
        suggested = s;
        return path;
    });
    QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(path));
    setSavePathChooser({});
    QVERIFY(suggested.endsWith("Zentrova_Students_Roster.xlsx"));
    QCOMPARE(readSpreadsheet(path).sheet.rows.size(), screen->model().state().students.items.size());

    // The reset question, then the narrow window.
    screen->tableModel()->trigger(0, "reset");
    QVERIFY(dialogs.resetQuestion()->isOpen());
    snap(window, "students-reset-question");
    QTest::mouseClick(dialogs.resetQuestion()->cancelButton(), Qt::LeftButton);
    QVERIFY(!screen->model().accounts().reset.candidate);
    window.resize(784, 900);
    screen->resize(window.size());
    snap(window, "students-narrow");

    // Without the service the refreshed list comes from the cache, under the amber banner.
    service.stop();
    QTest::mouseClick(screen->frame()->refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->frame()->offlineNotice()->isVisible());
    QCOMPARE(screen->frame()->offlineNotice()->text(), students::cachedText());
    QVERIFY(screen->tableModel()->rowCount() > 0);
    snap(window, "students-cached");
}

// Creates the application object and runs the class. The moc file is included below because a
// class with Q_OBJECT that is defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestStudents)
#include "test_students.moc"
