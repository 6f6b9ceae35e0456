// The expenses ledger: the amount format and figures, filters, the write bodies, the model against the
// substitute service online and offline (with a scripted transport where a failure matters), the printed
// ledger read back from its PDF, and the screen.
#include "core/auth_store.h"
#include "core/formatting.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "finance/expense_dialogs.h"
#include "finance/expense_model.h"
#include "finance/expense_screen.h"
#include "finance/ledger_document.h"
#include "host/network_transport.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/form_field.h"
#include "shell/kit/money_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/print/print_dialog.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/offline_notice.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/fake_network_status.h"
#include "support/golden.h"
#include "support/pdf_checks.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::compareQueued;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceProcess;
using zentrova::test::ServiceReply;
using zentrova::test::settle;
using Dialog = ExpenseModel::Dialog;

// Registers the form with Qt's meta-type system so that formChecks_data can carry it as a test
// column. The macro must stand outside any namespace, which is why the type is written with its
// full name.
Q_DECLARE_METATYPE(zentrova::ExpenseModel::Form)

namespace {

// Builds a path under the finance folder of the test output and creates that folder on the way.
// mkpath also succeeds when the folder already exists, so callers need no setup.
QString output(const QString& fileName) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/finance");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void snap(QWidget& window, const QString& name) {
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output(name + ".png"));
}

// Builds one expense record in the shape the service answers with. The amount is a raw JSON value
// so that a test can pass a number, text or null. The surname is fixed, so the default requester
// reads "Bola Ade", and term, session and creation time are the same in every record.
QJsonObject expenseJson(const QString& id, const QString& reason, const QJsonValue& amount,
                        const QString& status, const QString& sectionId, const QString& sectionName,
                        const QString& note = {}, const QString& requester = "Bola") {
    QJsonObject o{{"_id", id},
                  {"reason", reason},
                  {"amountSpent", amount},
                  {"status", status},
                  {"section", QJsonObject{{"_id", sectionId}, {"name", sectionName}}},
                  {"term", QJsonObject{{"_id", "t1"}, {"term", "1st"}}},
                  {"session", QJsonObject{{"_id", "ss1"}, {"session", "2025/2026"}}},
                  {"createdAt", "2025-10-02T09:30:00.000Z"},
                  {"createdBy", QJsonObject{{"firstName", requester}, {"surname", "Ade"}}}};
    // An empty note leaves the key out altogether, so such a record also covers reading an expense
    // without a note.
    if (!note.isEmpty())
        o.insert("note", note);
    return o;
}

// Two sections share the name "Primary".
const QJsonArray kFixture{
    expenseJson("e1", "Diesel for the generator", 5000, "pending", "sec1", "Primary"),
    expenseJson("e2", "Lab reagents", "2500", "pending", "sec2", "Primary", "", "Chidi"),
    expenseJson("e3", "Bus repair", "a lot", "approved", "sec3", "Secondary", "Paid to the mechanic"),
    expenseJson("e4", "Library books", 12000.25, "approved", "sec3", "Secondary"),
    expenseJson("e5", "Staff training", QJsonValue(), "rejected", "sec4", "Nursery", "Next term budget"),
};

// Keeps the order of the list, so comparing against the result checks the order of the expenses as
// well as which ones are there.
QStringList ids(const QList<Expense>& list) {
    QStringList out;
    for (const Expense& e : list)
        out << e.id;
    return out;
}

QJsonObject listAnswer(const QJsonArray& list) {
    return {{"success", true}, {"expenses", list}};
}

// Scripted lists for a model over the harness.
void scriptLists(CoreHarness& h, const QJsonArray& expenses) {
    // These are the good answers. A test that wants one route to fail or wait calls setAnswer
    // again for that route afterwards, so this helper has to run first.
    h.transport().setAnswer("GET", "/expenses", ScriptedAnswer::json(200, listAnswer(expenses)));
    h.transport().setAnswer(
        "GET", "/session",
        ScriptedAnswer::json(
            200,
            QJsonObject{{"sessions", QJsonArray{QJsonObject{{"_id", "ss1"}, {"session", "2025/2026"}}}}}));
    h.transport().setAnswer(
        "GET", "/term",
        ScriptedAnswer::json(
            200, QJsonObject{{"terms", QJsonArray{QJsonObject{{"_id", "t1"}, {"term", "1st"}}}}}));
    // The sections hold sec1 to sec3 only. The fixture's sec4, "Nursery", belongs to an expense
    // but is not listed here, which is why the screen's section filter later has no entry for it.
    h.transport().setAnswer(
        "GET", "/section",
        ScriptedAnswer::json(200,
                             QJsonObject{{"sections", QJsonArray{
                                                          QJsonObject{{"_id", "sec1"}, {"name", "Primary"}},
                                                          QJsonObject{{"_id", "sec2"}, {"name", "Primary"}},
                                                          QJsonObject{{"_id", "sec3"}, {"name", "Secondary"}},
                                                      }}}));
}

// Aggregate initialisation follows the order in which the fields of Form are declared, so
// reordering them there would silently swap these texts. The amount is text, as typed, and not a
// number.
ExpenseModel::Form form(const QString& reason, const QString& amount, const QString& sectionId,
                        const QString& sessionId, const QString& termId) {
    return {reason, amount, sectionId, sessionId, termId};
}

// Reads a request's body as a JSON object. A request without a body, or with one that is not a
// JSON object, comes back as an empty object.
QJsonObject bodyOf(const HttpRequest& r) {
    return QJsonDocument::fromJson(r.body.value_or(QByteArray())).object();
}

} // namespace

class TestExpenses : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Test mode points QStandardPaths at separate locations, so
    // the user's own settings and data are not touched, and the light scheme is applied before any
    // widget is created.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void amountFormat_data();
    void amountFormat();
    void amountsFromAnswers_data();
    void amountsFromAnswers();
    void figuresOverEveryExpense();
    void filters_data();
    void filters();
    void loadFailures();
    void writeBodies();
    void formChecks_data();
    void formChecks();
    void decisionsAgainstService();
    void serviceKeepsLedgerToItsRoles();
    void refusedWrites_data();
    void refusedWrites();
    void ledgerPrintsEveryFilteredExpense();
    void ledgerNeverCutsARow();
    void offlineWritesSurviveRestartAndApplyOnce();
    void screenFollowsTheConnection();
    void screenFiguresTableAndDialogs();
    void screenClosedWhileLoading();
    void recordDialogKeyboard();
    void decisionOffered_data();
    void decisionOffered();
};

