#include "core/local_settings.h"
#include "core/navigation.h"
#include "core/workspace_store.h"
#include "shell/theme.h"
#include "shell/widgets/empty_state.h"
#include "shell/workspace/command_palette.h"
#include "shell/workspace/screen_actions.h"
#include "shell/workspace/screen_placeholder.h"
#include "shell/workspace/sidebar.h"
#include "shell/workspace/sidebar_button.h"
#include "shell/workspace/tab_bar.h"
#include "shell/workspace/tab_content.h"
#include "shell/workspace/workspace.h"
#include "support/golden.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace zentrova;

namespace {

// The two roles the tests switch between. The director gets every navigation entry, the teacher a
// subset of eight, as sidebarFollowsRole() checks.
const QJsonObject kDirector{{"staffType", "director"}};
const QJsonObject kTeacher{{"staffType", "teacher"}};

// A screen that offers action-strip actions and records what it was asked to do.
class ActionScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    // Takes no parent. Tests watch the screen through a QPointer, because the workspace takes it
    // over and destroys it when another screen replaces it.
    explicit ActionScreen(QStringList offered)
        : m_offered(std::move(offered)) {}
    // Decides which strip buttons are enabled: a screen offering only add-student leaves Import
    // Excel greyed out.
    QStringList availableScreenActions() const override { return m_offered; }
    void runScreenAction(const QString& name) override { ran.append(name); }
    // Reached when a screen already on display is asked to serve another tab. The tab it was first
    // built for comes through the factory's ScreenContext instead.
    void showTab(const QString& tabId, const QJsonObject&) override { shownTabs.append(tabId); }
    QStringList ran;
    QStringList shownTabs;

private:
    QStringList m_offered;
};

// Member order matters: the store is built from settings, and workspace comes last so that it is
// destroyed first, while the store and counters its hooks use still exist. The lambdas capture
// this, so a Fixture must not be copied or moved.
struct Fixture {
    QJsonObject profile = kDirector;
    LocalSettings settings{QString()};
    // The store reads the profile through this callback, so assigning to profile does nothing by
    // itself until the store asks again.
    WorkspaceStore store{settings, [this] {
                             return profile;
                         }};
    // Count the calls to the two workspace hooks, so that a test can tell which kind of sync a
    // button or command asked for.
    int syncDowns = 0;
    int syncAlls = 0;
    std::unique_ptr<Workspace> workspace;

