// Lists longer than one answer: the page notices the client reads, the reader against scripted pages
// (every page, the partial cases, the cached copy), the four directories and ledgers against the substitute
// service with more records than one page holds (and offline afterwards), and the partial notice on screen.
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/formatting.h"
#include "core/list_pages.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/requests.h"
#include "core/sync_service.h"
#include "finance/expense_model.h"
#include "finance/expense_screen.h"
#include "finance/fees_model.h"
#include "finance/fees_records.h"
#include "finance/fees_screen.h"
#include "people/bulk_dialogs.h"
#include "people/staff_model.h"
#include "people/staff_screen.h"
#include "people/students_model.h"
#include "people/students_screen.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/scripted_transport.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;
using zentrova::test::ServiceProcess;

namespace {

const QString kPayments = QStringLiteral("/payment/get-all-school-fees-transaction");

QString output(const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/shell");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

QJsonObject payment(int n) {
    return {{"_id", QStringLiteral("p%1").arg(n)},
            {"reference", QStringLiteral("REF-%1").arg(n)},
            {"amount", 1000 + n},
            {"status", "successful"},
            {"createdAt", "2026-01-05T10:00:00.000Z"}};
}

// How a scripted service describes its pages.
enum class Notice { Total, HasNext, TotalPages, NextPage, Nothing, EmptyPastOne };

// A handler that serves `count` payments in pages of at most `cap` (the request's limit when smaller),
// announcing the rest as `notice` says.
test::ScriptedTransport::Handler pagesOf(int count, int cap, Notice notice) {
    return [count, cap, notice](const HttpRequest& request) {
        const QUrlQuery query(request.url);
        const int limit = std::min(cap, query.queryItemValue("limit").toInt());
        const int page = std::max(1, query.queryItemValue("page").toInt());
        const int first = (page - 1) * limit;
        const bool emptyLater = notice == Notice::EmptyPastOne && page > 1;
        QJsonArray rows;
        for (int i = first; i < std::min(count, first + limit) && !emptyLater; ++i)
            rows.append(payment(i + 1));
        QJsonObject body{{"data", rows}};
        const int pages = (count + limit - 1) / limit;
        const bool more = page < pages;
        switch (notice) {
        case Notice::Total:
            body.insert("pagination", QJsonObject{{"total", count}, {"page", page}, {"limit", limit}});
            break;
        case Notice::HasNext:
            body.insert("pagination", QJsonObject{{"hasNextPage", more}});
            break;
        case Notice::TotalPages:
            body.insert("pagination", QJsonObject{{"page", page}, {"totalPages", pages}});
            break;
        case Notice::NextPage:
            body.insert("pagination", QJsonObject{{"nextPage", more ? QJsonValue(page + 1) : QJsonValue()}});
            break;
        case Notice::EmptyPastOne:
            body.insert("pagination", QJsonObject{{"total", count}, {"page", page}});
            break;
        case Notice::Nothing:
            break;
        }
        return ScriptedAnswer::json(200, body);
    };
}

QStringList references(const QList<FeeTransaction>& rows) {
    QStringList out;
    for (const FeeTransaction& t : rows)
        out << t.reference;
    return out;
}

// The service's whole list (no limit), as it stores it.
QJsonArray everything(ServiceProcess& service, const QString& path, const QString& member) {
    const test::ServiceReply reply =
        service.call("GET", path, QJsonValue::Undefined, service.login(service.account("director")));
    const QJsonValue list = member.isEmpty() ? reply.data() : reply.object().value(member);
    return list.toArray();
}

} // namespace

class TestWholeLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }
    void pageNotices_data();
    void pageNotices();
    void readsEveryPage_data();
    void readsEveryPage();
    void againstService();
    void exactLimitSaysPartial_data();
    void exactLimitSaysPartial();
    void progressWhilePagesLoad();
    void writeInDoubtFoundOnLaterPage();
};

