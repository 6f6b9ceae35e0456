// The admissions office: the cycle and application rules, the write bodies, the model against the
// substitute service online and offline (and a scripted one for refusals), the printed offer letter and the
// screen.
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "people/admission_dialogs.h"
#include "people/admission_letter.h"
#include "people/admissions_model.h"
#include "people/admissions_screen.h"
#include "shell/kit/date_field.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_frame.h"
#include "shell/print/print_dialog.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/pdf_checks.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceProcess;
using zentrova::test::settle;
using View = AdmissionsModel::View;

namespace {

// Builds a path in the tests' own output folder and creates that folder on the way. The macro is
// joined to "/people" at compile time, so it has to be a string literal. The result of mkpath is
// not looked at, so a folder that cannot be made shows up later as a picture that fails to save.
QString output(const QString& fileName) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/people");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void snap(QWidget& window, const QString& name) {
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output(name + ".png"));
}

// Builds an application in the shape the service sends, with gender and class nested under
// "child". Both are the same for each record, so tests can tell records apart only by identifier,
// tracking number, names and status.
QJsonObject application(const QString& id, const QString& tracking, const QString& child,
                        const QString& parent, const QString& status) {
    return {{"_id", id},
            {"trackingId", tracking},
            {"childFullName", child},
            {"child", QJsonObject{{"gender", "female"}, {"classToBeEnrolled", "JSS 1"}}},
            {"parentFullName", parent},
            {"parentFullPhoneNumber", "0803"},
            {"paymentStatus", "paid"},
            {"applicationStatus", status}};
}

// One application for each status, in a fixed order the tests lean on: a1 is the one approved or
// declined, and index 2 (a3) is the approved one with a letter. "Grace" stands in the parent's
// name of a2 and the child's name of a4, which the combined search and status rows need.
const QJsonArray kApplications{
    application("a1", "ZA-0001", "Amarachi Nwosu", "Mrs. Ngozi Nwosu", "submitted"),
    application("a2", "ZA-0002", "Daniel Okoro", "Mrs. Grace Okoro", "under_review"),
    application("a3", "ZA-0003", "Esther Adebayo", "Mr. Femi Adebayo", "approved"),
    application("a4", "ZA-0004", "Grace Uchenna", "Mrs. Ifeoma Uchenna", "rejected"),
    application("a5", "ZA-0005", "Hassan Bello", "Mr. Ibrahim Bello", "waitlisted"),
};

// The base record that tests copy and change one key at a time. It has no maxApplications, so it
// is uncapped, and its session arrives as a whole object and not as a bare identifier. The count
// of 5 matches the length of kApplications.
const QJsonObject kCycle{{"_id", "c1"},
                         {"title", "2026/2027 General Admissions"},
                         {"sessionId", QJsonObject{{"_id", "s1"}, {"session", "2026/2027"}}},
                         {"applicationFee", 15000},
                         {"startDate", "2026-11-02T00:00:00.000Z"},
                         {"endDate", "2027-03-31T00:00:00.000Z"},
                         {"currentApplications", 5},
                         {"status", "open"}};

// A harness whose service lists one cycle with the five applications above.
void scriptIntake(CoreHarness& h) {
    // Answers are set by method and path, and a later setAnswer for the same pair takes the place
    // of this one. The session list is empty here, so a test that needs a session to choose has to
    // script its own afterwards.
    h.transport().setAnswer("GET", "/application",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{kCycle}}}));
    h.transport().setAnswer("GET", "/session",
                            ScriptedAnswer::json(200, QJsonObject{{"sessions", QJsonArray{}}}));
    h.transport().setAnswer("GET", "/admission",
                            ScriptedAnswer::json(200, QJsonObject{{"data", kApplications}}));
}

// Keeps the order of the list, so comparing the result checks the sequence as well as the members.
QStringList ids(const QList<AdmissionApplication>& list) {
    QStringList out;
    for (const AdmissionApplication& a : list)
        out << a.id;
    return out;
}

// Returns the first match, or null when there is none. The pointer leads into the model's own
// list, so it must not be kept across a call that reloads or changes the cycles; callers copy the
// cycle or its id at once.
const AdmissionCycle* cycleWithStatus(const AdmissionsModel& m, const QString& status) {
    for (const AdmissionCycle& c : m.state().cycles.items)
        if (c.status == status)
            return &c;
    return nullptr;
}

// The same contract as cycleWithStatus: first match or null, pointing into the model's list. An
// approval or decline changes the status searched for, so callers take the id before they act.
const AdmissionApplication* withStatus(const AdmissionsModel& m, const QString& status) {
    for (const AdmissionApplication& a : m.state().applications.items)
        if (a.applicationStatus == status)
            return &a;
    return nullptr;
}

// The spaces around title and description are deliberate: writeBodies expects them trimmed in the
// body sent, while refusals expects them untouched in the form. Fee and cap stay at their
// defaults, which stands for fields left blank.
AdmissionsModel::CycleForm cycleForm(const QString& title, const QString& sessionId) {
    AdmissionsModel::CycleForm f;
    f.title = "  " + title + " ";
    f.description = " Entry into JSS 1. ";
    f.sessionId = sessionId;
    f.startDate = QDate(2027, 1, 4);
    f.endDate = QDate(2027, 2, 26);
    return f;
}

// Counts exact title matches and not mere presence, so a cycle that was created twice fails the
// test just as a missing one does.
int titled(const QList<AdmissionCycle>& cycles, const QString& title) {
    int n = 0;
    for (const AdmissionCycle& c : cycles)
        n += c.title == title ? 1 : 0;
    return n;
}

} // namespace