    // Kept apart from construction so that a test can first choose a profile, open tabs or
    // register screens. The registry is moved into the workspace, which leaves the caller's copy
    // spent. With no registry given, tabs show placeholders.
    void build(ScreenRegistry registry = {}) {
        workspace = std::make_unique<Workspace>(store, std::move(registry),
                                                Workspace::Hooks{[this] { ++syncDowns; },
                                                                 [this] {
                                                                     ++syncAlls;
                                                                 }});
        workspace->resize(1280, 800);
    }
    // Key events and isVisible() need a window that is shown and active. The wait gives up after a
    // timeout and returns false, so callers wrap it in QVERIFY.
    bool showActive() {
        workspace->show();
        workspace->activateWindow();
        return QTest::qWaitForWindowActive(workspace.get());
    }
    // The profile must change first, because refreshAccess() makes the store work out access from
    // what the callback returns at that moment.
    void signInAs(const QJsonObject& p) {
        profile = p;
        store.refreshAccess();
    }
    // Keeps the buttons' order, so comparing with a list checks the sequence as well as the
    // labels.
    QStringList sidebarLabels() const {
        QStringList labels;
        for (SidebarButton* b : workspace->sidebar()->entryButtons())
            labels.append(b->text());
        return labels;
    }
    QStringList stripTexts() const {
        QStringList texts;
        for (QPushButton* b : workspace->tabBar()->actionButtons())
            texts.append(b->text());
        return texts;
    }
    // Returns null when no button has exactly this text. Callers use the result straight away, so
    // ask only for a label the current tab and role put in the strip.
    QPushButton* stripButton(const QString& text) const {
        for (QPushButton* b : workspace->tabBar()->actionButtons()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // Matches on the tabId property, since the text may be shortened or have its ampersands
    // doubled. Look the button up again after tabs change rather than keeping the pointer, because
    // the row is rebuilt.
    QPushButton* caption(const QString& tabId) const {
        for (QPushButton* b : workspace->tabBar()->tabButtons()) {
            if (b->property("tabId").toString() == tabId)
                return b;
        }
        return nullptr;
    }
    CommandPalette* palette() const { return workspace->commandPalette(); }
    // Gives an empty string when the current screen is not a placeholder, so comparing with a
    // title also proves which kind of screen is showing.
    QString placeholderTitle() const {
        auto* p = qobject_cast<ScreenPlaceholder*>(workspace->tabContent()->currentScreen());
        return p ? p->screenTitle() : QString();
    }
};

void saveShot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/workspace");
    QDir().mkpath(dir);
    ZENTROVA_VERIFY_GOLDEN(w, dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// Qt Test runs the private slots in the order declared, apart from initTestCase(), which runs once
// beforehand, and the _data slot, which supplies rows to the test of the same name. Each test
// makes its own Fixture, but the theme belongs to the application and is shared.
class TestWorkspaceWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::applyScheme(*qApp, Theme::Scheme::Light); }
    void sidebarFollowsRole();
    void sidebarOpensAndHighlights();
    void sidebarCollapses();
    void paletteShortcutAndEscape();
    void paletteEnterRunsSelection_data();
    void paletteEnterRunsSelection();
    void paletteSyncAndNoMatch();
    void paletteClosesOnBackdropPress();
    void tabBarCaptionsAndClose();
    void actionStripByTab();
    void screenActionsReachTheScreen();
    void sharedScreensKeepOneInstance();
    void everyRegistryTabOpens();
    void tabNotOpenToUserShowsDashboard();
    void tabOrderFollowsReading();
    void ctrlWClosesActiveTab();
    void tabStripOverflow();
    void closingKeepsTheRowStill();
    void paletteRepaintsItsOldShadow();
    void sidebarRevealsActiveEntry();
    void screenshots();
};

namespace {

// A header or footer stand-in: a strip with two buttons.
QWidget* bandWith(const QString& a, const QString& b) {
    auto* band = new QWidget;
    auto* row = new QHBoxLayout(band);
    for (const QString& text : {a, b}) {
        auto* button = new QPushButton(text, band);
        // The default focus policy of a button comes from the platform style, so it is set here to
        // make both buttons Tab stops everywhere.
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button);
    }
    return band;
}

// Which part of the workspace a focused widget belongs to, top to bottom.
int partOf(Workspace* w, QWidget* focused) {
    // The list is in the expected reading order and the index is the result: 0 for the header up
    // to 5 for the footer. The tab row's parent is used so that widgets beside the row count as
    // part of it. A widget outside all six gives -1, which breaks the ascending order the caller
    // checks.
    const QList<QWidget*> parts{w->header(),
                                w->sidebar(),
                                w->tabBar()->tabRow()->parentWidget(),
                                w->tabBar()->actionStrip(),
                                w->findChild<QScrollArea*>("zentrovaContentArea"),
                                w->footer()};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == focused || parts[i]->isAncestorOf(focused))
            return int(i);
    }
    return -1;
}

} // namespace

void TestWorkspaceWidgets::tabOrderFollowsReading() {
    Fixture f;
    ScreenRegistry registry;
    // A screen with two focusable widgets gives the content area, part 4, stops of its own.
    registry.add("classes", [](const ScreenContext& c) {
        auto* screen = new QWidget(c.parent);
        auto* row = new QHBoxLayout(screen);
        row->addWidget(new QLineEdit(screen));
        row->addWidget(new QPushButton(QStringLiteral("Save"), screen));
        return screen;
    });
    f.build(std::move(registry));
    f.workspace->setHeader(bandWith("Logo", "Account"));
    f.workspace->setFooter(bandWith("Changes", "Version"));
    QVERIFY(f.showActive());
    // Tabs, strip and screen are rebuilt after the header and footer exist: the case that went wrong.
    f.store.openTab("students");
    f.store.openTab("classes");
    QTRY_VERIFY(f.workspace->tabContent()->findChild<QLineEdit*>());

    for (const bool forward : {true, false}) {
        // The walk starts at the Logo button, the first stop of the first part, so a full forward
        // round should give ascending part numbers.
        QWidget* first = f.workspace->header()->findChildren<QPushButton*>().first();
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QList<int> parts{partOf(f.workspace.get(), first)};
        // The limit of 200 ends the walk if focus gets trapped in a loop that misses the first
        // button. The comparison after the loop then fails instead of the test hanging.
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
            if (QApplication::focusWidget() == first)
                break;
            parts.append(partOf(f.workspace.get(), QApplication::focusWidget()));
        }
        QCOMPARE(QApplication::focusWidget(), first); // every stop visited, then round again
        if (!forward) {                               // backwards from the header: footer first, header last
            // Going backwards the list reads like 0 5 5 4 3 2 1 0, starting from Logo. Moving the
            // leading 0 to the end gives 5 5 4 3 2 1 0 0, and reversing that gives 0 0 1 2 3 4 5
            // 5, so one ascending check serves both directions.
            std::rotate(parts.begin(), parts.begin() + 1, parts.end());
            std::reverse(parts.begin(), parts.end());
        }
        QVERIFY2(std::is_sorted(parts.begin(), parts.end()), qPrintable(QString::number(forward)));
        // Ascending order alone would also hold if a whole part were skipped, so each of the six
        // must have been visited.
        for (int part = 0; part < 6; ++part)
            QVERIFY2(parts.contains(part), qPrintable(QString::number(part)));
    }
}