void TestWholeLists::pageNotices_data() {
    QTest::addColumn<QByteArray>("pagination");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<bool>("more");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("total above loaded") << QByteArray(R"({"total": 217, "page": 1})") << 200 << true << 217LL;
    QTest::newRow("total reached") << QByteArray(R"({"total": 217})") << 217 << false << 217LL;
    QTest::newRow("total as text") << QByteArray(R"({"total": "217"})") << 200 << true << 217LL;
    QTest::newRow("pages left") << QByteArray(R"({"page": 1, "totalPages": 2})") << 200 << true << 400LL;
    QTest::newRow("last page") << QByteArray(R"({"page": 2, "totalPages": 2, "total": 999})") << 217 << false
                               << 999LL;
    QTest::newRow("has next wins") << QByteArray(R"({"hasNextPage": false, "total": 999})") << 200 << false
                                   << 999LL;
    QTest::newRow("next page") << QByteArray(R"({"nextPage": 2})") << 200 << true << 0LL;
    QTest::newRow("next page null") << QByteArray(R"({"nextPage": null})") << 200 << false << 0LL;
    QTest::newRow("says nothing") << QByteArray(R"({})") << 200 << false << 0LL;
    QTest::newRow("negative total") << QByteArray(R"({"total": -5})") << 200 << false << 0LL;
}

void TestWholeLists::pageNotices() {
    QFETCH(QByteArray, pagination);
    QFETCH(int, loaded);
    QFETCH(bool, more);
    QFETCH(qint64, expected);
    const QJsonObject body{{"data", QJsonArray{}},
                           {"pagination", QJsonDocument::fromJson(pagination).object()}};
    const std::optional<PageNotice> notice = pageNoticeOf(body);
    QVERIFY(notice);
    QCOMPARE(notice->announcesMore(loaded), more);
    QCOMPARE(notice->expected(200), expected);
    QVERIFY(!pageNoticeOf(QJsonObject{{"data", QJsonArray{}}}));
    QVERIFY(!pageNoticeOf(QJsonArray{}));
}

void TestWholeLists::readsEveryPage_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("notice");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("requests");
    QTest::newRow("217 by total") << 217 << 200 << int(Notice::Total) << 217 << false << 2;
    QTest::newRow("217 by has-next") << 217 << 200 << int(Notice::HasNext) << 217 << false << 2;
    QTest::newRow("217 by total pages") << 217 << 200 << int(Notice::TotalPages) << 217 << false << 2;
    QTest::newRow("217 by next page") << 217 << 200 << int(Notice::NextPage) << 217 << false << 2;
    QTest::newRow("service pages of 50") << 217 << 50 << int(Notice::Total) << 217 << false << 5;
    QTest::newRow("exactly 200 said") << 200 << 200 << int(Notice::Total) << 200 << false << 1;
    QTest::newRow("exactly 200 unsaid") << 200 << 200 << int(Notice::Nothing) << 200 << true << 1;
    QTest::newRow("217 unsaid") << 217 << 200 << int(Notice::Nothing) << 200 << true << 1;
    QTest::newRow("199 unsaid") << 199 << 200 << int(Notice::Nothing) << 199 << false << 1;
    QTest::newRow("more said, none sent") << 217 << 200 << int(Notice::EmptyPastOne) << 200 << true << 2;
}

void TestWholeLists::readsEveryPage() {
    QFETCH(int, count);
    QFETCH(int, cap);
    QFETCH(int, notice);
    QFETCH(int, listed);
    QFETCH(bool, partial);
    QFETCH(int, requests);
    CoreHarness h;
    h.signIn();
    h.transport().setHandler("GET", kPayments, pagesOf(count, cap, Notice(notice)));
    QList<std::pair<qsizetype, qint64>> steps;
    const WholeList whole = awaitTask(readWholeList(&h.api(), requests::feeTransactions(), QString(),
                                                    [&steps](qsizetype loaded, qint64 total) {
                                                        steps.append({loaded, total});
                                                    }));
    QCOMPARE(whole.items.size(), listed);
    QCOMPARE(whole.partial, partial);
    QCOMPARE(h.transport().count("GET", kPayments), requests);
    QCOMPARE(steps.size(), requests - 1);
    QCOMPARE(whole.items.last().toObject().value("_id").toString(), QStringLiteral("p%1").arg(listed));
    // The page requests keep the first one's limit.
    const QUrlQuery last(h.transport().requestsTo("GET", kPayments).last().url);
    QCOMPARE(last.queryItemValue("limit"), QString("200"));
    if (requests > 1)
        QCOMPARE(last.queryItemValue("page"), QString::number(requests));

    // The cache answers the first request with the whole list once every page was read; otherwise with
    // what the service sent for it.
    const std::optional<CacheEntry> kept =
        h.services().offlineCache().getCached(requests::feeTransactions().cacheKey());
    QVERIFY(kept);
    const qsizetype cached = listRecords(kept->data, QString()).size();
    QCOMPARE(cached, !partial ? qsizetype(listed) : qsizetype(std::min(count, std::min(cap, 200))));
}