class TestAdmissions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode moves the standard paths to separate test locations, so a run does not read or
        // overwrite the data of an installed application. It has to come before anything asks for
        // such a path.
        QStandardPaths::setTestModeEnabled(true);
        // A fixed scheme keeps the saved pictures from depending on the desktop's light or dark
        // setting.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void cycleStatusRules_data();
    void cycleStatusRules();
    void applicationsCount_data();
    void applicationsCount();
    void cycleCells();
    void filterKey_data();
    void filterKey();
    void dossierButtons_data();
    void dossierButtons();
    void letterHeading_data();
    void letterHeading();
    void writeBodies();
    void applicantsViewNeedsACycle();
    void declineNeedsAReason();
    void refusals_data();
    void refusals();
    void serviceRefusesBadCycles();
    void intakeAgainstService();
    void offlineCycleReplayedOnce();
    void offlineOtherCyclesApplicantsAreNotShown();
    void printedLetterIsOneA4Page();
    void screenViewsAndDialogs();
    void screenClosedWhileLoading();
};

void TestAdmissions::cycleStatusRules_data() {
    // The tone travels as an int, which Qt Test can store and print without the enum being
    // registered as a metatype.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("tone");
    QTest::newRow("open") << "open" << QStringList{"view", "close"} << "Open" << int(Tone::Good);
    QTest::newRow("draft: neither close nor reopen")
        << "draft" << QStringList{"view"} << "Draft" << int(Tone::Neutral);
    QTest::newRow("closed") << "closed" << QStringList{"view", "reopen"} << "Closed" << int(Tone::Neutral);
    // Reopen is the general case: a status that is neither open nor draft gets it, even one the
    // office does not know.
    QTest::newRow("any other state reopens")
        << "archived" << QStringList{"view", "reopen"} << "Archived" << int(Tone::Neutral);
    // The status is compared with case, so "OPEN" misses the open branch: it is offered reopen and
    // gets the neutral tone.
    QTest::newRow("upper case is not open")
        << "OPEN" << QStringList{"view", "reopen"} << "OPEN" << int(Tone::Neutral);
}

void TestAdmissions::cycleStatusRules() {
    QFETCH(QString, status);
    QJsonObject record = kCycle;
    // Only the status differs from kCycle, so a difference between rows can come from nothing
    // else.
    record["status"] = status;
    const AdmissionCycle c = admissions::cycleFromJson(record);
    QTEST(admissions::cycleActions(c), "actions");
    QTEST(admissions::portalStatusText(c), "shown");
    QTEST(int(admissions::portalTone(c)), "tone");
}

void TestAdmissions::applicationsCount_data() {
    // QJsonValue columns let a row tell a key that is left out (Undefined) from one sent as null.
    // Both have to read as "no cap".
    QTest::addColumn<QJsonValue>("cap");
    QTest::addColumn<QJsonValue>("received");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no cap") << QJsonValue(QJsonValue::Undefined) << QJsonValue(12) << "12";
    QTest::newRow("cap of 50") << QJsonValue(50) << QJsonValue(12) << "12 / 50";
    QTest::newRow("null cap") << QJsonValue(QJsonValue::Null) << QJsonValue(3) << "3";
    QTest::newRow("cap of 0 caps nothing") << QJsonValue(0) << QJsonValue(3) << "3";
    // A number sent as text still counts: "40" with nothing received gives "0 / 40".
    QTest::newRow("cap sent as text") << QJsonValue("40") << QJsonValue(0) << "0 / 40";
    QTest::newRow("no count yet") << QJsonValue(10) << QJsonValue(QJsonValue::Undefined) << "0 / 10";
}

void TestAdmissions::applicationsCount() {
    QFETCH(QJsonValue, cap);
    QFETCH(QJsonValue, received);
    QJsonObject record = kCycle;
    // kCycle brings a count of 5, which has to go first; otherwise the "no count yet" row would
    // show "5 / 10" and not "0 / 10".
    record.remove("currentApplications");
    if (!cap.isUndefined())
        record["maxApplications"] = cap;
    if (!received.isUndefined())
        record["currentApplications"] = received;
    QTEST(admissions::applicationsText(admissions::cycleFromJson(record)), "shown");
}

void TestAdmissions::cycleCells() {
    const AdmissionCycle c = admissions::cycleFromJson(kCycle);
    // The cells come from nested or raw values: the session's name out of the populated object,
    // the fee 15000 with a currency sign and grouping, and the period from the day part of each
    // timestamp.
    QCOMPARE(admissions::sessionText(c), QString("2026/2027"));
    QCOMPARE(admissions::feeText(c), QString("\u20A615,000"));
    QCOMPARE(admissions::periodText(c), QString("2026-11-02 to 2027-03-31"));
    QJsonObject bare = kCycle;
    // Without the populated session there is no name to show, so the cell falls back to a dash and
    // does not show the raw identifier.
    bare["sessionId"] = "s1"; // an identifier only
    bare["applicationFee"] = 1234567;
    const AdmissionCycle b = admissions::cycleFromJson(bare);
    QCOMPARE(admissions::sessionText(b), QString("\u2014"));
    QCOMPARE(admissions::feeText(b), QString("\u20A61,234,567"));
}

void TestAdmissions::filterKey_data() {
    // Each row expects identifiers from kApplications. The filter takes the stored status key, and
    // an empty search leaves the choice to the filter alone.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("all") << ""
                         << "all" << QStringList{"a1", "a2", "a3", "a4", "a5"};
    QTest::newRow("Accepted lists approved") << ""
                                             << "approved" << QStringList{"a3"};
    QTest::newRow("under review by key") << ""
                                         << "under_review" << QStringList{"a2"};
    // The buttons show "Accepted" but the records hold "approved". Passing the label as a filter
    // therefore finds nothing, which guards against mixing the two up.
    QTest::newRow("a label is no key") << ""
                                       << "Accepted" << QStringList{};
    QTest::newRow("candidate, any case") << "ESTHER"
                                         << "all" << QStringList{"a3"};
    QTest::newRow("tracking number") << "za-0004"
                                     << "all" << QStringList{"a4"};
    QTest::newRow("parent") << "ibrahim"
                            << "all" << QStringList{"a5"};
    // "grace" alone would match a2 by its parent and a4 by its child. The status has to narrow
    // that to a4 here and to a2 in the next row, so both conditions must hold together.
    QTest::newRow("search and status") << "grace"
                                       << "rejected" << QStringList{"a4"};
    QTest::newRow("search and other status") << "grace"
                                             << "under_review" << QStringList{"a2"};
}