void TestExpenses::amountFormat_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "\u20A60";
    QTest::newRow("whole") << 150000.0 << "\u20A6150,000";
    QTest::newRow("one decimal") << 1234.5 << "\u20A61,234.5";
    // Scaled to thousandths the amount is 1,234,567,000.5. The half goes away from zero to
    // 1,234,567,001, which reads .001 after the point.
    QTest::newRow("three decimals at most, half away from zero") << 1234567.0005 << "\u20A61,234,567.001";
    QTest::newRow("trailing zeros dropped") << 12.250 << "\u20A612.25";
    // Rounding to three decimals leaves 0.000, and dropping the trailing zeros removes the point
    // as well, so only "0" remains.
    QTest::newRow("below a thousandth") << 0.0004 << "\u20A60";
    // The minus sign stands before the currency mark, not between the mark and the digits.
    QTest::newRow("negative") << -2500.0 << "-\u20A62,500";
    // NaN and infinity have no digits to group, so both are shown as a zero amount instead of
    // reaching the user as words.
    QTest::newRow("not a number") << std::nan("") << "\u20A60";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "\u20A60";
}

void TestExpenses::amountFormat() {
    QFETCH(double, amount);
    QTEST(expenses::amountText(amount), "text");
}

void TestExpenses::amountsFromAnswers_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("amount");
    QTest::newRow("number") << QJsonValue(2500.5) << 2500.5;
    // Amounts can arrive as text. Surrounding blanks do not count, so " 7500 " is read as 7500.
    QTest::newRow("numeric text with blanks") << QJsonValue(" 7500 ") << 7500.0;
    QTest::newRow("words") << QJsonValue("five thousand") << 0.0;
    // The text names a floating-point value but is no amount. It has to become 0, because a single
    // NaN added to a sum turns the whole sum into NaN.
    QTest::newRow("text NaN") << QJsonValue("NaN") << 0.0;
    QTest::newRow("empty text") << QJsonValue("") << 0.0;
    // Undefined is what a lookup of an absent key gives and differs from an explicit null in the
    // next row. Both count as 0.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
    QTest::newRow("null") << QJsonValue() << 0.0;
    // A boolean is not converted: true gives 0 and not 1.
    QTest::newRow("true") << QJsonValue(true) << 0.0;
    QTest::newRow("object") << QJsonValue(QJsonObject{{"value", 5}}) << 0.0;
}

// Checks each value twice, through moneyValue directly and through a whole record, so that the
// record reader cannot drift away from the conversion rule.
void TestExpenses::amountsFromAnswers() {
    QFETCH(QJsonValue, value);
    QTEST(moneyValue(value), "amount");
    QJsonObject record = expenseJson("x", "r", QJsonValue(), "pending", "s", "S");
    // Inserting an undefined value removes the key from a QJsonObject, so the "missing" row really
    // does test a record without amountSpent.
    record.insert("amountSpent", value);
    const Expense e = expenses::expenseFromJson(record);
    QTEST(e.amount, "amount");
    QVERIFY(!expenses::amountText(e.amount).contains("nan", Qt::CaseInsensitive));
}

void TestExpenses::figuresOverEveryExpense() {
    const QList<Expense> list = expenses::expensesFrom(kFixture);
    // The total is 5000 + 2500 + 0 + 12000.25 + 0 = 19,500.25. Approved is e3 and e4, 0 +
    // 12000.25, and pending is e1 and e2, 5000 + 2500 = 7,500. The 2500 arrives as text and still
    // counts.
    const expenses::Figures f = expenses::figuresOf(list);
    // "a lot" and the missing amount count as 0 in every total.
    QCOMPARE(expenses::amountText(f.total), QString("\u20A619,500.25"));
    QCOMPARE(expenses::amountText(f.approved), QString("\u20A612,000.25"));
    QCOMPARE(expenses::amountText(f.pending), QString("\u20A67,500"));
    QCOMPARE(expenses::pendingCountText(f.pendingCount), QString("2 requisition pending"));
    QCOMPARE(expenses::entriesText(f.count), QString("5 expense entries"));
    // An empty list must give a count of zero, so the cards have something to show before the
    // first load.
    QCOMPARE(expenses::entriesText(expenses::figuresOf({}).count), QString("0 expense entries"));
    QCOMPARE(expenses::activeSessionText(std::nullopt), QString("\u2014"));
    QCOMPARE(expenses::activeTermText(std::nullopt), QString("No active term"));
    QCOMPARE(expenses::activeTermText(QString("2nd")), QString("Second Term"));

    // The displays of a record.
    QCOMPARE(list[0].createdBy, QString("Bola Ade"));
    QCOMPARE(expenses::staffName(QJsonObject{}), QString("\u2014"));
    // With only one part of the name present, the result has no leading or trailing blank.
    QCOMPARE(expenses::staffName(QJsonObject{{"surname", "Obi"}}), QString("Obi"));
    QCOMPARE(expenses::datePart(list[0].createdAt), QString("2025-10-02"));
    // An empty time gives empty text, unlike the names and sections, which fall back to a dash.
    QCOMPARE(expenses::datePart(QString()), QString());
    // Nobody has decided on a pending expense, so the place for the name holds a dash.
    QCOMPARE(expenses::decidedBy(list[0]), QString("\u2014"));
    QCOMPARE(expenses::sectionAndTerm(list[0]), QString("Primary \u2022 First Term"));
    // A record with nothing but an id must still be displayable. Each half of the line falls back
    // to its own dash and the separator stays.
    Expense bare = expenses::expenseFromJson(QJsonObject{{"_id", "b"}});
    QCOMPARE(expenses::sectionAndTerm(bare), QString("\u2014 \u2022 \u2014"));
}

void TestExpenses::filters_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("shown");
    // Empty search text, "all" and "All Sections" are the neutral values: each one switches its
    // own filter off.
    QTest::newRow("everything") << ""
                                << "all"
                                << "All Sections" << QStringList{"e1", "e2", "e3", "e4", "e5"};
    // The section filter compares names, not ids. sec1 and sec2 are both called "Primary", so
    // choosing that name keeps e1 and e2.
    QTest::newRow("a section name two sections share keeps both") << ""
                                                                  << "all"
                                                                  << "Primary" << QStringList{"e1", "e2"};
    // The search ignores case and also looks in the note: "MECHANIC" appears in e3 only, in "Paid
    // to the mechanic".
    QTest::newRow("a text only a note holds") << "MECHANIC"
                                              << "all"
                                              << "All Sections" << QStringList{"e3"};
    // The search text spans first name and surname, so it can match only if the requester's joined
    // name is searched and not its separate parts.
    QTest::newRow("requester, any case") << "chidi ade"
                                         << "all"
                                         << "All Sections" << QStringList{"e2"};
    QTest::newRow("reason") << "library"
                            << "all"
                            << "All Sections" << QStringList{"e4"};
    QTest::newRow("status") << ""
                            << "pending"
                            << "All Sections" << QStringList{"e1", "e2"};
    // The filters narrow together. Pending and "Primary" both leave e1 and e2, and "lab" then
    // keeps only "Lab reagents".
    QTest::newRow("all three") << "lab"
                               << "pending"
                               << "Primary" << QStringList{"e2"};
    QTest::newRow("nothing matches") << "zzz"
                                     << "rejected"
                                     << "All Sections" << QStringList{};
}