void TestWorkspaceWidgets::ctrlWClosesActiveTab() {
    Fixture f;
    f.build();
    QVERIFY(f.showActive());
    f.store.openTab("students");
    f.store.openTab("classes");
    f.caption("classes")->setFocus();
    // Each press goes to whichever widget has focus at that moment, because the caption that had
    // it disappears with its tab. Focus must therefore land on something that still handles the
    // shortcut.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!f.store.tab("classes"));
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("students"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); // the dashboard stays
    QCOMPARE(f.store.state().openTabs.size(), 1);
}

void TestWorkspaceWidgets::tabStripOverflow() {
    Fixture f;
    f.build();
    // Narrower than the fixture's default, so that eleven tabs plus the dashboard cannot fit in
    // the row.
    f.workspace->resize(1024, 640);
    QVERIFY(f.showActive());
    TabBar* bar = f.workspace->tabBar();
    QVERIFY(!bar->scrollLeftButton()->isVisible()); // one tab: no arrows
    const QStringList ids{"students",  "staffs",  "classes",  "subjects", "schoolfees", "payments",
                          "timetable", "results", "expenses", "branches", "calendar"};
    for (const QString& id : ids)
        f.store.openTab(id);
    QScrollBar* scroll = bar->tabRow()->horizontalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    QTRY_VERIFY(bar->scrollLeftButton()->isVisible() && bar->scrollRightButton()->isVisible());

    // The newest, active tab is in view; so is the first once it is chosen from the menu.
    const auto inView = [bar](const QString& id) {
        for (QPushButton* b : bar->tabButtons()) {
            if (b->property("tabId") == id) {
                const QRect r(b->mapTo(bar->tabRow()->viewport(), QPoint(0, 0)), b->size());
                return bar->tabRow()->viewport()->rect().contains(r);
            }
        }
        return false;
    };
    QTRY_VERIFY(inView("calendar"));
    // The newest tab is the last one, so showing it puts the row at its right end, where the right
    // arrow has nothing left to do.
    QVERIFY(!bar->scrollRightButton()->isEnabled());
    // Emitting the signal by hand lets the menu prepare its entries without popping up. The 11
    // opened tabs and the dashboard make 12 actions.
    emit bar->allTabsMenu()->aboutToShow();
    QCOMPARE(bar->allTabsMenu()->actions().size(), ids.size() + 1);
    QAction* dashboard = bar->allTabsMenu()->actions().first();
    QCOMPARE(dashboard->text(), QStringLiteral("School Dashboard"));
    dashboard->trigger();
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("dashboard"));
    QTRY_VERIFY(inView("dashboard"));
    QVERIFY(!bar->scrollLeftButton()->isEnabled());
    QTest::mouseClick(bar->scrollRightButton(), Qt::LeftButton);
    QVERIFY(scroll->value() > 0);
    // A tab in the middle of the row checks revealing where neither end of the scroll range would
    // do.
    f.store.setActiveTab("timetable");
    QTRY_VERIFY(inView("timetable"));
}

