/*
 * Exercises a tab store against a real settings file in a temporary folder: opening, closing and
 * activating tabs, the access rule, the stored JSON record and what a new store makes of it. A
 * test builds its own Fixture, drives the store through its public calls and then checks the
 * state, the order of the ids or the record. A program restart is imitated by destroying store and
 * settings and building both again over the same file. The profile is read through a callback, so
 * a test changes user by assigning a field. Table-driven tests take their rows from the matching
 * _data slot.
 */
#include "core/local_settings.h"
#include "core/navigation.h"
#include "core/workspace_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zentrova;
using Tab = WorkspaceStore::Tab;

namespace {

const QJsonObject kDirector{{"staffType", "director"}};
const QJsonObject kTeacher{{"staffType", "teacher"}};

// Keeps the order of openTabs, so one comparison checks both which tabs are open and where they
// stand; a duplicate would show up as a repeated id.
QStringList tabIds(const WorkspaceStore& store) {
    QStringList ids;
    for (const Tab& t : store.state().openTabs)
        ids.append(t.id);
    return ids;
}

// A store over a settings file that outlives it, and a profile the test can swap (sign-out, sign-in).
struct Fixture {
    // Members are destroyed in reverse order: the store goes first, then the settings it was built
    // over, and the folder holding the file last. Keep this declaration order.
    QTemporaryDir dir;
    QJsonObject profile = kDirector;
    std::unique_ptr<LocalSettings> settings;
    std::unique_ptr<WorkspaceStore> store;

    // The first start goes through restart() too, where both reset() calls do nothing because the
    // pointers are still null.
    Fixture() { restart(); }
    void restart() {
        // The store goes before the settings it was given by reference, and the old settings
        // object is gone before the same file is opened again.
        store.reset();
        settings.reset();
        settings = std::make_unique<LocalSettings>(dir.filePath(QStringLiteral("zentrova-settings.sqlite")));
        // The callback captures this and returns the profile as it is at the moment of the call,
        // so a Fixture must stay at one address for as long as its store lives.
        store = std::make_unique<WorkspaceStore>(*settings, [this] { return profile; });
    }
    // Reads the record through the settings rather than the store, to see what was really saved. A
    // missing key and text that is not a JSON object both give an empty object.
    QJsonObject storedRecord() const {
        const std::optional<QString> text = settings->get(QString::fromLatin1(WorkspaceStore::kStorageKey));
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }
};

} // namespace

class TestWorkspaceStore : public QObject {
    Q_OBJECT
private slots:
    // Sends QStandardPaths lookups to test locations, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void initialState();
    void titleOfFirstOpeningStays_data();
    void titleOfFirstOpeningStays();
    void defaultTitles();
    void paramsOnlyOnFirstOpening();
    void accessRuleRefusesClosedTabs();
    void closeTab_data();
    void closeTab();
    void setActiveTabNeedsAnOpenTab();
    void persistedRecordShape();
    void restartRestoresTabs();
    void restoredTabNotOpenToNextUserShowsDashboard();
    void damagedOrOddRecords_data();
    void damagedOrOddRecords();
};

void TestWorkspaceStore::initialState() {
    Fixture f;
    const auto& s = f.store->state();
    QCOMPARE(s.activeTabId, QStringLiteral("dashboard"));
    // Compares whole tabs: the only tab has its title, no params, and cannot be closed.
    QCOMPARE(s.openTabs, (QList<Tab>{Tab{"dashboard", "School Dashboard", std::nullopt, false}}));
    QVERIFY(s.isSidebarExpanded);
    QVERIFY(!s.isCommandPaletteOpen);
}

void TestWorkspaceStore::titleOfFirstOpeningStays_data() {
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<QString>("secondTitle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sidebar first") << "Students"
                                   << ""
                                   << "Students";
    // An empty title asks for the store's own default, here "Students Directory". That default
    // then counts as the first title, so the later "Students" does not replace it.
    QTest::newRow("header quick action first") << ""
                                               << "Students"
                                               << "Students Directory";
    QTest::newRow("palette after sidebar") << "Students"
                                           << "Students Directory"
                                           << "Students";
}

