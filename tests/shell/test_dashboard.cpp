// The dashboard: its display rules as plain functions, the model against the substitute service, and the
// screen offscreen (with screenshots of the whole workspace online, offline and with the changes panel open).
#include "core/auth_store.h"
#include "core/formatting.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "core/sync_service.h"
#include "core/workspace_store.h"
#include "shell/dashboard/chart_card.h"
#include "shell/dashboard/dashboard_charts.h"
#include "shell/dashboard/dashboard_model.h"
#include "shell/dashboard/dashboard_screen.h"
#include "shell/dashboard/shortcut_button.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/record_table.h"
#include "shell/print/print_dialog.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/eliding_label.h"
#include "shell/workspace/header.h"
#include "shell/workspace/offline_changes_panel.h"
#include "shell/workspace/screen_registry.h"
#include "shell/workspace/status_footer.h"
#include "shell/workspace/status_footer_model.h"
#include "shell/workspace/tab_content.h"
#include "shell/workspace/workspace.h"
#include "support/accessible_tree.h"
#include "support/await_task.h"
#include "support/golden.h"
#include "support/live_services.h"
#include "support/pdf_checks.h"
#include "support/service_process.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>
#include <optional>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::LiveServices;
using zentrova::test::ServiceProcess;

namespace {

// A null QString becomes "not given", while an empty one stays a given, empty text. The data rows
// use both: QString() for a missing value and "" for an empty one.
std::optional<QString> opt(const QString& s) {
    return s.isNull() ? std::nullopt : std::optional<QString>(s);
}

// Builds the nesting the display functions read: the figures under "summary" and the class list
// under "analytics", then "classDistribution". Left out, the list is an empty array and not a
// missing key.
QJsonObject overviewWith(const QJsonObject& summary, const QJsonArray& distribution = {}) {
    return QJsonObject{{"summary", summary}, {"analytics", QJsonObject{{"classDistribution", distribution}}}};
}

// Takes a list of pairs and not a map, so the entries keep the order they were written in;
// sixEntryCutKeepsOrder depends on that.
QJsonArray classes(const QList<QPair<QString, int>>& entries) {
    QJsonArray list;
    for (const auto& [code, count] : entries)
        list.append(QJsonObject{{"classCode", code}, {"totalStudents", count}});
    return list;
}

// These profiles hold a name for the greeting and a staff type for the badge and the access rules.
// None has a "permissions" entry, so what they may open follows from the staff type alone.
const QJsonObject kDirector{{"name", "Ada Obi"}, {"staffType", "director"}};
const QJsonObject kTeacher{{"name", "Tunde Bello"}, {"staffType", "teacher"}};
const QJsonObject kBursar{{"name", "Ngozi Eze"}, {"staffType", "finance-officer"}};

// A write that differs only in its title. Together with noAnswer() for the same path it gives a
// test one change waiting in the queue.
MutationDescriptor calendarEvent(const QString& title) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = QStringLiteral("/calendar");
    d.payload = QJsonObject{{"title", title}, {"startDate", "2026-03-02"}};
    return d;
}