void TestWorkspaceWidgets::closingKeepsTheRowStill() {
    Fixture f;
    f.build();
    f.workspace->resize(1024, 640);
    QVERIFY(f.showActive());
    TabBar* bar = f.workspace->tabBar();
    for (const char* id : {"students", "staffs", "classes", "subjects", "schoolfees", "payments", "timetable",
                           "results", "expenses", "branches", "calendar"})
        f.store.openTab(id);
    // The active tab lies to the left of the ones closed below, so it stays active throughout and
    // no change of active tab can cause a scroll.
    f.store.setActiveTab("classes");
    QScrollBar* scroll = bar->tabRow()->horizontalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    // Delivers pending layout requests now, so that caption positions and the scroll range are
    // final before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Scrolled away from the active tab, as a user does with the arrows.
    QPushButton* active = f.caption("classes");
    // Clicks until the right edge of the active caption reaches or passes the left edge of the
    // viewport, which leaves none of it in view. The loop relies on each click moving the row.
    while (active->mapTo(bar->tabRow()->viewport(), QPoint(active->width(), 0)).x() > 0)
        QTest::mouseClick(bar->scrollRightButton(), Qt::LeftButton);
    const int before = scroll->value();
    // The position must be strictly inside the range. At the maximum, closing a tab would shorten
    // the range and force the scroll bar back, whatever the tab bar did.
    QVERIFY(before > 0 && before < scroll->maximum());

    // Close three tabs in a row at one spot: each time the next tab slides into the closed one's place
    // (tabs differ in width, so its × ends near the pointer) and nothing scrolls.
    const auto leftOf = [bar](const QString& id) {
        QPushButton* caption = nullptr;
        for (QPushButton* b : bar->tabButtons()) {
            if (b->property("tabId") == id)
                caption = b;
        }
        return caption ? caption->parentWidget()->mapTo(bar, QPoint(0, 0)).x() : -1;
    };
    const int spot = leftOf("subjects");
    QString closing = "subjects";
    // First subjects closes and schoolfees must land on spot, then schoolfees closes and payments
    // must land there, then payments closes and timetable follows.
    for (const char* next : {"schoolfees", "payments", "timetable"}) {
        QPushButton* close = bar->closeButton(closing);
        QTest::mouseMove(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!f.store.tab(closing));
        QTRY_COMPARE(leftOf(next), spot);
        QCOMPARE(scroll->value(), before);
        closing = next;
    }
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("classes"));
}

void TestWorkspaceWidgets::paletteRepaintsItsOldShadow() {
    Fixture f;
    f.build();
    QVERIFY(f.showActive());
    f.store.setCommandPaletteOpen(true);
    CommandPalette* palette = f.palette();
    QTRY_VERIFY(palette->isVisible());
    // Measured with an empty query, while the list is at its longest, so that the later search is
    // sure to shrink the panel.
    const QRect tall = palette->panelGeometry();

    // Record what the palette repaints when its list shrinks.
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    palette->installEventFilter(&spy);
    QTest::keyClicks(palette->searchField(), "zzz-no-such-page");
    QVERIFY(palette->panelGeometry().height() < tall.height());
    // Clipped to the palette, because it cannot paint outside itself and any part beyond the edge
    // would never count as covered.
    const QRect oldShadow = CommandPalette::shadowRect(tall).intersected(palette->rect());
    // What remains after the subtraction is shadow area not yet repainted, so an empty region
    // means no trace of the taller panel can be left on screen.
    QTRY_VERIFY((QRegion(oldShadow) - spy.painted).isEmpty());
}

void TestWorkspaceWidgets::sidebarRevealsActiveEntry() {
    Fixture f;
    f.build();
    f.workspace->resize(1024, 480); // too short for every entry
    QVERIFY(f.showActive());
    auto* scroll = f.workspace->sidebar()->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    const auto visible = [&](const QString& id) {
        for (SidebarButton* b : f.workspace->sidebar()->entryButtons()) {
            if (b->property("navEntry") == id) {
                const QRect r(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
                return scroll->viewport()->rect().contains(r);
            }
        }
        return false;
    };
    // Settings must start out of view, or finding it visible afterwards would prove nothing. Going
    // back to the dashboard then checks scrolling in the other direction.
    QVERIFY(!visible("settings"));
    f.store.openTab("settings");
    QTRY_VERIFY(visible("settings"));
    f.store.setActiveTab("dashboard");
    QTRY_VERIFY(visible("dashboard"));
}

void TestWorkspaceWidgets::sidebarFollowsRole() {
    Fixture f;
    f.profile = kTeacher;
    f.build();
    QCOMPARE(f.sidebarLabels(),
             (QStringList{"Dashboard", "Students", "Attendance", "Timetable", "Results & Exams",
                          "Notifications", "Complaints Desk", "Settings"}));
    // Permissions add to what the staff type gives: this teacher gains the staff directory but
    // still has no access to fees.
    f.signInAs(QJsonObject{{"staffType", "teacher"}, {"permissions", QJsonArray{"admin-officer"}}});
    QVERIFY(f.sidebarLabels().contains("Staff Directory"));
    QVERIFY(!f.sidebarLabels().contains("School Fees"));
    f.signInAs(kDirector);
    QCOMPARE(f.sidebarLabels().size(), nav::navigationEntries().size());
}

void TestWorkspaceWidgets::sidebarOpensAndHighlights() {
    Fixture f;
    f.build();
    SidebarButton* students = nullptr;
    for (SidebarButton* b : f.workspace->sidebar()->entryButtons()) {
        if (b->property("navEntry") == "students")
            students = b;
    }
    QVERIFY(students);
    QVERIFY(!students->isActive());
    // The window is not shown in this test; Qt Test delivers the click straight to the button. The
    // highlight is read straight afterwards, so it must follow the store at once.
    QTest::mouseClick(students, Qt::LeftButton);
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("students"));
    QCOMPARE(f.store.tab("students")->title, QStringLiteral("Students"));
    QVERIFY(students->isActive());
    QVERIFY(!f.workspace->sidebar()->entryButtons().first()->isActive());
}