void TestAdmissions::filterKey() {
    QFETCH(QString, search);
    QFETCH(QString, filter);
    QTEST(ids(admissions::filtered(admissions::applicationsFrom(kApplications), search, filter)), "listed");
    QCOMPARE(admissions::statusLabel("approved"), QString("Accepted"));
}

void TestAdmissions::dossierButtons_data() {
    // The three flags stand in the order approve, decline, letter, the same order as in
    // DossierButtons, which is filled by position in the test below.
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("decline");
    QTest::addColumn<bool>("letter");
    QTest::newRow("submitted") << "submitted" << true << true << false;
    QTest::newRow("under review") << "under_review" << true << true << false;
    // An approval can still be withdrawn: an approved application keeps its decline button, and
    // intakeAgainstService declines the same application it has just approved.
    QTest::newRow("approved: decline and letter") << "approved" << false << true << true;
    QTest::newRow("rejected: approve only") << "rejected" << true << false << false;
    QTest::newRow("waitlisted") << "waitlisted" << true << true << false;
}

void TestAdmissions::dossierButtons() {
    QFETCH(QString, status);
    QFETCH(bool, approve);
    QFETCH(bool, decline);
    QFETCH(bool, letter);
    // Only the status is set, so the buttons are shown to follow from it and from no other field.
    AdmissionApplication a;
    a.applicationStatus = status;
    QCOMPARE(admissions::dossierButtons(a), (admissions::DossierButtons{approve, decline, letter}));
}

void TestAdmissions::letterHeading_data() {
    // The rows walk down the fallback order: the name in the user's own school record, then the
    // name in the school context, then a fixed default. A missing, blank or identifier-only school
    // moves on to the next step.
    QTest::addColumn<QJsonValue>("userSchool");
    QTest::addColumn<QJsonValue>("storeSchool");
    QTest::addColumn<QString>("heading");
    const QJsonObject named{{"schoolName", "Greenfield College"}};
    const QJsonObject store{{"schoolName", "Store Academy"}};
    QTest::newRow("the user's school record")
        << QJsonValue(named) << QJsonValue(store) << "Greenfield College";
    QTest::newRow("an identifier: the school context")
        << QJsonValue("sch1") << QJsonValue(store) << "Store Academy";
    QTest::newRow("record without a name")
        << QJsonValue(QJsonObject{{"_id", "x"}}) << QJsonValue(store) << "Store Academy";
    QTest::newRow("blank name") << QJsonValue(QJsonObject{{"schoolName", "  "}}) << QJsonValue(store)
                                << "Store Academy";
    QTest::newRow("no name anywhere") << QJsonValue(QJsonObject{{"_id", "x"}})
                                      << QJsonValue(QJsonObject{{"_id", "y"}}) << "Zentrova Academy";
    QTest::newRow("no school context")
        << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Null) << "Zentrova Academy";
}

void TestAdmissions::letterHeading() {
    QFETCH(QJsonValue, userSchool);
    QFETCH(QJsonValue, storeSchool);
    // The user always has a name of their own, so a heading that took the person's name by mistake
    // would be noticed.
    QJsonObject user{{"name", "Ada"}};
    if (!userSchool.isUndefined())
        user["school"] = userSchool;
    // A null in the column becomes an absent school context, which is a different input from a
    // context record that lacks a name. Both have to end at the default heading.
    const std::optional<QJsonObject> store =
        storeSchool.isObject() ? std::optional<QJsonObject>(storeSchool.toObject()) : std::nullopt;
    QTEST(admissions::letterSchoolName(user, store), "heading");
}

void TestAdmissions::writeBodies() {
    // The write builders are static, so the exact method, path and body can be checked without a
    // harness or a request. The queue test compares against the same cycleWrite result, which
    // makes this the place where the body itself is pinned down.
    AdmissionsModel::CycleForm f = cycleForm("JSS Intake", "s1");
    const MutationDescriptor empty = AdmissionsModel::cycleWrite(f);
    QCOMPARE(empty.feature, QString("general"));
    QCOMPARE(empty.operation, QString("CREATE"));
    QCOMPARE(empty.method, QByteArray("POST"));
    QCOMPARE(empty.path, QString("/application"));
    // A cycle not yet created has no identifier, so the descriptor names no entity. The updates
    // further down name theirs.
    QVERIFY(!empty.entityId);
    // Text is trimmed, dates are sent as plain days and a blank fee becomes 0. A blank cap leaves
    // its key out altogether, because the service refuses a cap of 0 or null.
    QCOMPARE(empty.payload.toObject(), (QJsonObject{{"title", "JSS Intake"},
                                                    {"description", "Entry into JSS 1."},
                                                    {"sessionId", "s1"},
                                                    {"applicationFee", 0},
                                                    {"startDate", "2027-01-04"},
                                                    {"endDate", "2027-02-26"},
                                                    {"status", "open"}}));
    f.fee = "2500.50";
    // The leading zero must not turn the number octal: "050" is sent as 50.
    f.cap = "050";
    QJsonObject body = AdmissionsModel::cycleWrite(f).payload.toObject();
    QCOMPARE(body["applicationFee"].toDouble(), 2500.5);
    QCOMPARE(body["maxApplications"].toDouble(), 50.0);
    // Fee and cap fail in different ways: text that is no number gives a fee of 0, while a cap of
    // spaces counts as not given and drops the key.
    f.fee = "abc";
    f.cap = "  ";
    body = AdmissionsModel::cycleWrite(f).payload.toObject();
    QCOMPARE(body["applicationFee"].toDouble(), 0.0);
    QVERIFY(!body.contains("maxApplications"));

    // The slash in the identifier must be percent-encoded in the path, or it would split into two
    // segments. The entityId keeps the raw form "c/1", since it names the record and not an
    // address.
    const MutationDescriptor close = AdmissionsModel::closeWrite("c/1");
    QCOMPARE(close.path, QString("/application/c%2F1/close"));
    QCOMPARE(close.method, QByteArray("PATCH"));
    QCOMPARE(close.operation, QString("UPDATE"));
    QCOMPARE(close.entityId, std::optional<QString>("c/1"));
    // Close sends no body at all; the path already carries the whole instruction.
    QVERIFY(close.payload.isUndefined());
    QCOMPARE(AdmissionsModel::reopenWrite("c1").path, QString("/application/c1/reopen"));
    const MutationDescriptor status = AdmissionsModel::statusWrite("a1", "rejected", "Too late.");
    QCOMPARE(status.path, QString("/admission/a1/status"));
    QCOMPARE(status.payload.toObject(),
             (QJsonObject{{"applicationStatus", "rejected"}, {"reviewNotes", "Too late."}}));
    QCOMPARE(status.entityId, std::optional<QString>("a1"));
}