void TestWorkspaceStore::titleOfFirstOpeningStays() {
    QFETCH(QString, firstTitle);
    QFETCH(QString, secondTitle);
    QFETCH(QString, expected);
    Fixture f;
    f.store->openTab("students", {firstTitle, {}});
    // Moves the focus away, so that the second openTab has to bring the existing tab back to the
    // front for the active-tab check to pass.
    f.store->setActiveTab("dashboard");
    f.store->openTab("students", {secondTitle, {}});
    QCOMPARE(f.store->state().activeTabId, QStringLiteral("students"));
    QCOMPARE(f.store->tab("students")->title, expected);
    QCOMPARE(tabIds(*f.store), (QStringList{"dashboard", "students"}));
}

void TestWorkspaceStore::defaultTitles() {
    Fixture f;
    f.store->openTab("section");
    f.store->openTab("notifications");
    f.store->openTab("activity_log");
    QCOMPARE(f.store->tab("section")->title, QStringLiteral("Section"));
    QCOMPARE(f.store->tab("notifications")->title, QStringLiteral("Notifications"));
    // The plural shows that this title is not just the id with capitals and spaces, which would
    // give "Activity Log".
    QCOMPARE(f.store->tab("activity_log")->title, QStringLiteral("Activity Logs"));
    QVERIFY(f.store->tab("section")->closable);
}

void TestWorkspaceStore::paramsOnlyOnFirstOpening() {
    Fixture f;
    f.store->openTab("results", {"Results & Exams", {}});
    f.store->openTab("assessment", {{}, QJsonObject{{"subjectClassId", "sc-9"}}});
    f.store->setActiveTab("dashboard");

    // The tab is already open, so this call may only activate it: both the new title and the new
    // params have to be dropped.
    f.store->openTab("results", {"Score sheet", QJsonObject{{"subjectClassId", "sc-1"}}});
    // Fetched after the last openTab, so no later change to the tab list can affect the pointer
    // while it is in use.
    const Tab* results = f.store->tab("results");
    QCOMPARE(f.store->state().activeTabId, QStringLiteral("results"));
    QVERIFY(!results->params);
    QCOMPARE(results->title, QStringLiteral("Results & Exams"));
    QCOMPARE(f.store->tab("assessment")->params, std::optional(QJsonObject{{"subjectClassId", "sc-9"}}));
    // The dashboard, results and assessment; the second opening of results added nothing.
    QCOMPARE(f.store->state().openTabs.size(), 3);
}

void TestWorkspaceStore::accessRuleRefusesClosedTabs() {
    Fixture f;
    // Swapped without a restart: the store was built for the director, and the rule must follow
    // the profile current at the time of openTab.
    f.profile = kTeacher;
    QSignalSpy changed(f.store.get(), &WorkspaceStore::changed);
    f.store->openTab("staffs", {"Staff Directory", {}});
    f.store->openTab("schoolfees");
    // A refused opening must be silent, with no signal for a state that did not change.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(tabIds(*f.store), QStringList{"dashboard"});
    // Ids the sidebar does not list are open to everyone.
    f.store->openTab("assessment");
    QCOMPARE(f.store->state().activeTabId, QStringLiteral("assessment"));
}