void TestExpenses::filters() {
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(QString, section);
    QTEST(ids(expenses::filtered(expenses::expensesFrom(kFixture), search, status, section)), "shown");
}

// Each list is fetched on its own, so one refusal must not cost the others. The second half loads
// again after a success to show that old rows do not linger under an error.
void TestExpenses::loadFailures() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, kFixture);
    // A failed section list leaves it empty; the others still fill.
    h.transport().setAnswer("GET", "/section", ScriptedAnswer::json(500, QJsonObject{{"message", "No."}}));
    ExpenseModel model(h.services());
    awaitTask(model.load());
    // The reference stays bound to the model's live state, so the checks after the second load
    // below see the new values without fetching it again.
    const auto& s = model.state();
    QVERIFY(s.sections.isEmpty());
    QCOMPARE(s.sessions.size(), 1);
    QCOMPARE(s.expenses.items.size(), 5);
    QCOMPARE(s.expenses.error, QString());
    // With no sections loaded there is nothing to preselect, so the choice stays empty, while the
    // term is still taken from the list that did arrive.
    QCOMPARE(s.recordForm.sectionId, QString());
    QCOMPARE(s.recordForm.termId, QString("t1"));

    // The expenses fail: the banner with the service's words, an empty list and zero figures.
    h.transport().setAnswer("GET", "/expenses", ScriptedAnswer::json(500, QJsonObject{{"message", "Down."}}));
    awaitTask(model.loadExpenses());
    QVERIFY(!s.expenses.loading);
    QCOMPARE(s.expenses.error, QString("Down."));
    // The five expenses from the first load are dropped, not kept under the banner, and the
    // figures follow the list down to zero.
    QVERIFY(s.expenses.items.isEmpty());
    QCOMPARE(expenses::amountText(model.figures().total), QString("\u20A60"));
    QCOMPARE(expenses::entriesText(model.figures().count), QString("0 expense entries"));
}

// The write builders are static and only describe a request, so their method, path and body can be
// checked without a model, a harness or a network.
void TestExpenses::writeBodies() {
    const ExpenseModel::Form f = form("  Diesel  ", "1500.5", "sec1", "ss1", "t1");
    const MutationDescriptor record = ExpenseModel::recordWrite(f);
    QCOMPARE(record.feature, QString("expenses"));
    QCOMPARE(record.operation, QString("CREATE"));
    QCOMPARE(record.method, QByteArray("POST"));
    QCOMPARE(record.path, QString("/expenses"));
    // A new expense has no id until the service gives it one, so the descriptor names no entity.
    // Edits and decisions carry the id of the expense they change.
    QVERIFY(!record.entityId);
    QVERIFY(record.displaySnapshot.isUndefined());
    // The typed text has been converted: "  Diesel  " is trimmed and "1500.5" is sent as a number.
    QCOMPARE(record.payload.toObject(), (QJsonObject{{"session", "ss1"},
                                                     {"section", "sec1"},
                                                     {"term", "t1"},
                                                     {"amountSpent", 1500.5},
                                                     {"reason", "Diesel"}}));
    const MutationDescriptor edit = ExpenseModel::editWrite("e1", f);
    QCOMPARE(edit.operation, QString("UPDATE"));
    QCOMPARE(edit.method, QByteArray("PUT"));
    QCOMPARE(edit.path, QString("/expenses/e1"));
    QCOMPARE(edit.entityId, std::optional<QString>("e1"));
    // An edit sends the complete set of fields, exactly as for a new expense, and not only those
    // that changed.
    QCOMPARE(edit.payload, record.payload);

    // A blank approval note sends an empty body; notes are trimmed.
    const MutationDescriptor approve = ExpenseModel::approveWrite("e1", " \n ");
    QCOMPARE(approve.method, QByteArray("PATCH"));
    QCOMPARE(approve.path, QString("/expenses/approve/e1"));
    // The note " \n " is empty once trimmed, and the key is then left out instead of being sent as
    // empty text.
    QCOMPARE(approve.payload, QJsonValue(QJsonObject{}));
    QCOMPARE(ExpenseModel::approveWrite("e1", " ok ").payload, QJsonValue(QJsonObject{{"note", "ok"}}));
    const MutationDescriptor reject = ExpenseModel::rejectWrite("e1", " too dear ");
    QCOMPARE(reject.path, QString("/expenses/reject/e1"));
    QCOMPARE(reject.entityId, std::optional<QString>("e1"));
    QCOMPARE(reject.payload, QJsonValue(QJsonObject{{"note", "too dear"}}));
    // An id is one path segment.
    QCOMPARE(ExpenseModel::editWrite("a/b", f).path, QString("/expenses/a%2Fb"));
}

void TestExpenses::formChecks_data() {
    QTest::addColumn<ExpenseModel::Form>("values");
    QTest::addColumn<QStringList>("problems");
    // The amount "1" passes here and "0.5" fails below, so the lower limit of 1 is itself allowed.
    QTest::newRow("complete") << form("Fuel", "1", "s", "ss", "t") << QStringList{};
    QTest::newRow("blank reason") << form("   ", "100", "s", "ss", "t") << QStringList{"reason"};
    QTest::newRow("amount below 1") << form("Fuel", "0.5", "s", "ss", "t") << QStringList{"amount"};
    // The whole text has to be a number. Reading only the leading digits would accept "12abc" as
    // 12.
    QTest::newRow("amount no number") << form("Fuel", "12abc", "s", "ss", "t") << QStringList{"amount"};
    // Every missing choice is reported at once, so the user sees all three problems after a single
    // attempt.
    QTest::newRow("nothing chosen") << form("Fuel", "10", "", "", "")
                                    << QStringList{"section", "session", "term"};
}

void TestExpenses::formChecks() {
    QFETCH(ExpenseModel::Form, values);
    QFETCH(QStringList, problems);
    // The check needs neither a sign-in nor loaded lists: it judges only the values passed in.
    CoreHarness h;
    ExpenseModel model(h.services());
    QStringList found = model.formProblems(values).keys();
    // Both sides are sorted, so the test fixes which fields are reported and not the order of the
    // keys.
    found.sort();
    problems.sort();
    QCOMPARE(found, problems);
}