// Finds a request by method and by path without the /api/v1 prefix, and returns its position or
// -1. With overview requests at positions 1 and 5, the plain call gives 1 and the call with last
// set gives 5.
int indexOfRequest(const QJsonArray& log, const QString& method, const QString& p, int from = 0,
                   bool last = false) {
    int found = -1;
    for (int i = from; i < log.size(); ++i) {
        const QJsonObject r = log.at(i).toObject();
        if (r.value("method").toString() == method &&
            r.value("path").toString() == QStringLiteral("/api/v1") + p) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

// Every matching request is applied and then left without an answer, until the faults are cleared (the
// network stack resends once on a closed keep-alive connection, so a one-shot drop would not be felt).
QJsonObject noAnswer(const QString& method, const QString& p) {
    return QJsonObject{{"method", method}, {"path", p}, {"mode", "drop"}, {"count", 0}};
}

void saveShot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard");
    QDir().mkpath(dir);
    ZENTROVA_VERIFY_GOLDEN(w, dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

class TestDashboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void offlineTextPromisesOnlyWhatIsKept();

    void greetingAndSchoolLine_data();
    void greetingAndSchoolLine();
    void summaryFallbacks_data();
    void summaryFallbacks();
    void classBars_data();
    void classBars();
    void sixEntryCutKeepsOrder();
    void connectionTexts_data();
    void connectionTexts();
    void shortcutsFollowAccess_data();
    void shortcutsFollowAccess();
    void naira_data();
    void naira();
    void counts_data();
    void counts();

    void chartRules_data();
    void chartRules();
    void loadShowsServiceFigures();
    void chartTablesAreTheServiceFigures();
    void glanceReportIsOnePageOfText();
    void syncNowRunsInTurnAndRefusesSecondPress();
    void failedLoadKeepsFiguresAndShowsError();
    void screenFollowsStoresLive();
    void screenClosedWhileItsRequestsRun();
    void screenshots();

private:
    std::unique_ptr<LiveServices> signedIn(const QString& role = QStringLiteral("director"));
    QJsonObject serviceOverview();

    ServiceProcess m_service;
};

// Test mode keeps the standard paths away from the user's own folders. The demo seed supplies the
// accounts, students and class arms that the service cases rely on.
void TestDashboard::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    Theme::applyScheme(*qApp, Theme::Scheme::Light);
    QVERIFY(m_service.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
}

void TestDashboard::cleanupTestCase() {
    m_service.stop();
}

// Clears the service's faults first, so that one left by an earlier step cannot spoil the sign-in.
// A test that calls this again midway therefore has to set its fault anew. The result is null when
// the sign-in fails, which callers check before using it.
std::unique_ptr<LiveServices> TestDashboard::signedIn(const QString& role) {
    m_service.clearFaults();
    auto client = std::make_unique<LiveServices>(m_service.baseUrl());
    if (!client->signIn(m_service.account(role)))
        return nullptr;
    return client;
}

// Asks the service directly, with a login of its own, so the expected figures do not pass through
// the client code under test.
QJsonObject TestDashboard::serviceOverview() {
    const QString token = m_service.login(m_service.account(QStringLiteral("director")));
    return m_service.call("GET", QStringLiteral("/schools/dashboard/overview"), {}, token).data().toObject();
}

// ---- display rules ----

void TestDashboard::greetingAndSchoolLine_data() {
    // The first four columns are inputs and the last three are expected texts, which QTEST looks
    // up by column name.
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("line");

    // With nothing given, each part has its own default: the name, the role, the school, the
    // session and the term.
    QTest::newRow("nothing known") << QJsonObject() << QString() << QString() << QString()
                                   << "Welcome back, School Administrator"
                                   << "DIRECTOR"
                                   << "Zentrova Institution \u2022 Academic Session: 2025/2026 (1st Term)";
    // These texts pass through opt() as given but empty, so the view itself has to treat them like
    // missing ones.
    QTest::newRow("empty texts count as missing")
        << QJsonObject{{"name", ""}, {"staffType", ""}} << ""
        << ""
        << ""
        << "Welcome back, School Administrator"
        << "DIRECTOR"
        << "Zentrova Institution \u2022 Academic Session: 2025/2026 (1st Term)";
    // The badge is the staff type in capitals with its hyphen kept: "head-master" becomes
    // "HEAD-MASTER".
    QTest::newRow("all given") << QJsonObject{{"name", "Ada Obi"}, {"staffType", "head-master"}}
                               << "Greenfield College"
                               << "2024/2025"
                               << "2nd Term"
                               << "Welcome back, Ada Obi"
                               << "HEAD-MASTER"
                               << "Greenfield College \u2022 Academic Session: 2024/2025 (2nd Term)";
    // Defaults apply part by part: the given session stays, and only the missing term is replaced
    // by "1st Term".
    QTest::newRow("session without term")
        << kTeacher << "Greenfield College"
        << "2024/2025" << QString() << "Welcome back, Tunde Bello"
        << "TEACHER"
        << "Greenfield College \u2022 Academic Session: 2024/2025 (1st Term)";
}

void TestDashboard::greetingAndSchoolLine() {
    QFETCH(QJsonObject, user);
    QFETCH(QString, school);
    QFETCH(QString, session);
    QFETCH(QString, term);
    DashboardInputs in;
    in.user = user;
    in.schoolName = opt(school);
    in.currentSession = opt(session);
    in.currentTerm = opt(term);
    const DashboardView v = dashboard::view(in);
    QTEST(v.greeting, "greeting");
    QTEST(v.roleBadge, "badge");
    QTEST(v.schoolLine, "line");
}

void TestDashboard::offlineTextPromisesOnlyWhatIsKept() {
    DashboardInputs in;
    in.isOfflineMode = true;
    in.baseUrl = QStringLiteral("https://api.example.test/api/v1");
    QVERIFY(dashboard::view(in).offlineTextBefore.contains(QStringLiteral("securely stored locally")));
    // The same inputs with one flag changed. Changes held in memory are lost when the program
    // closes, so the text may no longer speak of local storage.
    in.changesInMemoryOnly = true;
    const QString memory = dashboard::view(in).offlineTextBefore;
    QVERIFY(!memory.contains(QStringLiteral("stored locally")));
    QVERIFY(memory.contains(QStringLiteral("kept in memory only until the program closes")));
}

void TestDashboard::summaryFallbacks_data() {
    QTest::addColumn<QJsonObject>("overview");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<QStringList>("besides");

    QTest::newRow("initial overview")
        << SchoolStore::initialDashboardOverview() << QStringList{"0", "0", "\u20A60", "\u20A60"}
        << QStringList{"0 Active", "0 Active", "", ""};
    // An overview without a summary gives the same zeros as the store's initial one, so the cards
    // do not come out blank.
    QTest::newRow("no summary") << QJsonObject{{"analytics", QJsonObject()}}
                                << QStringList{"0", "0", "\u20A60", "\u20A60"}
                                << QStringList{"0 Active", "0 Active", "", ""};
    // Each missing figure is replaced on its own: the active count reads 0 beside a total of
    // 1,234,567 and is not derived from it. The fees of 1234.5 are rounded to whole naira, giving
    // 1,235.
    QTest::newRow("missing figures count as 0")
        << overviewWith({{"totalStudents", 1234567}, {"totalFeesGenerated", 1234.5}})
        << QStringList{"1,234,567", "0", "\u20A61,235", "\u20A60"}
        << QStringList{"0 Active", "0 Active", "", ""};
    // A negative amount has its minus sign before the currency sign. The two money cards have no
    // text beside the figure, even when every value is known.
    QTest::newRow("every figure") << overviewWith({{"totalStudents", 412},
                                                   {"activeStudents", 398},
                                                   {"totalStaffs", 1041},
                                                   {"activeStaffs", 1002},
                                                   {"totalFeesGenerated", 18250000},
                                                   {"totalExpenses", -2500}})
                                  << QStringList{"412", "1,041", "\u20A618,250,000", "-\u20A62,500"}
                                  << QStringList{"398 Active", "1,002 Active", "", ""};
}

void TestDashboard::summaryFallbacks() {
    QFETCH(QJsonObject, overview);
    QFETCH(QStringList, figures);
    QFETCH(QStringList, besides);
    DashboardInputs in;
    in.overview = overview;
    const DashboardView v = dashboard::view(in);
    QStringList gotFigures;
    QStringList gotBesides;
    for (const SummaryCardView& c : v.cards) {
        gotFigures << c.figure;
        gotBesides << c.beside;
    }
    QCOMPARE(gotFigures, figures);
    QCOMPARE(gotBesides, besides);
    QStringList tabs;
    for (const SummaryCardView& c : v.cards)
        tabs << c.tabId;
    // The order of the cards is fixed, and other tests rely on it: card 0 is students, card 1
    // staff and card 2 school fees.
    QCOMPARE(tabs, (QStringList{"students", "staffs", "schoolfees", "expenses"}));
}

void TestDashboard::classBars_data() {
    QTest::addColumn<QJsonObject>("overview");
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<QStringList>("counts");

    // A bar's length is the class's share of all students in percent: 50 of 200 gives 25, and 30
    // of 200 gives 15.
    QTest::newRow("against the total")
        << overviewWith({{"totalStudents", 200}}, classes({{"JSS1A", 50}, {"JSS1B", 30}}))
        << QList<double>{25, 15} << QStringList{"50 students", "30 students"};
    // A total of 0 is replaced by 1 to avoid dividing by zero. One student then gives 100, none
    // gives 0, and 37 would give 3700 but is cut to 100. The count text says "students" even for
    // one.
    QTest::newRow("zero total: against 1, capped")
        << overviewWith({{"totalStudents", 0}}, classes({{"JSS1A", 1}, {"JSS1B", 0}, {"SS3", 37}}))
        << QList<double>{100, 0, 100} << QStringList{"1 students", "0 students", "37 students"};
    // A class can hold more than the stated total: 25 of 10 would be 250 percent, which is capped
    // at 100.
    QTest::newRow("above the total: capped") << overviewWith({{"totalStudents", 10}}, classes({{"SS2", 25}}))
                                             << QList<double>{100} << QStringList{"25 students"};
    // A missing summary works like a total of 0: 3 students against 1 would be 300 percent, again
    // capped.
    QTest::newRow("no summary: against 1")
        << QJsonObject{{"analytics", QJsonObject{{"classDistribution", classes({{"SS1", 3}})}}}}
        << QList<double>{100} << QStringList{"3 students"};
    QTest::newRow("thousands") << overviewWith({{"totalStudents", 5000}}, classes({{"Big", 1250}}))
                               << QList<double>{25} << QStringList{"1,250 students"};
}

void TestDashboard::classBars() {
    QFETCH(QJsonObject, overview);
    QFETCH(QList<double>, percents);
    QFETCH(QStringList, counts);
    const QList<ClassRowView> rows = dashboard::classRows(overview);
    QList<double> gotPercents;
    QStringList gotCounts;
    for (const ClassRowView& r : rows) {
        gotPercents << r.percent;
        gotCounts << r.countText;
    }
    // Comparing whole lists also catches a row too many or too few.
    QCOMPARE(gotPercents, percents);
    QCOMPARE(gotCounts, counts);
}

// Eight classes go in and the first six come out in the order given. The two largest, "Basic 6"
// with 50 and "Basic 5" with 60, stand last and are dropped, while "SS2" with one student stays.
// Sorting by size before the cut would fail here.
void TestDashboard::sixEntryCutKeepsOrder() {
    const QJsonObject overview = overviewWith({{"totalStudents", 100}}, classes({{"SS3", 5},
                                                                                 {"JSS1", 40},
                                                                                 {"SS1", 2},
                                                                                 {"JSS3", 30},
                                                                                 {"JSS2", 9},
                                                                                 {"SS2", 1},
                                                                                 {"Basic 6", 50},
                                                                                 {"Basic 5", 60}}));
    QStringList codes;
    for (const ClassRowView& r : dashboard::classRows(overview))
        codes << r.classCode;
    QCOMPARE(codes, (QStringList{"SS3", "JSS1", "SS1", "JSS3", "JSS2", "SS2"}));
    // The store's initial overview has no classes, so there are no rows at all.
    QVERIFY(dashboard::classRows(SchoolStore::initialDashboardOverview()).isEmpty());
}

void TestDashboard::connectionTexts_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("lastSync");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("lastSynced");
    QTest::addColumn<QString>("lastUpdated");
    QTest::addColumn<QString>("pendingSync");

    // With an empty queue both the chip and the "Last synced" line are left out, although a sync
    // time of 09:30 is known. Only the count at the foot is still shown.
    QTest::newRow("offline, nothing queued") << true << 0 << "09:30"
                                             << ""
                                             << ""
                                             << ""
                                             << "0 Pending Sync";
    // One queued change takes the singular "Action". A sync that never happened reads "N/A" here,
    // while the online line further down says "Recently".
    QTest::newRow("offline, one, never synced") << true << 1 << QString() << "1 Pending Action Queued"
                                                << "Last synced: N/A"
                                                << ""
                                                << "1 Pending Sync";
    QTest::newRow("offline, two") << true << 2 << "09:30"
                                  << "2 Pending Actions Queued"
                                  << "Last synced: 09:30"
                                  << ""
                                  << "2 Pending Sync";
    // Online, two waiting changes raise no chip; they appear in the count at the foot and nowhere
    // else.
    QTest::newRow("online, queue only at the foot") << false << 2 << QString() << ""
                                                    << ""
                                                    << "Last updated: Recently"
                                                    << "2 Pending Sync";
    QTest::newRow("online, synced") << false << 0 << "14:05"
                                    << ""
                                    << ""
                                    << "Last updated: 14:05"
                                    << "0 Pending Sync";
}

void TestDashboard::connectionTexts() {
    QFETCH(bool, offline);
    QFETCH(int, queued);
    QFETCH(QString, lastSync);
    DashboardInputs in;
    in.isOfflineMode = offline;
    in.queuedCount = queued;
    in.lastSyncTime = opt(lastSync);
    in.baseUrl = QStringLiteral("https://api.zentrova.test/api/v1");
    const DashboardView v = dashboard::view(in);
    QCOMPARE(v.offline, offline);
    QTEST(v.pendingChip, "chip");
    QTEST(v.lastSyncedLine, "lastSynced");
    QTEST(v.lastUpdatedLine, "lastUpdated");
    QTEST(v.pendingSyncText, "pendingSync");
    // The host is cut out of the full base URL, without scheme or path, whether the client is
    // online or offline.
    QCOMPARE(v.apiHost, QStringLiteral("api.zentrova.test"));
    // The full address belongs to the online text and must be empty while offline.
    QCOMPARE(v.onlineBaseUrl, offline ? QString() : in.baseUrl);
}

void TestDashboard::shortcutsFollowAccess_data() {
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QStringList>("shortcuts");
    QTest::addColumn<bool>("viewClasses");
    QTest::addColumn<QList<bool>>("cardsOpen");

    // The last column says which cards can be opened, in the order students, staff, school fees,
    // expenses.
    QTest::newRow("director") << kDirector
                              << QStringList{"Student Directory", "School Fees", "Exams & Assessment"} << true
                              << QList<bool>{true, true, true, true};
    QTest::newRow("teacher") << kTeacher << QStringList{"Student Directory", "Exams & Assessment"} << false
                             << QList<bool>{true, false, false, false};
    QTest::newRow("finance officer") << kBursar << QStringList{"School Fees"} << false
                                     << QList<bool>{false, false, true, true};
    // Compared with the plain teacher above, the delegated role opens the staff card and the
    // classes button. The list of shortcuts stays the same.
    QTest::newRow("teacher with delegated admin-officer")
        << QJsonObject{{"staffType", "teacher"}, {"permissions", QJsonArray{"admin-officer"}}}
        << QStringList{"Student Directory", "Exams & Assessment"} << true
        << QList<bool>{true, true, false, false};
}

void TestDashboard::shortcutsFollowAccess() {
    QFETCH(QJsonObject, user);
    DashboardInputs in;
    in.user = user;
    const DashboardView v = dashboard::view(in);
    // Titles are collected in the order shown, so a shortcut in the wrong place fails as well as a
    // missing one.
    QStringList titles;
    for (const ShortcutView& s : v.shortcuts)
        titles << s.title;
    QTEST(titles, "shortcuts");
    QTEST(v.showViewClasses, "viewClasses");
    QList<bool> open;
    for (const SummaryCardView& c : v.cards)
        open << c.opens;
    QTEST(open, "cardsOpen");
}

void TestDashboard::naira_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("millions") << 1234567.0 << "\u20A61,234,567";
    // Halves round away from zero: 1234.5 becomes 1,235 here, and -0.5 becomes -1 in a row below.
    QTest::newRow("half rounds up") << 1234.5 << "\u20A61,235";
    QTest::newRow("zero") << 0.0 << "\u20A60";
    QTest::newRow("negative") << -2500.0 << "-\u20A62,500";
    QTest::newRow("negative half away from zero") << -0.5 << "-\u20A61";
    // -0.4 rounds to zero, and the result must not keep the minus sign.
    QTest::newRow("small negative rounds to zero") << -0.4 << "\u20A60";
    // Rounding has to come before the digits are grouped: 999.5 becomes 1000, which then needs a
    // separator.
    QTest::newRow("half at a group edge") << 999.5 << "\u20A61,000";
    // Guards against rounding in two steps: 2.4999 taken to 2.5 first would end up as 3.
    QTest::newRow("just below half") << 2.4999 << "\u20A62";
    QTest::newRow("three digits") << 100.0 << "\u20A6100";
    QTest::newRow("trillion") << 1e12 << "\u20A61,000,000,000,000";
    // NaN has no digits to show, so it is displayed as zero.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "\u20A60";
}