void TestWorkspaceWidgets::sidebarCollapses() {
    Fixture f;
    f.build();
    Sidebar* sidebar = f.workspace->sidebar();
    QCOMPARE(sidebar->width(), 240);
    QCOMPARE(sidebar->toggleButton()->text(), QStringLiteral("Collapse Sidebar"));
    QVERIFY(sidebar->entryButtons().first()->toolTip().isEmpty());

    // Widths are compared directly after each click, so the new width must be in place when the
    // click returns. Tooltips appear only in the narrow state, where they stand in for the entry
    // labels.
    QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
    QVERIFY(!f.store.state().isSidebarExpanded);
    QCOMPARE(sidebar->width(), 72);
    QCOMPARE(sidebar->toggleButton()->text(), QStringLiteral("Expand Sidebar"));
    QCOMPARE(sidebar->entryButtons().first()->toolTip(), QStringLiteral("Dashboard"));

    QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
    QCOMPARE(sidebar->width(), 240);
}

void TestWorkspaceWidgets::paletteShortcutAndEscape() {
    Fixture f;
    f.build();
    QVERIFY(f.showActive());
    QWidget* focus = f.caption("dashboard");
    focus->setFocus();

    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(f.store.state().isCommandPaletteOpen);
    QVERIFY(f.palette()->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.palette()->searchField());
    QCOMPARE(f.palette()->searchField()->placeholderText(),
             QStringLiteral("Type a command or search page..."));

    // Ctrl+K in the field must toggle the palette, not delete to the end of the line.
    QTest::keyClicks(f.palette()->searchField(), "pay");
    // With the cursor before the text, a field that handled the key itself would delete "pay", and
    // the later check that the query survived would fail.
    QTest::keyClick(f.palette()->searchField(), Qt::Key_Home);
    QTest::keyClick(f.palette()->searchField(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!f.store.state().isCommandPaletteOpen);
    QVERIFY(!f.palette()->isVisible());

    // Upper-case K (Shift held) opens it too; the query survived.
    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(f.palette()->isVisible());
    QCOMPARE(f.palette()->searchField()->text(), QStringLiteral("pay"));

    // Tab stays inside the palette.
    QTest::keyClick(f.palette()->searchField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.palette()->closeButton());
    QTest::keyClick(f.palette()->closeButton(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.palette()->searchField());

    QTest::keyClick(f.palette()->searchField(), Qt::Key_Escape);
    QVERIFY(!f.store.state().isCommandPaletteOpen);
    QVERIFY(!f.palette()->isVisible());

    // Alt+Ctrl+K is some other binding.
    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!f.store.state().isCommandPaletteOpen);
}

// The downs column is the number of Down presses before Enter, and the last two columns are the
// tab expected to open and its title. Names and types must match the QFETCH lines below.
void TestWorkspaceWidgets::paletteEnterRunsSelection_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("tabId");
    QTest::addColumn<QString>("title");
    QTest::newRow("first match") << "pay" << 0 << "payments"
                                 << "Payments";
    QTest::newRow("arrow to the second") << "school" << 1 << "schoolfees"
                                         << "School Fees";
    // More presses than needed: the selection must stay on the last match, not wrap round to the
    // first.
    QTest::newRow("arrows stop at the last") << "staff" << 3 << "staffs"
                                             << "Staff Directory";
    // The title depends on the command that opened the tab: this one gives Students Directory,
    // while the sidebar entry opens the same tab as Students.
    QTest::newRow("enrol action") << "enroll" << 0 << "students"
                                  << "Students Directory";
}