void TestExpenses::decisionsAgainstService() {
    ServiceProcess service;
    const auto client = zentrova::test::startSignedIn(service);
    QVERIFY(client);
    AppServices& services = client->services();
    ExpenseModel model(services);
    awaitTask(model.load());
    const auto& s = model.state();
    QCOMPARE(s.expenses.error, QString());
    QVERIFY(!s.expenses.items.isEmpty());
    QVERIFY(!s.sections.isEmpty() && !s.sessions.isEmpty() && !s.terms.isEmpty());
    // Every state is in the demo ledger.
    for (const char* status : {"pending", "approved", "rejected"})
        QVERIFY2(!expenses::filtered(s.expenses.items, {}, status, "All Sections").isEmpty(), status);
    // The first of each list is preselected for a new expense.
    QCOMPARE(s.recordForm.sectionId, s.sections.first().id);
    QCOMPARE(s.recordForm.sessionId, s.sessions.first().id);
    QCOMPARE(s.recordForm.termId, s.terms.first().id);

    // Record: read back pending, the choices kept for the next one.
    const int before = int(s.expenses.items.size());
    model.openRecord();
    ExpenseModel::Form f = s.recordForm;
    f.reason = " Projector bulbs ";
    f.amount = "42500.5";
    model.setRecordForm(f);
    QVERIFY2(awaitTask(model.submitRecord()), qPrintable(s.dialog.error));
    QVERIFY(!s.dialog.isOpen(Dialog::Record));
    QCOMPARE(s.recordForm.reason, QString());
    QCOMPARE(s.recordForm.amount, QString());
    QCOMPARE(s.recordForm.sectionId, f.sectionId);
    QCOMPARE(s.expenses.items.size(), before + 1);
    model.setSearch("Projector bulbs");
    QCOMPARE(model.filteredExpenses().size(), 1);
    const Expense created = model.filteredExpenses().first();
    QCOMPARE(created.status, QString("pending"));
    QCOMPARE(created.amount, 42500.5);
    QCOMPARE(created.reason, QString("Projector bulbs"));

    // Edit: the form is filled from the expense, the change reads back.
    model.openEdit(created.id);
    QCOMPARE(s.editForm.amount, QString("42500.5"));
    QCOMPARE(s.editForm.sectionId, created.sectionId);
    ExpenseModel::Form e = s.editForm;
    e.amount = "43000";
    model.setEditForm(e);
    QVERIFY2(awaitTask(model.submitEdit()), qPrintable(s.dialog.error));
    QCOMPARE(model.expense(created.id)->amount, 43000.0);

    // One's own expense is decided by someone else: neither approve nor reject is sent.
    service.resetRequests();
    QVERIFY(!model.mayDecide(created));
    model.openDetails(created.id);
    QVERIFY(!awaitTask(model.approve()));
    QCOMPARE(service.requestsTo("PATCH", "/api/v1/expenses/approve/" + created.id).size(), 0);
    model.closeDetails();

    // Reject with a blank note: the message box, nothing sent.
    model.setSearch({});
    const QList<Expense> pending = expenses::filtered(s.expenses.items, {}, "pending", "All Sections");
    QVERIFY(pending.size() >= 3);
    const QString first = pending.at(0).id == created.id ? pending.at(2).id : pending.at(0).id;
    QVERIFY(model.mayDecide(*model.expense(first)));
    model.openDetails(first);
    model.setDecisionNote("   ");
    QVERIFY(!awaitTask(model.reject()));
    QCOMPARE(s.alert, QString("A rejection note is required."));
    QVERIFY(s.details);
    QCOMPARE(service.requestsTo("PATCH", "/api/v1/expenses/reject/" + first).size(), 0);
    model.dismissAlert();

    // Approve with a blank note: an empty body; the details close and the list shows the approval.
    QVERIFY(awaitTask(model.approve()));
    const QJsonArray approvals = service.requestsTo("PATCH", "/api/v1/expenses/approve/" + first);
    QCOMPARE(approvals.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(approvals[0]["body"].toString().toUtf8()).object(), QJsonObject());
    QVERIFY(!s.details);
    QCOMPARE(model.expense(first)->status, QString("approved"));
    QVERIFY(model.expense(first)->approvedBy != QString("\u2014"));
    // Decided, it is no longer offered for editing.
    model.openEdit(first);
    QVERIFY(!s.dialog.isOpen(Dialog::Edit));

    // Reject another pending one with a note: it reads back with the note and who rejected it.
    const QString id = pending.at(1).id;
    model.openDetails(id);
    model.setDecisionNote("  Over the term budget. ");
    QVERIFY(awaitTask(model.reject()));
    QCOMPARE(model.expense(id)->status, QString("rejected"));
    QCOMPARE(model.expense(id)->note, QString("Over the term budget."));
    QCOMPARE(expenses::decidedBy(*model.expense(id)), model.expense(id)->rejectedBy);
    QVERIFY(services.queue().state().mutations.isEmpty());
}

// Calls the service directly with each account's token, past the screens and the model, so it
// shows that the permission is enforced by the service itself.
void TestExpenses::serviceKeepsLedgerToItsRoles() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const QString bursar = service.login(service.account("finance-officer"));
    const QJsonArray list =
        service.call("GET", "/expenses", QJsonValue::Undefined, bursar).object()["expenses"].toArray();
    QVERIFY(!list.isEmpty());
    QString pendingId;
    // The loop does not stop at the first match, so the last pending expense in the list is the
    // one used.
    for (const QJsonValue& e : list)
        if (e["status"].toString() == "pending")
            pendingId = e["_id"].toString();
    QVERIFY(!pendingId.isEmpty());
    // A teacher reaches neither the list nor a decision, even by calling the service directly.
    const QString teacher = service.login(service.account("teacher"));
    const ServiceReply read = service.call("GET", "/expenses", QJsonValue::Undefined, teacher);
    QCOMPARE(read.status, 403);
    QCOMPARE(read.message(), QString("You do not have permission to manage expenses."));
    QCOMPARE(service.call("PATCH", "/expenses/approve/" + pendingId, QJsonObject(), teacher).status, 403);
    // The teacher may not read the list, so the bursar fetches it again to confirm that the
    // refused call left the status unchanged.
    const ServiceReply after = service.call("GET", "/expenses", QJsonValue::Undefined, bursar);
    for (const QJsonValue& e : after.object()["expenses"].toArray())
        if (e["_id"].toString() == pendingId)
            QCOMPARE(e["status"].toString(), QString("pending"));
    // The bursar decides.
    QCOMPARE(service.call("PATCH", "/expenses/approve/" + pendingId, QJsonObject(), bursar).status, 200);
}

