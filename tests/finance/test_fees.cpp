// School fees and payments: the money and row rules, the receipt lines, the model against a scripted
// transport (fee 0, verification outcomes, the saved receipt) and against the substitute service (writes,
// verification, receipts, the offline queue), the printed receipt and the screen.
#include "core/app_services.h"
#include "core/formatting.h"
#include "core/mutation_queue.h"
#include "core/workspace_store.h"
#include "finance/fees_dialogs.h"
#include "finance/fees_model.h"
#include "finance/fees_records.h"
#include "finance/fees_screen.h"
#include "finance/receipt_document.h"
#include "finance/receipt_view.h"
#include "finance/register.h"
#include "shell/kit/date_field.h"
#include "shell/kit/form_field.h"
#include "shell/kit/message_policy.h"
#include "shell/kit/money_field.h"
#include "shell/kit/screen_frame.h"
#include "shell/print/print_dialog.h"
#include "shell/print/print_service.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/modal.h"
#include "shell/workspace/header.h"
#include "shell/workspace/screen_registry.h"
#include "shell/workspace/tab_content.h"
#include "shell/workspace/workspace.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/pdf_checks.h"
#include "support/screen_checks.h"
#include "support/scripted_transport.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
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
using Dialog = FeesModel::Dialog;

namespace {

// The directory is created on first use, and mkpath also succeeds when it already exists, so tests
// can run singly or in another order. The name is used as given: callers of grab() add ".png", the
// PDF page picture passes none.
QString output(const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/finance");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// Builds a payment as the list answer carries it, with the student and the fee schedule embedded
// as objects. The amount is a raw JSON value so a row can pass text such as "n/a". Schedule and
// timestamp are the same for every record, and expectations such as "First Term" and "2025-09-08"
// depend on them.
QJsonObject transaction(const QString& id, const QString& reference, const QJsonObject& student,
                        const QJsonValue& amount, const QString& status) {
    return {{"_id", id},
            {"reference", reference},
            {"studentId", student},
            {"schoolFeesId", QJsonObject{{"section", QJsonObject{{"name", "Junior Secondary"}}},
                                         {"term", QJsonObject{{"term", "1st"}}},
                                         {"session", QJsonObject{{"session", "2025/2026"}}}}},
            {"amount", amount},
            {"status", status},
            {"createdAt", "2025-09-08T10:15:00.000Z"}};
}

// The class is embedded as an object with a code. A record that carries a plain string there
// instead is covered by "student without names".
QJsonObject ada() {
    return {{"firstName", "Ada"},
            {"lastName", "Obi"},
            {"registrationNumber", "ZDA/2025/001"},
            {"class", QJsonObject{{"code", "JSS 1"}}}};
}

// The lists the screen opens with, one session, term and section, as a scripted service answers them.
void scriptOpening(CoreHarness& h) {
    h.transport().setAnswer("GET", "/schoolfees",
                            ScriptedAnswer::json(200, QJsonObject{{"schoolFeess", QJsonArray{}}}));
    h.transport().setAnswer("GET", "/payment/get-all-school-fees-transaction",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
    h.transport().setAnswer(
        "GET", "/session",
        ScriptedAnswer::json(
            200,
            QJsonObject{{"sessions", QJsonArray{QJsonObject{{"_id", "ses1"}, {"session", "2026/2027"}}}}}));
    h.transport().setAnswer(
        "GET", "/term",
        ScriptedAnswer::json(
            200, QJsonObject{{"terms", QJsonArray{QJsonObject{{"_id", "ter1"}, {"term", "1st"}}}}}));
    h.transport().setAnswer(
        "GET", "/section",
        ScriptedAnswer::json(
            200, QJsonObject{{"sections", QJsonArray{QJsonObject{{"_id", "sec1"}, {"name", "Primary"}}}}}));
}

FormField* fieldOf(QWidget* input) {
    return qobject_cast<FormField*>(input->parentWidget());
}

// Joining label and value into one string lets a single comparison check the wording, the values
// and the order of the lines.
QStringList labels(const QList<ReceiptLine>& lines) {
    QStringList out;
    for (const ReceiptLine& l : lines)
        out << l.label + QStringLiteral(": ") + l.value;
    return out;
}

// An open verification dialog with that reference typed, sent; the outcome the model holds.
std::optional<VerifyOutcome> verify(FeesModel& model, const QString& reference) {
    // The dialog is opened before the reference is set, and awaitTask runs the submission to its
    // end, so the returned outcome is the final one. The dialog is left open; callers close it
    // before verifying another reference.
    model.openVerify();
    model.setVerifyReference(reference);
    awaitTask(model.submitVerify());
    return model.state().verifyOutcome;
}

// The pointer leads into the model's own list, so it must not be kept across a reload. Callers
// look the payment up again after each verification. An unknown reference gives nullptr.
const FeeTransaction* byReference(const FeesModel& model, const QString& reference) {
    for (const FeeTransaction& t : model.state().transactions.items)
        if (t.reference == reference)
            return &t;
    return nullptr;
}

} // namespace

class TestFees : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. Test mode sends the standard locations to separate test
    // directories, away from the user's own data, and the fixed colour scheme keeps saved pictures
    // comparable between machines.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void money_data();
    void money();
    void transactionRows_data();
    void transactionRows();
    void figuresAndFilters();
    void receiptLines_data();
    void receiptLines();
    void receiptCompletion();
    void feeZeroSendsNothing();
    void typedAmounts_data();
    void typedAmounts();
    void createDialogKeyboard();
    void verification_data();
    void verification();
    void verificationClosedEarly();
    void verificationStaysWithItsReference_data();
    void verificationStaysWithItsReference();
    void loadingWaitsForPeriods();
    void receiptSavedCopy();
    void againstService();
    void offlineScheduleReplayedOnce();
    void receiptPdf();
    void screenViewsAndDialogs();
    void workspaceActions();
    void screenClosedWhileLoading();
};

// Amounts may arrive as numbers, as text or not at all. Whatever cannot be read as a number counts
// as 0, so a bad record still yields a printable figure.
void TestFees::money_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << QJsonValue(0) << QString("₦0");
    QTest::newRow("2,500") << QJsonValue(2500) << QString("₦2,500");
    // The minus sign goes before the currency sign, not between it and the digits.
    QTest::newRow("-2,500") << QJsonValue(-2500) << QString("-₦2,500");
    QTest::newRow("half away from zero") << QJsonValue(1234567.5) << QString("₦1,234,568");
    // This row settles the rounding rule: rounding half to even or half up would give -2 here,
    // while away from zero gives -3. The row above cannot tell them apart, since 1,234,568 is also
    // the even neighbour.
    QTest::newRow("negative half") << QJsonValue(-2.5) << QString("-₦3");
    // Text is accepted with blanks around it, so " 85000 " reads as 85000.
    QTest::newRow("digits as text") << QJsonValue(" 85000 ") << QString("₦85,000");
    QTest::newRow("words") << QJsonValue("eighty") << QString("₦0");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString("₦0");
    // An object is not searched for an amount inside it; the 5 is ignored and the value counts as
    // 0.
    QTest::newRow("object") << QJsonValue(QJsonObject{{"amount", 5}}) << QString("₦0");
}

