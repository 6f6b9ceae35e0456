// Bulk admission from a spreadsheet, promotion and graduation: the rules, the flows against the substitute
// service (lost answers and a restart while offline included), and the dialogs on screen.
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_template.h"
#include "host/network_transport.h"
#include "people/bulk_dialogs.h"
#include "people/bulk_import.h"
#include "people/promotion_rules.h"
#include "people/students_model.h"
#include "people/students_screen.h"
#include "shell/kit/file_drop_area.h"
#include "shell/kit/import_preview.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_frame.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/workspace/replay_handover.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/fake_host_commands.h"
#include "support/fake_network_status.h"
#include "support/golden.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using Dialog = StudentsModel::Dialog;

namespace {

// ZENTROVA_TEST_DATA is a string literal set at build time, so it joins with the folder name
// before the program runs.
QString fixture(const QString& name) {
    return QStringLiteral(ZENTROVA_TEST_DATA "/spreadsheets/") + name;
}

// Makes the folder on each call, which does no harm when it exists, so a caller can save to the
// returned path at once.
QString output(const QString& fileName) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/people");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void snap(QWidget& window, const QString& name) {
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output(name + ".png"));
}

// A section in its full form, an object with id and name. The last arm of demoLikeArms holds a
// bare string instead, and the tests tell the two apart.
QJsonObject section(const QString& id, const QString& name) {
    return {{"_id", id}, {"name", name}};
}

// The section is a plain JSON value so that one helper can make arms with a section object, with
// only a name, or with null.
ClassArm arm(const QString& id, const QString& code, const QString& subclass, const QJsonValue& section) {
    ClassArm a;
    a.id = id;
    a.code = code;
    a.subclass = subclass;
    a.section = section;
    return a;
}

// Arms named as the demo school names them, in its order.
QList<ClassArm> demoLikeArms() {
    // The order of this list matters. A class text that gives only the code takes the first arm
    // with that code, so "JSS 1" is Gold because Gold stands before Diamond, and "SSS 1" is
    // Science because it stands before Arts.
    const QJsonObject primary = section("p", "Primary School");
    const QJsonObject junior = section("j", "Junior Secondary School");
    const QJsonObject senior = section("s", "Senior Secondary School");
    // The last arm, "SS 9", has its section as a string and not as an object. It can be matched,
    // but it gives the import no section name to send, and classMatching and stopMessages both
    // rely on that.
    return {arm("n2", "Nursery 2", "", section("n", "Nursery School")),
            arm("p3", "Primary 3", "", primary),
            arm("j1g", "JSS 1", "Gold", junior),
            arm("j1d", "JSS 1", "Diamond", junior),
            arm("j2g", "JSS 2", "Gold", junior),
            arm("j3g", "JSS 3", "Gold", junior),
            arm("s1s", "SSS 1", "Science", senior),
            arm("s1a", "SSS 1", "Arts", senior),
            arm("x", "SS 9", "Gold", QStringLiteral("Senior Secondary School"))};
}

// A row with each detail that the stop messages ask for, so a test can clear one field and know
// what the complaint is about. Only the class can still be wrong: it is matched against
// demoLikeArms, and a text found there in no arm leaves the row without a class id.
bulk::ImportRow completeRow(const QString& first, const QString& reg, const QString& classText) {
    return bulk::rowFrom({{"First Name", first},
                          {"Last Name", "Okafor"},
                          {"Registration Number", reg},
                          {"Class", classText},
                          {"Address", "1 Allen Avenue"},
                          {"City", "Ikeja"},
                          {"State", "Lagos"},
                          {"Guardian Name", "Mrs. Okafor"}},
                         demoLikeArms());
}

// Keeps the order of the payload and turns a missing number into an empty string, so a row sent
// without one shows up in the comparison and is not skipped.
QStringList regsOf(const QJsonArray& rows) {
    QStringList out;
    for (const QJsonValue& r : rows)
        out << r["registrationNumber"].toString();
    return out;
}

// The service's students with these registration numbers, each as often as it holds them.
QStringList serviceRegs(ServiceProcess& service, const QString& prefix) {
    // Signs in afresh on each call, so it works on a service that was restarted, and it asks the
    // service itself and not a client's cached directory.
    const QString token = service.login(service.account("director"));
    // The limit is far above the size of the rolls used here, so one reply is read and no paging
    // is done.
    const auto reply = service.call("GET", "/student?limit=5000", QJsonValue::Undefined, token);
    QStringList out;
    for (const QJsonValue& s : reply.object().value("students").toArray()) {
        const QString reg = s["registrationNumber"].toString();
        // The prefix keeps the seeded students out. The tests admit theirs under BLK/ or ZZ/ and
        // look for just those.
        if (reg.startsWith(prefix))
            out << reg;
    }
    // Sorted so the comparison doesn't hang on the service's order. Duplicates are kept on
    // purpose: a roll admitted twice would give each number twice and fail the test.
    out.sort();
    return out;
}

// The pointer leads into the model's own list, so use it before anything reloads or replaces the
// students. Null means that no student has this number.
const StudentRecord* findByReg(const StudentsModel& m, const QString& reg) {
    for (const StudentRecord& s : m.state().students.items)
        if (s.registrationNumber == reg)
            return &s;
    return nullptr;
}

// A missing object or field reads as 0. The tests compare a value taken before a step with one
// taken after it, for example before + 4, so a wrong field name would fail and not pass quietly.
double summary(AppServices& services, const char* field) {
    return services.school().state().dashboardOverview.value("summary").toObject().value(field).toDouble();
}

// True when any file under the folder (recursively) holds the text.
bool anyFileHolds(const QString& folder, const QByteArray& text) {
    // Hidden files and subfolders are searched too, so nothing the client writes under its data
    // folder is passed over by name or depth.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that can't be opened counts as not holding the text.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

// A client on a data folder that outlives it, so a second one on the same folder is the program restarted.
struct Client {
    // Builds the services and blocks until they have started, so a test can use them on the next
    // line. The folder is only named here, not owned: the caller's QTemporaryDir must live longer
    // than each Client that uses it.
    Client(const QString& dataDir, const QString& baseUrl) {
        AppServicesOptions options;
        options.baseUrl = baseUrl;
        options.dataDir = dataDir;
        options.apiTimeoutMs = 3000;
        // Starts as online even when the service is down, as it is for the second client in
        // offlineAcrossRestart.
        options.initialOffline = false;
        options.networkStatus = &network;
        options.syncTimings.probeTimeoutMs = 2000;
        services = std::make_unique<AppServices>(options, transport, commands);
        // Runs the event loop until the start task is done. Without the wait the queue saved by an
        // earlier client might not be loaded when the test counts it.
        QCoro::waitFor(services->start());
    }
    // These three stand before services because members are destroyed in reverse order. The
    // services are given the transport, the commands and a pointer to the network status, so they
    // must go first.
    NetworkTransport transport;
    test::FakeHostCommands commands;
    test::FakeNetworkStatus network;
    std::unique_ptr<AppServices> services;
};

// An arm of the loaded directory with active students and at least one who is not active, when there is one.
QString armWithMixedStatus(const StudentsModel& m) {
    // Counts all students of an arm and the active ones among them. With 4 students of whom 3 are
    // active, 3 >= 3 and 3 < 4 hold and the arm is taken. Three active ones are needed because the
    // graduation test graduates two and checks that a third stays.
    QString fallback;
    for (const ClassArm& a : m.state().classes) {
        const QList<StudentRecord> in = promotion::studentsOf(m.state().students.items, a.id);
        const int active = int(graduation::candidates(m.state().students.items, a.id).size());
        if (active >= 3 && active < in.size())
            return a.id;
        // Remembers the first arm with enough active students, for a directory where no arm has a
        // mixed status. The result is empty when no arm has three active students.
        if (active >= 3 && fallback.isEmpty())
            fallback = a.id;
    }
    return fallback;
}

} // namespace

