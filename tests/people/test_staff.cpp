// The staff directory: the role rules, search and filter, the import rows, the write bodies, the model
// against the substitute service as a director and as an admin officer (and offline), the service's own
// guard of who may manage whom, and the screen.
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/records/lists.h"
#include "core/school_store.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"
#include "people/staff_card.h"
#include "people/staff_dialogs.h"
#include "people/staff_model.h"
#include "people/staff_screen.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_frame.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/status_chip.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceClient;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using Dialog = StaffModel::Dialog;
using Form = StaffModel::EditorForm;

namespace {

// The folder is created on demand, and mkpath also succeeds when it already exists, so callers can
// write to the returned path at once. The output macro has to be defined as a quoted string,
// because the compiler joins it to the "/people" literal.
QString output(const QString& fileName) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/people");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void snap(QWidget& window, const QString& name) {
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output(name + ".png"));
}

// The record is built as JSON and parsed by memberFromJson, so role and permissions arrive the way
// they do from the service. The id comes from the role ("m-teacher"), so two members with one role
// share an id.
StaffMember member(const QString& role, const QStringList& permissions = {}) {
    QJsonObject o{{"_id", "m-" + role}, {"firstName", "Ada"},
                  {"surname", "Obi"},   {"staffType", role},
                  {"status", "active"}, {"permissions", QJsonArray::fromStringList(permissions)}};
    return staff::memberFromJson(o);
}

// The names carry stray spaces on purpose: " Kemi " and "Adebayo " must end up as "Kemi Adebayo",
// so the tests that check the name also check the trimming. The teacher role is open to restricted
// managers too, which lets one form serve both kinds of caller.
Form filledForm(const QString& staffId, const QString& email) {
    Form f;
    f.firstName = " Kemi ";
    f.surname = "Adebayo ";
    f.staffId = staffId;
    f.email = email;
    f.phoneNumber = "08031234567";
    f.gender = "Female";
    f.staffType = "teacher";
    return f;
}

// Matches the full display name exactly and gives null when nobody has it. The pointer leads into
// the model's own list, so copy what is needed before a call that may reload or replace that list.
const StaffMember* byName(const StaffModel& m, const QString& name) {
    for (const StaffMember& s : m.state().staff.items)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Compares the staff ID exactly, with the same pointer lifetime as byName. Null is a useful answer
// here: the import test relies on it to show that a row without a phone created nobody.
const StaffMember* byStaffId(const StaffModel& m, const QString& staffId) {
    for (const StaffMember& s : m.state().staff.items)
        if (s.staffId == staffId)
            return &s;
    return nullptr;
}

// The service's request log holds the body as a string of JSON text inside a JSON entry, so it has
// to be parsed a second time. Text that is not a JSON object gives an empty object.
QJsonObject bodyOf(const QJsonValue& logged) {
    return QJsonDocument::fromJson(logged["body"].toString().toUtf8()).object();
}

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a local list. The handler stores each message without passing it on, so nothing is
// printed while it is installed.
QStringList logged;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    logged << message;
}

// Compares raw bytes, so it finds the text in a file of whatever type that stores it plainly as
// UTF-8. Hidden files and subfolders are searched too, and the walk ends at the first hit.
bool anyFileHolds(const QString& folder, const QString& text) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

// A workbook of these rows under these headers, written to the folder.
QString sheet(const QTemporaryDir& dir, const QString& name, const QStringList& columns,
              const QList<QStringList>& rows) {
    SpreadsheetTable t;
    t.sheetName = "Sheet1";
    t.columns = columns;
    for (const QStringList& values : rows) {
        QVariantMap row;
        // Empty values are left out of the row altogether, so they are written as missing cells. A
        // row like {"Uche Eze", "STF/903", "", "", "librarian"} keeps three entries. A row may be
        // shorter than the header list but not longer, since the column name is looked up by the
        // same index.
        for (qsizetype i = 0; i < values.size(); ++i)
            if (!values[i].isEmpty())
                row.insert(columns[i], values[i]);
        t.rows.append(row);
    }
    const QString path = dir.filePath(name);
    // The QtTest check macros return without a value, so they cannot be used in a function that
    // returns a path. A failed write is logged instead, and the path is returned all the same.
    const QString error = writeSpreadsheet(path, t);
    if (!error.isEmpty())
        qWarning() << error;
    return path;
}

// Opens a further client on a service that is already running, so the service must be started
// first for its base URL and accounts to be usable. A refused sign-in gives null, which the caller
// has to check.
std::unique_ptr<ServiceClient> signedIn(ServiceProcess& service, const QString& role) {
    auto client = std::make_unique<ServiceClient>(service.baseUrl());
    if (!client->signIn(service.account(role)))
        return nullptr;
    return client;
}

} // namespace

// Lets the data tables hold a StaffImportRow as a QVariant for addColumn and QFETCH. The macro has
// to stand outside every namespace, hence its place here and the fully qualified name.
Q_DECLARE_METATYPE(zentrova::StaffImportRow)

class TestStaff : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test. Test mode sends the standard writable locations
    // to separate test folders, so it must be on before a test creates anything that asks for such
    // a path. The scheme is fixed here for the pictures taken later.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void roleLabels_data();
    void roleLabels();
    void managerReach_data();
    void managerReach();
    void searchAndRoleFilter_data();
    void searchAndRoleFilter();
    void importRows_data();
    void importRows();
    void importFromAnotherProducer();
    void writeBodies();
    void templateAndExport();
    void answersOfTheService_data();
    void answersOfTheService();
    void directorAgainstService();
    void adminOfficerIsKeptToItsReach();
    void importRefusals_data();
    void importRefusals();
    void adminOfficerImport();
    void serviceGuardsManagerReach_data();
    void serviceGuardsManagerReach();
    void offlineCreateReplayedOnce();
    void offlineTeachersAreNotTheStaff();
    void screenCardsAndDialogs();
    void screenClosedWhileAnswersAreHeld();
};

void TestStaff::roleLabels_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << "teacher"
                           << "teacher";
    QTest::newRow("one hyphen") << "head-mistress"
                                << "head mistress";
    // Just the first hyphen turns into a space. This row would fail if the label replaced every
    // hyphen, since that would give "non academic x".
    QTest::newRow("first hyphen only") << "non-academic-x"
                                       << "non academic-x";
}

void TestStaff::roleLabels() {
    QFETCH(QString, role);
    QFETCH(QString, label);
    QCOMPARE(staff::roleLabel(role), label);
}