// Checks that the applicants view depends on a chosen cycle: asking for it first changes nothing
// and sends nothing, while selecting a cycle both switches the view and loads the list.
void TestAdmissions::applicantsViewNeedsACycle() {
    CoreHarness h;
    h.signIn();
    scriptIntake(h);
    AdmissionsModel model(h.services());
    awaitTask(model.load());
    model.setView(View::Applicants);
    QCOMPARE(model.state().view, View::Cycles);
    QCOMPARE(h.transport().count("GET", "/admission"), 0);
    awaitTask(model.selectCycle("c1"));
    QCOMPARE(model.state().view, View::Applicants);
    QCOMPARE(model.state().applications.items.size(), 5);
    const auto sent = h.transport().requestsTo("GET", "/admission");
    QCOMPARE(sent.size(), 1);
    // The query ties the list to the selected cycle and asks for up to 200 records, so the five
    // scripted ones arrive in a single request.
    QCOMPARE(sent.first().url.query(), QString("applicationId=c1&limit=200"));
    // Only an accepted candidate has a letter to open.
    model.openLetter("a1");
    QVERIFY(!model.state().letter);
    model.openLetter("a3");
    QCOMPARE(model.state().letter->id, QString("a3"));
    model.closeLetter();
    // Refresh reloads the selected cycle's applicants, not the cycles.
    const int cycleLoads = h.transport().count("GET", "/application");
    awaitTask(model.refresh());
    QCOMPARE(h.transport().count("GET", "/admission"), 2);
    QCOMPARE(h.transport().count("GET", "/application"), cycleLoads);
}

void TestAdmissions::declineNeedsAReason() {
    CoreHarness h;
    h.signIn();
    scriptIntake(h);
    AdmissionsModel model(h.services());
    awaitTask(model.load());
    awaitTask(model.selectCycle("c1"));
    model.openDossier("a1");
    model.openDecline();
    QVERIFY(model.state().dialog.isOpen(AdmissionsModel::Dialog::Decline));
    for (const QString blank : {"", "   ", "\n\t "}) {
        model.setDeclineReason(blank);
        QVERIFY(!admissions::reasonGiven(model.state().declineReason));
        QVERIFY(!awaitTask(model.confirmDecline()));
    }
    QVERIFY(model.state().dialog.isOpen(AdmissionsModel::Dialog::Decline));
    QCOMPARE(h.transport().count("PATCH", "/admission/a1/status"), 0);

    h.transport().setAnswer("PATCH", "/admission/a1/status",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{}}}));
    model.setDeclineReason("  Below the entrance mark.  ");
    QVERIFY(awaitTask(model.confirmDecline()));
    const auto sent = h.transport().requestsTo("PATCH", "/admission/a1/status");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(sent.first().body.value_or(QByteArray())).object(),
             (QJsonObject{{"applicationStatus", "rejected"}, {"reviewNotes", "Below the entrance mark."}}));
    QVERIFY(!model.state().dialog.isOpen(AdmissionsModel::Dialog::Decline));
    QCOMPARE(model.state().declineReason, QString());
    QCOMPARE(model.state().dossier->applicationStatus, QString("rejected"));
    QCOMPARE(model.state().dossier->reviewNotes, QString("Below the entrance mark."));
}

void TestAdmissions::refusals_data() {
    // Each row names an action, the request it causes, the answer to give and the text the user
    // should see. A message from the service wins; without one, a write falls back to wording of
    // its own, and a load to the failure's own text.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("shown");
    // A plain-text body holds no message to show, so these rows reach the fallback wording. The
    // other answer carries "Not now.", which has to come through unchanged.
    const auto plain = ScriptedAnswer::text(500, "oops");
    const auto said = ScriptedAnswer::json(400, QJsonObject{{"message", "Not now."}});
    QTest::newRow("load, the failure's own text")
        << "load" << QByteArray("GET") << "/application" << ScriptedAnswer::json(500, QJsonObject{})
        << "Request failed with status code 500";
    QTest::newRow("load, message") << "load" << QByteArray("GET") << "/application" << said << "Not now.";
    QTest::newRow("create") << "create" << QByteArray("POST") << "/application" << plain
                            << "Could not create admission cycle.";
    QTest::newRow("create, message") << "create" << QByteArray("POST") << "/application" << said
                                     << "Not now.";
    QTest::newRow("close") << "close" << QByteArray("PATCH") << "/application/c1/close" << plain
                           << "Could not update cycle status.";
    QTest::newRow("approve") << "approve" << QByteArray("PATCH") << "/admission/a1/status" << plain
                             << "Could not update application status.";
    QTest::newRow("decline, message")
        << "decline" << QByteArray("PATCH") << "/admission/a1/status" << said << "Not now.";
}