class TestStudentBulk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Moves the standard folders to Qt's test locations, so a run doesn't touch the settings
        // or data of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        // Sets the scheme once before any window exists, so the pictures are taken in the same
        // colours on each run.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void classMatching_data();
    void classMatching();
    void sheetsFromEveryProducer_data();
    void sheetsFromEveryProducer();
    void columnsAndDefaults();
    void namedRefusals_data();
    void namedRefusals();
    void stopMessages_data();
    void stopMessages();
    void templateReadsBack();
    void refusedRowsKeepSheetNumbers_data();
    void refusedRowsKeepSheetNumbers();
    void templateAdmitsIntoTheDemoSchool();
    void promotionAndGraduationRules();
    void serviceRefusesBadBodies_data();
    void serviceRefusesBadBodies();
    void bulkAdmissionAgainstService();
    void lostAnswerAdmitsTheRollOnce();
    void promotionAgainstService();
    void graduationAgainstService();
    void offlineAcrossRestart();
    void dialogsOnScreen();
    void cleanupTestCase() { m_refusing.reset(); }

private:
    // Null until the first row of serviceRefusesBadBodies creates it, then kept for the other
    // rows.
    std::unique_ptr<ServiceProcess> m_refusing;
};

void TestStudentBulk::classMatching_data() {
    QTest::addColumn<QString>("classText");
    QTest::addColumn<QString>("armId");     // empty: none matched
    QTest::addColumn<QString>("classCode"); // what is sent
    QTest::addColumn<bool>("hasSection");
    QTest::addColumn<QString>("preview");

    // Matching ignores case, but what is sent and shown is the arm's own spelling, "JSS 1", not
    // the text from the cell.
    QTest::newRow("lower case with spaces") << "jss 1 gold"
                                            << "j1g"
                                            << "JSS 1" << true << "JSS 1 Gold";
    QTest::newRow("no space after the code") << "JSS1 Diamond"
                                             << "j1d"
                                             << "JSS 1" << true << "JSS 1 Diamond";
    // Tabs, repeated spaces and padding at the ends make no difference to the match.
    QTest::newRow("tabs and padding") << "  jss\t1   DIAMOND "
                                      << "j1d"
                                      << "JSS 1" << true << "JSS 1 Diamond";
    // A code without an arm name is ambiguous, and the first arm in list order wins. The preview
    // then shows the full name, so the user can see which arm was picked.
    QTest::newRow("code of several arms: the first") << "JSS 1"
                                                     << "j1g"
                                                     << "JSS 1" << true << "JSS 1 Gold";
    QTest::newRow("code only, squeezed") << "sss1"
                                         << "s1s"
                                         << "SSS 1" << true << "SSS 1 Science";
    // With an empty subclass the preview is the bare code, with no space left after it.
    QTest::newRow("arm without a name") << "primary 3"
                                        << "p3"
                                        << "Primary 3" << true << "Primary 3";
    // The arm is found and its id is set, yet no section name results, because the section is a
    // string and not an object with a name. stopMessage later treats such a row as unmatched.
    QTest::newRow("section only a name") << "SS 9 Gold"
                                         << "x"
                                         << "SS 9" << false << "SS 9 Gold";
    // An unmatched text is carried through as the class code, so the preview and the stop message
    // can show what the user typed.
    QTest::newRow("unknown class") << "Year 7 Blue"
                                   << ""
                                   << "Year 7 Blue" << false << "Year 7 Blue";
    // A blank class shows as a dash in the preview, so the cell isn't mistaken for one that failed
    // to draw.
    QTest::newRow("blank class") << ""
                                 << ""
                                 << "" << false << "\u2014";
}

void TestStudentBulk::classMatching() {
    QFETCH(QString, classText);
    QFETCH(QString, armId);
    QFETCH(QString, classCode);
    QFETCH(bool, hasSection);
    QFETCH(QString, preview);
    const QList<ClassArm> arms = demoLikeArms();
    // Null means no match. It is compared as an empty id, which is also what rowFrom leaves in
    // classId for the same text.
    const ClassArm* matched = bulk::matchArm(arms, classText);
    QCOMPARE(matched ? matched->id : QString(), armId);
    const bulk::ImportRow row = bulk::rowFrom({{"Class", classText}}, arms);
    QCOMPARE(row.classCode, classCode);
    QCOMPARE(row.classId, armId);
    // The section name is optional, so "not known" differs from an empty name, and the payload
    // check below relies on the difference.
    QCOMPARE(row.sectionName.has_value(), hasSection);
    QCOMPARE(bulk::previewClass(row), preview);
    const QJsonObject sent = bulk::payload({row}).first().toObject();
    // An unknown section is left out of the body as a key, not sent as an empty string.
    QCOMPARE(sent.contains("sectionName"), hasSection);
    // The label is made for showing on screen and stays out of the request.
    QVERIFY(!sent.contains("classLabel"));
}

// The same roll written by two libraries in two formats. Both files must give exactly the same
// rows, so the test body has no branch for the format.
void TestStudentBulk::sheetsFromEveryProducer_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("openpyxl xlsx") << "students_openpyxl.xlsx";
    QTest::newRow("xlwt xls") << "students_xlwt.xls";
}