// Each row is a signed-in profile with the reach expected of it. Restriction can come from the
// staff type or from a delegated admin-officer permission, the role is compared without regard to
// case, and the universal director flag outweighs a plain teacher type.
void TestStaff::managerReach_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<bool>("restricted");
    QTest::newRow("admin officer") << QJsonObject{{"staffType", "admin-officer"}} << true;
    QTest::newRow("teacher holding admin-officer")
        << QJsonObject{{"staffType", "teacher"}, {"permissions", QJsonArray{"admin-officer"}}} << true;
    QTest::newRow("director") << QJsonObject{{"staffType", "director"}} << false;
    QTest::newRow("upper-case head master") << QJsonObject{{"staffType", "HEAD-MASTER"}} << false;
    QTest::newRow("universal director")
        << QJsonObject{{"staffType", "teacher"}, {"isUniversalDirector", true}} << false;
    // Expects restriction for a profile that mentions admin-officer nowhere, so a check that
    // looked just for that role or permission would fail this row.
    QTest::newRow("proprietor") << QJsonObject{{"staffType", "proprietor"}} << true;
}

// Checks the role rules one after another for a single profile. The later checks use the expected
// flag from the table, not the computed one, so each rule is tested on its own terms.
void TestStaff::managerReach() {
    QFETCH(QJsonObject, profile);
    QFETCH(bool, restricted);
    QCOMPARE(staff::isRestrictedManager(profile), restricted);
    const QStringList support{"teacher", "non-academic", "librarian", "counselor"};
    if (restricted) {
        QCOMPARE(staff::pickerRoles(true), support);
        QCOMPARE(staff::offeredPermissions(true), QStringList());
    } else {
        QCOMPARE(staff::pickerRoles(false).size(), 12);
        QVERIFY(!staff::pickerRoles(false).contains("director"));
        QCOMPARE(staff::offeredPermissions(false),
                 (QStringList{"exam-officer", "finance-officer", "admin-officer"}));
    }
    // Academic and support members only, and only while they hold no delegated permission.
    const QList<std::pair<StaffMember, bool>> members{{member("teacher"), true},
                                                      {member("counselor"), true},
                                                      {member("teacher", {"finance-officer"}), false},
                                                      {member("librarian", {"exam-officer"}), false},
                                                      {member("admin-officer"), false},
                                                      {member("principal"), false},
                                                      {member("chairman"), false}};
    // The flag in each pair says whether a restricted manager may manage the member; an
    // unrestricted manager may manage every member of the list. A teacher holding finance-officer
    // therefore expects false for an admin officer and true for a director.
    for (const auto& [m, forRestricted] : members)
        QVERIFY2(staff::mayManage(restricted, m) == (forRestricted || !restricted), qPrintable(m.staffType));
    // The current role of a member being edited comes first when it is not offered.
    QCOMPARE(staff::pickerRoles(restricted, "director").first(), QString("director"));
}

void TestStaff::searchAndRoleFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("all") << ""
                         << "ALL" << QStringList{"a", "b", "c"};
    QTest::newRow("full name with other name") << "ngozi ada eze"
                                               << "ALL" << QStringList{"a"};
    QTest::newRow("e-mail, any case") << "BURSAR@"
                                      << "ALL" << QStringList{"b"};
    QTest::newRow("staff id") << "stf/003"
                              << "ALL" << QStringList{"c"};
    QTest::newRow("subject name") << "physics"
                                  << "ALL" << QStringList{"a", "c"};
    QTest::newRow("role filter") << ""
                                 << "teacher" << QStringList{"a", "c"};
    // The two conditions must hold together. The search matches a and c, who are teachers, while
    // the role matches b alone, so the result is empty.
    QTest::newRow("both") << "physics"
                          << "finance-officer" << QStringList{};
    // Guards against fields being joined with line breaks into one text and searched as a whole. A
    // search that spans such a break must find nobody, even though both words occur in one record.
    QTest::newRow("not across two fields") << "eze\nngozi"
                                           << "ALL" << QStringList{};
}

void TestStaff::searchAndRoleFilter() {
    QFETCH(QString, search);
    QFETCH(QString, role);
    QFETCH(QStringList, ids);
    const auto subject = [](const char* name) {
        return QJsonObject{{"subject", QJsonObject{{"subjectName", name}}}};
    };
    // Record a mixes a full subject object with a bare id string, and both forms must parse
    // without losing the named subject. Records b and c leave out fields such as the other name,
    // and b spells its role with capitals to test the role comparison.
    const QJsonArray list{
        QJsonObject{{"_id", "a"},
                    {"firstName", "Ngozi"},
                    {"otherName", "Ada"},
                    {"surname", "Eze"},
                    {"staffId", "STF/001"},
                    {"staffType", "teacher"},
                    {"subjectAssign", QJsonArray{subject("Physics"), QJsonObject{{"subject", "bare-id"}}}}},
        QJsonObject{{"_id", "b"},
                    {"firstName", "Funmi"},
                    {"surname", "Bakare"},
                    {"email", "bursar@school.test"},
                    {"staffId", "STF/002"},
                    {"staffType", "Finance-Officer"}},
        QJsonObject{{"_id", "c"},
                    {"firstName", "Yusuf"},
                    {"surname", "Bello"},
                    {"staffId", "STF/003"},
                    {"staffType", "teacher"},
                    {"subjectAssign", QJsonArray{subject("Further Physics")}}}};
    QStringList got;
    for (const StaffMember& m : staff::filtered(staff::membersFrom(list), search, role))
        got << m.id;
    QCOMPARE(got, ids);
}

// The expected rows list first name, surname, staff ID, gender, phone, e-mail and staff type, in
// that order. The last column says whether the row has enough to be sent; an incomplete row is
// still returned by the import.
void TestStaff::importRows_data() {
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<StaffImportRow>("row");
    QTest::addColumn<bool>("complete");
    const QStringList full{"Full Name", "Staff ID", "Phone", "Role"};
    // Extra spaces are dropped and the full name is split after its first word: " Chinedu  Ike
    // Okafor " gives "Chinedu" and "Ike Okafor". With no gender column the row becomes Male, and
    // "Teacher" is put into lower case.
    QTest::newRow("three-word full name, capitalised role")
        << full << QStringList{" Chinedu  Ike Okafor ", "STF/9", "0803", "Teacher"}
        << StaffImportRow{"Chinedu", "Ike Okafor", "STF/9", "Male", "0803", "", "teacher"} << true;
    // Separate name columns take precedence, so "Someone Else" must not show up anywhere. There is
    // no role column here, and the row falls back to teacher.
    QTest::newRow("first name and surname win over full name")
        << QStringList{"First Name", "Surname", "Full Name", "Staff ID", "Phone", "Gender", "Email"}
        << QStringList{"Ada", "Eze", "Someone Else", "STF/1", "0801", "Female", "ada@x.test"}
        << StaffImportRow{"Ada", "Eze", "STF/1", "Female", "0801", "ada@x.test", "teacher"} << true;
    QTest::newRow("last name column")
        << QStringList{"First Name", "Last Name", "Staff ID", "Phone"}
        << QStringList{"Ada", "Nwosu", "STF/2", "0802"}
        << StaffImportRow{"Ada", "Nwosu", "STF/2", "Male", "0802", "", "teacher"} << true;
    QTest::newRow("no phone: kept, not sendable")
        << full << QStringList{"Grace Udo", "STF/3", "", "librarian"}
        << StaffImportRow{"Grace", "Udo", "STF/3", "Male", "", "", "librarian"} << false;
    // A single word fills the first name and leaves the surname empty, which is enough to make the
    // row incomplete although staff ID and phone are there. The empty role cell falls back to
    // teacher, just as a missing column does.
    QTest::newRow("one-word full name has no surname")
        << full << QStringList{"Madonna", "STF/4", "0804", ""}
        << StaffImportRow{"Madonna", "", "STF/4", "Male", "0804", "", "teacher"} << false;
}