void TestFees::money() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);
    // Reading and formatting are checked as one chain: moneyValue turns any JSON value into a
    // number, and formatNaira does the rounding and grouping.
    QCOMPARE(formatNaira(moneyValue(value)), shown);
}

void TestFees::transactionRows_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("shown"); // name, class, section • term, amount, date
    QTest::newRow("whole") << transaction("t1", "R1", ada(), 85000, "successful")
                           << QStringList{"Ada Obi", "JSS 1", "Junior Secondary • First Term", "₦85,000",
                                          "2025-09-08"};
    // A student object without either name falls back to "Student". The class is a bare id here,
    // and an id is not shown as a class code, so that column stays empty.
    QTest::newRow("student without names")
        << transaction("t2", "R2", QJsonObject{{"registrationNumber", "X"}, {"class", "c1"}}, "n/a",
                       "pending")
        << QStringList{"Student", "", "Junior Secondary • First Term", "₦0", "2025-09-08"};
    // Section and term are replaced by a dash separately, which gives "— • —" when both are
    // missing. A missing date stays empty and gets no dash.
    QJsonObject bare{{"_id", "t3"}, {"reference", "R3"}, {"status", "cancelled"}};
    QTest::newRow("nothing embedded") << bare << QStringList{"Student", "", "— • —", "₦0", ""};
}

void TestFees::transactionRows() {
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, shown);
    const FeeTransaction t = fees::transactionFromJson(record);
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // inside the braces as separators between macro arguments.
    QCOMPARE((QStringList{t.studentName, t.classCode, fees::pair(t.section, t.term), formatNaira(t.amount),
                          t.date}),
             shown);
}

void TestFees::figuresAndFilters() {
    // The sum takes in rows a and d: 85,000 + 1,500.5 = 86,500.5, shown as ₦86,501. Adding the
    // pending 95,000 or the cancelled 12,000 would change it visibly. Two students and two
    // reference prefixes give the filters below something to separate.
    const QList<FeeTransaction> rows = fees::transactionsFrom(
        QJsonArray{transaction("a", "PSK-1", ada(), 85000, "successful"),
                   transaction("b", "PSK-2", ada(), 95000, "pending"),
                   transaction("c", "BNK-3", QJsonObject{{"firstName", "Musa"}}, 12000, "cancelled"),
                   transaction("d", "BNK-4", QJsonObject{{"firstName", "Musa"}}, 1500.5, "successful")});
    // Pending and cancelled payments are recorded, not collected.
    QCOMPARE(fees::revenueText(rows), QString("₦86,501"));
    // Unlike the revenue figure, the count takes in payments of every status.
    QCOMPARE(fees::paymentsText(rows.size()), QString("4 Payments"));
    QCOMPARE(fees::schedulesText(0), QString("0 Section Schedules"));

    // Reducing a list to its references makes the comparisons check both which payments are kept
    // and that their order is unchanged.
    const auto refs = [](const QList<FeeTransaction>& list) {
        QStringList out;
        for (const FeeTransaction& t : list)
            out << t.reference;
        return out;
    };
    // The search ignores case and reaches the student's name, so "musa" finds both of Musa's
    // payments. The status "all" lifts the status filter.
    QCOMPARE(refs(fees::filtered(rows, "musa", "all")), (QStringList{"BNK-3", "BNK-4"}));
    // The search also reaches the reference, and both conditions must hold: PSK-1 matches the text
    // but is successful, so PSK-2 alone remains.
    QCOMPARE(refs(fees::filtered(rows, "psk", "pending")), QStringList{"PSK-2"});
    // An empty search lets every row through, leaving the choice to the status.
    QCOMPARE(refs(fees::filtered(rows, "", "cancelled")), QStringList{"BNK-3"});
    QCOMPARE(refs(fees::filtered(rows, "nobody", "cancelled")), QStringList{});
}

// Each case pairs a payment from the list with the service's receipt answer and gives the lines
// expected once the two are merged. Lines without a value are left out, so the lists differ in
// length.
void TestFees::receiptLines_data() {
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QStringList>("lines");
    // The row's reference PSK-0 differs from those in the answers, PSK-1 and BNK-9, so the receipt
    // number shows which source was used.
    const QJsonObject row = transaction("t0", "PSK-0", ada(), 85000, "successful");
    QJsonObject bareRow = row;
    // With no schedule in the row, a section or session missing from the answer cannot be filled
    // in from it. The Section line disappears and "Session / term" shrinks to "First Term",
    // without a stray separator.
    bareRow.remove("schoolFeesId");
    // The student here has names but no registration number or class, so those two lines must come
    // from the row. No method is given either, and the source "online" then supplies "Online" as
    // the payment method.
    const QJsonObject online{{"reference", "PSK-1"},
                             {"amount", 85000},
                             {"status", "successful"},
                             {"createdAt", "2025-09-08T10:15:00.000Z"},
                             {"studentId", QJsonObject{{"firstName", "Ada"}, {"lastName", "Obi"}}},
                             {"schoolFeesId", QJsonObject{{"term", QJsonObject{{"term", "1st"}}}}},
                             {"source", "online"}};
    QTest::newRow("online without method, no section or session")
        << bareRow << QJsonObject{{"transaction", online}}
        << QStringList{"Receipt no.: PSK-1",    "Date: 8 Sep 2025, 10:15",
                       "Student: Ada Obi",      "Reg. number: ZDA/2025/001",
                       "Class: JSS 1",          "Session / term: First Term",
                       "Payment method: Online"};
    // There is no createdAt here, so the date comes from the row. The student has a first name but
    // no last name, and the receipt shows "Ada", not "Ada Obi": a name is taken whole from one
    // source and not pieced together from both.
    QJsonObject bank{{"reference", "BNK-9"},
                     {"amount", 95000},
                     {"status", "successful"},
                     {"studentId", QJsonObject{{"firstName", "Ada"}, {"registrationNumber", "ZDA/2025/002"}}},
                     {"schoolFeesId", QJsonObject{{"section", QJsonObject{{"name", "Senior Secondary"}}},
                                                  {"term", QJsonObject{{"term", "2nd"}}},
                                                  {"session", QJsonObject{{"session", "2025/2026"}}},
                                                  {"amount", 95000}}},
                     {"method", "bank-transfer"},
                     {"source", "offline"},
                     {"tellerReference", "TLR1"},
                     {"note", "Paid at the bursary."},
                     {"recordedBy", QJsonObject{{"firstName", "Bola"}, {"surname", "Ade"}}}};
    // A method that is given is printed as it stands, "bank-transfer". The fee line comes from the
    // amount inside the schedule, not from the amount paid, and the recorder's family name is read
    // from "surname".
    QTest::newRow("recorded bank payment") << row << QJsonObject{{"transaction", bank}}
                                           << QStringList{"Receipt no.: BNK-9",
                                                          "Date: 8 Sep 2025, 10:15",
                                                          "Student: Ada",
                                                          "Reg. number: ZDA/2025/002",
                                                          "Class: JSS 1",
                                                          "Section: Senior Secondary",
                                                          "Session / term: 2025/2026 · Second Term",
                                                          "Fee for the term: ₦95,000",
                                                          "Payment method: bank-transfer",
                                                          "Teller / bank ref.: TLR1",
                                                          "Note: Paid at the bursary.",
                                                          "Recorded by: Bola Ade"};
    // An answer may carry just the school. The payment details then stay as the row had them, and
    // lines the row has no value for, such as the payment method, do not appear.
    QTest::newRow("answer without transaction keeps the row")
        << row << QJsonObject{{"school", QJsonObject{{"schoolName", "Elsewhere"}}}}
        << QStringList{"Receipt no.: PSK-0",
                       "Date: 8 Sep 2025, 10:15",
                       "Student: Ada Obi",
                       "Reg. number: ZDA/2025/001",
                       "Class: JSS 1",
                       "Section: Junior Secondary",
                       "Session / term: 2025/2026 · First Term"};
}