void TestStudentBulk::sheetsFromEveryProducer() {
    QFETCH(QString, file);
    const SpreadsheetReadResult read = readSpreadsheet(fixture(file));
    QVERIFY2(read.ok(), qPrintable(read.detail));
    const QList<bulk::ImportRow> rows = bulk::rowsFrom(read.sheet, demoLikeArms());
    // All five rows of the sheet are read, including the one without a registration number.
    // keptRows drops that one below, which leaves four.
    QCOMPARE(rows.size(), 5);
    // The button counts the rows read, not the rows kept, so it says 5 while 4 are sent.
    QCOMPARE(bulk::submitText(int(rows.size())), QString("Import 5 Students"));
    const QList<bulk::ImportRow> kept = bulk::keptRows(rows);
    const QStringList sentRegs = regsOf(bulk::payload(kept));
    // The gap at 003 is the third row, which has no registration number. The order of the sheet is
    // kept.
    QCOMPARE(sentRegs, (QStringList{"BLK/2026/001", "BLK/2026/002", "BLK/2026/004", "BLK/2026/005"}));
    QCOMPARE(bulk::stopMessage(kept), QString());

    const bulk::ImportRow& ada = rows[0];
    QCOMPARE(ada.middleName, QString("Chioma"));
    QCOMPARE(ada.gender, QString("female"));
    QCOMPARE(ada.classId, QString("j1g"));
    // Phone numbers must stay text. Read as a number, this one would lose its leading zero.
    QCOMPARE(ada.nextOfKinPhoneNumber, QString("08031234501"));
    QCOMPARE(ada.email, std::optional<QString>("adaeze@example.test"));
    // An empty email cell becomes "no value" and not an empty string, which is why the key can be
    // left out of the payload.
    QCOMPARE(ada.nextOfKinEmail, std::nullopt);
    QCOMPARE(rows[1].classLabel, QString("JSS 1 Diamond"));
    QCOMPARE(rows[1].email, std::nullopt);
    QCOMPARE(rows[1].nextOfKinEmail, std::optional<QString>("bakare.family@example.test"));
    QCOMPARE(rows[3].classLabel, QString("SSS 1 Science"));
    QCOMPARE(rows[4].classId, QString("p3"));
    QCOMPARE(rows[4].gender, QString("female"));
    QCOMPARE(rows[4].nextOfKinRelationship, QString("Mother"));
}

void TestStudentBulk::columnsAndDefaults() {
    // No Gender or Relationship column; "Reg No", "Class Code" and "Student Email" stand in.
    const SpreadsheetReadResult read = readSpreadsheet(fixture("students_short_openpyxl.xlsx"));
    QVERIFY(read.ok());
    const QList<bulk::ImportRow> rows = bulk::rowsFrom(read.sheet, demoLikeArms());
    QCOMPARE(rows.size(), 2);
    // Without the columns the defaults apply: male for the gender and Parent for the relationship.
    // A section name is found for both rows, so both classes were matched.
    for (const bulk::ImportRow& r : rows) {
        QCOMPARE(r.gender, QString("male"));
        QCOMPARE(r.nextOfKinRelationship, QString("Parent"));
        QVERIFY(r.sectionName);
    }
    QCOMPARE(rows[0].registrationNumber, QString("BLK/2026/101"));
    QCOMPARE(rows[0].classId, QString("j3g"));
    QCOMPARE(rows[0].email, std::optional<QString>("ngozi@example.test"));
    const QJsonArray sent = bulk::payload(rows);
    QCOMPARE(sent[0]["gender"].toString(), QString("male"));
    // A matched row sends the arm's id as "class" beside the code and the section name. The id is
    // what separates two arms with the same code.
    QCOMPARE(sent[0]["class"].toString(), QString("j3g"));
    QCOMPARE(sent[1]["classCode"].toString(), QString("Nursery 2"));
    QCOMPARE(sent[1]["sectionName"].toString(), QString("Nursery School"));
    // Emails that were not given are absent from the body, not null or empty.
    QVERIFY(!sent[1].toObject().contains("email"));
    QVERIFY(!sent[1].toObject().contains("nextOfKinEmail"));

    // "Email" comes before "Student Email"; an empty cell counts as not given.
    const bulk::ImportRow both =
        bulk::rowFrom({{"Email", "a@example.test"}, {"Student Email", "b@example.test"}}, {});
    QCOMPARE(both.email, std::optional<QString>("a@example.test"));
    // Two blanks count as empty, so the next header in the order is tried. A check for an empty
    // string alone would stop at "Email" and lose the address.
    QCOMPARE(bulk::rowFrom({{"Email", "  "}, {"Student Email", "b@example.test"}}, {}).email,
             std::optional<QString>("b@example.test"));
    // The whole roll is one write with an array as its body, so it is sent, queued and replayed as
    // a unit. It concerns no single student, so it carries neither an entity id nor a snapshot to
    // show.
    const MutationDescriptor write = bulk::bulkWrite(rows);
    QCOMPARE(write.path, QString("/student/bulk-create"));
    QCOMPARE(write.operation, QString("CREATE"));
    QVERIFY(write.payload.isArray());
    QVERIFY(write.displaySnapshot.isUndefined());
    QVERIFY(!write.entityId);
}

void TestStudentBulk::namedRefusals_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("shown");
    QTest::newRow("second row sent") << "Row 2: registration number ZA/2 already exists."
                                     << "Row 7 (ZA/2 Bola Ade): registration number ZA/2 already exists.";
    QTest::newRow("first row sent") << "Row 1: firstName required."
                                    << "Row 2 (ZA/1 Ada Obi): firstName required.";
    QTest::newRow("beyond the rows sent") << "Row 3: x."
                                          << "Row 3: x.";
    QTest::newRow("no row number") << "Something else."
                                   << "Something else.";
}

void TestStudentBulk::namedRefusals() {
    QFETCH(QString, service);
    QFETCH(QString, shown);
    bulk::ImportRow a;
    a.firstName = "Ada";
    a.lastName = "Obi";
    a.registrationNumber = "ZA/1";
    bulk::ImportRow b = a;
    b.firstName = "Bola";
    b.lastName = "Ade";
    b.registrationNumber = "ZA/2";
    a.sheetRow = 2;
    b.sheetRow = 7; // rows 3 to 6 blank or not sent
    QCOMPARE(bulk::namedRefusal(service, {a, b}), shown);
}

void TestStudentBulk::stopMessages_data() {
    QTest::addColumn<QList<bulk::ImportRow>>("rows");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("message");

    // Each bad row below is a complete row with one thing spoilt, so a message can have only one
    // cause. noReg is the exception and is spoilt in three ways.
    const bulk::ImportRow ok = completeRow("Ada", "R1", "JSS 1 Gold");
    bulk::ImportRow noCity = completeRow("Chidi", "R2", "JSS 1 Gold");
    noCity.city.clear();
    bulk::ImportRow noGuardian = completeRow("Efe", "R3", "JSS 2 Gold");
    noGuardian.nextOfKinFullname.clear();
    // Lacks the number and the address and has an unknown class. It must still cause no message,
    // because keptRows removes it before stopMessage looks.
    bulk::ImportRow noReg = completeRow("Femi", "", "Year 7");
    noReg.address.clear();
    const bulk::ImportRow unknown = completeRow("Gbenga", "R4", "Year 7 Blue");
    const bulk::ImportRow blank = completeRow("Hauwa", "R5", "");
    // Matched by code and subclass, but without a section name. The message quotes the class code,
    // "SS 9", and not the full text "SS 9 Gold".
    const bulk::ImportRow nameOnly = completeRow("SS", "R6", "SS 9 Gold");

    QTest::newRow("all complete") << QList<bulk::ImportRow>{ok} << QStringList{"R1"} << QString();
    // Missing details are reported before unknown classes. Of the four rows two lack details, so
    // the count is 2 and Chidi, the first of them, is named; the row with the unknown class is not
    // mentioned until these are put right.
    QTest::newRow("missing details name the first such row")
        << QList<bulk::ImportRow>{ok, noCity, noGuardian, unknown} << QStringList{"R1", "R2", "R3", "R4"}
        << "2 row(s) are missing Address, City, State or Guardian Name (e.g. Chidi Okafor).";
    QTest::newRow("a row without a registration number is left out quietly")
        << QList<bulk::ImportRow>{noReg, ok} << QStringList{"R1"} << QString();
    // The blank class counts as unmatched as well, which makes 2. The example is the first such
    // row in sheet order, here the one with a text.
    QTest::newRow("unknown class by its text")
        << QList<bulk::ImportRow>{ok, unknown, blank} << QStringList{"R1", "R4", "R5"}
        << "2 row(s) have a class that doesn't match any class in the school (e.g. \"Year 7 Blue\").";
    // The same two rows the other way round: now the blank one comes first, and the word blank
    // stands in for its empty text.
    QTest::newRow("blank class")
        << QList<bulk::ImportRow>{blank, unknown} << QStringList{"R5", "R4"}
        << "2 row(s) have a class that doesn't match any class in the school (e.g. \"blank\").";
    QTest::newRow("arm whose section is only a name")
        << QList<bulk::ImportRow>{nameOnly} << QStringList{"R6"}
        << "1 row(s) have a class that doesn't match any class in the school (e.g. \"SS 9\").";
    // No rows give no message, so an empty message doesn't prove that there is something to send.
    // A caller has to check for an empty list by itself.
    QTest::newRow("none left") << QList<bulk::ImportRow>{noReg} << QStringList{} << QString();
}