void TestDashboard::naira() {
    QFETCH(double, amount);
    QTEST(formatNaira(amount), "text");
}

void TestDashboard::counts_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("below a thousand") << qint64(999) << "999";
    QTest::newRow("a thousand") << qint64(1000) << "1,000";
    QTest::newRow("millions") << qint64(1234567) << "1,234,567";
    QTest::newRow("negative") << qint64(-4500) << "-4,500";
    // The lowest qint64 has no positive counterpart in the same type, so a formatter that simply
    // negates the number would overflow.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void TestDashboard::counts() {
    QFETCH(qint64, count);
    QTEST(formatCount(count), "text");
}

void TestDashboard::chartRules_data() {
    QTest::addColumn<QJsonObject>("analytics");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QStringList>("rows"); // cells joined by "|"
    QTest::addColumn<QStringList>("notes");
    const QJsonObject first{{"termId", "t1"}, {"term", "1st"}, {"session", "2025/2026"}};
    const QJsonObject second{{"termId", "t2"}, {"term", "2nd"}, {"session", "2025/2026"}};
    const auto withAmount = [](QJsonObject term, double amount) {
        term.insert("totalAmount", amount);
        return term;
    };
    const auto withStudents = [](QJsonObject term, const QJsonArray& students) {
        term.insert("students", students);
        return term;
    };
    QTest::newRow("nothing recorded")
        << QJsonObject{} << "finance" << QStringList{}
        << QStringList{"No fees recorded this term", "No expenses recorded this term"};
    QTest::newRow("no gender data") << QJsonObject{} << "gender" << QStringList{} << QStringList{};
    QTest::newRow("gender shares") << QJsonObject{{"genderDistribution",
                                                   QJsonArray{QJsonObject{{"gender", "female"}, {"count", 3}},
                                                              QJsonObject{{"gender", "male"}, {"count", 1}}}}}
                                   << "gender" << QStringList{"Female|3|75 %", "Male|1|25 %"}
                                   << QStringList{};
    QTest::newRow("fees and expenses side by side per term")
        << QJsonObject{{"feesByTerm", QJsonArray{withAmount(first, 1234567), withAmount(second, 50000)}},
                       {"expensesByTerm", QJsonArray{withAmount(second, 2500.5)}}}
        << "finance"
        << QStringList{"First Term \u00b7 2025/2026|\u20a61,234,567|\u20a60",
                       "Second Term \u00b7 2025/2026|\u20a650,000|\u20a62,501"}
        << QStringList{"No expenses recorded this term"};
    QTest::newRow("no fees this term") << QJsonObject{{"feesByTerm", QJsonArray{withAmount(second, 700)}},
                                                      {"expensesByTerm", QJsonArray{withAmount(first, 300)}}}
                                       << "finance"
                                       << QStringList{"Second Term \u00b7 2025/2026|\u20a6700|\u20a60",
                                                      "First Term \u00b7 2025/2026|\u20a60|\u20a6300"}
                                       << QStringList{"No fees recorded this term"};
    const QJsonArray best{
        QJsonObject{
            {"name", "Ada <b>Eze</b>"}, {"classCode", "JSS 1 Gold"}, {"average", 81.25}, {"position", 1}},
        QJsonObject{{"name", "Bayo Ojo"}, {"classCode", "JSS 1 Diamond"}, {"average", 79}}};
    QTest::newRow("top students of this term")
        << QJsonObject{{"topStudentsByTerm",
                        QJsonArray{withStudents(second, QJsonArray{QJsonObject{{"name", "Later"}}}),
                                   withStudents(first, best)}}}
        << "topStudents" << QStringList{"1|Ada <b>Eze</b>|JSS 1 Gold|81.25", "2|Bayo Ojo|JSS 1 Diamond|79"}
        << QStringList{};
    QTest::newRow("no results this term")
        << QJsonObject{{"topStudentsByTerm", QJsonArray{withStudents(second, best)}}} << "topStudents"
        << QStringList{} << QStringList{};
}