void TestFees::receiptLines() {
    QFETCH(QJsonObject, row);
    QFETCH(QJsonObject, answer);
    QFETCH(QStringList, lines);
    // The list row gives a first receipt, and the answer then overrides what it has values for.
    // The profile is left empty because the school is not among these lines.
    const ReceiptView receipt =
        fees::completeReceipt(fees::receiptFromRow(fees::transactionFromJson(row), {}), answer);
    // Both sides are joined into one string so that a failure prints the whole receipt and not
    // just the first line that differs.
    QCOMPARE(labels(fees::receiptLines(receipt)).join(" | "), lines.join(" | "));
}

void TestFees::receiptCompletion() {
    // The row's receipt names the signed-in user's school; the service's school replaces it.
    const FeeTransaction row =
        fees::transactionFromJson(transaction("t0", "PSK-0", QJsonObject{}, 85000, "successful"));
    // The profile keeps its logo under "schoolLogo". The motto is present to show that it is not
    // taken over from here.
    const QJsonObject profile{{"school", QJsonObject{{"schoolName", "Zentrova Academy"},
                                                     {"address", "12 Unity Road"},
                                                     {"email", "info@z.test"},
                                                     {"schoolLogo", "/tmp/none.png"},
                                                     {"motto", "not read from the profile"}}}};
    const ReceiptView fallback = fees::receiptFromRow(row, profile);
    // The row was built with an empty student object, so the placeholder name carries over to the
    // receipt.
    QCOMPARE(fallback.studentName, QString("Student"));
    QCOMPARE(fees::schoolNameText(fallback.school), QString("ZENTROVA ACADEMY"));
    QCOMPARE(fallback.school.motto, QString());
    QCOMPARE(fallback.school.logo, QString("/tmp/none.png"));
    // The contact line joins the parts that exist; the missing phone number leaves no empty place
    // between separators.
    QCOMPARE(fees::contactLine(fallback.school), QString("12 Unity Road · info@z.test"));
    // A profile can hold the school as an id in place of an object. No name can be read from it,
    // so the heading falls back to the generic word.
    QCOMPARE(fees::schoolNameText(fees::receiptFromRow(row, {{"school", "an id"}}).school),
             QString("SCHOOL"));

    // The amount is present but unreadable, the reference is absent, and the school has fewer
    // fields than the profile's. Each of these follows its own merging rule, checked below.
    const ReceiptView done = fees::completeReceipt(
        fallback,
        QJsonObject{{"transaction", QJsonObject{{"amount", "not a number"}, {"status", "successful"}}},
                    {"school", QJsonObject{{"schoolName", "Service School"}, {"phoneNumber", "0801"}}}});
    // A value that is present replaces the row's even when it cannot be read, so 85,000 becomes 0.
    // The absent reference leaves PSK-0 in place.
    QCOMPARE(done.amount, 0.0);
    QCOMPARE(done.reference, QString("PSK-0"));
    QCOMPARE(done.school.schoolName, QString("Service School"));
    // The school is replaced as a whole, not field by field. The profile's address and email are
    // gone, which keeps one school's contact details from appearing under another's name.
    QCOMPARE(fees::contactLine(done.school), QString("0801"));
    QCOMPARE(fees::statusLine(done.status), QString("STATUS: SUCCESSFUL"));
}

// A fee of 0 is turned down silently: submitCreate yields false and the dialog stays open with
// neither an error nor a marked field. A blank fee is treated differently and is named as a
// problem.
void TestFees::feeZeroSendsNothing() {
    CoreHarness h;
    h.signIn();
    FeesModel model(h.services());
    model.openCreate();
    // The members are filled in order: section, session, term, amount, late penalty, opening date
    // and closing date. The amounts are text, as typed.
    FeesModel::CreateForm form{"sec1", "ses1", "ter1", "0", "", QDate(2026, 4, 20), QDate(2026, 5, 29)};
    model.setCreateForm(form);
    QVERIFY(!awaitTask(model.submitCreate()));
    QVERIFY(model.state().dialog.isOpen(Dialog::Create));
    QCOMPARE(model.state().dialog.error, QString());
    QVERIFY(model.state().dialog.problems.isEmpty());
    // Both places are checked because an unsent write could still sit in the queue and reach the
    // service later.
    QCOMPARE(h.transport().count("POST", "/schoolfees/create"), 0);
    QCOMPARE(h.services().queue().state().mutations.size(), 0);

    // A blank required field is named under it; nothing is sent either.
    form.amount.clear();
    model.setCreateForm(form);
    QVERIFY(!awaitTask(model.submitCreate()));
    // Problems are keyed by field, so the message can be placed under the input it concerns; the
    // dialog's general error is separate.
    QCOMPARE(model.state().dialog.problems.value(FeesModel::kAmountField), QString("Enter the fee amount."));
    QCOMPARE(h.transport().count("POST", "/schoolfees/create"), 0);

    // An empty late penalty is sent as 0.
    form.amount = "85000.50";
    // createWrite builds the request from the form alone, so the payload can be checked without
    // sending. The typed "85000.50" becomes the number 85000.5, and the dates become ISO text.
    QCOMPARE(FeesModel::createWrite(form).payload.toObject(), (QJsonObject{{"session", "ses1"},
                                                                           {"term", "ter1"},
                                                                           {"section", "sec1"},
                                                                           {"amount", 85000.5},
                                                                           {"lateFees", 0},
                                                                           {"openDate", "2026-04-20"},
                                                                           {"closeDate", "2026-05-29"}}));
}