void TestWorkspaceWidgets::paletteEnterRunsSelection() {
    QFETCH(QString, query);
    QFETCH(int, downs);
    QFETCH(QString, tabId);
    QFETCH(QString, title);
    Fixture f;
    f.build();
    QVERIFY(f.showActive());
    f.store.setCommandPaletteOpen(true);
    QLineEdit* search = f.palette()->searchField();
    QTest::keyClicks(search, query);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(f.store.state().activeTabId, tabId);
    QCOMPARE(f.store.tab(tabId)->title, title);
    QVERIFY(!f.store.state().isCommandPaletteOpen);
}

void TestWorkspaceWidgets::paletteSyncAndNoMatch() {
    Fixture f;
    f.profile = kTeacher;
    f.build();
    QVERIFY(f.showActive());
    f.store.setCommandPaletteOpen(true);
    QLineEdit* search = f.palette()->searchField();

    // The same query finds Staff Directory for a director, so the empty result comes from the
    // teacher's access and not from the search text.
    QTest::keyClicks(search, "staff");
    QVERIFY(f.palette()->rows().isEmpty());
    QVERIFY(f.palette()->emptyLabel()->isVisible());
    QCOMPARE(f.palette()->emptyLabel()->text(), QStringLiteral("No matching pages or commands found."));
    // With nothing selected, Enter must neither run a command nor close the palette.
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(f.store.state().isCommandPaletteOpen);

    search->clear();
    QVERIFY(!f.palette()->emptyLabel()->isVisible());
    QTest::keyClicks(search, "sync");
    QCOMPARE(f.palette()->rows().size(), 1);
    QStringList texts;
    for (QLabel* l : f.palette()->rows().first()->findChildren<QLabel*>())
        texts.append(l->text());
    // The pattern matches any text of at least one character, which drops labels without text
    // before the comparison.
    QCOMPARE(texts.filter(QRegularExpression(".")),
             (QStringList{"Sync All School Data Now", "Action", "Jump ↵"}));
    QTest::mouseClick(f.palette()->rows().first(), Qt::LeftButton);
    QCOMPARE(f.syncAlls, 1);
    QVERIFY(!f.store.state().isCommandPaletteOpen);
    // Still only the dashboard: a sync command calls its hook without opening a tab.
    QCOMPARE(f.store.state().openTabs.size(), 1);
}

void TestWorkspaceWidgets::paletteClosesOnBackdropPress() {
    Fixture f;
    f.build();
    QVERIFY(f.showActive());
    f.store.setCommandPaletteOpen(true);
    CommandPalette* palette = f.palette();
    const QRect panel = palette->panelGeometry();
    QVERIFY(panel.isValid());
    QVERIFY(palette->rect().contains(panel));

    // Subtracting (-8, 8) moves 8 pixels right and 8 up, so a corner at (300, 500) gives (308,
    // 492), just inside the panel. The click is sent to the palette itself, which has to tell
    // panel from backdrop by position.
    QTest::mouseClick(palette, Qt::LeftButton, {}, panel.bottomLeft() - QPoint(-8, 8)); // the footer
    QVERIFY(f.store.state().isCommandPaletteOpen);
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(10, palette->height() - 10));
    QVERIFY(!f.store.state().isCommandPaletteOpen);
}

void TestWorkspaceWidgets::tabBarCaptionsAndClose() {
    Fixture f;
    f.build();
    const QString longTitle =
        QStringLiteral("Examination Results & Continuous Assessments for the Whole Session");
    // One tab gets an explicit title and the next none, which covers both a caller's title and the
    // default one.
    f.store.openTab("results", {longTitle, {}});
    f.store.openTab("classes");
    TabBar* bar = f.workspace->tabBar();

    // The dashboard cannot be closed, so it has no close button and the lookup gives null.
    QVERIFY(!bar->closeButton("dashboard"));
    QPushButton* results = f.caption("results");
    // Turns the doubled ampersand back into a single one, so that the width is measured on what
    // the user sees. Character 0x2026 is the ellipsis that marks a shortened caption.
    const QString shown = results->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(results->fontMetrics().horizontalAdvance(shown) <= TabBar::kMaxCaptionWidth);
    QCOMPARE(results->toolTip(), longTitle);
    // Shown as "Classes & Streams": a lone "&" would underline the next letter instead.
    QCOMPARE(f.caption("classes")->text(), QStringLiteral("Classes && Streams"));
    QCOMPARE(f.caption("classes")->accessibleName(), QStringLiteral("Classes & Streams"));
    QVERIFY(f.caption("classes")->property("active").toBool());

    // The × of an inactive tab closes it without activating it.
    QTest::mouseClick(bar->closeButton("results"), Qt::LeftButton);
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("classes"));
    QVERIFY(!f.store.tab("results"));
    QCOMPARE(bar->tabButtons().size(), 2);

    QTest::mouseClick(f.caption("dashboard"), Qt::LeftButton);
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("dashboard"));
}