void TestStudentBulk::stopMessages() {
    QFETCH(QList<bulk::ImportRow>, rows);
    QFETCH(QStringList, kept);
    QFETCH(QString, message);
    // The rows are filtered first, and both the payload and the message are made from what is
    // left. Calling stopMessage on the unfiltered list would complain about rows that are never
    // sent.
    const QList<bulk::ImportRow> k = bulk::keptRows(rows);
    QCOMPARE(regsOf(bulk::payload(k)), kept);
    QCOMPARE(bulk::stopMessage(k), message);
}

void TestStudentBulk::templateReadsBack() {
    const QTemporaryDir dir;
    const QString path = dir.filePath("template.xlsx");
    // writeTemplate returns an empty string when the file was written and a text otherwise.
    QCOMPARE(writeTemplate(path, bulk::templateHeaders(), bulk::templateExample()), QString());
    const SpreadsheetReadResult read = readSpreadsheet(path);
    QVERIFY(read.ok());
    QCOMPARE(read.sheet.headers, bulk::templateHeaders());
    QCOMPARE(read.sheet.rows.size(), 1);
    // The example is a complete row the import takes as it is.
    QList<ClassArm> arms = demoLikeArms();
    // The example row names an arm that demoLikeArms lacks. Without this entry its class would be
    // unmatched and stopMessage would not be empty.
    arms.append(arm("j1a", "JSS 1", "A", section("j", "Junior Secondary School")));
    const QList<bulk::ImportRow> rows = bulk::keptRows(bulk::rowsFrom(read.sheet, arms));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(bulk::stopMessage(rows), QString());
    QCOMPARE(rows[0].classId, QString("j1a"));
    QCOMPARE(rows[0].nextOfKinPhoneNumber, QString("08031234567")); // a text, its leading zero kept
    QCOMPARE(rows[0].nextOfKinEmail, std::optional<QString>("okafor.family@example.com"));
    // Every header is one the import reads: a row naming each column fills every field.
    QMap<QString, QString> cells;
    // Each cell holds its own header behind a marker, so a field that starts with the marker was
    // filled from a column and not from a default such as male or Parent.
    for (const QString& h : bulk::templateHeaders())
        cells.insert(h, "x@" + h);
    // No arms are given, so the class text can't match and goes through as the class code with its
    // marker intact.
    const QJsonObject sent = bulk::payload({bulk::rowFrom(cells, {})}).first().toObject();
    for (const char* field : {"firstName", "lastName", "middleName", "registrationNumber", "address", "city",
                              "state", "classCode", "email", "nextOfKinEmail", "nextOfKinFullname",
                              "nextOfKinPhoneNumber", "nextOfKinRelationship", "gender"})
        QVERIFY2(sent.value(field).toString().startsWith("x@"), field);

    // One header and two example values don't fit together, so nothing is accepted. The next line
    // does the same for a sheet with no columns at all.
    QVERIFY(!writeTemplate(path, {"A"}, {"1", "2"}).isEmpty());
    QVERIFY(!writeTemplate(path, {}, {}).isEmpty());
}

void TestStudentBulk::refusedRowsKeepSheetNumbers_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("openpyxl xlsx") << "students_gaps_openpyxl.xlsx";
    QTest::newRow("xlwt xls") << "students_gaps_xlwt.xls";
}