void TestWorkspaceStore::closeTab_data() {
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("closed");
    QTest::addColumn<QString>("expectedActive");
    QTest::addColumn<QStringList>("expectedTabs");

    // The tabs that closeTab() sets up before each row acts, with the dashboard at index 0. When
    // the active tab closes, its left neighbour takes over: "classes" at index 2 gives way to
    // "students" at index 1.
    const QStringList five{"dashboard", "students", "classes", "subjects", "staffs"};
    QTest::newRow("active third of five")
        << "classes"
        << "classes"
        << "students" << QStringList{"dashboard", "students", "subjects", "staffs"};
    QTest::newRow("not the active one")
        << "subjects"
        << "students"
        << "subjects" << QStringList{"dashboard", "classes", "subjects", "staffs"};
    // With "staffs" at index 4 gone, index 3, "subjects", becomes active.
    QTest::newRow("active last") << "staffs"
                                 << "staffs"
                                 << "subjects" << QStringList{"dashboard", "students", "classes", "subjects"};
    QTest::newRow("active right after dashboard")
        << "students"
        << "students"
        << "dashboard" << QStringList{"dashboard", "classes", "subjects", "staffs"};
    QTest::newRow("dashboard stays") << "dashboard"
                                     << "dashboard"
                                     << "dashboard" << five;
    // Closing an id that is not open leaves both the list and the active tab alone.
    QTest::newRow("unknown id") << "classes"
                                << "inventory"
                                << "classes" << five;
}

void TestWorkspaceStore::closeTab() {
    QFETCH(QString, active);
    QFETCH(QString, closed);
    QFETCH(QString, expectedActive);
    QFETCH(QStringList, expectedTabs);
    Fixture f;
    // The opening order fixes the indexes that the rows rely on. The last tab opened would stay
    // active, hence the explicit setActiveTab after the loop.
    for (const char* id : {"students", "classes", "subjects", "staffs"})
        f.store->openTab(QString::fromLatin1(id));
    f.store->setActiveTab(active);
    f.store->closeTab(closed);
    QCOMPARE(tabIds(*f.store), expectedTabs);
    QCOMPARE(f.store->state().activeTabId, expectedActive);
}

void TestWorkspaceStore::setActiveTabNeedsAnOpenTab() {
    Fixture f;
    f.store->openTab("classes");
    f.store->setActiveTab("inventory");
    QCOMPARE(f.store->state().activeTabId, QStringLiteral("classes"));
}

void TestWorkspaceStore::persistedRecordShape() {
    Fixture f;
    f.store->openTab("results", {"Score sheet", QJsonObject{{"subjectClassId", "sc-1"}}});
    // The sidebar starts expanded, so one toggle must store false.
    f.store->toggleSidebar();
    f.store->setCommandPaletteOpen(true);

    const QJsonObject record = f.storedRecord();
    QCOMPARE(record.value("version"), QJsonValue(0));
    const QJsonObject state = record.value("state").toObject();
    // QJsonObject returns its keys sorted, so the order of writing does not matter. The exact list
    // also proves that the open command palette was left out of the record.
    QCOMPARE(state.keys(), (QStringList{"activeTabId", "isSidebarExpanded", "openTabs"}));
    QCOMPARE(state.value("activeTabId"), QJsonValue("results"));
    QCOMPARE(state.value("isSidebarExpanded"), QJsonValue(false));
    const QJsonArray tabs = state.value("openTabs").toArray();
    QCOMPARE(tabs.size(), 2);
    // Whole objects are compared, so a tab without params must have no "params" key at all, not a
    // null one.
    QCOMPARE(tabs[0].toObject(),
             (QJsonObject{{"id", "dashboard"}, {"title", "School Dashboard"}, {"closable", false}}));
    QCOMPARE(tabs[1].toObject(), (QJsonObject{{"id", "results"},
                                              {"title", "Score sheet"},
                                              {"closable", true},
                                              {"params", QJsonObject{{"subjectClassId", "sc-1"}}}}));
}