void TestAdmissions::refusals() {
    QFETCH(QString, action);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    CoreHarness h;
    h.signIn();
    scriptIntake(h);
    h.transport().setAnswer(
        "GET", "/session",
        ScriptedAnswer::json(
            200,
            QJsonObject{{"sessions", QJsonArray{QJsonObject{{"_id", "s1"}, {"session", "2026/2027"}}}}}));
    if (action == "load")
        h.transport().setAnswer(method, path, answer);
    AdmissionsModel model(h.services());
    awaitTask(model.load());
    const auto& s = model.state();
    if (action == "load") {
        QTEST(s.cycles.error, "shown");
        QVERIFY(s.cycles.items.isEmpty());
        return;
    }
    h.transport().setAnswer(method, path, answer);
    bool ok = true;
    if (action == "create") {
        model.openNewCycle();
        QCOMPARE(s.cycleForm.sessionId, QString("s1")); // the first session, chosen at first
        model.setCycleForm(cycleForm("Intake", "s1"));
        ok = awaitTask(model.submitCycle());
        QVERIFY(s.dialog.isOpen(AdmissionsModel::Dialog::Cycle));
        QCOMPARE(s.cycleForm.title, QString("  Intake ")); // the fields stay
        QTEST(s.dialog.error, "shown");
    } else if (action == "close") {
        ok = awaitTask(model.toggleCycle("c1"));
        QTEST(s.alert, "shown");
    } else {
        awaitTask(model.selectCycle("c1"));
        model.openDossier("a1");
        if (action == "approve") {
            ok = awaitTask(model.approve());
        } else {
            model.openDecline();
            model.setDeclineReason("Late.");
            ok = awaitTask(model.confirmDecline());
            QVERIFY(!s.dialog.isOpen(AdmissionsModel::Dialog::Decline)); // closes whatever the answer
        }
        QTEST(s.alert, "shown");
        QCOMPARE(s.dossier->applicationStatus, QString("submitted"));
    }
    QVERIFY(!ok);
    QVERIFY(!s.saving);
    QCOMPARE(h.transport().count(method, path), 1);
    QVERIFY(h.services().queue().state().mutations.isEmpty());
}

// Talks to the substitute service directly, past the model's own checks, to show that the service
// enforces the cycle rules itself and words each refusal as expected.
void TestAdmissions::serviceRefusesBadCycles() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const QString token = service.login(service.account("admin-officer"));
    QVERIFY(!token.isEmpty());
    const auto sessions = service.call("GET", "/session", QJsonValue::Undefined, token);
    const QString session = sessions.object().value("sessions").toArray().first()["_id"].toString();
    // A complete body the service accepts. Each case below changes or removes one key, so a
    // refusal can be traced to that key alone.
    const QJsonObject good{{"title", "Intake"},   {"description", "JSS 1"},    {"sessionId", session},
                           {"applicationFee", 0}, {"startDate", "2027-01-04"}, {"endDate", "2027-02-26"},
                           {"status", "open"}};
    struct Case {
        const char* name;
        const char* key;
        QJsonValue value; // undefined: left out
        const char* refusal;
    };
    // The cases include the edges of each rule: closing on 2027-01-03 is one day before the
    // opening on 2027-01-04, and a cap of 0 is just under the lowest cap allowed. A null cap is
    // refused too, though leaving the cap out is accepted.
    const Case cases[] = {
        {"blank title", "title", "  ", "title is required."},
        {"no session", "sessionId", QJsonValue::Undefined, "sessionId is required."},
        {"unknown session", "sessionId", "nope", "The session was not found."},
        {"negative fee", "applicationFee", -5, "applicationFee must be a number of 0 or more."},
        {"no date", "endDate", QJsonValue::Undefined, "startDate and endDate must be dates (YYYY-MM-DD)."},
        {"closes before it opens", "endDate", "2027-01-03", "The portal cannot close before it opens."},
        {"cap of 0", "maxApplications", 0, "maxApplications must be a whole number of 1 or more."},
        {"broken cap", "maxApplications", QJsonValue::Null,
         "maxApplications must be a whole number of 1 or more."},
        {"unknown status", "status", "archived", "status must be open or draft."},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's broken key from leaking into the next.
        QJsonObject body = good;
        if (c.value.isUndefined())
            body.remove(c.key);
        else
            body[c.key] = c.value;
        const auto reply = service.call("POST", "/application", body, token);
        // The cases run in a loop and not as data rows, so the name is passed along to tell which
        // one failed.
        QVERIFY2(reply.status == 400, c.name);
        QCOMPARE(reply.message(), QString(c.refusal));
    }
    // The unchanged body must be accepted, or the refusals above could have had some other cause.
    QCOMPARE(service.call("POST", "/application", good, token).status, 201);
    QCOMPARE(service.call("PATCH", "/application/nope/close", QJsonValue::Undefined, token).status, 404);
    const auto unknown = service.call("PATCH", "/admission/nope/status",
                                      QJsonObject{{"applicationStatus", "approved"}}, token);
    QCOMPARE(unknown.status, 404);
}