void TestStudentBulk::refusedRowsKeepSheetNumbers() {
    QFETCH(QString, file);
    const SpreadsheetReadResult read = readSpreadsheet(fixture(file));
    QVERIFY2(read.ok(), qPrintable(read.detail));
    // Blank rows 3, 6 and 7 are skipped, the numbers after them are the sheet's.
    QCOMPARE(read.sheet.rowNumbers, (QList<int>{2, 4, 5, 8}));
    const QList<bulk::ImportRow> rows = bulk::rowsFrom(read.sheet, demoLikeArms());
    QCOMPARE(bulk::refusals(rows),
             (QStringList{QString(), QString(), "Registration number blk/2026/001 is also on row 2.",
                          "Missing Last Name."}));
    QCOMPARE(regsOf(bulk::payload(bulk::keptRows(rows))), (QStringList{"BLK/2026/001", "BLK/2026/002"}));
    QCOMPARE(
        bulk::admittedNotice(2, 2, rows),
        QString("2 students admitted. Row 5 not sent: Registration number blk/2026/001 is also on row 2. "
                "Row 8 not sent: Missing Last Name."));
    // What the service did not admit of the rows sent is said too.
    QCOMPARE(bulk::admittedNotice(1, 2, rows.mid(0, 2)),
             QString("1 student admitted. 1 of the 2 rows sent were not admitted."));

    kit::ImportPreviewModel preview(bulk::previewColumns());
    QAbstractItemModelTester tester(&preview, QAbstractItemModelTester::FailureReportingMode::QtTest);
    preview.setRows(bulk::previewRows(rows));
    QCOMPARE(preview.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Row"));
    QCOMPARE(preview.index(2, 0).data().toString(), QString("5"));
    QCOMPARE(preview.index(2, 4).data().toString(),
             QString("Not sent: Registration number blk/2026/001 is also on row 2."));
    QVERIFY(preview.index(2, 4).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(preview.index(3, 0).data().toString(), QString("8"));
    QCOMPARE(preview.index(3, 4).data().toString(), QString("Not sent: Missing Last Name."));
    QCOMPARE(preview.index(0, 4).data().toString(), QString());
}

void TestStudentBulk::templateAdmitsIntoTheDemoSchool() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    StudentsModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    // The intro's example and the template's are one of the school's own classes.
    const QString example = bulk::exampleClass(s.classes);
    QVERIFY(bulk::matchArm(s.classes, example));
    QVERIFY(bulk::introText(example).contains("(e.g. " + example + ")"));
    QCOMPARE(bulk::exampleClass({}), QString("JSS1 A"));

    const QTemporaryDir dir;
    const QString path = dir.filePath(bulk::templateFileName());
    QCOMPARE(writeTemplate(path, bulk::templateHeaders(), bulk::templateExample(s.classes)), QString());
    model.openBulk();
    model.takeImportSheet(readSpreadsheet(path));
    QCOMPARE(s.importRows.size(), 1);
    QCOMPARE(s.importRows[0].sheetRow, 2);
    QVERIFY(awaitTask(model.submitBulk()));
    QCOMPARE(model.notice(), QString("1 student admitted."));
    const StudentRecord* ada = findByReg(model, "ZA/2026/0142");
    QVERIFY(ada);
    QCOMPARE(bulk::normalised(students::classText(*ada).remove(u'\u2022')), bulk::normalised(example));
}

void TestStudentBulk::promotionAndGraduationRules() {
    // Two arms without sections, since these rules use just the id and the names. The second has
    // no subclass, so its entry reads "JSS 2 (1)" without a stray space.
    const QList<ClassArm> arms{arm("a", "JSS 1", "Gold", QJsonValue()), arm("b", "JSS 2", "", QJsonValue())};
    QList<StudentRecord> students;
    const auto add = [&students](const QString& id, const QString& classId, const QString& status) {
        StudentRecord s;
        s.id = id;
        s.classId = classId;
        s.status = status;
        students.append(s);
    };
    // Arm a gets four students: two active, one inactive and one graduated. That makes 4 for
    // promotion and 2 for graduation, so a mix-up of the two rules shows at once.
    add("s1", "a", "active");
    add("s2", "a", "inactive");
    add("s3", "a", "graduated");
    add("s4", "a", "active");
    add("s5", "b", "active");
    // The counts include students who are not active.
    QCOMPARE(promotion::sourceEntries(arms, students),
             (QList<choices::Entry>{{"JSS 1 Gold (4)", "a"}, {"JSS 2 (1)", "b"}}));
    const QList<StudentRecord> listed = promotion::studentsOf(students, "a");
    // The excluded are taken off the listed: 4 with nobody excluded, 4 - 2 = 2 with s2 and s4. An
    // excluded id that isn't listed takes nothing off, so the empty list below gives 0 and never a
    // negative count.
    QCOMPARE(promotion::moveCount(listed, {}), 4);
    QCOMPARE(promotion::moveCount(listed, {"s2", "s4"}), 2);
    QCOMPARE(promotion::moveCount({}, {"s2"}), 0);

    // The session is blank here, and the body checked below has no sessionId key at all. The
    // excluded ids go in as s4, s2 and come out sorted, so the same choice makes the same body
    // although a set has no order.
    promotion::Form form{"a", "b", "", {"s4", "s2"}};
    QJsonObject body = promotion::promotionWrite(form).payload.toObject();
    QCOMPARE(body,
             (QJsonObject{
                 {"fromClassId", "a"}, {"toClassId", "b"}, {"excludedStudents", QJsonArray{"s2", "s4"}}}));
    form.sessionId = "sess";
    QCOMPARE(promotion::promotionWrite(form).payload["sessionId"].toString(), QString("sess"));
    QCOMPARE(promotion::promotionWrite(form).operation, QString("UPDATE"));

    // Only active students may graduate; the unticked stay.
    const QList<StudentRecord> candidates = graduation::candidates(students, "a");
    // The second argument holds the unticked ids, not the ticked ones. An empty set therefore
    // means that all candidates graduate, and naming both s1 and s4 means that nobody does.
    QCOMPARE(graduation::tickedIds(candidates, {}), (QStringList{"s1", "s4"}));
    QCOMPARE(graduation::tickedIds(candidates, {"s1"}), QStringList{"s4"});
    QCOMPARE(graduation::tickedIds(candidates, {"s1", "s4"}), QStringList{});
    QCOMPARE(graduation::graduationWrite({"s4"}).payload.toObject(),
             (QJsonObject{{"studentIds", QJsonArray{"s4"}}}));
}

void TestStudentBulk::serviceRefusesBadBodies_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // the start of the refusal's message
    QTest::addColumn<QStringList>("errors");

    // Only what the service itself requires. The address and guardian details that stopMessage
    // demands are a rule of the client, and the service doesn't refuse row 1 of the mixed body
    // below for lacking them.
    const QJsonObject complete{{"firstName", "Ada"},
                               {"lastName", "Obi"},
                               {"registrationNumber", "ZZ/1"},
                               {"classCode", "JSS 1"},
                               {"sectionName", "Junior Secondary School"}};
    // The changed copies get numbers of their own, so each is refused for its one fault and not
    // also as a duplicate.
    QJsonObject badGender = complete;
    badGender["gender"] = "other";
    badGender["registrationNumber"] = "ZZ/2";
    QJsonObject unknownClass = complete;
    unknownClass["classCode"] = "Year 9";
    unknownClass["registrationNumber"] = "ZZ/3";
    QTest::newRow("bulk: an object, not the array")
        << "/student/bulk-create" << QJsonValue(complete) << 400 << "The request body must be a JSON array."
        << QStringList{};
    QTest::newRow("bulk: no rows") << "/student/bulk-create" << QJsonValue(QJsonArray{}) << 400
                                   << "Send at least one student." << QStringList{};
    // Of five rows just the first is good. Row 5 is the same object again, and its number already
    // exists because row 1 of the same body has used it. Row numbers count from 1, and a row that
    // lacks several fields gets one message that lists them.
    QTest::newRow("bulk: every bad row named, nothing saved")
        << "/student/bulk-create"
        << QJsonValue(
               QJsonArray{complete, QJsonObject{{"firstName", "B"}}, badGender, unknownClass, complete})
        << 400 << "4 row(s) could not be admitted"
        << QStringList{"Row 2: lastName, registrationNumber required.",
                       "Row 3: gender must be male or female.", "Row 4: class Year 9 was not found.",
                       "Row 5: registration number ZZ/1 already exists."};
    QTest::newRow("promote: no arms") << "/student/promote" << QJsonValue(QJsonObject{}) << 400
                                      << "fromClassId and toClassId are required." << QStringList{};
    // The arm "a" isn't a real one, yet the answer is 400 and not 404: the two ids are compared
    // before either is looked up.
    QTest::newRow("promote: same arm")
        << "/student/promote" << QJsonValue(QJsonObject{{"fromClassId", "a"}, {"toClassId", "a"}}) << 400
        << "The target class must differ" << QStringList{};
    // Both arms are unknown, and the current class is the one reported, so it is looked up first.
    QTest::newRow("promote: unknown arm")
        << "/student/promote" << QJsonValue(QJsonObject{{"fromClassId", "a"}, {"toClassId", "b"}}) << 404
        << "The current class was not found." << QStringList{};
    QTest::newRow("graduate: nobody")
        << "/student/graduate" << QJsonValue(QJsonObject{{"studentIds", QJsonArray{}}}) << 400
        << "studentIds must list at least one student." << QStringList{};
    QTest::newRow("graduate: unknown student")
        << "/student/graduate" << QJsonValue(QJsonObject{{"studentIds", QJsonArray{"nobody"}}}) << 404
        << "Student nobody was not found." << QStringList{};
}