void TestStaff::importRows() {
    QFETCH(QStringList, headers);
    QFETCH(QStringList, cells);
    QFETCH(StaffImportRow, row);
    QFETCH(bool, complete);
    SpreadsheetRows sheet;
    sheet.headers = headers;
    QMap<QString, QString> cellsByHeader;
    // Headers and cells are paired by position, so each data row must give one cell per header,
    // with "" for an empty one. Those are left out of the map, as if the sheet had no value there.
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (!cells[i].isEmpty())
            cellsByHeader.insert(headers[i], cells[i]);
    sheet.rows = {cellsByHeader};
    const QList<StaffImportRow> rows = staff::importRows(sheet);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), row);
    QCOMPARE(rows.first().isComplete(), complete);
}

// Reads a stored workbook that this program's own writer did not produce, so reader and writer
// cannot agree on a mistake unnoticed. The second phone is expected without a leading zero and the
// fourth with its spaces: the import takes numbers as read. The third row has no phone, which
// leaves 4 complete rows out of 5.
void TestStaff::importFromAnotherProducer() {
    const SpreadsheetReadResult read =
        readSpreadsheet(QStringLiteral(ZENTROVA_TEST_DATA "/staff/openpyxl_staff.xlsx"));
    QVERIFY(read.ok());
    const QList<StaffImportRow> rows = staff::importRows(read.sheet);
    const QList<StaffImportRow> expected{
        {"Chinedu", "Ike Okafor", "ZDA/STF/201", "Male", "08031234567", "chinedu@example.com", "teacher"},
        {"Grace", "Udo", "ZDA/STF/202", "Female", "8039876543", "", "librarian"},
        {"Musa", "Bala", "ZDA/STF/203", "Male", "", "", "teacher"},
        {"Halima", "Sani", "ZDA/STF/204", "Female", "0805 111 2222", "halima@example.com", "counselor"},
        {"Peter", "Okon", "ZDA/STF/205", "Male", "08060000000", "", "non-academic"}};
    QCOMPARE(rows, expected);
    QCOMPARE(staff::completeRows(rows).size(), 4);
}

// Checks the write descriptors alone, with no model and no request. The same functions supply the
// expected payload in the offline test, so a wrong body has to be caught here.
void TestStaff::writeBodies() {
    Form f = filledForm(" STF/77 ", " kemi@school.test ");
    f.permissions = {"finance-officer", "exam-officer"};
    const MutationDescriptor create = StaffModel::createWrite(f, false);
    QCOMPARE(create.feature, QString("general"));
    QCOMPARE(create.operation, QString("CREATE"));
    QCOMPARE(create.path, QString("/staff/create"));
    // A create has no entity id, because the record does not exist yet; the update below carries
    // one.
    QVERIFY(!create.entityId);
    QVERIFY(create.displaySnapshot.isUndefined());
    const QJsonObject body = create.payload.toObject();
    QCOMPARE(body.value("firstName").toString(), QString("Kemi"));
    QCOMPARE(body.value("staffId").toString(), QString("STF/77"));
    QCOMPARE(body.value("otherName").toString(), QString(""));
    // In the order they were ticked.
    QCOMPARE(body.value("permissions").toArray(), (QJsonArray{"finance-officer", "exam-officer"}));
    // A restricted manager's create never carries them, whatever the form holds.
    QVERIFY(!StaffModel::createWrite(f, true).payload.toObject().contains("permissions"));
    // With nothing ticked the key is left out of the body, not sent as an empty array.
    f.permissions.clear();
    QVERIFY(!StaffModel::createWrite(f, false).payload.toObject().contains("permissions"));

    f.permissions = {"admin-officer"};
    // The slash in the id is sent as %2F, so the id stays a single path segment, while the entity
    // id keeps its raw form. QJsonObject returns its keys sorted, which is why the expected list
    // is alphabetical. It has no "permissions", although the form holds one.
    const MutationDescriptor update = StaffModel::updateWrite("id/1", f);
    QCOMPARE(update.method, QByteArray("PUT"));
    QCOMPARE(update.path, QString("/staff/id%2F1"));
    QCOMPARE(update.entityId, std::optional<QString>("id/1"));
    QCOMPARE(update.payload.toObject().keys(),
             (QStringList{"email", "firstName", "gender", "otherName", "phoneNumber", "staffId", "staffType",
                          "surname"}));

    // The new status travels in the query string, so the request has no body and the payload stays
    // undefined.
    const MutationDescriptor status = StaffModel::statusWrite("s1", "inactive");
    QCOMPARE(status.path, QString("/staff/deactivate/s1?status=inactive"));
    QVERIFY(status.payload.isUndefined());
    QVERIFY(StaffModel::resetWrite("s1").live);
}