void TestAdmissions::intakeAgainstService() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    AdmissionsModel model(client->services());
    awaitTask(model.load());
    const auto& s = model.state();
    QCOMPARE(s.cycles.error, QString());
    QVERIFY(!s.sessions.isEmpty());
    QCOMPARE(s.cycleForm.sessionId, s.sessions.first().id);
    for (const char* status : {"open", "draft", "closed"})
        QVERIFY2(cycleWithStatus(model, status), status);
    const AdmissionCycle open = *cycleWithStatus(model, "open");
    QVERIFY(open.maxApplications);
    QVERIFY(!open.sessionName.isEmpty());

    // Every status arrives; the count on the cycle is what was received.
    awaitTask(model.selectCycle(open.id));
    QCOMPARE(qint64(s.applications.items.size()), open.currentApplications);
    for (const admissions::StatusInfo& info : admissions::statuses())
        QVERIFY2(withStatus(model, info.key), qPrintable(info.key));

    // Approve: in place in the dossier, and so on reload.
    const QString submitted = withStatus(model, "submitted")->id;
    model.openDossier(submitted);
    QVERIFY(awaitTask(model.approve()));
    QCOMPARE(s.dossier->applicationStatus, QString("approved"));
    QCOMPARE(s.dossier->reviewNotes, QString("Application approved after review"));
    QCOMPARE(model.application(submitted)->applicationStatus, QString("approved"));
    QVERIFY(admissions::dossierButtons(*s.dossier).letter);
    model.openLetter(submitted);
    QVERIFY(!s.dossier);
    QCOMPARE(s.letter->id, submitted);
    model.closeLetter();

    // Decline with a reason; the service itself refuses a decline without one.
    model.openDossier(submitted);
    model.openDecline();
    model.setDeclineReason("Places are full.");
    QVERIFY(awaitTask(model.confirmDecline()));
    QCOMPARE(model.application(submitted)->applicationStatus, QString("rejected"));
    QCOMPARE(model.application(submitted)->reviewNotes, QString("Places are full."));
    const QString token = service.login(service.account("director"));
    const auto blank =
        service.call("PATCH", "/admission/" + submitted + "/status",
                     QJsonObject{{"applicationStatus", "rejected"}, {"reviewNotes", "  "}}, token);
    QCOMPARE(blank.status, 400);
    QCOMPARE(blank.message(), QString("A reason is required to decline an application."));

    // Close and reopen: the portal status reads back.
    QVERIFY(awaitTask(model.toggleCycle(open.id)));
    QCOMPARE(model.cycle(open.id)->status, QString("closed"));
    QVERIFY(awaitTask(model.toggleCycle(open.id)));
    QCOMPARE(model.cycle(open.id)->status, QString("open"));
    const QString draft = cycleWithStatus(model, "draft")->id;
    QVERIFY(!awaitTask(model.toggleCycle(draft)));

    // A new cycle without fee and cap: 0 and no cap; the form keeps session and dates.
    model.openNewCycle();
    model.setCycleForm({});
    QVERIFY(!awaitTask(model.submitCycle()));
    QVERIFY(s.dialog.problems.contains(AdmissionsModel::kTitleField));
    QVERIFY(s.dialog.problems.contains(AdmissionsModel::kSessionField));
    QVERIFY(s.dialog.problems.contains(AdmissionsModel::kStartField));
    model.setCycleForm(cycleForm("Scholarship Entrance 2028", s.sessions.first().id));
    QVERIFY2(awaitTask(model.submitCycle()), qPrintable(s.dialog.error));
    QVERIFY(!s.dialog.isOpen(AdmissionsModel::Dialog::Cycle));
    QCOMPARE(s.cycleForm.title, QString());
    QCOMPARE(s.cycleForm.startDate, QDate(2027, 1, 4));
    QCOMPARE(s.cycleForm.sessionId, s.sessions.first().id);
    QCOMPARE(titled(s.cycles.items, "Scholarship Entrance 2028"), 1);
    for (const AdmissionCycle& c : s.cycles.items) {
        if (c.title == "Scholarship Entrance 2028") {
            QCOMPARE(c.applicationFee, 0.0);
            QVERIFY(!c.maxApplications);
            QCOMPARE(c.status, QString("open"));
            QCOMPARE(admissions::applicationsText(c), QString("0"));
        }
    }
    QVERIFY(client->services().queue().state().mutations.isEmpty());

    // The intake is the managers' business: a teacher is refused.
    const QString teacher = service.login(service.account("teacher"));
    QCOMPARE(service.call("GET", "/application", QJsonValue::Undefined, teacher).status, 403);
}

void TestAdmissions::offlineCycleReplayedOnce() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    const int port = service.port();
    AppServices& services = client->services();
    AdmissionsModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    const QString session = s.sessions.first().id;
    service.stop();

    model.openNewCycle();
    AdmissionsModel::CycleForm f = cycleForm("Offline Intake", session);
    f.cap = "30";
    model.setCycleForm(f);
    QVERIFY(awaitTask(model.submitCycle()));
    QVERIFY(!s.dialog.isOpen(AdmissionsModel::Dialog::Cycle));
    QCOMPARE(s.cycles.error, QString());
    compareQueued(services.queue().state().mutations, "general",
                  {{"CREATE", "POST", "/application", AdmissionsModel::cycleWrite(f).payload.toObject(),
                    std::nullopt}});
    if (QTest::currentTestFailed())
        return;

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    client->replayQueue(); // a second replay has nothing left to send
    QVERIFY(services.queue().state().mutations.isEmpty());
    QCOMPARE(service.requestsTo("POST", "/api/v1/application").size(), 1);
    awaitTask(model.loadCycles(true));
    QVERIFY(!s.cycles.origin.fromCache);
    QCOMPARE(titled(s.cycles.items, "Offline Intake"), 1);
    for (const AdmissionCycle& c : s.cycles.items) {
        if (c.title == "Offline Intake")
            QCOMPARE(admissions::applicationsText(c), QString("0 / 30"));
    }
}

// Offline, the cache holds the applicants of the cycle opened before: another cycle shows none of them
// (so none can be approved or declined) and says that its own are not available offline.
void TestAdmissions::offlineOtherCyclesApplicantsAreNotShown() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new AdmissionsScreen(client->services(), "admission", &window);
    screen->resize(window.size());
    window.show();
    auto& model = const_cast<AdmissionsModel&>(screen->model());
    const auto& s = model.state();
    QTRY_VERIFY(!s.cycles.loading);
    const AdmissionCycle open = *cycleWithStatus(model, "open");
    const AdmissionCycle other = *cycleWithStatus(model, "closed");
    awaitTask(model.selectCycle(open.id));
    QVERIFY(!s.applications.items.isEmpty());
    const QString someone = s.applications.items.first().id;
    service.stop();

    awaitTask(model.selectCycle(other.id));
    QVERIFY(s.applications.unavailableOffline);
    QVERIFY(s.applications.items.isEmpty());
    QCOMPARE(
        s.applications.error,
        QString("This cycle's applicants: not available offline. It will load when the connection is back."));
    model.openDossier(someone);
    QVERIFY(!s.dossier);
    QCOMPARE(screen->applicantsButton()->text(), QString("Candidates && Applicants (0)"));
    auto* unavailable = screen->findChild<EmptyState*>("admissionsApplicantsUnavailable");
    QVERIFY(unavailable);
    QTRY_VERIFY(unavailable->isVisible());
    QCOMPARE(unavailable->description(), s.applications.error);
    QVERIFY(!screen->findChild<QAbstractItemView*>("admissionsApplicantsTable")->isVisible());
    snap(window, "admissions-offline-other-cycle");

    // The cycle opened before still shows its own copy.
    awaitTask(model.selectCycle(open.id));
    QVERIFY(!s.applications.unavailableOffline);
    QVERIFY(s.applications.origin.fromCache);
    QVERIFY(model.application(someone));

    // With the connection back, the cycle refused offline loads by itself.
    awaitTask(model.selectCycle(other.id));
    QVERIFY(s.applications.unavailableOffline);
    const int port = service.port();
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->services().school().setOfflineMode(false);
    QTRY_VERIFY(!s.applications.unavailableOffline && !s.applications.loading);
    QVERIFY(!s.applications.origin.fromCache);
    QCOMPARE(qint64(s.applications.items.size()), other.currentApplications);
}