void TestStudentBulk::serviceRefusesBadBodies() {
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QStringList, errors);
    if (!m_refusing) { // one service for the rows: a refusal changes nothing
        m_refusing = std::make_unique<ServiceProcess>();
        QVERIFY(m_refusing->start({"--seed", "demo"}));
    }
    ServiceProcess* service = m_refusing.get();
    const QString token = service->login(service->account("director"));
    const auto reply = service->call("POST", path, body, token);
    QCOMPARE(reply.status, status);
    // Only the start is compared, since some messages go on with more text. The received message
    // is printed when the test fails.
    QVERIFY2(reply.message().startsWith(message), qPrintable(reply.message()));
    QStringList said;
    // A reply without an errors list gives an empty array here, which matches the empty list in
    // the data rows.
    for (const QJsonValue& e : reply.object().value("errors").toArray())
        said << e.toString();
    QCOMPARE(said, errors);
    // Even the good first row of the mixed body must not be saved. A roll is admitted whole or not
    // at all.
    QVERIFY(serviceRegs(*service, "ZZ/").isEmpty());
}

void TestStudentBulk::bulkAdmissionAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    StudentsModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    const double before = summary(services, "totalStudents");

    model.openBulk();
    model.takeImportSheet(readSpreadsheet(fixture("students_openpyxl.xlsx")));
    QCOMPARE(s.importRows.size(), 5);
    QCOMPARE(s.dialog.error, QString());
    QVERIFY(awaitTask(model.submitBulk()));

    const QJsonArray posts = service.requestsTo("POST", "/api/v1/student/bulk-create");
    QCOMPARE(posts.size(), 1);
    const QJsonArray body = QJsonDocument::fromJson(posts[0]["body"].toString().toUtf8()).array();
    QCOMPARE(regsOf(body), (QStringList{"BLK/2026/001", "BLK/2026/002", "BLK/2026/004", "BLK/2026/005"}));
    QVERIFY(!posts[0]["headers"]["idempotency-key"].toString().isEmpty());
    QVERIFY(!s.dialog.isOpen(Dialog::Bulk));
    QVERIFY(s.importRows.isEmpty());
    QCOMPARE(model.notice(), QString("4 students admitted. Row 4 not sent: Missing Registration Number."));
    QCOMPARE(model.accounts().handover.size(), 4);
    for (const HandoverRow& r : model.accounts().handover)
        QVERIFY(r.temporaryPassword.size() >= 8);
    QCOMPARE(summary(services, "totalStudents"), before + 4);
    // The service keeps only hashes of the passwords it handed out.
    for (const QString& file : QDir(service.dataDir()).entryList(QDir::Files)) {
        QFile f(QDir(service.dataDir()).filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const HandoverRow& r : model.accounts().handover)
            QVERIFY2(!bytes.contains(r.temporaryPassword.toUtf8()), qPrintable(file));
    }
    // The service placed each student in the arm the sheet named, not only a class of that code.
    const StudentRecord* tunde = findByReg(model, "BLK/2026/002");
    QVERIFY(tunde);
    QCOMPARE(students::classText(*tunde), QString("JSS 1 \u2022 Diamond"));
    QCOMPARE(tunde->gender, QString("male"));
    QCOMPARE(findByReg(model, "BLK/2026/004")->classSubclass, QString("Science"));
    QVERIFY(!findByReg(model, "BLK/2026/003"));

    // The same sheet again: refused as a whole, every bad row named, the rows kept.
    model.openBulk();
    model.takeImportSheet(readSpreadsheet(fixture("students_xlwt.xls")));
    QVERIFY(!awaitTask(model.submitBulk()));
    QVERIFY(s.dialog.isOpen(Dialog::Bulk));
    QCOMPARE(s.importRows.size(), 5);
    QVERIFY(s.dialog.error.contains("could not be admitted"));
    QCOMPARE(s.importErrors.size(), 4);
    // Numbered as the sheet numbers the row, not by its place among the rows sent (Halima's row 4 is not
    // sent).
    QCOMPARE(s.importErrors.first(),
             QString("Row 2 (BLK/2026/001 Adaeze Okafor): registration number BLK/2026/001 already exists."));
    QCOMPARE(s.importErrors.at(2),
             QString("Row 5 (BLK/2026/004 Emeka Nwosu): registration number BLK/2026/004 already exists."));
    QCOMPARE(serviceRegs(service, "BLK/"),
             (QStringList{"BLK/2026/001", "BLK/2026/002", "BLK/2026/004", "BLK/2026/005"}));

    // A file that is not a spreadsheet.
    model.takeImportSheet(readSpreadsheet(fixture("not_a_spreadsheet.xlsx")));
    QCOMPARE(s.dialog.error, QString("Failed to parse Excel file."));
    QVERIFY(s.importRows.isEmpty());
}

void TestStudentBulk::lostAnswerAdmitsTheRollOnce() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    test::ServiceClient client(service.baseUrl(), 1500);
    QVERIFY(client.signIn(service.account("director")));
    StudentsModel model(client.services());
    awaitTask(model.load());
    // The service admits the roll, but its answer comes after the client stopped waiting.
    service.fault(
        {{"method", "POST"}, {"path", "/student/bulk-create"}, {"mode", "delay"}, {"delayMs", 4000}});

    model.openBulk();
    model.takeImportSheet(readSpreadsheet(fixture("students_openpyxl.xlsx")));
    QVERIFY(awaitTask(model.submitBulk()));
    QCOMPARE(model.notice(), bulk::queuedText()); // no answer, though the service admitted them
    QVERIFY(model.accounts().handover.isEmpty());
    client.replayQueue();
    QVERIFY(client.services().queue().state().mutations.isEmpty());

    QCOMPARE(serviceRegs(service, "BLK/"),
             (QStringList{"BLK/2026/001", "BLK/2026/002", "BLK/2026/004", "BLK/2026/005"}));
    const QJsonArray posts = service.requestsTo("POST", "/api/v1/student/bulk-create");
    QCOMPARE(posts.size(), 2);
    QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
    QVERIFY(model.accounts().handover.isEmpty());
}