void TestWholeLists::againstService() {
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo", "--fill", "payments=217,expenses=217,students=1200,staff=320"}));
    auto client = std::make_unique<test::ServiceClient>(service.baseUrl());
    QVERIFY(client->signIn(service.account("director")));
    const QJsonArray payments = everything(service, kPayments, QString());
    const QJsonArray expenseRecords = everything(service, "/expenses", "expenses");
    QCOMPARE(payments.size(), 217);
    QCOMPARE(expenseRecords.size(), 217);
    double revenue = 0;
    for (const QJsonValue& p : payments)
        if (p["status"].toString() == "successful")
            revenue += p["amount"].toDouble();
    double spent = 0;
    for (const QJsonValue& e : expenseRecords)
        spent += e["amountSpent"].toDouble();
    const QString newestPayment = payments.last()["reference"].toString();

    // Online: every record, in the service's order, the figures over all of them.
    auto checkFees = [&](bool offline) {
        FeesModel fees(client->services());
        awaitTask(fees.load());
        const FeesModel::State& s = fees.state();
        QCOMPARE(s.transactions.items.size(), 217);
        QVERIFY(!s.transactions.coverage.partial);
        QVERIFY(!s.transactions.progress.active());
        QCOMPARE(s.transactions.origin.fromCache, offline);
        QCOMPARE(references(s.transactions.items).last(), newestPayment);
        QCOMPARE(fees::revenueText(s.transactions.items), formatNaira(revenue));
        QCOMPARE(fees::paymentsText(s.transactions.items.size()), QString("217 Payments"));
        fees.setSearch(newestPayment);
        QCOMPARE(references(fees.filteredTransactions()), QStringList{newestPayment});
    };
    auto checkExpenses = [&](bool offline) {
        ExpenseModel model(client->services());
        awaitTask(model.load());
        QCOMPARE(model.state().expenses.items.size(), 217);
        QVERIFY(!model.state().expenses.coverage.partial);
        QCOMPARE(model.state().expenses.origin.fromCache, offline);
        QCOMPARE(model.figures().total, spent);
        QCOMPARE(model.figures().count, 217);
        QCOMPARE(model.state().expenses.items.last().reason, expenseRecords.last()["reason"].toString());
    };
    auto checkPeople = [&](bool offline) {
        StudentsModel students(client->services());
        awaitTask(students.load());
        QCOMPARE(students.state().students.items.size(), 1200);
        QVERIFY(!students.state().students.coverage.partial);
        QCOMPARE(students.state().students.origin.fromCache, offline);
        QCOMPARE(students.exportTable().rows.size(), 1200);
        StaffModel staff(client->services());
        awaitTask(staff.load());
        QCOMPARE(staff.state().staff.items.size(), 320);
        QVERIFY(!staff.state().staff.coverage.partial);
        QCOMPARE(staff.exportTable().rows.size(), 320);
    };
    // The service's pages; a request without `page` or `limit` is answered as older clients expect.
    const QString token = service.login(service.account("director"));
    const auto studentsAt = [&service, &token](const QString& query) {
        return service.call("GET", "/student" + query, QJsonValue::Undefined, token).object();
    };
    const QJsonObject firstPage = studentsAt("?limit=500");
    QCOMPARE(firstPage["students"].toArray().size(), 500);
    QCOMPARE(firstPage["pagination"]["total"].toInt(), 1200);
    QCOMPARE(firstPage["pagination"]["hasNextPage"].toBool(), true);
    QCOMPARE(firstPage["pagination"]["nextPage"].toInt(), 2);
    const QJsonObject lastPage = studentsAt("?limit=500&page=3");
    QCOMPARE(lastPage["students"].toArray().size(), 200);
    QCOMPARE(lastPage["pagination"]["hasNextPage"].toBool(), false);
    QVERIFY(lastPage["pagination"]["nextPage"].isNull());
    QCOMPARE(studentsAt("")["students"].toArray().size(), 1200);

    // The sync-down keeps each list whole, as the screens read it.
    QVERIFY(awaitTask(client->services().sync().syncDown()));
    const std::pair<ApiRequest, int> synced[] = {{requests::students(), 1200},
                                                 {requests::staff(), 320},
                                                 {requests::expenses(), 217},
                                                 {requests::feeTransactions(), 217}};
    for (const auto& [request, count] : synced) {
        const std::optional<CacheEntry> kept =
            client->services().offlineCache().getCached(request.cacheKey());
        QVERIFY2(kept, qPrintable(request.cacheKey()));
        QCOMPARE(listRecords(kept->data, requests::everyPageMember(request).value()).size(), count);
    }

    checkFees(false);
    checkExpenses(false);
    checkPeople(false);
    // 217 payments in pages of 200: two requests, the second for page 2.
    const QJsonArray sent = service.requestsTo("GET", "/api/v1" + kPayments);
    QVERIFY(std::any_of(sent.begin(), sent.end(),
                        [](const QJsonValue& r) { return r["query"]["page"].toString() == "2"; }));

    // Offline, the cached copies hold every record.
    service.stop();
    checkFees(true);
    checkExpenses(true);
    checkPeople(true);
}