void TestFees::typedAmounts_data() {
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("late");
    QTest::addColumn<QJsonValue>("sentFee"); // undefined: nothing is sent
    QTest::addColumn<QJsonValue>("sentLate");
    QTest::addColumn<QString>("feeProblem");
    QTest::addColumn<QString>("lateProblem");
    const QJsonValue none(QJsonValue::Undefined);
    auto sent = [](const char* name, const QString& fee, const QString& late, double f, double l) {
        QTest::newRow(name) << fee << late << QJsonValue(f) << QJsonValue(l) << QString() << QString();
    };
    auto refused = [&none](const char* name, const QString& fee, const QString& late,
                           const QString& feeProblem, const QString& lateProblem) {
        QTest::newRow(name) << fee << late << none << none << feeProblem << lateProblem;
    };
    sent("plain", "85000", "", 85000, 0);
    sent("grouped", "85,000", "5,000", 85000, 5000);
    sent("blank grouped", "85 000", "", 85000, 0);
    sent("naira sign", "\u20A685,000", "\u20A62,500", 85000, 2500);
    sent("kobo", "85,000.50", "250.5", 85000.5, 250.5);
    refused("decimal comma", "1.234,50", "", money::formatHint(), QString());
    refused("dot groups", "1.234", "", money::formatHint(), QString());
    refused("words", "abc", "", money::formatHint(), QString());
    refused("late penalty words", "85000", "five", QString(), money::formatHint());
    refused("negative fee", "-85000", "", money::negativeText(), QString());
    refused("negative late penalty", "85000", "-5,000", QString(), money::negativeText());
    // A fee of 0 sends nothing and says nothing.
    refused("fee of 0", "0", "", QString(), QString());
}

// Typed as a bursar types them into the dialog, Enter pressed in the last field.
void TestFees::typedAmounts() {
    QFETCH(QString, fee);
    QFETCH(QString, late);
    QFETCH(QJsonValue, sentFee);
    QFETCH(QJsonValue, sentLate);
    QFETCH(QString, feeProblem);
    QFETCH(QString, lateProblem);
    CoreHarness h;
    h.signIn();
    scriptOpening(h);
    h.transport().setAnswer(
        "POST", "/schoolfees/create",
        ScriptedAnswer::json(201, QJsonObject{{"success", true}, {"message", "Created."}}));
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new FeesScreen(h.services(), "schoolfees", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!screen->model().showsLoading());
    screen->model().openCreate();
    FeesDialogs& d = screen->dialogs();
    QTRY_VERIFY(d.createAmount()->isVisible());
    const auto type = [](QWidget* input, const QString& text) {
        input->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(input, QString(c));
                continue;
            }
            // "₦" has no key of its own in the test's keyboard: the key event carries the text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(input, &press);
        }
    };
    type(d.createAmount(), fee);
    type(d.createLateFees(), late);
    type(d.createOpenDate(), "01/09/2026");
    type(d.createCloseDate(), "31/12/2026");
    QTest::keyClick(d.createCloseDate(), Qt::Key_Return);
    const QList<HttpRequest> posts = h.transport().requestsTo("POST", "/schoolfees/create");
    if (sentFee.isUndefined()) {
        QCOMPARE(posts.size(), 0);
        QVERIFY(d.modal(Dialog::Create)->isOpen());
        QCOMPARE(fieldOf(d.createAmount())->problem(), feeProblem);
        QCOMPARE(fieldOf(d.createLateFees())->problem(), lateProblem);
        return;
    }
    QTRY_COMPARE(h.transport().count("POST", "/schoolfees/create"), 1);
    const QJsonObject body =
        QJsonDocument::fromJson(
            h.transport().requestsTo("POST", "/schoolfees/create").first().body.value_or(QByteArray()))
            .object();
    QCOMPARE(body.value("amount"), sentFee);
    QCOMPARE(body.value("lateFees"), sentLate);
    QCOMPARE(body.value("openDate").toString(), QString("2026-09-01"));
    QCOMPARE(body.value("closeDate").toString(), QString("2026-12-31"));
    QTRY_VERIFY(!d.modal(Dialog::Create)->isOpen());
}

// The dialog opens on its first field, Tab goes row by row and left to right, and an impossible date is
// named at its field with the format rather than as a missing one.
void TestFees::createDialogKeyboard() {
    CoreHarness h;
    h.signIn();
    scriptOpening(h);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new FeesScreen(h.services(), "schoolfees", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!screen->model().showsLoading());
    screen->model().setView(FeesModel::View::Schedules);
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    FeesDialogs& d = screen->dialogs();
    const QList<QWidget*> order{d.createSection(),  d.createSession(),  d.createTerm(),     d.createAmount(),
                                d.createLateFees(), d.createOpenDate(), d.createCloseDate()};
    QTRY_COMPARE(QApplication::focusWidget(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    // Text set without keystrokes (a screen reader, the accessibility bus) fills the form as typing does.
    d.createLateFees()->setText("2,500");
    QCOMPARE(screen->model().state().createForm.lateFees, QString("2,500"));
    d.createAmount()->setFocus();
    QTest::keyClicks(d.createAmount(), "85,000");
    d.createOpenDate()->setFocus();
    QTest::keyClicks(d.createOpenDate(), "2026-02-30");
    QTest::keyClick(d.createOpenDate(), Qt::Key_Tab);
    QCOMPARE(fieldOf(d.createOpenDate())->problem(), DateField::formatHint());
    QTest::keyClicks(d.createCloseDate(), "31/12/2026");
    QTest::keyClick(d.createCloseDate(), Qt::Key_Return);
    QCOMPARE(h.transport().count("POST", "/schoolfees/create"), 0);
    QCOMPARE(d.createOpenDate()->text(), QString("2026-02-30")); // as typed, never rearranged
    QCOMPARE(fieldOf(d.createOpenDate())->problem(), DateField::formatHint());
    QVERIFY(fieldOf(d.createCloseDate())->problem().isEmpty());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-create-impossible-date.png"));
}

void TestFees::verification_data() {
    QTest::addColumn<QList<ScriptedAnswer>>("answers"); // for the earlier reference, then this one's
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloads");
    const ScriptedAnswer ok =
        ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"message", "Verified."}});
    QTest::newRow("verified") << QList<ScriptedAnswer>{ok} << true << "Verified." << true;
    QTest::newRow("declined") << QList<ScriptedAnswer>{ScriptedAnswer::json(
                                     200, QJsonObject{{"success", false}, {"message", "Declined."}})}
                              << false << "Declined." << true;
    QTest::newRow("unknown reference")
        << QList<ScriptedAnswer>{ScriptedAnswer::json(
               404, QJsonObject{{"message", "Transaction reference not found."}})}
        << false << "Transaction reference not found." << false;
    QTest::newRow("refused without a message")
        << QList<ScriptedAnswer>{ScriptedAnswer::json(500, QJsonObject{})} << false
        << "Transaction reference not found or unverified" << false;
    // Only an explicit `success: true` verifies.
    QTest::newRow("no success member")
        << QList<ScriptedAnswer>{ScriptedAnswer::json(200, QJsonObject{{"message", "Looked up."}})} << false
        << "Looked up." << true;
    QTest::newRow("success as text") << QList<ScriptedAnswer>{ScriptedAnswer::json(
                                            200, QJsonObject{{"success", "true"}, {"message", "Maybe."}})}
                                     << false << "Maybe." << true;
    QTest::newRow("success as a number")
        << QList<ScriptedAnswer>{ScriptedAnswer::json(200, QJsonObject{{"success", 1}})} << false << QString()
        << true;
    // Offline, the cache holds another reference's verified answer under the same path.
    QTest::newRow("offline with another reference cached")
        << QList<ScriptedAnswer>{ok, ScriptedAnswer::networkError()} << false << kit::offlineText() << false;
}