void TestWorkspaceStore::restartRestoresTabs() {
    Fixture f;
    f.store->openTab("students", {"Students", {}});
    f.store->openTab("results", {{}, QJsonObject{{"subjectClassId", "sc-1"}}});
    f.store->openTab("classes");
    // "classes" was opened last; choosing another tab proves that the active id itself is restored
    // and not just the last tab in the list.
    f.store->setActiveTab("results");
    f.store->setSidebarExpanded(false);
    f.store->setCommandPaletteOpen(true);
    // A copy, because restart() destroys the store that owns the list.
    const QList<Tab> before = f.store->state().openTabs;

    f.restart();
    const auto& s = f.store->state();
    QCOMPARE(s.openTabs, before);
    QCOMPARE(s.activeTabId, QStringLiteral("results"));
    QVERIFY(!s.isSidebarExpanded);
    QVERIFY(!s.isCommandPaletteOpen); // never persisted
}

void TestWorkspaceStore::restoredTabNotOpenToNextUserShowsDashboard() {
    Fixture f;
    f.store->openTab("staffs", {"Staff Directory", {}});
    // The director signs out (the store is left as it is) and a teacher signs in after a restart.
    f.profile = kTeacher;
    f.restart();
    // The stored active id is kept as it is; the fallback happens only when the content to show is
    // looked up through contentTabFor.
    QCOMPARE(f.store->state().activeTabId, QStringLiteral("staffs"));
    QCOMPARE(nav::contentTabFor(f.store->profile(), f.store->state().activeTabId),
             QStringLiteral("dashboard"));
    // The teacher can still close the left-over tab.
    f.store->closeTab("staffs");
    QCOMPARE(tabIds(*f.store), QStringList{"dashboard"});
}

void TestWorkspaceStore::damagedOrOddRecords_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("expanded");

    QTest::newRow("not JSON") << "{oops" << QStringList{"dashboard"} << "dashboard" << true;
    // The version differs from the 0 the store writes, so the whole state is ignored, including
    // its active tab.
    QTest::newRow("wrong version") << R"({"state":{"activeTabId":"students"},"version":3})"
                                   << QStringList{"dashboard"} << "dashboard" << true;
    QTest::newRow("only the sidebar stored") << R"({"state":{"isSidebarExpanded":false},"version":0})"
                                             << QStringList{"dashboard"} << "dashboard" << false;
    // Of four stored entries only the first survives: the second repeats its id, the third has a
    // blank one and the fourth has none. The dashboard is put in front, and the text "no" is not a
    // boolean, so the sidebar keeps its default of true.
    QTest::newRow("dashboard missing, duplicates, blank ids")
        << R"({"state":{"openTabs":[{"id":"classes","title":"Classes"},{"id":"classes"},{"id":""},{"title":"x"}],
              "activeTabId":"classes","isSidebarExpanded":"no"},"version":0})"
        << QStringList{"dashboard", "classes"} << "classes" << true;
    // Neither entry has a title, so this row also makes the store fill titles in. An active id
    // without an open tab falls back to the dashboard.
    QTest::newRow("active tab not open") << R"({"state":{"openTabs":[{"id":"dashboard"},{"id":"term"}],
                                            "activeTabId":"inventory"},"version":0})"
                                         << QStringList{"dashboard", "term"} << "dashboard" << true;
}

void TestWorkspaceStore::damagedOrOddRecords() {
    QFETCH(QString, stored);
    QFETCH(QStringList, tabs);
    QFETCH(QString, active);
    QFETCH(bool, expanded);
    Fixture f;
    // Written straight into the settings behind the running store; the record takes effect only
    // when restart() builds a new one.
    f.settings->set(QString::fromLatin1(WorkspaceStore::kStorageKey), stored);
    f.restart();
    QCOMPARE(tabIds(*f.store), tabs);
    QCOMPARE(f.store->state().activeTabId, active);
    QCOMPARE(f.store->state().isSidebarExpanded, expanded);
    // Whatever was stored, the dashboard cannot be closed and titles are never blank.
    for (const Tab& t : f.store->state().openTabs) {
        // No row stores a "closable" value, so the flag has to come from the id.
        QCOMPARE(t.closable, t.id != QLatin1String("dashboard"));
        QVERIFY(!t.title.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "test_workspace_store.moc"