void TestWorkspaceWidgets::actionStripByTab() {
    Fixture f;
    f.profile = kTeacher;
    f.build();
    QCOMPARE(f.stripTexts(), (QStringList{"Refresh Overview", "Enroll Student"}));
    QVERIFY(f.workspace->tabBar()->findChild<QLabel*>()->text() == QStringLiteral("Actions:"));
    QTest::mouseClick(f.stripButton("Refresh Overview"), Qt::LeftButton);
    QCOMPARE(f.syncDowns, 1);

    f.signInAs(kDirector);
    QCOMPARE(f.stripTexts(),
             (QStringList{"Refresh Overview", "Enroll Student", "Collect Fees", "Manage Classes"}));
    QTest::mouseClick(f.stripButton("Collect Fees"), Qt::LeftButton);
    QCOMPARE(f.store.state().activeTabId, QStringLiteral("schoolfees"));
    // The strip action passes its own title, which differs from the School Fees title used by the
    // palette.
    QCOMPARE(f.store.tab("schoolfees")->title, QStringLiteral("School Fees Billing"));
    QCOMPARE(f.stripTexts(), (QStringList{"Record Fee Payment", "Print Transactions"}));

    f.store.openTab("classes");
    QCOMPARE(f.stripTexts(), QStringList{"Refresh Page"});
    QTest::mouseClick(f.stripButton("Refresh Page"), Qt::LeftButton);
    // Refresh Page calls the same hook as Refresh Overview did earlier, which brings the count
    // from 1 to 2.
    QCOMPARE(f.syncDowns, 2);
}

void TestWorkspaceWidgets::screenActionsReachTheScreen() {
    Fixture f;
    // Turns null when the workspace deletes the screen and is set again each time the factory
    // runs, so it refers to the newest instance.
    QPointer<ActionScreen> screen;
    ScreenRegistry registry;
    registry.add("students", [&screen](const ScreenContext&) {
        screen = new ActionScreen({screen_action::kAddStudent});
        return screen.data();
    });
    f.build(std::move(registry));

    // The fees screen is not built yet: its buttons do nothing and say why.
    f.store.openTab("payments");
    QCOMPARE(f.placeholderTitle(), QStringLiteral("Payment Transactions"));
    QPushButton* record = f.stripButton("Record Fee Payment");
    QVERIFY(!record->isEnabled());
    QVERIFY(record->toolTip().contains("Payment Transactions"));

    f.store.openTab("students");
    QVERIFY(screen);
    QCOMPARE(f.stripTexts(), (QStringList{"Add Single Student", "Import Excel", "Export CSV"}));
    QVERIFY(f.stripButton("Add Single Student")->isEnabled());
    // The strip lists all of the tab's actions, but only the one the screen offers can be clicked.
    QVERIFY(!f.stripButton("Import Excel")->isEnabled());
    QTest::mouseClick(f.stripButton("Add Single Student"), Qt::LeftButton);
    QCOMPARE(screen->ran, QStringList{"add-student"});

    // Asked from elsewhere (the header's "+ Student"): the tab opens and its new screen runs the action.
    f.store.openTab("classes");
    f.store.openTabAndRun("students", screen_action::kAddStudent);
    QVERIFY(screen);
    // Opening classes replaced the first screen, so this is a new one with an empty record. A
    // single entry shows that the action ran once, on the new screen; the old one would now hold
    // two.
    QCOMPARE(screen->ran, QStringList{"add-student"});
}