void TestAdmissions::printedLetterIsOneA4Page() {
    // Index 2 is a3, the approved application whose tracking number, parent and child are looked
    // for in the page text below.
    AdmissionApplication a = admissions::applicationFromJson(kApplications.at(2).toObject());
    a.classToBeEnrolled = "JSS 1 <Gold>"; // markup in a name stays text
    const QTemporaryDir dir;
    const QString path = dir.filePath("letter.pdf");
    // writePdf returns the error text, so an empty string means the file was written.
    QCOMPARE(admissions::letterDocument(a, "Zentrova Academy", QDate(2027, 1, 15)).writePdf(path, "Offer"),
             QString());
    const ::test::PdfPages pages = ::test::pdfPages(path);
    QCOMPARE(pages.count, 1);
    // Sizes are in points and compared within one point, to allow for rounding of the A4
    // millimetre sizes.
    QVERIFY(qAbs(pages.sizes.first().width() - ::test::kA4WidthPoints) < 1);
    QVERIFY(qAbs(pages.sizes.first().height() - ::test::kA4HeightPoints) < 1);
    // The top left corner of the first word shows whether the margins hold: it must lie at least
    // ten millimetres in from both edges, less one point for rounding.
    const QPointF corner = ::test::pdfFirstWordCorner(path);
    QVERIFY2(corner.x() >= ::test::kTenMillimetresPoints - 1 &&
                 corner.y() >= ::test::kTenMillimetresPoints - 1,
             qPrintable(QString("%1,%2").arg(corner.x()).arg(corner.y())));
    const QString text = ::test::pdfPageText(path, 1);
    // These phrases cover the filled-in parts and the fixed wording. "JSS 1 <Gold>" must appear
    // literally: had it been taken as markup, "<Gold>" would be missing from the text.
    for (const QString& expected :
         {QString("Zentrova Academy"), QString("Office of the Registrar & Admissions Board"),
          QString("Ref: ZA-0003/OFFER"), QString("Dear Mr. Femi Adebayo,"), QString("Esther Adebayo"),
          QString("JSS 1 <Gold>"), QString("Provisional Admission Confirmed"), QString("within 14 days"),
          QString("Issued by Registrar Office")})
        QVERIFY2(text.contains(expected), qPrintable(expected + " in: " + text));
    QVERIFY(::test::pdfPageToPng(path, 1, output("admissions-letter-pdf"), 72));

    // A long name still fits on the one page.
    a.childFullName = QString("Oluwadamilare ").repeated(30);
    // The name is now 14 characters repeated 30 times, 420 in all, and goes to the same path, so
    // the page count below is read from the new letter.
    QCOMPARE(admissions::letterDocument(a, "Zentrova Academy", QDate(2027, 1, 15)).writePdf(path), QString());
    QCOMPARE(::test::pdfPages(path).count, 1);
}