void TestStaff::templateAndExport() {
    const QTemporaryDir dir;
    // The template is read by the import as one complete row under exactly the columns it reads.
    QByteArray bytes;
    // The template is written to memory and read back with the same reader that takes a user's
    // file. A renamed or reordered column would then show up either in the headers or in the
    // parsed row.
    QCOMPARE(writeSpreadsheetBytes(staff::importTemplate(), &bytes), QString());
    const SpreadsheetReadResult read = readSpreadsheet(bytes, SpreadsheetFormat::Xlsx);
    QVERIFY(read.ok());
    QCOMPARE(read.sheet.headers,
             (QStringList{"First Name", "Surname", "Staff ID", "Email", "Phone", "Gender", "Role"}));
    const QList<StaffImportRow> rows = staff::importRows(read.sheet);
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first().isComplete());
    QCOMPARE(rows.first().phoneNumber, QString("08012345678"));

    // A name that looks like a formula stays the text it is.
    const QJsonArray list{QJsonObject{{"_id", "a"},
                                      {"firstName", "=HYPERLINK(\"x\")"},
                                      {"surname", "+1"},
                                      {"staffId", "-5"},
                                      {"email", "@me"},
                                      {"staffType", "teacher"}}};
    // The exported cells begin with =, - and @, characters that spreadsheet programs can take as
    // the start of a formula. Full Name joins first name and surname with a space, so the expected
    // cell is the =HYPERLINK text followed by " +1".
    const QString path = dir.filePath("staff.xlsx");
    QCOMPARE(writeSpreadsheet(path, staff::directoryTable(staff::membersFrom(list))), QString());
    const SpreadsheetReadResult exported = readSpreadsheet(path);
    QVERIFY(exported.ok());
    QCOMPARE(exported.sheet.sheetName, QString("Staff"));
    QCOMPARE(exported.sheet.rows.first().value("Full Name"), QString("=HYPERLINK(\"x\") +1"));
    QCOMPARE(exported.sheet.rows.first().value("Staff ID"), QString("-5"));
    QCOMPARE(exported.sheet.rows.first().value("Email"), QString("@me"));
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("<f>"));
}

// The action selects the model call, while method and path name the endpoint that gets the
// scripted answer. An empty error column means the action must succeed. The notice column is the
// text expected in the model's notice, which may be empty on success too.
void TestStaff::answersOfTheService_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("error");
    // A server error whose body is not JSON, so it has no message to show. The rows that use it
    // expect the model's own fallback sentence for the action.
    const auto plain = ScriptedAnswer::text(500, "oops");
    QTest::newRow("create answered without a password")
        << "create" << QByteArray("POST") << "/staff/create"
        << ScriptedAnswer::json(201, QJsonObject{{"message", "Created."}}) << ""
        << "";
    QTest::newRow("create refused") << "create" << QByteArray("POST") << "/staff/create" << plain << ""
                                    << "Could not save staff member.";
    // Here the answer does carry a message, and that wording must be shown in place of the
    // fallback.
    QTest::newRow("update refused with words")
        << "update" << QByteArray("PUT") << "/staff/s1"
        << ScriptedAnswer::json(409, QJsonObject{{"message", "Not now."}}) << ""
        << "Not now.";
    QTest::newRow("reset answered with words only")
        << "reset" << QByteArray("POST") << "/staff/s1/reset-password"
        << ScriptedAnswer::json(200, QJsonObject{{"message", "Reset link e-mailed."}})
        << "Reset link e-mailed."
        << "";
    // A successful reset without a password or a message still needs some feedback, so the model
    // supplies its own notice.
    QTest::newRow("reset answered with nothing")
        << "reset" << QByteArray("POST") << "/staff/s1/reset-password"
        << ScriptedAnswer::json(200, QJsonObject()) << "Password reset."
        << "";
    QTest::newRow("reset refused") << "reset" << QByteArray("POST") << "/staff/s1/reset-password" << plain
                                   << ""
                                   << "Could not reset the password.";
    QTest::newRow("toggle refused") << "toggle" << QByteArray("PATCH") << "/staff/deactivate/s1" << plain
                                    << ""
                                    << "Could not update staff status.";
    QTest::newRow("import refused") << "import" << QByteArray("POST") << "/staff/bulk-create" << plain << ""
                                    << "Bulk staff import failed.";
    QTest::newRow("import answered without a count") << "import" << QByteArray("POST") << "/staff/bulk-create"
                                                     << ScriptedAnswer::json(201, QJsonObject()) << ""
                                                     << "";
}

void TestStaff::answersOfTheService() {
    QFETCH(QString, action);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, notice);
    QFETCH(QString, error);
    CoreHarness h;
    h.signIn();
    const QJsonObject s1{{"_id", "s1"},         {"firstName", "Ada"},   {"surname", "Obi"},
                         {"staffId", "STF/1"},  {"phoneNumber", "080"}, {"staffType", "teacher"},
                         {"status", "inactive"}};
    h.transport().setAnswer("GET", "/staff",
                            ScriptedAnswer::json(200, QJsonObject{{"staffMembers", QJsonArray{s1}}}));
    h.transport().setAnswer(method, path, answer);
    // Built from exactly what it uses.
    AppServices& app = h.services();
    StaffModel model({{app.api(), app.queue(), app.school(), app.sync()}, app.auth()});
    awaitTask(model.load());
    const auto& s = model.state();
    QCOMPARE(s.staff.items.size(), 1);
    bool sent = false;
    QString shownError;
    if (action == "create" || action == "update") {
        if (action == "create") {
            model.openAdd();
            model.setForm(filledForm("STF/2", ""));
        } else {
            model.openEdit("s1");
        }
        sent = awaitTask(model.submitEditor());
        QCOMPARE(s.dialog.isOpen(Dialog::Editor), !sent);
        shownError = s.dialog.error;
    } else if (action == "reset") {
        model.askReset("s1");
        sent = awaitTask(model.confirmReset());
        shownError = model.accounts().alert;
    } else if (action == "toggle") {
        model.askToggle("s1");
        sent = awaitTask(model.confirmToggle());
        shownError = model.accounts().alert;
    } else {
        const QTemporaryDir dir;
        model.openImport();
        model.readImportFile(
            sheet(dir, "one.xlsx", {"Full Name", "Staff ID", "Phone"}, {{"Ola Ade", "STF/3", "0801"}}));
        sent = awaitTask(model.submitImport());
        QCOMPARE(s.importRows.isEmpty(), sent); // a refused import keeps its rows
        shownError = s.dialog.error;
    }
    QCOMPARE(sent, error.isEmpty());
    QCOMPARE(shownError, error);
    QCOMPARE(model.notice(), notice);
    // Nothing to hand over in any of these answers: no dialog opens.
    QVERIFY(model.accounts().handover.isEmpty());
    QCOMPARE(h.transport().count(method, path), 1);
    if (action == "toggle")
        QCOMPARE(h.transport().requestsTo(method, path).first().url.query(), QString("status=active"));
    QCOMPARE(h.services().queue().state().mutations.size(), 0);
}