void TestExpenses::refusedWrites_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("error");
    // This answer is not JSON and holds no message, so the model has to use its own wording for
    // the action. The other answer carries a message, which takes precedence over that wording.
    const auto plain = ScriptedAnswer::text(500, "oops");
    const auto said = ScriptedAnswer::json(400, QJsonObject{{"message", "Budget closed."}});
    QTest::newRow("record") << "record" << QByteArray("POST") << "/expenses" << plain
                            << "Could not record expense.";
    QTest::newRow("record, message") << "record" << QByteArray("POST") << "/expenses" << said
                                     << "Budget closed.";
    QTest::newRow("edit") << "edit" << QByteArray("PUT") << "/expenses/e1" << plain
                          << "Could not update expense.";
    QTest::newRow("approve") << "approve" << QByteArray("PATCH") << "/expenses/approve/e1" << plain
                             << "Could not approve expense.";
    QTest::newRow("reject") << "reject" << QByteArray("PATCH") << "/expenses/reject/e1" << plain
                            << "Could not reject expense.";
    QTest::newRow("reject, message") << "reject" << QByteArray("PATCH") << "/expenses/reject/e1" << said
                                     << "Budget closed.";
}

void TestExpenses::refusedWrites() {
    QFETCH(QString, action);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    CoreHarness h;
    h.signIn();
    scriptLists(h, kFixture);
    // Set after scriptLists, so the lists load normally and only the write under test is refused.
    h.transport().setAnswer(method, path, answer);
    ExpenseModel model(h.services());
    awaitTask(model.load());
    const auto& s = model.state();
    // Starts as true so that the final check passes only if the branch taken really reported a
    // failure.
    bool sent = true;
    if (action == "record") {
        model.openRecord();
        ExpenseModel::Form f = s.recordForm;
        f.reason = "Fuel";
        f.amount = "900";
        model.setRecordForm(f);
        sent = awaitTask(model.submitRecord());
        QVERIFY(s.dialog.isOpen(Dialog::Record));
        QCOMPARE(s.recordForm.reason, QString("Fuel")); // the fields stay
        QTEST(s.dialog.error, "error");
    } else if (action == "edit") {
        // The form is filled from e1 and already complete, so it can be submitted unchanged and
        // the refusal comes from the transport, not from the form checks.
        model.openEdit("e1");
        sent = awaitTask(model.submitEdit());
        QVERIFY(s.dialog.isOpen(Dialog::Edit));
        QTEST(s.dialog.error, "error");
    } else {
        model.openDetails("e1");
        // A rejection needs a note to be sent at all. The approval gets the same one, so both can
        // be checked for keeping it.
        model.setDecisionNote("A note");
        sent = awaitTask(action == "approve" ? model.approve() : model.reject());
        QTEST(s.alert, "error");
        QVERIFY(s.details); // the details stay, under the message box
        QCOMPARE(s.decisionNote, QString("A note"));
    }
    QVERIFY(!sent);
    QVERIFY(!s.saving);
    // Exactly one request: a refusal by the service is not retried. It is not queued either,
    // unlike a write made while the service cannot be reached.
    QCOMPARE(h.transport().count(method, path), 1);
    QCOMPARE(h.services().queue().state().mutations.size(), 0);
}

void TestExpenses::ledgerPrintsEveryFilteredExpense() {
    // Sixty expenses, forty-five of them pending: the ledger filtered to pending holds all forty-five,
    // over as many pages as they need, and none of the others.
    QJsonArray list;
    for (int i = 1; i <= 60; ++i) {
        // Every fourth item is approved: 4, 8 and so on up to 60 make 15, which leaves 45 pending.
        const bool pending = i % 4 != 0;
        list.append(expenseJson(QString("x%1").arg(i),
                                QString("Ledger item %1 end").arg(i, 2, 10, QChar('0')), 1000 * i,
                                pending ? "pending" : "approved", "sec1", "Primary"));
    }
    CoreHarness h;
    h.signIn();
    scriptLists(h, list);
    ExpenseModel model(h.services());
    awaitTask(model.load());
    model.setStatusFilter("pending");
    // The 45 pending expenses are shown ten to a page on the screen. The ledger must be built from
    // the whole filtered list and not from this page.
    QCOMPARE(model.pageExpenses().size(), 10); // the screen shows one page
    const LedgerContent content = model.ledgerContent();
    QCOMPARE(content.filters, QString("Status: Pending"));

    const QTemporaryDir dir;
    const QString path = dir.filePath("ledger.pdf");
    // writePdf reports a problem as text, so an empty result means the file was written.
    QCOMPARE(ledger::document(content).writePdf(path, ledger::title()), QString());
    const ::test::PdfPages pages = ::test::pdfPages(path);
    QVERIFY(pages.count > 1);
    QString text;
    for (int p = 1; p <= pages.count; ++p) {
        // Pages are numbered from 1 and the list of sizes from 0. Rounding both sizes to whole
        // points keeps small fractional differences from failing the test.
        QCOMPARE(pages.sizes[p - 1].toSize(),
                 QSizeF(::test::kA4WidthPoints, ::test::kA4HeightPoints).toSize());
        // The line break keeps the last text of one page from running into the first text of the
        // next.
        text += ::test::pdfPageText(path, p) + u'\n';
    }
    for (int i = 1; i <= 60; ++i) {
        const QString reason = QString("Ledger item %1 end").arg(i, 2, 10, QChar('0'));
        // A count, and not a mere search, also catches a row printed twice where the ledger breaks
        // onto a new page.
        QCOMPARE(text.count(reason), i % 4 != 0 ? 1 : 0);
    }
    // The figures are over all sixty, as on screen.
    QVERIFY(text.contains("60 expense entries"));
    QVERIFY(text.contains("45 requisition pending"));
    QVERIFY(text.contains("Status: Pending"));
    QVERIFY(text.contains("Req by: Bola Ade"));
    QVERIFY(::test::pdfPageToPng(path, 1, output("expenses-ledger-page1"), 80));

    // Filters that keep nothing: one page that says so, with the figures still over everything.
    model.setSearch("nothing like this");
    const QString empty = dir.filePath("empty.pdf");
    QCOMPARE(ledger::document(model.ledgerContent()).writePdf(empty), QString());
    QCOMPARE(::test::pdfPages(empty).count, 1);
    const QString emptyText = ::test::pdfPageText(empty, 1);
    QVERIFY(emptyText.contains("No expense records found"));
    QVERIFY(emptyText.contains("0 listed"));
    QVERIFY(emptyText.contains("60 expense entries"));
}