void TestStudentBulk::promotionAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    StudentsModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    QVERIFY(!s.sessions.isEmpty());

    model.openPromote();
    QCOMPARE(s.promotion.sessionId, s.sessions.first().id);
    // Without a target: refused before anything is sent.
    const QString from = armWithMixedStatus(model);
    QVERIFY(!from.isEmpty());
    model.setPromotionForm({from, {}, s.promotion.sessionId, {}, true});
    QVERIFY(!awaitTask(model.submitPromotion()));
    QCOMPARE(model.accounts().alert, promotion::bothNeededText());
    model.dismissAlert();

    QString to;
    for (const ClassArm& a : s.classes)
        if (a.id != from && graduation::candidates(s.students.items, a.id).isEmpty() == false)
            to = a.id;
    const QList<StudentRecord> listed = model.promotionList();
    const QList<StudentRecord> active = graduation::candidates(s.students.items, from);
    const QString kept = active.first().id;
    promotion::Form form = s.promotion;
    form.toClassId = to;
    model.setPromotionForm(form);
    model.setExcluded(kept, true);
    QCOMPARE(model.promotionCount(), int(listed.size()) - 1);
    // Choosing another source empties the exclusions; back to the first, they stay empty.
    form.fromClassId = to;
    model.setPromotionForm(form);
    QVERIFY(s.promotion.excluded.isEmpty());
    form.fromClassId = from;
    model.setPromotionForm(form);
    model.setExcluded(kept, true);
    model.closeDialog(Dialog::Promote);
    model.openPromote(); // cancelled: the values stay
    QCOMPARE(s.promotion.excluded, QSet<QString>{kept});

    QVERIFY(awaitTask(model.submitPromotion()));
    QVERIFY(!s.dialog.isOpen(Dialog::Promote));
    QVERIFY(s.promotion.excluded.isEmpty());
    QCOMPARE(model.notice(), QString()); // no notice, sent or queued
    const QJsonArray posts = service.requestsTo("POST", "/api/v1/student/promote");
    QCOMPARE(posts.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(posts[0]["body"].toString().toUtf8()).object();
    QCOMPARE(sent, (QJsonObject{{"fromClassId", from},
                                {"toClassId", to},
                                {"sessionId", s.sessions.first().id},
                                {"excludedStudents", QJsonArray{kept}}}));
    // The reloaded directory: the active students moved, the excluded one and the inactive stayed.
    for (const StudentRecord& before : listed) {
        const StudentRecord* now = model.student(before.id);
        QVERIFY(now);
        const bool moves = before.isActive() && before.id != kept;
        QCOMPARE(now->classId, moves ? to : from);
    }
}

void TestStudentBulk::graduationAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    StudentsModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    const QString armId = armWithMixedStatus(model);
    const QList<StudentRecord> candidates = graduation::candidates(s.students.items, armId);

    model.openGraduate();
    model.setGraduationClass(armId);
    QCOMPARE(model.graduationCandidates().size(), candidates.size());
    // Everyone unticked: nothing to ask, nothing sent.
    for (const StudentRecord& c : candidates)
        model.setTicked(c.id, false);
    QCOMPARE(model.graduationCount(), 0);
    model.askGraduate();
    QVERIFY(!s.graduate.asking());
    model.setTicked(candidates[0].id, true);
    model.setTicked(candidates[1].id, true);
    model.askGraduate();
    QVERIFY(s.graduate.asking());
    model.cancelGraduate();
    QVERIFY(service.requestsTo("POST", "/api/v1/student/graduate").isEmpty());
    model.askGraduate();
    QVERIFY(awaitTask(model.confirmGraduate()));

    QCOMPARE(model.notice(), graduation::doneText(2));
    QVERIFY(!s.dialog.isOpen(Dialog::Graduate));
    QCOMPARE(model.student(candidates[0].id)->status, QString("graduated"));
    QCOMPARE(model.student(candidates[1].id)->status, QString("graduated"));
    QCOMPARE(model.student(candidates[2].id)->status, QString("active"));
    // Reopened, the dialog starts empty.
    model.openGraduate();
    QCOMPARE(s.graduation, graduation::Form{});
}

void TestStudentBulk::offlineAcrossRestart() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const int port = service.port();
    const QTemporaryDir dir;
    const auto account = service.account("director");
    QString armId;
    {
        Client first(dir.path(), service.baseUrl());
        awaitTask(first.services->auth().login(account.email, account.password));
        StudentsModel model(*first.services);
        awaitTask(model.load());
        armId = model.state().classes.first().id;
        service.stop();

        const double before = summary(*first.services, "totalStudents");
        StudentsModel::EnrolForm f;
        f.firstName = "Kemi";
        f.lastName = "Ade";
        f.registrationNumber = "BLK/2026/900";
        f.classId = armId;
        f.address = "1 Allen Avenue";
        f.city = "Ikeja";
        f.state = "Lagos";
        f.guardianName = "Mrs. Ade";
        f.relationship = "Mother";
        model.openEnrol();
        model.setEnrolForm(f);
        QVERIFY(awaitTask(model.submitEnrol()));
        QCOMPARE(model.notice(), students::queuedEnrolmentText());
        model.openBulk();
        model.takeImportSheet(readSpreadsheet(fixture("students_xlwt.xls")));
        QVERIFY(awaitTask(model.submitBulk()));
        QCOMPARE(model.notice(), bulk::queuedText());
        QVERIFY(model.accounts().handover.isEmpty());
        // The enrolment counts at once; the queued import only when the service has admitted its rows.
        QCOMPARE(summary(*first.services, "totalStudents"), before + 1);
        QCOMPARE(first.services->queue().getPendingCount(), 2);
    }
    // The program again on the same folder; then the service comes back.
    Client second(dir.path(), service.baseUrl());
    QCOMPARE(second.services->queue().getPendingCount(), 2);
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    QWidget window;
    window.resize(1280, 900);
    auto* handover = new ReplayHandover(second.services->queue(), &window);
    window.show();
    awaitTask(second.services->auth().login(account.email, account.password));
    for (int round = 0; round < 5 && second.services->queue().getPendingCount() > 0; ++round)
        awaitTask(second.services->queue().processQueue(second.services->api()));
    QVERIFY(second.services->queue().state().mutations.isEmpty());
    QCOMPARE(serviceRegs(service, "BLK/"),
             (QStringList{"BLK/2026/001", "BLK/2026/002", "BLK/2026/004", "BLK/2026/005", "BLK/2026/900"}));
    QCOMPARE(service.requestsTo("POST", "/api/v1/student/bulk-create").size(), 1);
    QCOMPARE(service.requestsTo("POST", "/api/v1/student/create").size(), 1);
    // The replayed admissions' new passwords are shown once to the person who made them, and kept nowhere.
    QTRY_VERIFY(handover->dialog()->isOpen());
    QStringList logins;
    for (const HandoverRow& r : handover->dialog()->rows()) {
        logins.append(r.login);
        QVERIFY(r.temporaryPassword.size() >= 8);
        QVERIFY(!anyFileHolds(dir.path(), r.temporaryPassword.toUtf8()));
    }
    logins.sort();
    QCOMPARE(logins,
             (QStringList{"BLK/2026/001", "BLK/2026/002", "BLK/2026/004", "BLK/2026/005", "BLK/2026/900"}));
    QVERIFY(!anyFileHolds(dir.path(), "temporaryPassword"));
    handover->dialog()->doneButton()->click();
    QTRY_VERIFY(!handover->dialog()->isOpen());
    QVERIFY(handover->dialog()->rows().isEmpty());
}