void TestStaff::directorAgainstService() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    StaffModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    QCOMPARE(s.staff.error, QString());
    QVERIFY(!model.isRestricted());
    const StaffMember* delegated = byName(model, "Adaeze Okeke");
    QVERIFY(delegated);
    QCOMPARE(delegated->permissions, QStringList{"finance-officer"});
    QVERIFY(model.mayManage(*delegated));

    // Create with two delegated permissions: handed over once, never logged or kept.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    model.openAdd();
    QCOMPARE(model.offeredPermissions().size(), 3);
    model.setForm(filledForm("STF/900", ""));
    model.setPermission("finance-officer", true);
    model.setPermission("exam-officer", true);
    model.setPermission("admin-officer", true);
    model.setPermission("admin-officer", false);
    QVERIFY2(awaitTask(model.submitEditor()), qPrintable(s.dialog.error));
    QVERIFY(!s.dialog.isOpen(Dialog::Editor));
    QCOMPARE(model.accounts().handover.size(), 1);
    QCOMPARE(model.accounts().handover[0].name, QString("Kemi Adebayo"));
    QCOMPARE(model.accounts().handover[0].login, QString("STF/900"));
    const QString password = model.accounts().handover[0].temporaryPassword;
    QVERIFY(password.size() >= 8);
    const QJsonArray creates = service.requestsTo("POST", "/api/v1/staff/create");
    QCOMPARE(creates.size(), 1);
    QCOMPARE(bodyOf(creates[0]).value("permissions").toArray(),
             (QJsonArray{"finance-officer", "exam-officer"}));
    const StaffMember* created = byStaffId(model, "STF/900");
    QVERIFY(created);
    QCOMPARE(created->permissions, (QStringList{"finance-officer", "exam-officer"}));
    awaitTask(services.offlineCache().flush());
    qInstallMessageHandler(previous);
    for (const QString& line : std::as_const(logged))
        QVERIFY2(!line.contains(password), qPrintable(line));
    QVERIFY(!anyFileHolds(services.options().dataDir, password));
    QVERIFY(!anyFileHolds(service.dataDir(), password));
    model.closeHandover();

    // The same staff ID again: the service's words in the editor, which stays open.
    model.openAdd();
    model.setForm(filledForm("STF/900", ""));
    QVERIFY(!awaitTask(model.submitEditor()));
    QVERIFY(s.dialog.isOpen(Dialog::Editor));
    QCOMPARE(s.dialog.error, QString("A staff member with staff ID STF/900 already exists."));
    model.closeDialog(Dialog::Editor);

    // Update: the staff ID stays, permissions are not sent and stay as they were.
    const QString id = created->id;
    model.openEdit(id);
    Form edit = s.form;
    edit.staffId = "STF/CHANGED";
    edit.otherName = "Ife";
    edit.staffType = "counselor";
    model.setForm(edit);
    QCOMPARE(s.form.staffId, QString("STF/900"));
    QVERIFY(awaitTask(model.submitEditor()));
    QCOMPARE(model.member(id)->name, QString("Kemi Ife Adebayo"));
    QCOMPARE(model.member(id)->staffType, QString("counselor"));
    QCOMPARE(model.member(id)->permissions, (QStringList{"finance-officer", "exam-officer"}));

    // Toggle asks first, then switches; the open profile follows at once.
    model.openProfile(id);
    model.askToggle(id);
    QCOMPARE(staff::toggleQuestion(*s.toggle.candidate),
             QString("Toggle account status for Kemi Ife Adebayo?"));
    QVERIFY(awaitTask(model.confirmToggle()));
    QCOMPARE(s.profile->status, QString("inactive"));
    QCOMPARE(model.member(id)->status, QString("inactive"));
    QCOMPARE(service.requestsTo("PATCH", "/api/v1/staff/deactivate/" + id).first()["queryString"].toString(),
             QString("status=inactive"));
    model.askToggle(id);
    QVERIFY(awaitTask(model.confirmToggle()));
    QCOMPARE(model.member(id)->status, QString("active"));

    // Reset reaches a member holding a permission for a director; the new password signs in.
    model.askReset(id);
    QVERIFY(awaitTask(model.confirmReset()));
    QCOMPARE(model.accounts().handover.size(), 1);
    QVERIFY(model.accounts().handover[0].temporaryPassword != password);
    // Without an e-mail address the account signs in with its staff ID, and only with the new password.
    QVERIFY(!service.login("STF/900", model.accounts().handover[0].temporaryPassword).isEmpty());
    QVERIFY(service.login("STF/900", password).isEmpty());
    model.closeHandover();

    // Import: five rows, one without a phone: listed with its reason, neither counted nor sent.
    const QTemporaryDir dir;
    model.openImport();
    model.readImportFile(sheet(dir, "staff.xlsx", {"Full Name", "Staff ID", "Phone", "Gender", "Role"},
                               {{"Tola Ade Bisi", "STF/901", "0801", "Female", "Teacher"},
                                {"Musa Bala", "STF/902", "0802", "", ""},
                                {"Uche Eze", "STF/903", "", "", "librarian"},
                                {"Rita Ola", "STF/904", "0804", "Female", "counselor"},
                                {"Sani Umar", "STF/905", "0805", "", "non-academic"}}));
    QCOMPARE(model.importSubmitText(), QString("Import 4 Staff"));
    QVERIFY2(awaitTask(model.submitImport()), qPrintable(s.dialog.error));
    const QJsonArray sent =
        bodyOf(service.requestsTo("POST", "/api/v1/staff/bulk-create").first()).value("staffArray").toArray();
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent[0].toObject().value("surname").toString(), QString("Ade Bisi"));
    QCOMPARE(sent[0].toObject().value("staffType").toString(), QString("teacher"));
    QCOMPARE(sent[1].toObject().value("gender").toString(), QString("Male"));
    QCOMPARE(model.notice(), QString("4 staff imported."));
    QCOMPARE(model.accounts().handover.size(), 4);
    QVERIFY(byStaffId(model, "STF/905"));
    QVERIFY(!byStaffId(model, "STF/903"));
    QVERIFY(s.importRows.isEmpty());
    model.closeHandover();

    // A bad file: the dialog's error line and no rows.
    model.openImport();
    QFile junk(dir.filePath("junk.xlsx"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a workbook");
    junk.close();
    model.readImportFile(junk.fileName());
    QCOMPARE(s.dialog.error, QString("Invalid spreadsheet format."));
    QVERIFY(s.importRows.isEmpty());
    model.closeDialog(Dialog::Import);

    // Reset refused before any question while offline; the export holds every filtered record.
    services.school().setOfflineMode(true);
    model.askReset(id);
    QVERIFY(!model.accounts().reset.candidate);
    QCOMPARE(model.accounts().alert, QString("Resetting a password needs an internet connection."));
    services.school().setOfflineMode(false);
    model.setRoleFilter("teacher");
    model.setPageSize(10);
    QCOMPARE(model.exportTable().rows.size(), model.filteredStaff().size());
    QVERIFY(model.filteredStaff().size() > 10);
    QVERIFY(services.queue().state().mutations.isEmpty());
}

void TestStaff::adminOfficerIsKeptToItsReach() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service, "admin-officer");
    QVERIFY(client);
    StaffModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    QVERIFY(model.isRestricted());
    QCOMPARE(model.offeredPermissions(), QStringList());
    const StaffMember delegated = *byName(model, "Adaeze Okeke");
    QVERIFY(!model.mayManage(delegated));
    QVERIFY(!model.mayManage(*byName(model, "Babatunde Adeyemi"))); // the principal

    // Nothing reaches a member it may not manage, not even through the model.
    model.openEdit(delegated.id);
    QVERIFY(!s.dialog.isOpen(Dialog::Editor));
    model.askReset(delegated.id);
    model.askToggle(delegated.id);
    QVERIFY(!model.accounts().reset.candidate && !s.toggle.candidate);

    // A create never carries permissions and cannot pick an officer role.
    model.openAdd();
    QCOMPARE(model.pickerRoles(), (QStringList{"teacher", "non-academic", "librarian", "counselor"}));
    Form f = filledForm("STF/950", "kemi.a@school.test");
    f.permissions = {"finance-officer"};
    model.setForm(f);
    model.setPermission("exam-officer", true);
    Form officer = s.form;
    officer.staffType = "finance-officer";
    model.setForm(officer);
    QVERIFY(!awaitTask(model.submitEditor()));
    QVERIFY(service.requestsTo("POST", "/api/v1/staff/create").isEmpty());
    model.setForm(f);
    QVERIFY2(awaitTask(model.submitEditor()), qPrintable(s.dialog.error));
    const QJsonArray creates = service.requestsTo("POST", "/api/v1/staff/create");
    QCOMPARE(creates.size(), 1);
    QVERIFY(!bodyOf(creates[0]).contains("permissions"));
    QCOMPARE(byStaffId(model, "STF/950")->permissions, QStringList());
    QCOMPARE(model.accounts().handover.first().login, QString("kemi.a@school.test"));
}