// Rows of forty words, each of which must stay on one page, and one reason of 900 words, longer than a
// page, that must continue over the following pages with every word printed once.
void TestExpenses::ledgerNeverCutsARow() {
    const auto words = [](const QString& prefix, int count) {
        QStringList out;
        for (int w = 1; w <= count; ++w)
            out << QString("%1w%2x").arg(prefix).arg(w);
        return out.join(u' ');
    };
    LedgerContent content;
    content.filters = "All expenses";
    QList<QStringList> rowsWords;
    for (int r = 1; r <= 30; ++r) {
        const QString reason = words(QString("m%1").arg(r), 40);
        content.rows.append(expenses::expenseFromJson(
            expenseJson(QString("m%1").arg(r), reason, 1000, "pending", "sec1", "Primary")));
        rowsWords << reason.split(u' ');
        if (r == 12) {
            const QString longReason = words("long", 900);
            content.rows.append(expenses::expenseFromJson(
                expenseJson("long", longReason, 5000, "approved", "sec1", "Primary")));
            rowsWords << longReason.split(u' ');
        }
    }
    content.figures = expenses::figuresOf(content.rows);
    const QTemporaryDir dir;
    const QString path = dir.filePath("ledger.pdf");
    QCOMPARE(ledger::document(content).writePdf(path, ledger::title()), QString());
    const int pages = ::test::pdfPages(path).count;
    QList<QSet<QString>> pageWords;
    QHash<QString, int> seen;
    for (int p = 1; p <= pages; ++p) {
        const QStringList tokens = ::test::pdfPageText(path, p).split(u' ', Qt::SkipEmptyParts);
        pageWords.append(QSet<QString>(tokens.cbegin(), tokens.cend()));
        for (const QString& t : tokens)
            ++seen[t];
    }
    const auto pagesOf = [&pageWords](const QStringList& row) {
        QSet<int> on;
        for (const QString& w : row)
            for (int p = 0; p < pageWords.size(); ++p)
                if (pageWords[p].contains(w))
                    on.insert(p);
        return on;
    };
    for (const QStringList& row : std::as_const(rowsWords)) {
        for (const QString& w : row)
            QVERIFY2(seen.value(w) == 1,
                     qPrintable(w + " printed " + QString::number(seen.value(w)) + " times"));
        if (row.size() == 40)
            QVERIFY2(pagesOf(row).size() == 1, qPrintable(row.first() + " is split over pages"));
    }
    QVERIFY(pagesOf(rowsWords.at(12)).size() >= 2); // the 900 words go on over pages
    QVERIFY(::test::pdfPageToPng(path, 2, output("expenses-ledger-long-row"), 60));
}

// Covers the path of a write made without the service: recorded and queued, kept across a restart,
// then sent in order and not sent again.
void TestExpenses::offlineWritesSurviveRestartAndApplyOnce() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    // The port is kept because the services are opened again before the service is back. They
    // already hold its address by then, so it has to return on the same one.
    const int port = service.port();
    // Both runs use this folder, which is how the queued writes get from the first to the second.
    const QTemporaryDir dataDir;
    NetworkTransport transport;
    zentrova::test::FakeHostCommands commands;
    zentrova::test::FakeNetworkStatus network;
    // Stands for one start of the program. It is called twice with the same folder, transport and
    // host fakes, so what differs in the second run is only what the first one stored.
    const auto open = [&] {
        AppServicesOptions options;
        options.baseUrl = service.baseUrl();
        options.dataDir = dataDir.path();
        options.initialOffline = false;
        options.networkStatus = &network;
        options.syncTimings.probeTimeoutMs = 2000;
        auto services = std::make_unique<AppServices>(options, transport, commands);
        awaitTask(services->start());
        return services;
    };
    auto services = open();
    const zentrova::test::DemoAccount account = service.account("director");
    awaitTask(services->auth().login(account.email, account.password));
    ExpenseModel::Form chosen;
    {
        // The inner block ends the model's life before the services it refers to are reset below.
        ExpenseModel model(*services);
        awaitTask(model.load());
        // Taken while the service is still up. These choices outlive the model and are used to
        // build the payloads the queue is expected to hold.
        chosen = model.state().recordForm;
        service.stop();
        for (const char* reason : {"Offline expense one", "Offline expense two"}) {
            model.openRecord();
            ExpenseModel::Form f = model.state().recordForm;
            f.reason = QString::fromLatin1(reason);
            f.amount = "1200";
            model.setRecordForm(f);
            // With the service stopped the write is queued, and that counts as success: the
            // submission returns true and the dialog closes as it would online.
            QVERIFY(awaitTask(model.submitRecord()));
            QVERIFY(!model.state().dialog.isOpen(Dialog::Record));
        }
        QCOMPARE(model.notice(), kit::savedOfflineText());
    }
    ExpenseModel::Form first = chosen;
    first.reason = "Offline expense one";
    first.amount = "1200";
    ExpenseModel::Form second = first;
    second.reason = "Offline expense two";
    // The queue must hold both writes in the order they were made, with the same payloads that
    // recordWrite builds from the same fields.
    compareQueued(services->queue().state().mutations, "expenses",
                  {{"CREATE", "POST", "/expenses", ExpenseModel::recordWrite(first).payload, std::nullopt},
                   {"CREATE", "POST", "/expenses", ExpenseModel::recordWrite(second).payload, std::nullopt}});
    // A failed check inside the helper returns only from the helper, so the test has to ask
    // whether it failed and stop here itself.
    if (QTest::currentTestFailed())
        return;

    // The program ends and starts again on the same data; then the service is back.
    services.reset();
    // No second login follows, so the replay below depends on the sign-in carried over from the
    // first run.
    services = open();
    QCOMPARE(services->queue().state().mutations.size(), 2);
    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    // Stops as soon as nothing is pending and after three rounds at the latest, so a write that
    // cannot be sent fails the check below instead of looping without end.
    for (int round = 0; round < 3 && services->queue().getPendingCount() > 0; ++round)
        awaitTask(services->queue().processQueue(services->api()));
    QVERIFY(services->queue().state().mutations.isEmpty());
    // A second replay sends nothing again.
    awaitTask(services->queue().processQueue(services->api()));

    ExpenseModel model(*services);
    awaitTask(model.loadExpenses());
    // The list must come from the service. A cached copy would not prove that the two expenses
    // arrived there.
    QVERIFY(!model.state().expenses.origin.fromCache);
    QStringList offline;
    for (const Expense& e : model.state().expenses.items)
        if (e.reason.startsWith("Offline expense"))
            offline << e.reason;
    // Comparing the whole list shows both expenses in order and once each: a repeated replay would
    // add a third entry.
    QCOMPARE(offline, (QStringList{"Offline expense one", "Offline expense two"}));
}