void TestAdmissions::screenViewsAndDialogs() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new AdmissionsScreen(client->services(), "admission", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const AdmissionsModel& model = screen->model();
    const auto& s = model.state();
    QTRY_VERIFY(!s.cycles.loading && !s.sessions.isEmpty());
    QCOMPARE(screen->cyclesButton()->text(), admissions::cyclesButtonText(int(s.cycles.items.size())));
    QCOMPARE(screen->applicantsButton()->text(), QString("Candidates && Applicants (0)"));
    QVERIFY(!screen->applicantsButton()->isEnabled());
    QCOMPARE(screen->frame()->refreshButton()->toolTip(), QString("Refresh"));
    const int openRow = [&] {
        for (int r = 0; r < screen->cycleRows()->rowCount(); ++r)
            if (screen->cycleRows()->at(r).isOpen())
                return r;
        return -1;
    }();
    QVERIFY(openRow >= 0);
    const AdmissionCycle open = screen->cycleRows()->at(openRow);
    QCOMPARE(screen->cycleRows()->index(openRow, 4).data().toString(), admissions::applicationsText(open));
    QVERIFY(screen->cycleRows()
                ->index(openRow, 6)
                .data(kit::TableModel::ActionNamesRole)
                .toStringList()
                .contains("Close " + open.title));
    snap(window, "admissions-cycles");

    // The new-cycle dialog: nothing sent while incomplete.
    QTest::mouseClick(screen->newCycleButton(), Qt::LeftButton);
    AdmissionDialogs& d = screen->dialogs();
    QVERIFY(d.cycleDialog()->isOpen());
    QCOMPARE(d.sessionInput()->currentData().toString(), s.sessions.first().id);
    QTest::mouseClick(d.cycleSubmit(), Qt::LeftButton);
    QVERIFY(d.cycleDialog()->isOpen());
    QVERIFY(!d.cycleField(AdmissionsModel::kTitleField)->problem().isEmpty());
    QTest::keyClicks(d.titleInput(), "Transfer Window");
    QCOMPARE(s.cycleForm.title, QString("Transfer Window"));
    QTest::keyClicks(d.capInput(), "4x0");
    QCOMPARE(s.cycleForm.cap, QString("40")); // digits only
    snap(window, "admissions-new-cycle");
    d.cycleDialog()->requestClose();
    QVERIFY(!s.dialog.isOpen(AdmissionsModel::Dialog::Cycle));

    // Applicants of the open cycle; "Accepted" lists the approved ones.
    screen->cycleRows()->trigger(openRow, "view");
    QTRY_VERIFY(!s.applications.loading && !s.applications.items.isEmpty());
    QVERIFY(screen->applicantsButton()->isEnabled());
    QCOMPARE(screen->applicantsButton()->text(),
             QString("Candidates && Applicants (%1)").arg(s.applications.items.size()));
    const QStringList labels{"All", "Submitted", "Under Review", "Accepted", "Rejected", "Waitlisted"};
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(screen->statusButtons().at(i)->text(), labels.at(i));
    QTest::mouseClick(screen->statusButtons().at(3), Qt::LeftButton);
    QCOMPARE(s.applications.filter(AdmissionsModel::kStatusFilter), QString("approved"));
    QVERIFY(screen->applicantRows()->rowCount() > 0);
    for (const AdmissionApplication& a : screen->applicantRows()->rows())
        QCOMPARE(a.applicationStatus, QString("approved"));
    QVERIFY(screen->applicantRows()
                ->index(0, 6)
                .data(kit::TableModel::ActionsRole)
                .toStringList()
                .contains("Letter"));
    QTest::mouseClick(screen->statusButtons().at(0), Qt::LeftButton);
    snap(window, "admissions-applicants");
    QTest::keyClicks(screen->searchInput(), "zzzz");
    QCOMPARE(screen->applicantRows()->rowCount(), 0);
    snap(window, "admissions-applicants-empty");
    screen->searchInput()->clear();
    screen->model().setSearch({});

    // The dossier of a submitted application, then the decline question with a blank reason.
    const AdmissionApplication submitted = *withStatus(model, "submitted");
    screen->model().openDossier(submitted.id);
    QVERIFY(d.dossier()->isOpen());
    QCOMPARE(d.dossierName()->text(), submitted.childFullName);
    QVERIFY(d.approveButton()->isVisible() && d.declineButton()->isVisible());
    QVERIFY(!d.letterButton()->isVisible());
    QCOMPARE(d.dossierValue("Applied Class:")->text(), submitted.classToBeEnrolled);
    snap(window, "admissions-dossier");
    QTest::mouseClick(d.declineButton(), Qt::LeftButton);
    QVERIFY(d.declineDialog()->isOpen());
    QTest::keyClicks(d.reasonInput(), "   ");
    QVERIFY(!d.confirmDecline()->isEnabled());
    snap(window, "admissions-decline");
    d.declineDialog()->requestClose();
    QVERIFY(!s.dialog.isOpen(AdmissionsModel::Dialog::Decline));
    QVERIFY(!d.declineDialog()->isOpen());
    QVERIFY(d.dossier()->isOpen());

    // Approve from the dossier; the letter opens from it and prints through the system dialog.
    QTest::mouseClick(d.approveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.dossier->applicationStatus, QString("approved"));
    QTRY_VERIFY(d.letterButton()->isVisible());
    QVERIFY(!d.approveButton()->isVisible());
    QTest::mouseClick(d.letterButton(), Qt::LeftButton);
    QVERIFY(!d.dossier()->isOpen());
    QVERIFY(d.letter()->isOpen());
    QVERIFY(d.letterBody()->text().contains(submitted.childFullName.toHtmlEscaped()));
    // Saved, not compared: the letter is dated today.
    settle();
    QVERIFY(window.grab().save(output("admissions-letter.png")));
    const QTemporaryDir dir;
    const QString printed = dir.filePath("printed.pdf");
    setPrintDialogStandIn([&printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    QTest::mouseClick(d.printButton(), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo(printed).size() > 0);
    setPrintDialogStandIn({});
    QCOMPARE(::test::pdfPages(printed).count, 1);
    QVERIFY(::test::pdfPageText(printed, 1).contains(submitted.childFullName));
    QVERIFY(::test::pdfPageText(printed, 1).contains(model.letterSchoolName()));

    // The preview prints the same page; Save as PDF writes it under the tracking number's name.
    const QString previewed = dir.filePath("previewed.pdf");
    setPrintPreviewStandIn([&previewed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previewed);
        return true;
    });
    QTest::mouseClick(d.previewButton(), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo(previewed).size() > 0);
    setPrintPreviewStandIn({});
    QCOMPARE(::test::pdfPages(previewed).count, 1);
    const QString saved = dir.filePath("saved.pdf");
    QString suggested;
    setSavePathChooser([&](const QString& name, const QString&) {
        suggested = name;
        return saved;
    });
    QTest::mouseClick(d.pdfButton(), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo(saved).size() > 0);
    setSavePathChooser({});
    QVERIFY2(suggested.endsWith("Offer_Letter_" + submitted.trackingId + ".pdf"), qPrintable(suggested));
    QVERIFY(::test::pdfPageText(saved, 1).contains("Ref: " + submitted.trackingId + "/OFFER"));
    QTest::mouseClick(d.letter()->closeButton(), Qt::LeftButton);
    QVERIFY(!s.letter);
}

// Closes the screen while its first requests are still unanswered, the moment at which a late
// answer could reach a screen that is already gone.
void TestAdmissions::screenClosedWhileLoading() {
    CoreHarness h;
    h.signIn();
    // Both answers are held back, so the loading cannot finish before the screen is closed. The 2
    // passed below matches these two requests, cycles and sessions.
    h.transport().setAnswer("GET", "/application",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{kCycle}}}).held());
    h.transport().setAnswer("GET", "/session",
                            ScriptedAnswer::json(200, QJsonObject{{"sessions", QJsonArray{}}}).held());
    zentrova::test::closeWhileHeld(h.transport(), new AdmissionsScreen(h.services(), "admission"), 2);
}

// Supplies the main function, with the application object that widgets need, and runs the slots.
// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestAdmissions)
#include "test_admissions.moc"