void TestDashboard::chartRules() {
    QFETCH(QJsonObject, analytics);
    QFETCH(QString, chart);
    const QJsonObject overview{{"analytics", analytics}};
    const std::optional<QString> term(QStringLiteral("First Term"));
    const std::optional<QString> session(QStringLiteral("2025/2026"));
    const ChartData c = chart == "gender"    ? dashboard::charts::gender(overview)
                        : chart == "finance" ? dashboard::charts::finance(overview, term, session)
                                             : dashboard::charts::topStudents(overview, term, session);
    QStringList rows;
    for (const QStringList& r : c.rows)
        rows << r.join('|');
    QTEST(rows, "rows");
    QTEST(c.notes, "notes");
    QCOMPARE(c.isEmpty(), rows.isEmpty());
    if (c.isEmpty())
        QVERIFY(!c.emptyText.isEmpty());
    if (chart == "topStudents" && c.isEmpty())
        QCOMPARE(c.emptyText, QString("No results recorded this term"));
}

// ---- against the service ----

void TestDashboard::loadShowsServiceFigures() {
    auto client = signedIn();
    QVERIFY(client);
    const QJsonObject expected = serviceOverview();
    const QJsonObject summary = expected.value("summary").toObject();
    const QJsonArray distribution = expected["analytics"]["classDistribution"].toArray();
    // With six classes or fewer, the check for exactly six rows below would say nothing about the
    // cut.
    QVERIFY2(distribution.size() > 6, "the demo school should have more than six class arms");

    DashboardScreen screen(client->services());
    screen.resize(1280, 900);
    // The constructor starts the load itself: the store is already loading although the screen was
    // never shown and no event has been processed.
    QVERIFY(client->services().school().state().isDashboardLoading);
    QTRY_VERIFY(!client->services().school().state().isDashboardLoading);
    QVERIFY(!client->services().school().state().dashboardLoadError);

    QCOMPARE(screen.summaryCards().at(0)->figureLabel()->text(),
             formatCount(qint64(summary.value("totalStudents").toDouble())));
    QCOMPARE(screen.summaryCards().at(0)->besideLabel()->text(),
             formatCount(qint64(summary.value("activeStudents").toDouble())) + " Active");
    QCOMPARE(screen.summaryCards().at(2)->figureLabel()->text(),
             formatNaira(summary.value("totalFeesGenerated").toDouble()));
    QCOMPARE(screen.classRowFrames().size(), 6);
    for (int i = 0; i < 6; ++i) {
        // The label is found by its object name, "classCode". The name has to stay as it is,
        // because the result of the search is used without a null check.
        QCOMPARE(screen.classRowFrames().at(i)->findChild<QLabel*>("classCode")->text(),
                 distribution.at(i)["classCode"].toString());
    }
    // The screen is never shown in this test, so isVisible() would be false for every widget.
    // isHidden() tells whether this one was hidden explicitly.
    QVERIFY(screen.emptyDistribution()->isHidden());
    // Compares the label's full text, since the text on display may be shortened to fit the width.
    QCOMPARE(screen.greetingLabel()->fullText(),
             "Welcome back, " + client->services().auth().state().user->value("name").toString());
}