// The service goes away, an expense is queued, the service comes back: the open screen reloads by itself,
// the offline notice and the "will sync" words go, and the synced expense is listed.
void TestExpenses::screenFollowsTheConnection() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo"}));
    const int port = service.port();
    const QTemporaryDir dataDir;
    NetworkTransport transport;
    zentrova::test::FakeHostCommands commands;
    zentrova::test::FakeNetworkStatus network;
    AppServicesOptions options;
    options.baseUrl = service.baseUrl();
    options.dataDir = dataDir.path();
    options.initialOffline = false;
    options.networkStatus = &network;
    options.syncTimings.probeTimeoutMs = 2000;
    AppServices services(options, transport, commands);
    awaitTask(services.start());
    const zentrova::test::DemoAccount account = service.account("director");
    awaitTask(services.auth().login(account.email, account.password));
    awaitTask(services.sync().syncDown()); // the copies the screen falls back on

    ExpenseScreen screen(services, QStringLiteral("expenses"));
    screen.resize(1280, 800);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    ExpenseModel& model = screen.model();
    awaitTask(model.load());
    service.stop();
    awaitTask(model.load()); // shown from the cache now
    QVERIFY(model.origin().fromCache);
    QTRY_VERIFY(screen.frame()->offlineNotice()->isVisible());

    model.openRecord();
    ExpenseModel::Form f = model.state().recordForm;
    f.reason = "Borehole pump";
    f.amount = "45500.75";
    model.setRecordForm(f);
    QVERIFY(awaitTask(model.submitRecord()));
    QCOMPARE(model.notice(), kit::savedOfflineText());
    const PendingStripView strip =
        pendingstrip::view(services.queue().state().mutations, ChangeFilter{QStringLiteral("expenses"), {}},
                           QString(), services.auth().owner(), true);
    QCOMPARE(strip.items, QStringList{QString::fromUtf8("New expense \u20A645,500.75 \u2014 Borehole pump")});
    auto* items = screen.frame()->pendingStrip()->findChild<QLabel*>(QStringLiteral("pendingItems"));
    QVERIFY(items);
    QCOMPARE(items->text(), strip.items.constFirst());

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    awaitTask(services.sync().goOnline());
    QVERIFY(services.queue().state().mutations.isEmpty());
    const auto listed = [&model] {
        for (const Expense& e : model.state().expenses.items)
            if (e.reason == "Borehole pump")
                return true;
        return false;
    };
    QTRY_VERIFY(listed());
    QTRY_VERIFY(!model.origin().fromCache);
    QCOMPARE(model.notice(), QString());
    QTRY_VERIFY(!screen.frame()->offlineNotice()->isVisible());
    QVERIFY(!screen.frame()->noticeBanner()->isVisible());
    QVERIFY(!screen.frame()->pendingStrip()->isVisible());
}

void TestExpenses::screenFiguresTableAndDialogs() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, kFixture);
    h.services().school().setAcademicPeriod(QString("2025/2026"), QString("1st"));
    h.transport().setAnswer("PATCH", "/expenses/approve/e1",
                            ScriptedAnswer::json(200, QJsonObject{{"message", "Expense approved."}}));

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new ExpenseScreen(h.services(), "expenses", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!screen->model().state().expenses.loading && !screen->model().state().sections.isEmpty());

    const QList<SummaryCard*> cards = screen->figureCards();
    QCOMPARE(cards[0]->titleLabel()->text(), QString("Total Recorded"));
    QCOMPARE(cards[0]->footerLabel()->text(), QString("5 expense entries"));
    QCOMPARE(cards[2]->titleLabel()->text(), QString("Pending Approvals"));
    QCOMPARE(cards[2]->figureLabel()->text(), QString("\u20A67,500"));
    QCOMPARE(cards[2]->footerLabel()->text(), QString("2 requisition pending"));
    QCOMPARE(cards[3]->figureLabel()->text(), QString("2025/2026"));
    QCOMPARE(cards[3]->footerLabel()->text(), QString("First Term"));
    QCOMPARE(screen->printButton()->text().trimmed(), QString("Print Ledger"));
    QCOMPARE(screen->newButton()->text().trimmed(), QString("New Expense"));
    QCOMPARE(screen->searchInput()->placeholderText(), expenses::searchPlaceholder());
    QCOMPARE(screen->statusButtons().first()->text(), QString("All"));
    QVERIFY(screen->statusButtons().first()->isChecked());
    // One entry per section name; the shared name keeps both sections' expenses.
    QCOMPARE(screen->sectionFilter()->count(), 3);
    QCOMPARE(screen->sectionFilter()->itemText(0), QString("All Sections"));
    QCOMPARE(screen->tableModel()->rowCount(), 5);
    QCOMPARE(screen->tableModel()->index(1, 3).data().toString(), QString("\u20A62,500"));
    QCOMPARE(screen->tableModel()->index(2, 3).data().toString(), QString("\u20A60"));
    QCOMPARE(screen->tableModel()->index(0, 4).data(Qt::AccessibleTextRole).toString(), QString("Pending"));
    snap(window, "expenses-ledger");

    screen->sectionFilter()->setCurrentIndex(1);
    emit screen->sectionFilter()->activated(1);
    QCOMPARE(ids(screen->tableModel()->rows()), (QStringList{"e1", "e2"}));
    QTest::mouseClick(screen->statusButtons()[3], Qt::LeftButton); // rejected
    QCOMPARE(screen->frame()->shown(), kit::ScreenFrame::Shown::Empty);
    snap(window, "expenses-empty");
    QTest::mouseClick(screen->statusButtons()[0], Qt::LeftButton);
    emit screen->sectionFilter()->activated(0);
    QTest::keyClicks(screen->searchInput(), "mechanic");
    QCOMPARE(ids(screen->tableModel()->rows()), QStringList{"e3"});
    screen->searchInput()->clear();

    // The details of a pending expense: the decision; a blank rejection is refused in a message box.
    ExpenseDialogs& dialogs = screen->dialogs();
    screen->tableModel()->trigger(0, "details");
    QVERIFY(dialogs.details()->isOpen());
    QCOMPARE(dialogs.detailValue("Purpose")->text(), QString("Diesel for the generator"));
    QCOMPARE(dialogs.detailValue("Section & Term")->text(), QString("Primary \u2022 First Term"));
    QVERIFY(dialogs.approveButton()->isVisible());
    QVERIFY(!dialogs.closeButton()->isVisible());
    snap(window, "expenses-details");
    QTest::mouseClick(dialogs.rejectButton(), Qt::LeftButton);
    QTRY_VERIFY(dialogs.alert()->isOpen());
    QCOMPARE(dialogs.alert()->textLabel()->text(), QString("A rejection note is required."));
    QCOMPARE(h.transport().count("PATCH", "/expenses/reject/e1"), 0);
    snap(window, "expenses-rejection-note");
    QTest::mouseClick(dialogs.alert()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->model().state().alert.isEmpty());
    QVERIFY(dialogs.details()->isOpen());
    QTest::mouseClick(dialogs.approveButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialogs.details()->isOpen());
    QCOMPARE(bodyOf(h.transport().requestsTo("PATCH", "/expenses/approve/e1").first()), QJsonObject());

    // A decided expense: its note and "Close"; no longer editable, so neither "Edit" nor the row's edit.
    screen->tableModel()->trigger(2, "details");
    QVERIFY(dialogs.detailNote()->isVisible());
    QCOMPARE(dialogs.detailNote()->text(), QString("Paid to the mechanic"));
    QVERIFY(dialogs.closeButton()->isVisible());
    QVERIFY(!dialogs.decisionNote()->isVisible());
    QVERIFY(!dialogs.editButton()->isVisible());
    QCOMPARE(screen->tableModel()->actions(2).size(), 1);
    dialogs.details()->requestClose();
    // A pending one opens "Edit" into the edit dialog.
    screen->tableModel()->trigger(1, "details");
    QVERIFY(dialogs.editButton()->isVisible());
    QTest::mouseClick(dialogs.editButton(), Qt::LeftButton);
    QVERIFY(!dialogs.details()->isOpen());
    const ExpenseDialogs::FormWidgets& edit = dialogs.form(Dialog::Edit);
    QVERIFY(edit.modal->isOpen());
    QCOMPARE(edit.reason->text(), QString("Lab reagents"));
    QCOMPARE(edit.section->itemText(0), QString("Primary")); // no "Select section" entry
    QCOMPARE(edit.section->currentIndex(), 1);               // the second "Primary", sec2
    snap(window, "expenses-edit");
    edit.modal->requestClose();

    // New Expense: the placeholders, the preselected choices, the checks under the fields.
    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    const ExpenseDialogs::FormWidgets& record = dialogs.form(Dialog::Record);
    QVERIFY(record.modal->isOpen());
    QCOMPARE(record.section->itemText(0), QString("Select section"));
    QCOMPARE(record.section->currentText(), QString("Primary"));
    QCOMPARE(record.term->currentText(), QString("First Term"));
    QTest::mouseClick(record.submit, Qt::LeftButton);
    QVERIFY(record.modal->isOpen());
    QCOMPARE(h.transport().count("POST", "/expenses"), 0);
    snap(window, "expenses-record");
    record.modal->requestClose();

    // Print Ledger through the dialog's stand-in: every filtered expense, text in the PDF.
    const QTemporaryDir dir;
    const QString pdf = dir.filePath("printed.pdf");
    setPrintDialogStandIn([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    screen->printLedger();
    QTRY_VERIFY(QFile::exists(pdf) && QFileInfo(pdf).size() > 0);
    setPrintDialogStandIn({});
    QTRY_VERIFY(::test::pdfPageText(pdf, 1).contains("Library books"));
    QVERIFY(::test::pdfPageText(pdf, 1).contains("Expenses Ledger"));

    // Save as PDF through the save question, answered here.
    const QString saved = dir.filePath("saved.pdf");
    QString suggested;
    setSavePathChooser([&](const QString& name, const QString&) {
        suggested = name;
        return saved;
    });
    screen->saveLedgerPdf();
    QTRY_VERIFY(QFile::exists(saved));
    setSavePathChooser({});
    QVERIFY(suggested.endsWith("Zentrova_Expenses_Ledger.pdf"));
    QVERIFY(::test::pdfPageText(saved, 1).contains("Staff training"));
}

void TestExpenses::screenClosedWhileLoading() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, kFixture);
    // Replaces the list's normal answer with one that is held back, so the request is still open
    // when the screen goes away.
    h.transport().setAnswer("GET", "/expenses", ScriptedAnswer::json(200, listAnswer(kFixture)).held());
    h.transport().setAnswer("GET", "/section",
                            ScriptedAnswer::json(200, QJsonObject{{"sections", QJsonArray{}}}).held());
    // The 2 matches the two answers held above. The harness is declared first and outlives the
    // screen, so late answers arrive while the services still exist.
    zentrova::test::closeWhileHeld(h.transport(), new ExpenseScreen(h.services(), "expenses"), 2);
}