void TestStaff::importRefusals_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QString>("refusal");
    const QString support = "You may import teaching and support staff only, not %1.";
    for (const QString& role : staff::roleStrings()) {
        const bool academic = staff::academicSupportRoles().contains(role);
        const bool assignable = staff::assignableRoles().contains(role);
        const QString unknown = QString("\"%1\" is not a role that can be given.").arg(role);
        QTest::addRow("%s by a restricted manager", qPrintable(role))
            << role << QStringList() << true
            << (academic     ? QString()
                : assignable ? support.arg(staff::roleLabel(role))
                             : unknown);
        QTest::addRow("%s by the leadership", qPrintable(role))
            << role << QStringList() << false << (assignable ? QString() : unknown);
    }
    QTest::newRow("made-up role") << "headmaster" << QStringList() << false
                                  << "\"headmaster\" is not a role that can be given.";
    QTest::newRow("permission by a restricted manager")
        << "teacher" << QStringList{"exam-officer"} << true << "You may not give delegated permissions.";
    QTest::newRow("permission by the leadership") << "teacher" << QStringList{"exam-officer"} << false << "";
    QTest::newRow("unknown permission") << "teacher" << QStringList{"director"} << false
                                        << "\"director\" is not a permission that can be given.";
}

void TestStaff::importRefusals() {
    QFETCH(QString, role);
    QFETCH(QStringList, permissions);
    QFETCH(bool, restricted);
    QFETCH(QString, refusal);
    StaffImportRow row{"Ada", "Eze", "STF/1", "Female", "0801", "", role, permissions};
    QCOMPARE(staff::importRefusal(row, restricted), refusal);
    QCOMPARE(staff::sendableRows({row}, restricted).size(), refusal.isEmpty() ? 1 : 0);
    row.phoneNumber.clear();
    QCOMPARE(staff::importRefusal(row, restricted),
             QString("First name, surname, staff ID and phone are required."));
}

// An admin officer's import: the rows its roles allow are sent and created, the rest are named with their
// reason and never reach the service.
void TestStaff::adminOfficerImport() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service, "admin-officer");
    QVERIFY(client);
    StaffModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    QList<QStringList> rows;
    QStringList expectedSent;
    int n = 0;
    for (const QString& role : staff::roleStrings()) {
        for (const QString& permission : {QString(), QString("finance-officer")}) {
            const QString id = QString("IMP/%1").arg(++n);
            rows.append({"Row " + QString::number(n) + " Test", id, "080" + QString::number(n), "", role,
                         permission});
            if (staff::academicSupportRoles().contains(role) && permission.isEmpty())
                expectedSent.append(id);
        }
    }
    const QTemporaryDir dir;
    model.openImport();
    model.readImportFile(
        sheet(dir, "staff.xlsx", {"Full Name", "Staff ID", "Phone", "Gender", "Role", "Permissions"}, rows));
    QCOMPARE(s.importRows.size(), rows.size());
    QCOMPARE(model.importSubmitText(), QString("Import %1 Staff").arg(expectedSent.size()));
    QVERIFY2(awaitTask(model.submitImport()), qPrintable(s.dialog.error));
    const QJsonArray bulk = service.requestsTo("POST", "/api/v1/staff/bulk-create");
    QCOMPARE(bulk.size(), 1);
    QStringList sent;
    for (const QJsonValue& r : bodyOf(bulk.first()).value("staffArray").toArray()) {
        sent.append(r["staffId"].toString());
        QVERIFY(!r.toObject().contains("permissions"));
    }
    QCOMPARE(sent, expectedSent);
    QCOMPARE(model.notice(), QString("%1 staff imported.").arg(expectedSent.size()));
    QCOMPARE(model.accounts().handover.size(), expectedSent.size());
    for (const QString& id : expectedSent)
        QCOMPARE(byStaffId(model, id)->permissions, QStringList());
    QVERIFY(!byStaffId(model, "IMP/3")); // an exam officer
}