void TestWholeLists::exactLimitSaysPartial_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("limit");
    QTest::newRow("payments") << "fees" << kPayments << QString() << 200;
    QTest::newRow("expenses") << "expenses"
                              << "/expenses"
                              << "expenses" << 200;
    QTest::newRow("students") << "students"
                              << "/student"
                              << "students" << 500;
    QTest::newRow("staff") << "staff"
                           << "/staff"
                           << "staffMembers" << 300;
}

void TestWholeLists::exactLimitSaysPartial() {
    QFETCH(QString, screen);
    QFETCH(QString, path);
    QFETCH(QString, member);
    QFETCH(int, limit);
    CoreHarness h;
    h.signIn();
    QJsonArray rows;
    for (int i = 1; i <= limit; ++i) {
        QJsonObject row = payment(i);
        row.insert("firstName", "Ada");
        row.insert("lastName", QStringLiteral("Obi %1").arg(i));
        row.insert("surname", QStringLiteral("Obi %1").arg(i));
        row.insert("reason", QStringLiteral("Expense %1").arg(i));
        row.insert("amountSpent", 100);
        rows.append(row);
    }
    // Exactly the limit, and nothing said about more.
    QJsonObject body{{"data", rows}};
    if (!member.isEmpty())
        body.insert(member, rows);
    h.transport().setAnswer("GET", path, ScriptedAnswer::json(200, body));
    for (const char* other : {"/schoolfees", "/session", "/term", "/section", "/class"})
        h.transport().setAnswer("GET", other, ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));

    QWidget window;
    window.resize(1280, 900);
    QWidget* shown = nullptr;
    if (screen == "fees")
        shown = new FeesScreen(h.services(), "payments", &window);
    else if (screen == "expenses")
        shown = new ExpenseScreen(h.services(), "expenses", &window);
    else if (screen == "students")
        shown = new StudentsScreen(h.services(), "students", &window);
    else
        shown = new StaffScreen(h.services(), "staff", &window);
    shown->resize(window.size());
    window.show();
    auto* notice = shown->findChild<kit::PartialNotice*>("partialNotice");
    QVERIFY(notice);
    const QString text = QStringLiteral("Showing the first %1 records the service sent").arg(limit);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text(), text);
    QCOMPARE(h.transport().count("GET", path), 1); // nothing announced, nothing more asked
    QCoreApplication::processEvents();             // the header's count chip is laid out anew
    ZENTROVA_VERIFY_GOLDEN(shown, output(QStringLiteral("partial-%1.png").arg(screen)));

    // The export says what the file will hold before it is saved.
    auto* exportButton = shown->findChild<QPushButton*>(screen + "Export");
    if (exportButton) {
        exportButton->click();
        auto* question = shown->findChild<NoticeDialog*>("exportPartialQuestion");
        QVERIFY(question && question->isOpen());
        QVERIFY(question->textLabel()->text().startsWith(text));
        question->close();
    }
    // The printed ledger carries it beside its figures.
    if (auto* ledger = qobject_cast<ExpenseScreen*>(shown))
        QVERIFY(ledger->model().ledgerContent().filters.endsWith(text));
    // So do the dialogs whose lists are drawn from the directory.
    if (auto* students = qobject_cast<StudentsScreen*>(shown)) {
        students->model().openPromote();
        QTRY_VERIFY(students->bulkDialogs().promotePartial()->isVisible());
        QCOMPARE(students->bulkDialogs().promotePartial()->text(), text);
        students->model().closeDialog(StudentsModel::Dialog::Promote);
        students->model().openGraduate();
        QTRY_VERIFY(students->bulkDialogs().graduatePartial()->isVisible());
        QCOMPARE(students->bulkDialogs().graduatePartial()->text(), text);
    }
}