// "Record School Expense" by keyboard alone: focus on the reason, Tab in reading order, the amount typed
// as people write it, Enter sends.
void TestExpenses::recordDialogKeyboard() {
    CoreHarness h;
    h.signIn();
    scriptLists(h, kFixture);
    h.transport().setAnswer("POST", "/expenses", ScriptedAnswer::json(201, QJsonObject{{"success", true}}));
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new ExpenseScreen(h.services(), "expenses", &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!screen->model().state().expenses.loading && !screen->model().state().sections.isEmpty());
    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    const ExpenseDialogs::FormWidgets& w = screen->dialogs().form(Dialog::Record);
    const QList<QWidget*> order{w.reason, static_cast<QWidget*>(w.amount), w.section, w.session, w.term};
    QTRY_COMPARE(QApplication::focusWidget(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    w.reason->setFocus();
    QTest::keyClicks(w.reason, "Generator fuel");
    QTest::keyClick(w.reason, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "150,000.50");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(h.transport().count("POST", "/expenses"), 1);
    const QJsonObject body = bodyOf(h.transport().requestsTo("POST", "/expenses").first());
    QCOMPARE(body.value("amountSpent").toDouble(), 150000.5);
    QCOMPARE(body.value("section").toString(), QString("sec1"));
    QTRY_VERIFY(!w.modal->isOpen());
}

void TestExpenses::decisionOffered_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("requester"); // the requester's staff id
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("decidable");
    QTest::newRow("pending, someone else's") << "pending"
                                             << "other" << true << true;
    QTest::newRow("pending, one's own") << "pending"
                                        << "me" << true << false;
    QTest::newRow("pending, requester unknown") << "pending"
                                                << "" << true << true;
    QTest::newRow("approved") << "approved"
                              << "other" << false << false;
    QTest::newRow("rejected") << "rejected"
                              << "other" << false << false;
}

void TestExpenses::decisionOffered() {
    QFETCH(QString, status);
    QFETCH(QString, requester);
    QJsonObject record = expenseJson("x", "Fuel", 100, status, "sec1", "Primary");
    if (!requester.isEmpty())
        record.insert("createdBy",
                      QJsonObject{{"_id", requester}, {"firstName", "Bola"}, {"surname", "Ade"}});
    const Expense e = expenses::expenseFromJson(record);
    QTEST(e.isEditable(), "editable");
    QTEST(e.mayBeDecidedBy("me"), "decidable");
}

// Supplies the main function that creates the application object and runs the slots. The class is
// defined in a source file, so its generated moc code has to be included below, after the class.
QTEST_MAIN(TestExpenses)
#include "test_expenses.moc"