void TestStaff::serviceGuardsManagerReach_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("caller");
    // A minimal body the service accepts from an admin officer, as the last row shows. The other
    // create and import bodies are copies of it with one forbidden trait, so a 403 can be put down
    // to that trait.
    const QJsonObject teacher{{"firstName", "Ola"},
                              {"surname", "Ade"},
                              {"staffId", "X/1"},
                              {"phoneNumber", "0801"},
                              {"staffType", "teacher"}};
    QJsonObject withPermission = teacher;
    withPermission.insert("permissions", QJsonArray{"finance-officer"});
    QJsonObject officer = teacher;
    officer.insert("staffType", "exam-officer");
    // Needs its own staff ID because the import row sends both records together, and a shared ID
    // could be refused for being a duplicate.
    officer.insert("staffId", "X/2");
    QTest::newRow("create with a permission")
        << QByteArray("POST") << "/staff/create" << withPermission << 403 << "admin-officer";
    QTest::newRow("create of an officer")
        << QByteArray("POST") << "/staff/create" << officer << 403 << "admin-officer";
    // One forbidden record is enough to have the import refused, although the teacher beside it
    // would be allowed alone.
    QTest::newRow("import of an officer")
        << QByteArray("POST") << "/staff/bulk-create"
        << QJsonObject{{"staffArray", QJsonArray{teacher, officer}}} << 403 << "admin-officer";
    QTest::newRow("reset of a member holding a permission")
        << QByteArray("POST") << "/staff/{delegated}/reset-password" << QJsonObject() << 403
        << "admin-officer";
    QTest::newRow("edit of a member holding a permission")
        << QByteArray("PUT") << "/staff/{delegated}" << QJsonObject{{"firstName", "Ada"}} << 403
        << "admin-officer";
    QTest::newRow("status of a member holding a permission")
        << QByteArray("PATCH") << "/staff/deactivate/{delegated}?status=inactive" << QJsonObject() << 403
        << "admin-officer";
    QTest::newRow("a teacher adds no staff")
        << QByteArray("POST") << "/staff/create" << teacher << 403 << "teacher";
    QTest::newRow("plain teacher is fine")
        << QByteArray("POST") << "/staff/create" << teacher << 201 << "admin-officer";
}

// Calls the service directly, because the model would stop most of these requests before they were
// sent. The client's checks are a convenience; the rule itself has to hold in the service.
void TestStaff::serviceGuardsManagerReach() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, caller);
    ServiceProcess service;
    // Each table row starts its own seeded service, so a staff ID such as X/1 used by one row
    // cannot clash with the next.
    QVERIFY(service.start({"--seed", "demo"}));
    const QString director = service.login(service.account("director"));
    const QString token = service.login(service.account(caller));
    QVERIFY(!director.isEmpty() && !token.isEmpty());
    QString delegated;
    for (const QJsonValue& m :
         service.call("GET", "/staff?limit=300", {}, director).object()["staffMembers"].toArray())
        if (m["firstName"].toString() == "Adaeze")
            delegated = m["_id"].toString();
    QVERIFY(!delegated.isEmpty());
    // The id is known only once the service has run, so the table carries a placeholder. Paths
    // without one pass through unchanged.
    path.replace("{delegated}", delegated);
    const test::ServiceReply reply = service.call(method, path, body, token);
    QCOMPARE(reply.status, status);
    // Repeating the same request as the director shows that path and body were valid and that the
    // caller was the reason for the refusal. As a staff ID can be used once, it also shows that a
    // refused create stored nothing under that ID.
    if (status == 403) {
        QVERIFY(!reply.message().isEmpty());
        QVERIFY(!reply.object().contains("temporaryPassword"));
        // The director may do what the caller was refused.
        QVERIFY(service.call(method, path, body, director).status < 300);
    }
}

void TestStaff::offlineCreateReplayedOnce() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    const int port = service.port();
    AppServices& services = client->services();
    StaffModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    service.stop();

    Form f = filledForm("STF/960", "offline.kemi@school.test");
    model.openAdd();
    model.setForm(f);
    model.setPermission("exam-officer", true);
    QVERIFY(awaitTask(model.submitEditor()));
    QVERIFY(!s.dialog.isOpen(Dialog::Editor));
    QVERIFY(model.accounts().handover.isEmpty());
    QCOMPARE(model.notice(), staff::queuedCreateText());
    f.permissions = {"exam-officer"};
    compareQueued(
        services.queue().state().mutations, "general",
        {{"CREATE", "POST", "/staff/create", StaffModel::createWrite(f, false).payload, std::nullopt}});
    if (QTest::currentTestFailed())
        return;

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    client->replayQueue();
    QCOMPARE(services.queue().state().mutations.size(), 0);
    QCOMPARE(service.requestsTo("POST", "/api/v1/staff/create").size(), 1);
    awaitTask(model.loadStaff(true));
    QVERIFY(byStaffId(model, "STF/960"));
    // Nobody is shown the replayed account's password.
    QVERIFY(model.accounts().handover.isEmpty());
}

// Offline, the only cached staff list is the teachers the classes screen asked for: the directory does not
// pass it off as the whole staff.
void TestStaff::offlineTeachersAreNotTheStaff() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    QVERIFY(!awaitTask(lists::teachers(&services.api())).value.isEmpty());
    service.stop();

    QWidget window;
    window.resize(1280, 800);
    auto* screen = new StaffScreen(services, "staffs", &window);
    screen->resize(window.size());
    window.show();
    const auto& s = screen->model().state();
    QTRY_VERIFY(!s.staff.loading);
    QVERIFY(s.staff.unavailableOffline);
    QVERIFY(s.staff.items.isEmpty());
    QCOMPARE(s.staff.error,
             QString("Staff directory: not available offline. It will load when the connection is back."));
    kit::ScreenFrame* frame = screen->findChild<kit::ScreenFrame*>();
    QVERIFY(frame->showsUnavailable());
    QCOMPARE(frame->unavailableState()->description(), s.staff.error);
    QVERIFY(frame->errorBanner()->isHidden()); // said once, in the state
    ZENTROVA_VERIFY_GOLDEN(window,
                           QStringLiteral(ZENTROVA_TEST_OUTPUT "/people/staff-offline-teachers-only.png"));
}