namespace {

// The rows a chart's table shows, cells joined by "|".
QStringList tableRows(ChartCard* card) {
    QStringList out;
    QAbstractItemModel* m = card->table()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

} // namespace

void TestDashboard::chartTablesAreTheServiceFigures() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    s.school().setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("First Term"));
    const QJsonObject analytics = serviceOverview().value("analytics").toObject();

    // What the service sent, read here without the dashboard's code.
    QStringList gender;
    for (const QJsonValue& v : analytics["genderDistribution"].toArray()) {
        const QString g = v["gender"].toString();
        gender << g.left(1).toUpper() + g.mid(1) + '|' + formatCount(qint64(v["count"].toDouble()));
    }
    QHash<QString, QStringList> finance;
    QStringList termOrder;
    for (const char* member : {"feesByTerm", "expensesByTerm"}) {
        for (const QJsonValue& v : analytics[member].toArray()) {
            const QString id = v["termId"].toString();
            if (!termOrder.contains(id)) {
                termOrder << id;
                finance[id] = {termLabel(v["term"].toString()) + " \u00b7 " + v["session"].toString(),
                               formatNaira(0), formatNaira(0)};
            }
            finance[id][QString(member) == "feesByTerm" ? 1 : 2] = formatNaira(v["totalAmount"].toDouble());
        }
    }
    QStringList financeRows;
    for (const QString& id : termOrder)
        financeRows << finance[id].join('|');
    QStringList top;
    for (const QJsonValue& t : analytics["topStudentsByTerm"].toArray()) {
        if (t["term"].toString() != "1st" || t["session"].toString() != "2025/2026")
            continue;
        const QJsonArray students = t["students"].toArray();
        for (int i = 0; i < students.size(); ++i) {
            const QJsonValue st = students.at(i);
            top << QString::number(i + 1) + '|' + st["name"].toString() + '|' + st["classCode"].toString() +
                       '|' + QString::number(st["average"].toDouble(), 'g', 15);
        }
    }
    QVERIFY2(gender.size() >= 2 && financeRows.size() >= 2 && top.size() >= 3,
             "the demo school should have analytics to chart");

    DashboardScreen screen(s);
    screen.resize(1440, 900);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_VERIFY(!s.school().state().isDashboardLoading);
    screen.resize(1440, screen.sizeHint().height()); // as tall as a scrolling area lets it be
    const QList<ChartCard*>& cards = screen.chartCards();
    QCOMPARE(cards.size(), 3);
    QStringList shownGender;
    for (const QString& row : tableRows(cards[0]))
        shownGender << row.section('|', 0, 1);
    QCOMPARE(shownGender, gender);
    QCOMPARE(tableRows(cards[1]), financeRows);
    QCOMPARE(tableRows(cards[2]), top);
    for (ChartCard* card : cards) {
        QVERIFY(card->emptyLabel()->isHidden());
        QCOMPARE(card->chartView()->accessibleDescription(), card->chartView()->chart().description());
    }

    // "Show as table" puts the table where the drawing was, with the keyboard on it, on the bus.
    ChartCard* fees = cards[1];
    QVERIFY(fees->chartView()->isVisible());
    QCOMPARE(fees->toggleButton()->text(), QString("Show as table"));
    fees->toggleButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fees->toggleButton(), Qt::Key_Space);
    QVERIFY(fees->showingTable());
    QTRY_VERIFY(fees->table()->isVisible());
    QTRY_VERIFY(fees->table()->hasFocus());
    QCOMPARE(fees->toggleButton()->text(), QString("Show as chart"));
    const QString firstAmount = financeRows.first().section('|', 1, 1);
    QVERIFY2(zentrova::test::findAccessible(QAccessible::queryAccessibleInterface(&screen), firstAmount),
             qPrintable(firstAmount));
    QCoreApplication::processEvents(); // the layout of the texts that arrived
    // Saved, not compared: the window takes the height the screen asks for at this moment, which varies.
    QVERIFY(QDir().mkpath(QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard")));
    QVERIFY(screen.grab().save(QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard/dashboard-charts-table.png")));
    fees->setShowingTable(false);

    // Offline the same figures come from the cached overview, marked as such.
    QVERIFY(screen.chartsOfflineNotice()->isHidden());
    m_service.fault(noAnswer("GET", "/schools/dashboard/overview"));
    awaitTask(screen.model().load());
    QVERIFY(s.school().state().dashboardCachedAt.has_value());
    QVERIFY(!screen.chartsOfflineNotice()->isHidden());
    QCOMPARE(tableRows(cards[1]), financeRows);
    QCOMPARE(tableRows(cards[2]), top);
    // Saved, not compared: the same window, of the height it took above.
    QVERIFY(
        screen.grab().save(QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard/dashboard-charts-offline.png")));
    m_service.clearFaults();
    awaitTask(screen.model().load());
    QVERIFY(screen.chartsOfflineNotice()->isHidden());
}

void TestDashboard::glanceReportIsOnePageOfText() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    s.school().setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("First Term"));
    DashboardScreen screen(s);
    QTRY_VERIFY(!s.school().state().isDashboardLoading);
    const DashboardView v = screen.model().view();

    // "Print Report" through the print path, the printer writing to a file instead of paper.
    QTemporaryDir dir;
    const QString printed = dir.filePath("printed.pdf");
    setPrintDialogStandIn([&printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    QTest::mouseClick(screen.printReportButton(), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo(printed).size() > 0);
    setPrintDialogStandIn({});
    // "Save as PDF" writes the same page.
    const QString saved = dir.filePath("saved.pdf");
    setSavePathChooser([&saved](const QString& suggested, const QString&) {
        return suggested.endsWith("School at a glance.pdf") ? saved : QString();
    });
    QTest::mouseClick(screen.saveReportButton(), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo(saved).size() > 0);
    setSavePathChooser({});

    for (const QString& path : {printed, saved}) {
        const ::test::PdfPages pages = ::test::pdfPages(path);
        QCOMPARE(pages.count, 1);
        QCOMPARE(qRound(pages.sizes.first().width()), qRound(::test::kA4WidthPoints));
        QCOMPARE(qRound(pages.sizes.first().height()), qRound(::test::kA4HeightPoints));
        const QString text = ::test::pdfPageText(path, 1);
        QVERIFY(text.contains("School at a glance"));
        const std::optional<QJsonObject>& school = s.school().state().school;
        QVERIFY(
            text.contains(school ? school->value("schoolName").toString() : QString("Zentrova Institution")));
        for (const SummaryCardView& card : v.cards)
            QVERIFY2(text.contains(card.title) && text.contains(card.figure), qPrintable(card.title));
        for (const ChartData& chart : v.charts) {
            QVERIFY2(text.contains(chart.title), qPrintable(chart.title));
            QVERIFY(!chart.rows.isEmpty());
            for (const QStringList& row : chart.rows)
                for (const QString& cell : row)
                    QVERIFY2(text.contains(cell), qPrintable(chart.title + ": " + cell));
        }
    }
    ::test::pdfPageToPng(saved, 1, QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard/school-at-a-glance"), 80);
}

void TestDashboard::syncNowRunsInTurnAndRefusesSecondPress() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    // One write the service never answered: waiting in the queue.
    m_service.fault(noAnswer("POST", "/calendar"));
    QVERIFY(awaitTask(s.queue().run(calendarEvent("Sports day"))).pending);
    m_service.clearFaults();
    // An unanswered request can switch the client to offline mode, as
    // failedLoadKeepsFiguresAndShowsError shows for a load. The sync below is meant to run online.
    s.school().setOfflineMode(false);
    // Empties the log, so that position 0 below is the first request of the sync.
    m_service.resetRequests();

    DashboardModel model(s);
    // The task is kept and not awaited yet. A QCoro task runs up to its first suspension as soon
    // as it is called, so the syncing flag and the button text can be checked while the sync is
    // still under way.
    auto first = model.syncNow();
    QVERIFY(model.state().syncing);
    QCOMPARE(model.view().syncButtonText, QStringLiteral("Syncing..."));
    QVERIFY(!model.view().syncEnabled);
    QCOMPARE(awaitTask(model.syncNow()), false); // refused while the first runs
    // A QCoro task cannot be copied, so it is moved into the wait.
    QCOMPARE(awaitTask(std::move(first)), true);
    QVERIFY(!model.state().syncing);
    QCOMPARE(model.view().syncButtonText, QStringLiteral("Sync Now"));

    QVERIFY(s.queue().state().mutations.isEmpty());
    const QJsonArray log = m_service.requests();
    const int replayed = indexOfRequest(log, "POST", "/calendar");
    const int syncDownStart = indexOfRequest(log, "GET", "/schools/dashboard/overview");
    const int prefetch = indexOfRequest(log, "GET", "/calendar");
    // The overview is requested twice, once by the sync-down and once by the closing reload.
    // Searching for the last match tells the second from the first.
    const int reload = indexOfRequest(log, "GET", "/schools/dashboard/overview", 0, true);
    QCOMPARE(replayed, 0);
    // The chain of comparisons also rules out missing requests: the replay is known to be at 0, so
    // a -1 for any of the later ones breaks the ascending order.
    QVERIFY(syncDownStart > replayed);
    QVERIFY(prefetch > syncDownStart);
    QVERIFY(reload > prefetch);
    QCOMPARE(reload, log.size() - 1); // the overview load comes last, after the whole sync-down
    QVERIFY(s.school().state().lastSyncTime);
}

void TestDashboard::failedLoadKeepsFiguresAndShowsError() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    DashboardModel model(s);
    awaitTask(model.load());
    const QString figure = model.view().cards.at(0).figure;
    // A figure of "0" would prove nothing later on, because it is also what the card shows when
    // there is no data.
    QVERIFY(figure != QStringLiteral("0"));

    // The service refuses: its message is shown, the held figures stay.
    m_service.fault(QJsonObject{
        {"method", "GET"}, {"path", "/schools/dashboard/overview"}, {"mode", "status"}, {"status", 500}});
    awaitTask(model.load());
    QCOMPARE(model.view().errorText, QStringLiteral("Injected failure (500)."));
    QCOMPARE(model.view().cards.at(0).figure, figure);

    // The next load starts by clearing the error; no answer is served from the cached overview.
    m_service.fault(noAnswer("GET", "/schools/dashboard/overview"));
    awaitTask(model.load());
    QCOMPARE(model.view().errorText, QString());
    QCOMPARE(model.view().cards.at(0).figure, figure);
    // A request without an answer switches the client to offline mode. The held figures stay and
    // no error is shown, unlike after the refusal with status 500 above.
    QVERIFY(s.school().state().isOfflineMode);

    // A client that never saw the overview, with no answer: the all-zero figures and an error.
    auto fresh = signedIn(QStringLiteral("principal"));
    QVERIFY(fresh);
    // The fault has to be set again, because signedIn() cleared it for the new client's login.
    m_service.fault(noAnswer("GET", "/schools/dashboard/overview"));
    DashboardModel freshModel(fresh->services());
    awaitTask(freshModel.load());
    QVERIFY(!freshModel.view().errorText.isEmpty());
    QCOMPARE(freshModel.view().cards.at(0).figure, QStringLiteral("0"));
}

void TestDashboard::screenFollowsStoresLive() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    DashboardScreen screen(s);
    screen.resize(1280, 900);
    screen.show();
    QTRY_VERIFY(!s.school().state().isDashboardLoading);
    const DashboardSummary before = dashboard::summaryOf(s.school().state().dashboardOverview);
    // Taken together with the request count of 0 checked below, this shows that the new figures
    // came from the store and not from a reload.
    m_service.resetRequests();

    // An enrolment raises the figures at once, without a reload.
    s.school().incrementStudentCount(true);
    // The argument true raises the active count along with the total: both cards texts move up by
    // one from the figures read before.
    QCOMPARE(screen.summaryCards().at(0)->figureLabel()->text(), formatCount(before.totalStudents + 1));
    QCOMPARE(screen.summaryCards().at(0)->besideLabel()->text(),
             formatCount(before.activeStudents + 1) + QStringLiteral(" Active"));
    QCOMPARE(m_service.requests().size(), 0);

    // Offline with a queued change: the amber panel, its chip and the foot count follow.
    s.school().setOfflineMode(true);
    m_service.fault(noAnswer("POST", "/calendar"));
    // Awaiting the write gives a pending result, so the change is in the queue by the time the
    // chips are read.
    QVERIFY(awaitTask(s.queue().run(calendarEvent("Open day"))).pending);
    m_service.clearFaults();
    QVERIFY(!screen.offlinePanel()->isHidden());
    QVERIFY(screen.onlinePanel()->isHidden());
    QCOMPARE(screen.pendingChip()->text(), QStringLiteral("1 Pending Action Queued"));
    QCOMPARE(screen.pendingSyncChip()->text(), QStringLiteral("1 Pending Sync"));
    // The service runs on this machine, so its host is the loopback address. The offline text has
    // to name it.
    QVERIFY(screen.offlineTextLabel()->text().contains(QStringLiteral("127.0.0.1")));

    s.school().setOfflineMode(false);
    QVERIFY(screen.offlinePanel()->isHidden());
    QCOMPARE(screen.onlineTextLabel()->text(), "Live Sync Active: Connected to " + m_service.baseUrl());

    // Cards open their tabs; a teacher's dashboard offers only the shortcuts open to a teacher.
    QTest::mouseClick(screen.summaryCards().at(0), Qt::LeftButton);
    // No Workspace surrounds the screen here, so a click only changes the active tab in the store.
    // The dashboard stays in place for the clicks that follow.
    QCOMPARE(s.workspace().state().activeTabId, QStringLiteral("students"));
    QTest::mouseClick(screen.viewClassesButton(), Qt::LeftButton);
    QCOMPARE(s.workspace().state().activeTabId, QStringLiteral("classes"));
    // The director's third shortcut is "Exams & Assessment", and its tab id is "results".
    QTest::mouseClick(screen.shortcutButtons().at(2), Qt::LeftButton);
    QCOMPARE(s.workspace().state().activeTabId, QStringLiteral("results"));

    // A second client with its own services: the teacher's clicks leave the director's state
    // alone, and its active tab is still the dashboard.
    auto teacher = signedIn(QStringLiteral("teacher"));
    QVERIFY(teacher);
    DashboardScreen teacherScreen(teacher->services());
    teacherScreen.resize(1280, 900);
    teacherScreen.show();
    QStringList titles;
    for (ShortcutButton* b : teacherScreen.shortcutButtons())
        titles << b->title();
    QCOMPARE(titles, (QStringList{"Student Directory", "Exams & Assessment"}));
    QVERIFY(teacherScreen.viewClassesButton()->isHidden());
    QVERIFY(!teacherScreen.summaryCards().at(1)->isClickable());
    // A click on a closed card must change nothing, so the active tab checked next is still
    // "dashboard".
    QTest::mouseClick(teacherScreen.summaryCards().at(1), Qt::LeftButton);
    QCOMPARE(teacher->services().workspace().state().activeTabId, QStringLiteral("dashboard"));
}

void TestDashboard::screenClosedWhileItsRequestsRun() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    // The delay covers three overview requests: the load started by the screen, the one in the
    // sync-down and the reload that ends the sync. This keeps them running long enough for the
    // screen to be deleted in the middle.
    m_service.fault(QJsonObject{{"method", "GET"},
                                {"path", "/schools/dashboard/overview"},
                                {"mode", "delay"},
                                {"delayMs", 400},
                                {"count", 3}});
    // Created without a parent, so that the test alone decides when the screen is deleted.
    auto* screen = new DashboardScreen(s);
    screen->syncButton()->click();
    QVERIFY(!screen->syncButton()->isEnabled());
    QVERIFY(screen->syncSpinning());
    delete screen; // the tab was left while the load and the sync ran
    // The services outlive the screen and finish the work without it. The test waits for that,
    // because returning now would destroy the client while its requests are still open.
    QTRY_VERIFY_WITH_TIMEOUT(!s.school().state().isDashboardLoading && !s.queue().state().isSyncing, 20000);
    // Let the sync's last step (the overview load after the sync-down) run out too.
    QTRY_VERIFY_WITH_TIMEOUT(s.school().state().lastSyncTime.has_value(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!s.school().state().isDashboardLoading, 20000);
}

void TestDashboard::screenshots() {
    auto client = signedIn();
    QVERIFY(client);
    AppServices& s = client->services();
    // Fetches the data while the service is reachable, so the pictures have real content once the
    // client goes offline.
    QVERIFY(awaitTask(s.sync().syncDown()));

    // Declared before the workspace, which is built on it and therefore has to be destroyed first.
    ScreenRegistry registry;
    DashboardScreen::registerIn(registry, s);
    AppServices* services = &s;
    Workspace workspace(s.workspace(), registry, {[services] { services->sync().syncDown(); }, {}});
    workspace.setHeader(new Header(s));
    workspace.setFooter(new StatusFooter(s, nullptr));
    workspace.resize(1440, 900);
    workspace.show();
    // A window gets its final layout only when it is exposed, and both the pictures and the
    // geometry checks depend on that.
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    auto* screen = qobject_cast<DashboardScreen*>(workspace.tabContent()->currentScreen());
    QVERIFY(screen);
    QTRY_VERIFY(!s.school().state().isDashboardLoading);
    QVERIFY(screen->offlinePanel()->isHidden());
    saveShot(&workspace, QStringLiteral("dashboard-online"));

    // Offline with one rejected and one waiting change.
    const QString token = m_service.login(m_service.account(QStringLiteral("director")));
    // Takes the registration number of an existing student. A new student with the same number
    // will be refused by the service, which gives the rejected change this case needs.
    const QString takenNumber = m_service.call("GET", QStringLiteral("/student?limit=1"), {}, token)
                                    .data()
                                    .toArray()
                                    .first()["registrationNumber"]
                                    .toString();
    QVERIFY(!takenNumber.isEmpty());
    MutationDescriptor student;
    student.feature = QStringLiteral("students");
    student.operation = QStringLiteral("CREATE");
    student.method = "POST";
    student.path = QStringLiteral("/student/create");
    student.payload =
        QJsonObject{{"firstName", "Chioma"}, {"surname", "Okafor"}, {"registrationNumber", takenNumber}};
    // The first attempt gets no answer, so the student is queued rather than refused at once. The
    // refusal has to come during the replay below.
    m_service.fault(noAnswer("POST", "/student/create"));
    QVERIFY(awaitTask(s.queue().run(student)).pending);
    m_service.clearFaults();
    // Set after the student's fault was cleared and kept until the replay is over, so that only
    // the calendar entry goes unanswered.
    m_service.fault(noAnswer("POST", "/calendar"));
    QVERIFY(awaitTask(s.queue().run(calendarEvent("Inter-house sports"))).pending);
    // Replays both changes: the student gets an answer and is refused, which makes it Failed,
    // while the calendar entry again gets none and stays Pending. Both remain in the queue.
    const ReplayCounts counts = awaitTask(s.sync().pushQueue());
    m_service.clearFaults();
    QCOMPARE(counts.failed, 1);
    QCOMPARE(s.queue().state().mutations.size(), 2);
    QCOMPARE(s.queue().state().mutations.at(0).status, MutationStatus::Failed);
    QCOMPARE(s.queue().state().mutations.at(1).status, MutationStatus::Pending);
    s.school().setOfflineMode(true);
    QVERIFY(!screen->offlinePanel()->isHidden());
    QCOMPARE(screen->pendingChip()->text(), QStringLiteral("2 Pending Actions Queued"));
    saveShot(&workspace, QStringLiteral("dashboard-offline"));

    auto* footer = qobject_cast<StatusFooter*>(workspace.footer());
    QVERIFY(footer);
    // Only the rejected change is counted here. The waiting one needs nothing from the user, yet
    // the panel opened below lists both.
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("1 change need attention"));
    QTest::mouseClick(footer->changesButton(), Qt::LeftButton);
    QVERIFY(footer->panel() && footer->panel()->isVisible());
    QCOMPARE(footer->panel()->rowFrames().size(), 2);
    QVERIFY(!footer->panel()->syncNowButton()->isEnabled()); // offline
    saveShot(&workspace, QStringLiteral("footer-panel"));

    // The narrow layout: one column of cards, the two panels stacked.
    QTest::mouseClick(footer->panel()->closeButton(), Qt::LeftButton);
    QVERIFY(!footer->panel()->isVisible());
    // The smallest window the program allows.
    workspace.resize(1024, 1000);
    // A widget cannot be made smaller than its minimum size, so this fails if some part of the
    // workspace demands more than 1024 pixels in width.
    QTRY_COMPARE(workspace.size(), QSize(1024, 1000));
    // The cards and panels reflow to the width: nothing scrolls sideways.
    QTRY_VERIFY(!workspace.contentArea()->horizontalScrollBar()->isVisible());
    QVERIFY(screen->summaryCards().at(2)->geometry().top() >
            screen->summaryCards().at(0)->geometry().bottom());
    saveShot(&workspace, QStringLiteral("dashboard-narrow"));

    // Applies to the whole application, so the open workspace changes its colours without being
    // rebuilt.
    Theme::applyScheme(*qApp, Theme::Scheme::Dark);
    workspace.resize(1440, 900);
    auto* header = qobject_cast<Header*>(workspace.header());
    QVERIFY(header);
    // Back to the full logo on the wide window, beside the school's name rather than over it.
    QTRY_VERIFY(header->logoButton()->geometry().right() < header->schoolNameLabel()->geometry().left());
    // The panel was closed before the narrow picture; it is opened again so that the dark picture
    // includes it.
    QTest::mouseClick(footer->changesButton(), Qt::LeftButton);
    saveShot(&workspace, QStringLiteral("dashboard-offline-dark"));
    // The scheme belongs to the shared QApplication, so the light one from initTestCase() is put
    // back.
    Theme::applyScheme(*qApp, Theme::Scheme::Light);
}

// Supplies main() with a QApplication, without which neither the theme nor the screens could be
// created.
QTEST_MAIN(TestDashboard)
#include "test_dashboard.moc"