void TestFees::verification() {
    QFETCH(QList<ScriptedAnswer>, answers);
    QFETCH(bool, verified);
    QFETCH(QString, message);
    QFETCH(bool, reloads);
    CoreHarness h;
    h.signIn();
    FeesModel model(h.services());
    const QString path = "/payment/verify-paystack-payment";
    // Queued answers are used up in order, so with two of them the first goes to the earlier
    // reference and the second to the one under test.
    for (const ScriptedAnswer& a : answers)
        h.transport().enqueue("GET", path, a);
    // A verdict makes the model fetch the payments again, so that request needs an answer as well.
    h.transport().setAnswer("GET", "/payment/get-all-school-fees-transaction",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
    // The earlier verification succeeds and leaves a cached answer behind. If the cache were
    // looked up by path alone, the offline attempt that follows would wrongly report T-THIS as
    // verified.
    if (answers.size() > 1) {
        QVERIFY(verify(model, "T-EARLIER")->verified);
        model.closeDialog(Dialog::Verify);
    }
    // Requests from the earlier reference are dropped from the record; otherwise the counts below
    // would include its verification and its reload.
    h.transport().clearRecords();
    // The blanks around the reference must be trimmed before sending: the check below expects
    // T-THIS directly after "reference=".
    const std::optional<VerifyOutcome> outcome = verify(model, "  T-THIS  ");
    QVERIFY(outcome);
    QCOMPARE(outcome->verified, verified);
    QCOMPARE(outcome->title(),
             verified ? QString("Payment Verified Successfully") : QString("Verification Failed"));
    QCOMPARE(outcome->message, message);
    QVERIFY(!model.state().verifying);
    QCOMPARE(h.transport().count("GET", "/payment/get-all-school-fees-transaction"), reloads ? 1 : 0);
    const QList<HttpRequest> sent = h.transport().requestsTo("GET", path);
    // Exactly one request per submission, so a network failure is reported at once and not
    // retried.
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().url.query().contains("reference=T-THIS"));

    // Closing forgets the outcome and the reference.
    model.closeDialog(Dialog::Verify);
    QVERIFY(!model.state().verifyOutcome);
    QCOMPARE(model.state().verifyReference, QString());
}

void TestFees::verificationClosedEarly() {
    // The dialog closed while the service confirmed the payment: no outcome kept, the list still reloads.
    CoreHarness h;
    h.signIn();
    // The held answer stays in the transport until releaseAll, which gives the test a moment in
    // which the request is out but unanswered.
    h.transport().setAnswer(
        "GET", "/payment/verify-paystack-payment",
        ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"message", "Verified."}}).held());
    h.transport().setAnswer("GET", "/payment/get-all-school-fees-transaction",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
    FeesModel model(h.services());
    model.openVerify();
    model.setVerifyReference("T1");
    // The task is not awaited here, because it could not finish while its answer is held.
    model.submitVerify();
    // Closing must wait until the request has reached the transport, or the test would cover a
    // dialog closed before anything was sent.
    QTRY_COMPARE(h.transport().heldCount(), 1);
    model.closeDialog(Dialog::Verify);
    h.transport().releaseAll();
    // The reload shows that the late answer has been handled. Without this wait the next two
    // checks could pass simply because nothing had arrived yet.
    QTRY_COMPARE(h.transport().count("GET", "/payment/get-all-school-fees-transaction"), 1);
    QVERIFY(!model.state().verifyOutcome);
    QVERIFY(!model.state().verifying);
}

void TestFees::verificationStaysWithItsReference_data() {
    QTest::addColumn<bool>("sendSecond");
    QTest::newRow("second typed, not sent") << false;
    QTest::newRow("second typed and sent") << true;
}

// A slow answer for the first reference arrives after the dialog was closed and opened again.
void TestFees::verificationStaysWithItsReference() {
    QFETCH(bool, sendSecond);
    CoreHarness h;
    h.signIn();
    const QString path = "/payment/verify-paystack-payment";
    h.transport().enqueue(
        "GET", path,
        ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"message", "T-FIRST paid."}}).held());
    h.transport().enqueue(
        "GET", path,
        ScriptedAnswer::json(200, QJsonObject{{"success", false}, {"message", "T-SECOND unpaid."}}).held());
    h.transport().setAnswer("GET", "/payment/get-all-school-fees-transaction",
                            ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
    QWidget window;
    FeesModel model(h.services());
    FeesDialogs dialogs(model, &window);
    connect(&model, &FeesModel::changed, &dialogs, &FeesDialogs::render);
    model.openVerify();
    model.setVerifyReference("T-FIRST");
    model.submitVerify();
    QTRY_COMPARE(h.transport().heldCount(), 1);
    QVERIFY(model.state().verifying);
    model.closeDialog(Dialog::Verify);

    // Reopened: an empty field, no outcome, the button free.
    model.openVerify();
    QCOMPARE(dialogs.verifyReference()->text(), QString());
    QVERIFY(!model.state().verifyOutcome);
    QVERIFY(!model.state().verifying);
    QVERIFY(dialogs.verifyButton()->isEnabled());
    dialogs.verifyReference()->setText("T-SECOND"); // as the accessibility bus sets it
    QCOMPARE(model.state().verifyReference, QString("T-SECOND"));
    if (sendSecond) {
        model.submitVerify();
        QTRY_COMPARE(h.transport().heldCount(), 2);
    }
    h.transport().releaseAll();
    // The first answer still has the list read again, and is never shown beside the second reference.
    QTRY_COMPARE(h.transport().count("GET", "/payment/get-all-school-fees-transaction"), 1);
    if (sendSecond) {
        QTRY_VERIFY(model.state().verifyOutcome);
        QCOMPARE(model.state().verifyOutcome->reference, QString("T-SECOND"));
        QVERIFY(!model.state().verifyOutcome->verified);
        QCOMPARE(model.state().verifyOutcome->message, QString("T-SECOND unpaid."));
    } else {
        settle();
        QVERIFY(!model.state().verifyOutcome);
        QVERIFY(!model.state().verifying);
    }
    QVERIFY(!dialogs.verifyOutcome()->text().contains("T-FIRST"));

    // Editing the reference after an outcome takes the outcome away: it belonged to the other text.
    if (sendSecond) {
        model.setVerifyReference("T-SECOND-X");
        QVERIFY(!model.state().verifyOutcome);
    }
}

// The loading view lasts until the session, term and section lists have come too.
void TestFees::loadingWaitsForPeriods() {
    CoreHarness h;
    h.signIn();
    scriptOpening(h);
    h.transport().setAnswer(
        "GET", "/term",
        ScriptedAnswer::json(
            200, QJsonObject{{"terms", QJsonArray{QJsonObject{{"_id", "ter1"}, {"term", "1st"}}}}})
            .held());
    FeesModel model(h.services());
    model.load();
    QTRY_COMPARE(h.transport().heldCount(), 1);
    QTRY_VERIFY(!model.state().schedules.loading && !model.state().transactions.loading);
    QVERIFY(model.showsLoading());
    h.transport().releaseAll();
    QTRY_VERIFY(!model.showsLoading());
    QCOMPARE(model.state().createForm.termId, QString("ter1"));
}

