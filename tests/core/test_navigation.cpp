/*
 * Table-driven checks of the navigation rules: which sidebar and palette entries a staff profile
 * gets, which tabs it may open, and how a tab id becomes a title and a screen key. A slot ending
 * in _data fills a table, and Qt Test runs the slot of the same name once per row. Profiles are
 * built as JSON objects, and the returned entries are reduced to ids or titles before comparing,
 * so a row checks membership and order together. Lists that should hold everything are read from
 * the registry itself, while narrower ones are mostly spelled out.
 */
#include "core/navigation.h"

#include <QJsonArray>
#include <QTest>

using namespace zentrova;

namespace {

// Optional keys are left out instead of being written as empty or false, so a plain
// staff("teacher") also checks that a profile lacking them is accepted.
QJsonObject staff(const QString& staffType, const QStringList& permissions = {}, bool universal = false) {
    QJsonObject o{{QStringLiteral("staffType"), staffType}};
    if (!permissions.isEmpty())
        o.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(permissions));
    if (universal)
        o.insert(QStringLiteral("isUniversalDirector"), true);
    return o;
}

// Order and duplicates are kept, so a comparison also fails on a misplaced or repeated entry.
QStringList ids(const QList<NavEntry>& entries) {
    QStringList out;
    for (const NavEntry& e : entries)
        out.append(e.id);
    return out;
}

QStringList titles(const QList<PaletteEntry>& entries) {
    QStringList out;
    for (const PaletteEntry& e : entries)
        out.append(e.title);
    return out;
}

// Read at run time, so a new entry joins the expectations built on it. If the entry is restricted,
// the lists passed to without() must grow as well.
QStringList allNavIds() {
    return ids(nav::navigationEntries());
}

// Works on its own copy of the list. Ids that are not in it are ignored.
QStringList without(QStringList list, const QStringList& drop) {
    for (const QString& d : drop)
        list.removeAll(d);
    return list;
}

// Written in sidebar order, which the comparison depends on.
const QStringList kTeacherSidebar{"dashboard", "students",      "attendance", "timetable",
                                  "results",   "notifications", "complain",   "settings"};

} // namespace

// Qt Test finds the test functions through the meta-object, so they must stay private slots and a
// table slot must keep its partner's name plus _data.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void sidebarFilter_data();
    void sidebarFilter();
    void userRolesLowerCaseStaffTypeThenPermissions();
    void accessRule_data();
    void accessRule();
    void paletteFilter_data();
    void paletteFilter();
    void titleRules_data();
    void titleRules();
    void screenKeys_data();
    void screenKeys();
};

// Column names and types must match the QFETCH lines of the test. Bare literals in a row are
// stored as QString, which fits the QString columns.
void TestNavigation::sidebarFilter_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QStringList>("expected");

    // Dropped as a group for the delegated teacher below. A principal loses only the first of them
    // and so keeps fees, payments and expenses.
    const QStringList leadershipOnly{"branches", "schoolfees", "payments", "expenses"};
    QTest::newRow("teacher") << staff("teacher") << kTeacherSidebar;
    QTest::newRow("teacher in capitals") << staff("TEACHER") << kTeacherSidebar;
    QTest::newRow("director sees everything") << staff("director") << allNavIds();
    // The row after this one spells the permission "Admin-Officer", so it also checks that
    // permissions are matched without regard to case.
    QTest::newRow("principal: all but branches") << staff("principal") << without(allNavIds(), {"branches"});
    // The delegated permission brings in the administration entries, but not the leadership/finance ones.
    QTest::newRow("teacher with admin-officer permission")
        << staff("teacher", {"Admin-Officer"}) << without(allNavIds(), leadershipOnly);
    // Finance work opens the three money entries without any leadership role, but not "complain",
    // which the exam officer and non-academic staff do get.
    QTest::newRow("finance officer") << staff("finance-officer")
                                     << QStringList{"dashboard", "schoolfees",    "payments", "expenses",
                                                    "inventory", "notifications", "settings"};
    QTest::newRow("exam officer") << staff("exam-officer")
                                  << QStringList{"dashboard",     "students", "admission", "results",
                                                 "notifications", "complain", "settings"};
    QTest::newRow("non-academic") << staff("non-academic")
                                  << QStringList{"dashboard", "notifications", "complain", "settings"};
    // The flag outweighs the staff type: the same teacher without it gets only the short teacher
    // list.
    QTest::newRow("universal director whatever the staff type") << staff("teacher", {}, true) << allNavIds();
    // With no roles at all, the entries left are the ones that ask for none.
    QTest::newRow("no profile") << QJsonObject() << QStringList{"dashboard", "notifications", "settings"};
    // Here permissions is a string, not an array. Were it read as a role, administration entries
    // would appear; instead the result equals that of a profile without roles.
    QTest::newRow("malformed permissions are ignored")
        << QJsonObject{{"staffType", "librarian"}, {"permissions", "admin-officer"}}
        << QStringList{"dashboard", "notifications", "settings"};
}

void TestNavigation::sidebarFilter() {
    QFETCH(QJsonObject, profile);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(nav::sidebarEntries(profile)), expected);
}

void TestNavigation::userRolesLowerCaseStaffTypeThenPermissions() {
    // The staff type comes first, then the permissions in their own order, all lower-cased. The
    // number 7 is dropped without ending the list, so "x" after it still counts.
    const QJsonObject profile{{"staffType", "Head-Master"},
                              {"permissions", QJsonArray{"EXAM-OFFICER", 7, "x"}}};
    QCOMPARE(nav::userRoles(profile), (QStringList{"head-master", "exam-officer", "x"}));
}