void TestStaff::screenCardsAndDialogs() {
    ServiceProcess service;
    const auto client = test::startSignedIn(service, "admin-officer");
    QVERIFY(client);

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StaffScreen(client->services(), "staffs", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().staff.loading);
    QCOMPARE(screen->cards().size(), 9);
    QCOMPARE(screen->roleFilter()->count(), 14);
    QCOMPARE(screen->roleFilter()->itemText(3), QString("head master"));
    const qsizetype total = screen->model().state().staff.items.size();
    QCOMPARE(screen->frame()->refreshButton()->toolTip(), QString("Refresh staff"));
    snap(window, "staff-directory-admin-officer");

    // A keystroke filters at once; the badge keeps counting every loaded record.
    QTest::keyClicks(screen->searchInput(), "okeke");
    QCOMPARE(screen->cards().size(), 1);
    StaffCard* delegated = screen->cards().first();
    QCOMPARE(delegated->nameLabel()->text(), QString("Adaeze Okeke"));
    QCOMPARE(delegated->roleChip()->text(), QString("TEACHER"));
    QVERIFY(delegated->editButton()->isHidden());
    QVERIFY(delegated->resetButton()->isHidden());
    QVERIFY(delegated->toggleButton()->isHidden());
    QCOMPARE(screen->frame()->header()->badge(), QString("%1 Personnel").arg(total));
    QCOMPARE(screen->model().state().staff.items.size(), total);
    QTest::mouseClick(delegated->profileButton(), Qt::LeftButton);
    StaffDialogs& dialogs = screen->dialogs();
    QVERIFY(dialogs.profile()->isOpen());
    QVERIFY(dialogs.profileReset()->isHidden());
    QVERIFY(dialogs.profileEdit()->isHidden());
    snap(window, "staff-profile-restricted");
    dialogs.profile()->requestClose();

    screen->searchInput()->clear();
    QTest::keyClicks(screen->searchInput(), "rita okoro");
    QCOMPARE(screen->cards().size(), 1);
    QVERIFY(!screen->cards().first()->resetButton()->isHidden());
    QTest::mouseClick(screen->cards().first()->toggleButton(), Qt::LeftButton);
    QVERIFY(dialogs.toggleQuestion()->isOpen());
    QTest::mouseClick(dialogs.toggleQuestion()->cancelButton(), Qt::LeftButton);
    screen->searchInput()->clear();
    QTest::keyClicks(screen->searchInput(), "zzz");
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Empty);
    screen->searchInput()->clear();

    // The admin officer's editor: four roles and no delegated permission.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QVERIFY(dialogs.editor()->isOpen());
    QCOMPARE(dialogs.rolePicker()->count(), 4);
    QVERIFY(dialogs.permissionToggles().isEmpty());
    QVERIFY(dialogs.permissionsField()->isHidden());
    QTest::mouseClick(dialogs.editorSave(), Qt::LeftButton);
    QVERIFY(!dialogs.field(StaffModel::kStaffIdField)->problem().isEmpty());
    snap(window, "staff-editor-admin-officer");
    dialogs.editor()->requestClose();

    // The import dialog with its template, then a parsed sheet.
    const QTemporaryDir dir;
    const QString templatePath = dir.filePath("template.xlsx");
    setSavePathChooser([&](const QString&, const QString&) { return templatePath; });
    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    QVERIFY(dialogs.importDialog()->isOpen());
    snap(window, "staff-import-empty");
    QTest::mouseClick(dialogs.templateLink(), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(templatePath));
    screen->model().readImportFile(templatePath);
    QCOMPARE(dialogs.preview()->rowCount(), 1);
    QCOMPARE(dialogs.importButton()->text(), QString("Import 1 Staff"));
    snap(window, "staff-import-preview");
    QTest::mouseClick(dialogs.importButton(), Qt::LeftButton);
    QTRY_VERIFY(dialogs.handover()->isOpen());
    QCOMPARE(dialogs.handover()->loginLabel(), QString("Email / staff ID"));
    snap(window, "staff-handover");
    QTest::mouseClick(dialogs.handover()->doneButton(), Qt::LeftButton);
    QCOMPARE(screen->frame()->noticeBanner()->text(), QString("1 staff imported."));
    snap(window, "staff-notice");
    QTest::mouseClick(screen->noticeClose(), Qt::LeftButton);
    QVERIFY(screen->model().notice().isEmpty());

    // Export through the save question, answered here.
    const QString path = dir.filePath("directory.xlsx");
    QString suggested;
    setSavePathChooser([&](const QString& s, const QString&) {
        suggested = s;
        return path;
    });
    QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(path));
    setSavePathChooser({});
    QVERIFY(suggested.endsWith("Zentrova_Faculty_Directory.xlsx"));
    QCOMPARE(readSpreadsheet(path).sheet.rows.size(), screen->model().state().staff.items.size());

    // A director's editor offers every toggle; its cards offer reset on the delegated teacher.
    const auto director = signedIn(service, "director");
    QVERIFY(director);
    auto* leader = new StaffScreen(director->services(), "staffs", &window);
    leader->resize(window.size());
    leader->show();
    delete screen;
    QTRY_VERIFY(!leader->model().state().staff.loading);
    QTest::keyClicks(leader->searchInput(), "okeke");
    QCOMPARE(leader->cards().size(), 1);
    QVERIFY(!leader->cards().first()->resetButton()->isHidden());
    leader->searchInput()->clear();
    QTest::mouseClick(leader->addButton(), Qt::LeftButton);
    QCOMPARE(leader->dialogs().permissionToggles().size(), 3);
    QCOMPARE(leader->dialogs().rolePicker()->count(), 12);
    leader->dialogs().permissionToggles().at(1)->click();
    QCOMPARE(leader->model().state().form.permissions, QStringList{"finance-officer"});
    snap(window, "staff-editor-director");
    leader->dialogs().editor()->requestClose();
    window.resize(784, 900);
    leader->resize(window.size());
    snap(window, "staff-narrow");
}

// Closes the screen while an answer is still outstanding, first for the list and then for a
// create. The answers are scripted and held back, which makes the timing certain instead of
// leaving it to a running service.
void TestStaff::screenClosedWhileAnswersAreHeld() {
    CoreHarness h;
    h.signIn();
    h.transport().setAnswer("GET", "/staff",
                            ScriptedAnswer::json(200, QJsonObject{{"staffMembers", QJsonArray{}}}).held());
    test::closeWhileHeld(h.transport(), new StaffScreen(h.services(), "staffs"), 1);

    // A create whose answer (with its password) arrives after the screen is gone touches nothing.
    h.transport().setAnswer("GET", "/staff",
                            ScriptedAnswer::json(200, QJsonObject{{"staffMembers", QJsonArray{}}}));
    h.transport().setAnswer(
        "POST", "/staff/create",
        ScriptedAnswer::json(201, QJsonObject{{"temporaryPassword", "Secret-123"}, {"emailSent", false}})
            .held());
    auto* screen = new StaffScreen(h.services(), "staffs");
    // The list request is answered at once this time, so the screen can finish loading and the
    // create is the one answer still held.
    QTRY_VERIFY(!screen->model().state().staff.loading);
    screen->model().openAdd();
    screen->model().setForm(filledForm("STF/5", ""));
    // Deliberately not awaited: the answer is held back, so waiting here would not end. The
    // request stays open while the screen is closed.
    screen->model().submitEditor();
    test::closeWhileHeld(h.transport(), screen, 1);
}

// QTEST_MAIN creates the application object before the tests run, which initTestCase and the
// widget tests depend on. The moc output is included below because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(TestStaff)
#include "test_staff.moc"