void TestWorkspaceWidgets::sharedScreensKeepOneInstance() {
    Fixture f;
    int built = 0;
    QPointer<ActionScreen> fees;
    ScreenRegistry registry;
    registry.add("payments", [&](const ScreenContext& context) {
        ++built;
        fees = new ActionScreen({});
        // Records the tab the screen was built for; showTab() adds the later ones, so the list
        // shows the full order.
        fees->shownTabs.append(context.tabId);
        return fees.data();
    });
    f.build(std::move(registry));

    f.store.openTab("schoolfees");
    f.store.openTab("payments");
    // Both tabs use the screen registered under payments, so switching between them reuses the
    // instance and calls showTab() instead of the factory.
    QCOMPARE(built, 1);
    QCOMPARE(f.workspace->tabContent()->currentScreen(), fees.data());
    QCOMPARE(fees->shownTabs, (QStringList{"schoolfees", "payments"}));

    // Another screen replaces it; only the active tab's screen survives.
    f.store.openTab("students");
    // Waits because the old screen may be deleted later, through the event loop. Going back to
    // fees must then build a second one.
    QTRY_VERIFY(!fees);
    f.store.setActiveTab("schoolfees");
    QCOMPARE(built, 2);
}

void TestWorkspaceWidgets::everyRegistryTabOpens() {
    Fixture f;
    f.build();
    QStringList ids = nav::registryTabIds();
    ids << "section"
        << "notifications";
    // as_const keeps the loop from detaching the list, that is, from making a needless copy of
    // shared data.
    for (const QString& id : std::as_const(ids)) {
        f.store.openTab(id);
        QCOMPARE(f.store.state().activeTabId, id);
        QCOMPARE(f.workspace->tabContent()->currentScreenKey(), nav::screenKeyForTab(id));
        auto* placeholder = qobject_cast<ScreenPlaceholder*>(f.workspace->tabContent()->currentScreen());
        // Nothing is registered in this test, so each id must fall back to a placeholder titled
        // like its tab.
        QVERIFY2(placeholder, qPrintable(id));
        QCOMPARE(placeholder->screenTitle(), f.store.tab(id)->title);
        QCOMPARE(placeholder->emptyState()->description(), ScreenPlaceholder::comingText());
    }
}

void TestWorkspaceWidgets::tabNotOpenToUserShowsDashboard() {
    Fixture f;
    f.store.openTab("staffs", {"Staff Directory", {}});
    f.profile = kTeacher; // a teacher signs in after the director left the tab open
    f.build();
    QCOMPARE(f.workspace->tabContent()->shownTabId(), QStringLiteral("dashboard"));
    QCOMPARE(f.placeholderTitle(), QStringLiteral("School Dashboard"));
    QCOMPARE(f.stripTexts(), (QStringList{"Refresh Overview", "Enroll Student"}));
    // The tab stays open and marked active in the bar although the content and the strip belong to
    // the dashboard, so the shown tab and the active tab can differ.
    QVERIFY(f.caption("staffs")->property("active").toBool());
}

// Saves pictures for people to look at and compares them with nothing. It fails only if the window
// does not become active or a file cannot be saved.
void TestWorkspaceWidgets::screenshots() {
    Fixture f;
    f.build();
    f.store.openTab("students", {"Students", {}});
    f.store.openTab("results", {"Results & Exams", {}});
    f.store.openTab("schoolfees", {"School Fees", {}});
    QVERIFY(f.showActive());
    saveShot(f.workspace.get(), "workspace-expanded");

    f.store.setSidebarExpanded(false);
    f.store.setActiveTab("dashboard");
    // Lets pending layout and style changes take effect before the window is grabbed.
    QApplication::processEvents();
    saveShot(f.workspace.get(), "workspace-collapsed");

    f.store.setSidebarExpanded(true);
    f.store.setCommandPaletteOpen(true);
    QTest::keyClick(f.palette()->searchField(), Qt::Key_Down);
    QApplication::processEvents();
    saveShot(f.workspace.get(), "command-palette");

    QTest::keyClicks(f.palette()->searchField(), "zzz");
    QApplication::processEvents();
    saveShot(f.workspace.get(), "command-palette-empty");

    // Switches the scheme while the palette is open, so the pictures show existing widgets taking
    // on the new colours.
    Theme::applyScheme(*qApp, Theme::Scheme::Dark);
    f.palette()->searchField()->clear();
    QApplication::processEvents();
    saveShot(f.workspace.get(), "command-palette-dark");
    f.store.setCommandPaletteOpen(false);
    f.store.setActiveTab("students");
    QApplication::processEvents();
    saveShot(f.workspace.get(), "workspace-dark");
    // The scheme applies to the whole application, so it is put back for whatever runs after this
    // test.
    Theme::applyScheme(*qApp, Theme::Scheme::Light);
}

// Provides main() with a QApplication, which widgets need. The moc output has to be included here
// because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestWorkspaceWidgets)
#include "test_workspace_widgets.moc"