// "open" is the access decision and "shown" the tab whose content appears; a closed tab falls back
// to the dashboard.
void TestNavigation::accessRule_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("tabId");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("shown");

    QTest::newRow("teacher, staff directory") << staff("teacher") << "staffs" << false << "dashboard";
    QTest::newRow("teacher, fees") << staff("teacher") << "schoolfees" << false << "dashboard";
    QTest::newRow("teacher, students") << staff("teacher") << "students" << true << "students";
    // The dashboard has to be open even without a profile, because refused tabs lead there.
    QTest::newRow("nobody, dashboard") << QJsonObject() << "dashboard" << true << "dashboard";
    // Ids without a sidebar entry are open to everyone.
    QTest::newRow("teacher, assessment") << staff("teacher") << "assessment" << true << "assessment";
    // An unknown id passes this check unchanged; only the screen lookup tested in screenKeys turns
    // it into the dashboard.
    QTest::newRow("teacher, unknown id") << staff("teacher") << "report-sheets" << true << "report-sheets";
    QTest::newRow("director, branches") << staff("director") << "branches" << true << "branches";
    QTest::newRow("principal, branches") << staff("principal") << "branches" << false << "dashboard";
}

// Both functions are asked about the same row, so the access decision and the fallback cannot
// drift apart.
void TestNavigation::accessRule() {
    QFETCH(QJsonObject, profile);
    QFETCH(QString, tabId);
    QFETCH(bool, open);
    QFETCH(QString, shown);
    QCOMPARE(nav::isTabOpenTo(profile, tabId), open);
    QCOMPARE(nav::contentTabFor(profile, tabId), shown);
}

// An empty query lists everything the profile may use; a non-empty one narrows that list.
void TestNavigation::paletteFilter_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("teacher: no staff, no fees") << staff("teacher") << QString()
                                                << QStringList{"School Dashboard",
                                                               "Students Directory",
                                                               "Class Timetables",
                                                               "Examination Results & Assessments",
                                                               "Campus Notifications & Circulars",
                                                               "School Profile & Settings",
                                                               "Sync All School Data Now",
                                                               "Quick Enroll New Student"};
    QTest::newRow("director, every entry") << staff("director") << QString() << titles(nav::paletteEntries());
    // The word may stand at the start, as in "School Dashboard", or inside, as in "Sync All School
    // Data Now". Matches keep the palette's order.
    QTest::newRow("query is case-blind")
        << staff("director") << "SCHOOL"
        << QStringList{"School Dashboard", "School Fees Management", "School Expenses Tracking",
                       "School Profile & Settings", "Sync All School Data Now"};
    // Sync is always listed; enrolling needs the students tab.
    QTest::newRow("non-academic") << staff("non-academic") << QString()
                                  << QStringList{"School Dashboard", "Campus Notifications & Circulars",
                                                 "School Profile & Settings", "Sync All School Data Now"};
    // The access filter also applies to searches, so a query cannot bring back an entry the
    // profile may not use.
    QTest::newRow("teacher cannot find staff") << staff("teacher") << "staff" << QStringList{};
    QTest::newRow("no match") << staff("director") << "zzz" << QStringList{};
}

void TestNavigation::paletteFilter() {
    QFETCH(QJsonObject, profile);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(titles(nav::paletteMatches(profile, query)), expected);
}

void TestNavigation::titleRules_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");

    QTest::newRow("registry") << "students"
                              << "Students Directory";
    // The plural "Logs" cannot be derived from the id, so this title has to be looked up.
    QTest::newRow("registry with underscore") << "activity_log"
                                              << "Activity Logs";
    // Without a listed title, the id itself is used with its first letter capitalised.
    QTest::newRow("no registry title") << "section"
                                       << "Section";
    QTest::newRow("notifications") << "notifications"
                                   << "Notifications";
    // The first letter is raised and the first hyphen becomes a space; the second hyphen stays.
    QTest::newRow("first hyphen only") << "report-sheet-print"
                                       << "Report Sheet-print";
    // Capitalising must cope with an id that has no first letter.
    QTest::newRow("empty") << ""
                           << "";
}

void TestNavigation::titleRules() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    QCOMPARE(nav::defaultTabTitle(id), title);
}

// Tabs with the same key share one screen. The parameters matter too, since they can turn a
// results tab into a score sheet.
void TestNavigation::screenKeys_data() {
    QTest::addColumn<QString>("tabId");
    QTest::addColumn<QJsonObject>("params");
    QTest::addColumn<QString>("key");

    QTest::newRow("fees and payments share") << "payments" << QJsonObject() << "schoolfees";
    QTest::newRow("assessment shares results") << "assessment" << QJsonObject() << "results";
    QTest::newRow("score sheet") << "results" << QJsonObject{{"subjectClassId", "sc-1"}}
                                 << nav::kScoreSheetScreen;
    // An empty subjectClassId counts as missing, so the shared results key is used.
    QTest::newRow("empty subject class is no score sheet")
        << "assessment" << QJsonObject{{"subjectClassId", ""}} << "results";
    QTest::newRow("sections share sessions") << "section" << QJsonObject() << "session";
    QTest::newRow("own screen") << "notifications" << QJsonObject() << "notifications";
    QTest::newRow("unknown id shows the dashboard") << "report-sheets" << QJsonObject() << "dashboard";
}

void TestNavigation::screenKeys() {
    QFETCH(QString, tabId);
    QFETCH(QJsonObject, params);
    QFETCH(QString, key);
    QCOMPARE(nav::screenKeyForTab(tabId, params), key);
}

// Runs with a core application and no display. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNavigation)
#include "test_navigation.moc"