void TestFees::receiptSavedCopy() {
    CoreHarness h;
    h.signIn();
    // One successful and one pending payment, so the receipt can be tried on both.
    h.transport().setAnswer(
        "GET", "/payment/get-all-school-fees-transaction",
        ScriptedAnswer::json(
            200, QJsonObject{{"data", QJsonArray{transaction("t1", "PSK-1", ada(), 85000, "successful"),
                                                 transaction("t2", "PSK-2", ada(), 85000, "pending")}}}));
    // The receipt request fails, but not until it is released. That leaves time to see the loading
    // state and the receipt built from the row.
    h.transport().setAnswer("GET", "/payment/receipt/t1", ScriptedAnswer::networkError().held());
    FeesModel model(h.services());
    // The payments must be loaded first, since openReceipt is given an id and takes the first
    // receipt from the matching row.
    awaitTask(model.loadTransactions());
    QCOMPARE(model.state().transactions.items.size(), 2);

    // Only a successful payment has a receipt.
    model.openReceipt("t2");
    QVERIFY(!model.state().dialog.isOpen(Dialog::Receipt));
    model.openReceipt("t1");
    QVERIFY(model.state().dialog.isOpen(Dialog::Receipt));
    QVERIFY(model.state().receiptLoading);
    QCOMPARE(model.state().receipt.reference, QString("PSK-1")); // at once, from the row
    QTRY_COMPARE(h.transport().heldCount(), 1);
    h.transport().releaseAll();
    QTRY_VERIFY(!model.state().receiptLoading);
    // After the failure the receipt from the row stays on show and is flagged as a saved copy, so
    // the user can tell it was not completed by the service.
    QVERIFY(model.state().receiptSavedCopy);
    QCOMPARE(model.state().receipt.studentName, QString("Ada Obi"));
}

void TestFees::againstService() {
    // The service is declared before the client and the model. Locals are destroyed in reverse
    // order, so it outlives both, and the model goes before the services it uses.
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    FeesModel model(client->services());
    awaitTask(model.load());
    // A reference to the model's live state, so the checks further down see each change without
    // asking for the state again.
    const FeesModel::State& s = model.state();
    QCOMPARE(model.errorText(), QString());
    QVERIFY(!model.showsLoading());
    QCOMPARE(s.sections.size(), 4);
    // The lower bounds leave room for the demo data to grow. Later checks compare with a count
    // taken beforehand instead of a fixed number.
    QVERIFY(s.schedules.items.size() >= 8);
    QVERIFY(s.transactions.items.size() > 20);
    // Loading also fills the create form with the first section, session and term, so the copies
    // below need to change just what they care about.
    QCOMPARE(s.createForm.sectionId, s.sections.first().id);
    QCOMPARE(s.createForm.sessionId, s.sessions.first().id);
    QCOMPARE(s.createForm.termId, s.terms.first().id);

    // A schedule for the third term; the same again is refused in the dialog.
    const qsizetype before = s.schedules.items.size();
    FeesModel::CreateForm form = s.createForm;
    // Index 2 is the third term. With the preselected section and session it forms a combination
    // that has no schedule yet; the first submission depends on that.
    form.termId = s.terms.at(2).id;
    form.amount = "87500";
    form.openDate = QDate(2026, 4, 20);
    form.closeDate = QDate(2026, 5, 29);
    model.openCreate();
    model.setCreateForm(form);
    // If the service refuses, the dialog's error text is printed with the failure.
    QVERIFY2(awaitTask(model.submitCreate()), qPrintable(s.dialog.error));
    QVERIFY(!s.dialog.isOpen(Dialog::Create));
    QCOMPARE(s.createForm.amount, QString());
    QCOMPARE(s.createForm.openDate, form.openDate); // kept for the next schedule
    QCOMPARE(s.schedules.items.size(), before + 1);
    // The new schedule is expected at the end of the reloaded list. The reference points into that
    // list, so it is read before anything reloads it.
    const FeeSchedule& added = s.schedules.items.last();
    QCOMPARE(added.amount, 87500.0);
    QCOMPARE(added.lateFees, 0.0);
    QCOMPARE(added.closeDate, QString("2026-05-29"));
    QCOMPARE(added.term, QString("Third Term"));
    model.openCreate();
    model.setCreateForm(form);
    // The local form is still filled in although the model cleared its own after the success, so
    // this sends the same section, session and term again.
    QVERIFY(!awaitTask(model.submitCreate()));
    QVERIFY(s.dialog.isOpen(Dialog::Create));
    QCOMPARE(s.dialog.error, QString("A fee schedule already exists for this section, session and term."));
    model.closeDialog(Dialog::Create);

    // A pending online payment that verifies becomes successful in the reloaded list.
    QCOMPARE(byReference(model, "ZDA-PSK-DEMO-OK")->status, QString("pending"));
    // Verifying changes the payment at the service, and the reload brings the new status back. The
    // payment is therefore looked up again afterwards; the earlier pointer may no longer be valid.
    std::optional<VerifyOutcome> outcome = verify(model, "ZDA-PSK-DEMO-OK");
    QVERIFY(outcome && outcome->verified);
    QCOMPARE(outcome->message, QString("Payment verified successfully."));
    QCOMPARE(byReference(model, "ZDA-PSK-DEMO-OK")->status, QString("successful"));
    model.closeDialog(Dialog::Verify);
    outcome = verify(model, "ZDA-PSK-DEMO-DECLINED");
    // The optional is tested first, so a missing outcome fails the check and is not dereferenced.
    QVERIFY(outcome && !outcome->verified);
    QCOMPARE(outcome->message, QString("Payment was not successful: Declined by the card issuer"));
    model.closeDialog(Dialog::Verify);
    outcome = verify(model, "T123456789");
    QCOMPARE(outcome->message, QString("Transaction reference not found."));
    model.closeDialog(Dialog::Verify);

    // A recorded bank payment's receipt, completed from the service.
    const FeeTransaction* bank = nullptr;
    // There is no break, so the last matching payment is used. The pointer into the list is read
    // again for its id before anything reloads the payments.
    for (const FeeTransaction& t : s.transactions.items)
        if (t.isSuccessful() && t.reference.contains("BNK"))
            bank = &t;
    QVERIFY(bank);
    model.openReceipt(bank->id);
    QTRY_VERIFY(!s.receiptLoading);
    // Not being a saved copy shows that the service's answer was merged in. The motto below
    // confirms it, as a profile's motto is not used.
    QVERIFY(!s.receiptSavedCopy);
    QCOMPARE(s.receipt.school.schoolName, QString("Zentrova Demonstration Academy"));
    QCOMPARE(s.receipt.school.motto, QString("Knowledge, Character, Service"));
    const QStringList lines = labels(fees::receiptLines(s.receipt));
    QVERIFY(lines.contains("Payment method: bank-transfer"));
    // The teller number and the recorder belong to the demo data, so just the fixed start of these
    // lines is checked.
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString& l) { return l.startsWith("Teller / bank ref.: TLR"); }));
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString& l) { return l.startsWith("Recorded by: "); }));
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString& l) { return l.startsWith("Fee for the term: ₦"); }));
}