void TestWholeLists::progressWhilePagesLoad() {
    CoreHarness h;
    h.signIn();
    QJsonArray all;
    for (int i = 1; i <= 1200; ++i)
        all.append(QJsonObject{{"_id", QStringLiteral("s%1").arg(i)},
                               {"firstName", "Ada"},
                               {"lastName", QStringLiteral("Obi %1").arg(i)},
                               {"registrationNumber", QStringLiteral("REG/%1").arg(i)},
                               {"gender", "female"},
                               {"status", "active"}});
    // Pages of 500; the second is held until released.
    h.transport().setHandler("GET", "/student", [&all](const HttpRequest& request) {
        const int page = std::max(1, QUrlQuery(request.url).queryItemValue("page").toInt());
        const QJsonArray rows = QJsonArray::fromVariantList(all.toVariantList().mid((page - 1) * 500, 500));
        const QJsonObject body{{"data", rows},
                               {"students", rows},
                               {"pagination", QJsonObject{{"total", 1200}, {"page", page}, {"limit", 500}}}};
        const ScriptedAnswer answer = ScriptedAnswer::json(200, body);
        return page == 2 ? answer.held() : answer;
    });
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StudentsScreen(h.services(), "students", &window);
    screen->resize(window.size());
    window.show();
    auto* progress = screen->findChild<kit::PageProgressBar*>("pageProgress");
    QVERIFY(progress);
    QTRY_COMPARE(h.transport().heldCount(), 1);
    QTRY_COMPARE(progress->text(), QString("Loading every record: 500 of 1,200"));
    ZENTROVA_VERIFY_GOLDEN(screen, output("students-loading-pages.png"));
    h.transport().releaseAll();
    QTRY_COMPARE(screen->model().state().students.items.size(), 1200);
    QVERIFY(!progress->isVisible());
    QVERIFY(!screen->findChild<kit::PartialNotice*>("partialNotice")->isVisible());
    QCOMPARE(screen->model().exportTable().rows.size(), 1200);
    QCOMPARE(h.transport().count("GET", "/student"), 3);
}

void TestWholeLists::writeInDoubtFoundOnLaterPage() {
    // 600 students: a new one is listed on the second page of 500.
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "demo", "--fill", "students=600"}));
    QCOMPARE(service.call("POST", "/__test/idempotency", QJsonObject{{"ignore", true}}).status, 200);
    test::ServiceClient client(service.baseUrl(), 800);
    QVERIFY(client.signIn(service.account("director")));
    const QString token = service.login(service.account("director"));
    const QJsonValue arm =
        service.call("GET", "/class", QJsonValue::Undefined, token).data()[0]["classes"][0];
    QVERIFY(arm.isObject());
    MutationDescriptor enrol;
    enrol.feature = "students";
    enrol.operation = "CREATE";
    enrol.method = "POST";
    enrol.path = "/student/create";
    enrol.payload = QJsonObject{{"firstName", "Doubt"},
                                {"lastName", "Paged"},
                                {"gender", "female"},
                                {"registrationNumber", "ZDA/DOUBT/1"},
                                {"class", arm["_id"]},
                                {"address", "1 Road"},
                                {"city", "Ikeja"},
                                {"state", "Lagos"},
                                {"nextOfKinFullname", "Kin"},
                                {"nextOfKinRelationship", "Mother"}};
    // The service applies it, but the answer comes after the client stopped waiting.
    service.fault({{"method", "POST"}, {"path", "/student/create"}, {"mode", "delay"}, {"delayMs", 2000}});
    QVERIFY(awaitTask(client.services().queue().run(enrol)).pending);
    QVERIFY(client.services().queue().state().mutations.first().inDoubt);
    const auto copies = [&service] {
        int n = 0;
        for (const QJsonValue& s : everything(service, "/student", "students"))
            n += s["registrationNumber"] == "ZDA/DOUBT/1";
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(copies(), 1, 10000); // the delayed write lands on the service
    service.clearFaults();

    QSignalSpy found(&client.services().queue(), &MutationQueue::foundApplied);
    const ReplayCounts counts = awaitTask(client.services().queue().processQueue(client.services().api()));
    QCOMPARE(counts.success, 1);
    QCOMPARE(found.size(), 1); // found on page 2, not sent a second time
    QCOMPARE(service.requestsTo("POST", "/api/v1/student/create").size(), 1);
    QCOMPARE(copies(), 1);
}

QTEST_MAIN(TestWholeLists)
#include "test_whole_lists.moc"