void TestStudentBulk::dialogsOnScreen() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StudentsScreen(client->services(), "students", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    StudentsModel& model = screen->model();
    QTRY_VERIFY(!model.state().students.loading && !model.state().classes.isEmpty());
    BulkDialogs& d = screen->bulkDialogs();

    // Bulk upload: the drop area, then the preview with one row whose class matches nothing.
    QTest::mouseClick(screen->bulkButton(), Qt::LeftButton);
    QVERIFY(d.bulkModal()->isOpen());
    QVERIFY(d.dropArea()->isVisible());
    QVERIFY(!d.importButton()->isVisible());
    snap(window, "students-bulk-empty");
    SpreadsheetReadResult read = readSpreadsheet(fixture("students_openpyxl.xlsx"));
    read.sheet.rows[2]["Class"] = "Year 7 Blue";
    model.takeImportSheet(read);
    QVERIFY(d.preview()->isVisible());
    QVERIFY(!d.dropArea()->isVisible());
    const kit::ImportPreviewModel* preview = d.previewModel();
    QCOMPARE(preview->rowCount(), 5);
    QCOMPARE(preview->index(0, 0).data().toString(), QString("2"));
    QCOMPARE(preview->index(0, 1).data().toString(), QString("Adaeze Okafor"));
    QCOMPARE(preview->index(0, 3).data().toString(), QString("JSS 1 Gold"));
    QVERIFY(!preview->index(0, 3).data(Qt::FontRole).isValid());
    QCOMPARE(preview->index(2, 0).data().toString(), QString("4"));
    QCOMPARE(preview->index(2, 2).data().toString(), QString());
    QCOMPARE(preview->index(2, 3).data().toString(), QString("Year 7 Blue"));
    QVERIFY(preview->index(2, 3).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(preview->index(2, 4).data().toString(), QString("Not sent: Missing Registration Number."));
    // Halima has no registration number: not counted, and said so.
    QCOMPARE(d.importButton()->text(), QString("Import 4 Students"));
    QVERIFY(d.bulkError()->isVisible());
    QVERIFY(d.bulkError()->message().contains(bulk::droppedText(1)));
    // Halima has no registration number, so the unmatched class stops nothing; an unmatched kept row does.
    model.takeImportSheet([&] {
        SpreadsheetReadResult r = read;
        r.sheet.rows[3]["Class"] = "Year 7 Blue";
        return r;
    }());
    QTest::mouseClick(d.importButton(), Qt::LeftButton);
    QVERIFY(d.bulkError()->isVisible());
    QVERIFY(d.bulkError()->message().contains("Year 7 Blue"));
    snap(window, "students-bulk-preview");

    // The template link writes the sheet the import reads.
    const QTemporaryDir dir;
    const QString path = dir.filePath("template.xlsx");
    setSavePathChooser([&](const QString&, const QString&) { return path; });
    QTest::mouseClick(d.templateButton(), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(path));
    setSavePathChooser({});
    QCOMPARE(readSpreadsheet(path).sheet.headers, bulk::templateHeaders());
    d.bulkModal()->requestClose();
    QVERIFY(!d.bulkModal()->isOpen());

    // Promotion: counts in the source picker, the exclusion list, the button's count.
    QTest::mouseClick(screen->promoteButton(), Qt::LeftButton);
    QVERIFY(d.promoteModal()->isOpen());
    QVERIFY(!d.promoteButton()->isEnabled());
    const QString from = armWithMixedStatus(model);
    const int fromIndex = d.promoteFrom()->findData(from);
    d.promoteFrom()->setCurrentIndex(fromIndex);
    emit d.promoteFrom()->activated(fromIndex);
    const int listed = int(model.promotionList().size());
    QVERIFY(d.promoteFrom()->currentText().endsWith(QString("(%1)").arg(listed)));
    QCOMPARE(d.promoteHeading()->text(), promotion::listHeading(listed));
    QCOMPARE(d.promoteList()->count(), listed);
    d.promoteList()->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(model.state().promotion.excluded.size(), 1);
    QCOMPARE(d.promoteButton()->text(), promotion::submitText(listed - 1));
    const int toIndex = d.promoteTo()->findData(model.state().classes.last().id);
    d.promoteTo()->setCurrentIndex(toIndex);
    emit d.promoteTo()->activated(toIndex);
    QVERIFY(d.promoteButton()->isEnabled());
    snap(window, "students-promotion");
    d.promoteModal()->requestClose();

    // Graduation: unticking everyone disables the button.
    QTest::mouseClick(screen->graduateButton(), Qt::LeftButton);
    QVERIFY(d.graduateModal()->isOpen());
    QVERIFY(!d.graduateButton()->isEnabled());
    const int gradIndex = d.graduateClass()->findData(from);
    d.graduateClass()->setCurrentIndex(gradIndex);
    emit d.graduateClass()->activated(gradIndex);
    const int candidates = int(model.graduationCandidates().size());
    QCOMPARE(d.graduateList()->count(), candidates);
    QCOMPARE(d.graduateButton()->text(), graduation::submitText(candidates));
    QVERIFY(d.graduateButton()->isEnabled());
    snap(window, "students-graduation");
    for (int i = 0; i < d.graduateList()->count(); ++i)
        d.graduateList()->item(i)->setCheckState(Qt::Unchecked);
    QCOMPARE(d.graduateButton()->text(), graduation::submitText(0));
    QVERIFY(!d.graduateButton()->isEnabled());
    d.graduateList()->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(d.graduateButton(), Qt::LeftButton);
    QVERIFY(d.graduateQuestion()->isOpen());
    QCOMPARE(d.graduateQuestion()->textLabel()->text(), graduation::question(1));
    snap(window, "students-graduation-question");
    QTest::mouseClick(d.graduateQuestion()->cancelButton(), Qt::LeftButton);
    QVERIFY(!model.state().graduate.asking());
    d.graduateModal()->requestClose();

    // The green notice closes with its button.
    QTest::mouseClick(screen->graduateButton(), Qt::LeftButton);
    d.graduateClass()->setCurrentIndex(gradIndex);
    emit d.graduateClass()->activated(gradIndex);
    QTest::mouseClick(d.graduateButton(), Qt::LeftButton);
    QTest::mouseClick(d.graduateQuestion()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(model.notice(), graduation::doneText(candidates));
    QPushButton* dismiss = screen->frame()->noticeBanner()->closeButton();
    QVERIFY(dismiss && dismiss->isVisible());
    QCOMPARE(dismiss->accessibleName(), QString("Dismiss"));
    snap(window, "students-notice");
    QTest::mouseClick(dismiss, Qt::LeftButton);
    QCOMPARE(model.notice(), QString());
}

// Makes a QApplication, which the widgets need, and runs the slots in the order they are declared.
// The include below it is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestStudentBulk)
#include "test_student_bulk.moc"