void TestFees::offlineScheduleReplayedOnce() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    // The port is noted before the service stops, because the client goes on using the same
    // address and the restarted service has to listen there.
    const int port = service.port();
    FeesModel model(client->services());
    awaitTask(model.load());
    const FeesModel::State& s = model.state();
    const qsizetype before = s.schedules.items.size();
    // The second section and the third term are used. The ids come from the loaded lists, so
    // loading has to happen before the service is stopped.
    FeesModel::CreateForm form = s.createForm;
    form.sectionId = s.sections.at(1).id;
    form.termId = s.terms.at(2).id;
    form.amount = "99000";
    form.lateFees = "2500";
    form.openDate = QDate(2026, 4, 20);
    form.closeDate = QDate(2026, 5, 29);
    service.stop();

    model.openCreate();
    model.setCreateForm(form);
    // Offline, submitCreate still yields true: a write that was queued counts as accepted, so the
    // dialog closes and the amounts are cleared. The notice is what tells the user it has not been
    // sent yet.
    QVERIFY(awaitTask(model.submitCreate()));
    QVERIFY(!s.dialog.isOpen(Dialog::Create)); // as after a success
    QCOMPARE(s.createForm.lateFees, QString());
    QCOMPARE(model.notice(), QString("Saved on this computer \u2014 will sync"));
    // The queue must hold this one write and nothing else, with the payload createWrite gives for
    // the same form.
    compareQueued(
        client->services().queue().state().mutations, "fees",
        {{"CREATE", "POST", "/schoolfees/create", FeesModel::createWrite(form).payload, std::nullopt}});
    // A failed check inside a helper function returns from the helper and not from this test, so
    // the test has to stop itself before replaying a wrong queue.
    if (QTest::currentTestFailed())
        return;

    // The restarted service gets the same demo data. The queued ids must still exist there, and
    // the earlier schedule count must still hold.
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    // The second replay must find nothing left to send. A write that stayed in the queue would
    // show up in the size check that follows.
    client->replayQueue();
    QCOMPARE(client->services().queue().state().mutations.size(), 0);
    awaitTask(model.loadSchedules(true));
    // Exactly one more than before the service stopped: none would mean the write was lost, two
    // that it was applied twice.
    QCOMPARE(s.schedules.items.size(), before + 1);
    QCOMPARE(s.schedules.items.last().amount, 99000.0);
    QCOMPARE(s.schedules.items.last().lateFees, 2500.0);
}

void TestFees::receiptPdf() {
    // The answer leaves out the reference and the amount, so finding ZDA-PSK-100037 and ₦85,000 on
    // the page shows that the row's values reach the print.
    ReceiptView r = fees::completeReceipt(
        fees::receiptFromRow(
            fees::transactionFromJson(transaction("t1", "ZDA-PSK-100037", ada(), 85000, "successful")), {}),
        QJsonObject{{"transaction", QJsonObject{{"source", "online"}, {"note", "First term fees."}}},
                    {"school", QJsonObject{{"schoolName", "Zentrova Demonstration Academy"},
                                           {"motto", "Knowledge, Character, Service"},
                                           {"address", "12 Unity Road, Ikeja, Lagos"},
                                           {"phoneNumber", "08012345678"},
                                           {"email", "info@zentrova-academy.test"}}}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("receipt.pdf");
    // writePdf returns an error text, which is empty on success, so a failure shows its reason in
    // the comparison.
    QCOMPARE(receipt::document(r).writePdf(pdf, receipt::documentTitle(r)), QString());
    const ::test::PdfPages pages = ::test::pdfPages(pdf);
    QCOMPARE(pages.count, 1);
    // Sizes are in points; one point of tolerance absorbs the rounding when A4 is converted from
    // millimetres.
    QVERIFY(qAbs(pages.sizes.first().width() - ::test::kA4WidthPoints) < 1);
    QVERIFY(qAbs(pages.sizes.first().height() - ::test::kA4HeightPoints) < 1);
    const QString text = ::test::pdfPageText(pdf, 1);
    // The texts are stored as UTF-8 bytes and must be decoded as such, or the currency sign would
    // not match. On the page the label has no colon, unlike the strings labels() builds.
    for (const char* expected : {"ZDA-PSK-100037", "₦85,000", "ZENTROVA DEMONSTRATION ACADEMY", "AMOUNT PAID",
                                 "Payment method Online", "STATUS: SUCCESSFUL", "Generated by ZenTrova"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    QVERIFY(::test::pdfPageToPng(pdf, 1, output("receipt-page"), 80));
}

void TestFees::screenViewsAndDialogs() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new FeesScreen(client->services(), "payments", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const FeesModel& model = screen->model();
    QTRY_VERIFY(!model.showsLoading() && !model.state().sections.isEmpty());
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Content);
    QCOMPARE(screen->figures().at(0)->text(), fees::revenueText(model.state().transactions.items));
    QCOMPARE(screen->figures().at(1)->text(), fees::paymentsText(model.state().transactions.items.size()));
    QVERIFY(!screen->createButton()->isVisible());
    // Shown with its ampersand (not taken as a shortcut mark).
    QCOMPARE(
        screen->viewButton(FeesModel::View::Transactions)->text(),
        QString("Payment Transactions && Collections (%1)").arg(model.state().transactions.items.size()));
    // Receipts only on successful rows.
    FeesScreen::TransactionTable* rows = screen->transactionRows();
    QCOMPARE(rows->rowCount(), 10);
    for (int i = 0; i < rows->rowCount(); ++i)
        QCOMPARE(rows->actions(i).isEmpty(), !rows->at(i).isSuccessful());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-transactions.png"));

    // Cancelled and a search that matches nothing: an empty table, not the empty state.
    screen->statusFilter()->setCurrentIndex(3);
    emit screen->statusFilter()->activated(3);
    QCOMPARE(model.statusFilter(), QString("cancelled"));
    QTest::keyClicks(screen->searchInput(), "nobody-at-all");
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Content);
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-filtered-empty.png"));
    screen->searchInput()->clear();
    QVERIFY(rows->rowCount() > 0);

    // The receipt opens from a successful row.
    screen->statusFilter()->setCurrentIndex(1);
    emit screen->statusFilter()->activated(1);
    rows->trigger(0, "receipt");
    FeesDialogs& dialogs = screen->dialogs();
    QVERIFY(dialogs.modal(Dialog::Receipt)->isOpen());
    QTRY_VERIFY(!model.state().receiptLoading);
    QVERIFY(dialogs.printButton()->isEnabled());
    QVERIFY(dialogs.receiptPanel()->texts().contains("ZENTROVA DEMONSTRATION ACADEMY"));
    QVERIFY(dialogs.receiptPanel()->texts().contains("STATUS: SUCCESSFUL"));
    QVERIFY(!dialogs.receiptNote()->isVisible());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-receipt.png"));
    // Saved as a PDF of one page under the receipt's reference.
    QTemporaryDir dir;
    QString suggested;
    setSavePathChooser([&](const QString& path, const QString&) {
        suggested = QFileInfo(path).fileName();
        return dir.filePath("saved.pdf");
    });
    QTest::mouseClick(dialogs.savePdfButton(), Qt::LeftButton);
    setSavePathChooser({});
    QTRY_VERIFY(QFile::exists(dir.filePath("saved.pdf")));
    QCOMPARE(suggested, "Receipt-" + model.state().receipt.reference + ".pdf");
    QCOMPARE(::test::pdfPages(dir.filePath("saved.pdf")).count, 1);
    QVERIFY(::test::pdfPageText(dir.filePath("saved.pdf"), 1).contains(model.state().receipt.reference));
    // The preview prints the same single page.
    const QString previewed = dir.filePath("previewed.pdf");
    setPrintPreviewStandIn([&previewed](QPrinter& printer) {
        printer.setOutputFileName(previewed);
        return true;
    });
    QTest::mouseClick(dialogs.previewButton(), Qt::LeftButton);
    setPrintPreviewStandIn({});
    QTRY_VERIFY(QFile::exists(previewed));
    QCOMPARE(::test::pdfPages(previewed).count, 1);
    dialogs.modal(Dialog::Receipt)->requestClose();

    // Verification from the action strip's "Record Fee Payment".
    QVERIFY(screen->availableScreenActions().contains(screen_action::kRecordPayment));
    screen->runScreenAction(screen_action::kRecordPayment);
    QVERIFY(dialogs.modal(Dialog::Verify)->isOpen());
    QTest::keyClicks(dialogs.verifyReference(), "ZDA-PSK-DEMO-DECLINED");
    QTest::mouseClick(dialogs.verifyButton(), Qt::LeftButton);
    QTRY_VERIFY(dialogs.verifyOutcome()->isVisible());
    QVERIFY(dialogs.verifyOutcome()->text().startsWith("Verification Failed"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-verify.png"));
    dialogs.modal(Dialog::Verify)->requestClose();
    QCOMPARE(dialogs.verifyReference()->text(), QString());

    // The schedules view with its create button and dialog.
    QTest::mouseClick(screen->viewButton(FeesModel::View::Schedules), Qt::LeftButton);
    QVERIFY(screen->createButton()->isVisible());
    QVERIFY(!screen->filterBar()->isVisible());
    QCOMPARE(screen->scheduleRows()->rowCount(),
             int(std::min<qsizetype>(10, model.state().schedules.items.size())));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-schedules.png"));
    screen->scheduleRows()->trigger(0, "details");
    QVERIFY(dialogs.modal(Dialog::Details)->isOpen());
    QCOMPARE(dialogs.detailValues().at(0)->text(), screen->scheduleRows()->at(0).section);
    dialogs.modal(Dialog::Details)->requestClose();
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    QVERIFY(dialogs.modal(Dialog::Create)->isOpen());
    QCOMPARE(dialogs.createSection()->currentText(), model.state().sections.first().name);
    QCOMPARE(dialogs.createAmount()->placeholderText(), QString("85000"));
    QTest::keyClicks(dialogs.createAmount(), "0");
    QTest::mouseClick(dialogs.createSave(), Qt::LeftButton);
    QVERIFY(dialogs.modal(Dialog::Create)->isOpen());
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("fees-create-dialog.png"));
}

void TestFees::workspaceActions() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    AppServices& s = client->services();
    ScreenRegistry registry;
    registerFinanceScreens(registry, s);
    Workspace workspace(s.workspace(), registry, {});
    auto* header = new Header(s);
    workspace.setHeader(header);
    workspace.resize(1440, 900);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));

    // "+ Fee Payment" opens the fees tab on the verification of a payment reference.
    QTest::mouseClick(header->addFeePaymentButton(), Qt::LeftButton);
    QCOMPARE(s.workspace().state().activeTabId, QString("schoolfees"));
    auto* screen = qobject_cast<FeesScreen*>(workspace.tabContent()->currentScreen());
    QVERIFY(screen);
    QVERIFY(screen->model().state().dialog.isOpen(Dialog::Verify));
    screen->dialogs().modal(Dialog::Verify)->requestClose();

    // The payments tab shares the screen and shows its transactions view.
    screen->model().setView(FeesModel::View::Schedules);
    s.workspace().openTab("payments");
    QCOMPARE(workspace.tabContent()->currentScreen(), screen);
    QCOMPARE(screen->model().state().view, FeesModel::View::Transactions);

    // "Print Transactions" prints the rows of the current page.
    QTRY_VERIFY(!screen->model().showsLoading());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("transactions.pdf");
    setPrintDialogStandIn([&pdf](QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    });
    workspace.tabContent()->runScreenAction(screen_action::kPrintTransactions);
    setPrintDialogStandIn({});
    QTRY_VERIFY(QFile::exists(pdf));
    const QString text = ::test::pdfPageText(pdf, 1);
    const QList<FeeTransaction> page = screen->model().pageTransactions();
    QCOMPARE(page.size(), 10);
    QVERIFY2(text.contains(page.first().reference) && text.contains(page.last().reference), qPrintable(text));
    QVERIFY(!text.contains(screen->model().filteredTransactions().at(10).reference));

    // The receipt's "Print" goes through the window's print service, as every document does.
    const FeeTransaction* paid = nullptr;
    for (const FeeTransaction& t : screen->model().state().transactions.items)
        if (t.isSuccessful() && !paid)
            paid = &t;
    QVERIFY(paid);
    const QString reference = paid->reference;
    screen->model().openReceipt(paid->id);
    QTRY_VERIFY(!screen->model().state().receiptLoading);
    const QString receiptPdf = dir.filePath("receipt.pdf");
    setPrintDialogStandIn([&receiptPdf](QPrinter& printer) {
        printer.setOutputFileName(receiptPdf);
        return true;
    });
    QTest::mouseClick(screen->dialogs().printButton(), Qt::LeftButton);
    QVERIFY(PrintService::of(screen)->holdsJob());
    QTRY_VERIFY(QFile::exists(receiptPdf));
    QTRY_VERIFY(!PrintService::of(screen)->holdsJob());
    setPrintDialogStandIn({});
    QCOMPARE(::test::pdfPages(receiptPdf).count, 1);
    QVERIFY(::test::pdfPageText(receiptPdf, 1).contains(reference));
}

void TestFees::screenClosedWhileLoading() {
    CoreHarness h;
    h.signIn();
    // Each request the screen makes while loading is held, so none has been answered when the
    // screen is closed.
    for (const char* path :
         {"/schoolfees", "/payment/get-all-school-fees-transaction", "/session", "/term", "/section"})
        h.transport().setAnswer("GET", path,
                                ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}).held());
    // The screen gets no parent, so no window owns it and the helper can close it while the
    // answers are still outstanding.
    auto* screen = new FeesScreen(h.services(), "schoolfees");
    // The 5 is the number of held paths above and has to change with that list.
    zentrova::test::closeWhileHeld(h.transport(), screen, 5);
}

// QTEST_MAIN creates the application object that initTestCase reaches through qApp. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFees)
#include "test_fees.moc"
