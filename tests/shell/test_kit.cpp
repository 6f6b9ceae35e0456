// The screen kit: the message policy, the one road for loads and writes (late answers, lifetime, busy
// guard), the typed loaders against the sync-down's requests, the table model and its keyboard and
// accessibility, the destructive question and the frame.
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/messages.h"
#include "core/mutation_queue.h"
#include "core/offline_cache.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/sync_service.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/list_view.h"
#include "shell/kit/message_policy.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_model.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/page_header.h"
#include "support/accessible_tree.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::CoreHarness;
using zentrova::test::findAccessible;
using zentrova::test::ScriptedAnswer;

// Lets a QVariant carry an ApiError, which the data table of messagePolicy needs for its "error"
// column and for QFETCH. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(zentrova::ApiError)

namespace {

// Opens when told: a load whose answer arrives when the test wants it.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Emitting this resumes every coroutine waiting on the gate. An emission before the wait has
    // begun is lost.
    void opened();
};

// A QCoro::Task starts at once, so the wait on the gate is already connected when this returns and
// the caller may emit straight away. The gate is held by plain pointer and must outlive the wait.
QCoro::Task<kit::Fetched<int>> answerWhenOpen(Gate* gate, int value) {
    co_await qCoro(gate, &Gate::opened);
    co_return kit::Fetched<int>{value, {}};
}

// A model of one number, loaded through the kit.
class NumberModel : public kit::ScreenModel {
public:
    using ScreenModel::ScreenModel;
    // Stays 0 until a load's callback runs, and becomes -1 when that load brought no value.
    int value = 0;
    // Counts finished loads and finished writes alike, so a dropped answer shows as a missing
    // increment.
    int answers = 0;
    // The busy flag handed to write() by address. It is true while a save is in flight, and a
    // second save in that time comes back as Skipped.
    bool saving = false;
    // Every call loads under the same name, "number", so a newer call supersedes an older one
    // still waiting. The callback captures this and must therefore not run once the model is
    // deleted.
    QCoro::Task<> loadFrom(QCoro::Task<kit::Fetched<int>> call) {
        return fetch<int>(QStringLiteral("number"), std::move(call),
                          kit::MessagePolicy::load(QStringLiteral("x")), [this](kit::Loaded<int> r) {
                              ++answers;
                              // -1 keeps a load without a value apart from both the initial 0 and
                              // the numbers the tests send.
                              value = r.value.value_or(-1);
                          });
    }
    // The descriptor is taken by value, so a test can pass the same one again for the double click
    // and for later saves.
    QCoro::Task<kit::WriteResult> save(MutationDescriptor d) {
        return write({std::move(d), kit::MessagePolicy::write(QStringLiteral("Could not save.")), &saving},
                     [this](const kit::WriteResult&) { ++answers; });
    }
};

struct Session {
    QString id;
    QString title;
    // Decides the chip, its tone and the last column: an active row shows a text there, an
    // inactive one offers an action.
    bool active = false;
};

using SessionTable = kit::RecordTableModel<Session>;

// Builds a three-column model whose behaviour comes entirely from the lambdas in the spec. The
// caller gets a raw pointer, and the parent deletes the model unless a test does so first.
SessionTable* sessionTable(QObject* parent) {
    SessionTable::Spec spec;
    // Identifies a row across setRows calls and is what actionTriggered reports, so it has to be
    // unique within the list.
    spec.key = [](const Session& s) {
        return s.id;
    };
    // Completes an action's label for assistive technology and the context menu: "Make Active" on
    // the row "2030/2031" reads "Make Active 2030/2031".
    spec.name = [](const Session& s) {
        return s.title;
    };
    // Answers by column and role. The column numbers must match the order of the column list
    // passed to the model below.
    spec.cell = [](const Session& s, int column, int role) -> QVariant {
        if (column == 0 && role == Qt::DisplayRole)
            return s.title;
        if (column == 1 && role == Qt::DisplayRole)
            return s.active ? QStringLiteral("active") : QStringLiteral("inactive");
        // The tone travels as an int because the cell function returns a QVariant.
        if (column == 1 && role == kit::TableModel::ToneRole)
            return int(s.active ? Tone::Good : Tone::Neutral);
        if (column == 2 && role == Qt::DisplayRole && s.active)
            return QStringLiteral(" Current Active");
        // An invalid QVariant means the row has nothing of its own to say for that column and
        // role.
        return {};
    };
    // The active row gets no action, which leaves its third cell to the " Current Active" text.
    spec.actions = [](const Session& s) {
        return s.active ? QList<kit::RowAction>{}
                        : QList<kit::RowAction>{{QStringLiteral("activate"), QStringLiteral("Make Active")}};
    };
    // The numbers are minimum widths in pixels. The keyboard test checks the shown columns against
    // them.
    return new SessionTable({{QStringLiteral("Session Name"), 140},
                             {QStringLiteral("Status"), 100, kit::TableColumn::Kind::Chip},
                             {QStringLiteral("Actions"), 120, kit::TableColumn::Kind::Actions}},
                            spec, parent);
}

// The part before the slash becomes the id: "2026/2027" gives the key "2026" and the full text as
// title. Two titles with the same first part would share a key. Every row starts inactive.
QList<Session> sessions(std::initializer_list<const char*> titles) {
    QList<Session> out;
    for (const char* t : titles)
        out.append({QString::fromLatin1(t).section(QLatin1Char('/'), 0, 0), QString::fromLatin1(t), false});
    return out;
}

// Depth-first search of the accessible tree for an element of that name.
} // namespace

class TestKit : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any test. Test mode points the standard paths at separate locations, so
    // the tests leave the user's own files alone.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qApp);
    }
    // Runs before each test, and before each data row of messagePolicy, so scripted answers, queue
    // and cache never carry over.
    void init() { h = std::make_unique<CoreHarness>(); }
    void cleanup() { h.reset(); }

    void messagePolicy_data();
    void messagePolicy();
    void lateAnswersAreDropped();
    void answerAfterTheModelIsGoneIsIgnored();
    void writeSaysSentOrQueuedAndSendsOnce();
    void loadersSendTheSyncDownRequests();
    void loaderNotesTheOfflineCache();
    void tableRowsFollowTheirKeys();
    void rowActionsByKeyboardAndAccessibility();
    void destructiveQuestionDefaultsToCancel();
    void tableHeadersStayWholeAndLongCellsTellTheirText();
    void longNameWrapsInsideItsDialog();
    void frameKeepsLabelsAndShowsOfflineNotice();
    void listViewFiltersSearchesAndPages();
    void dialogFieldsKeepReadingOrderAndProblems();

private:
    std::unique_ptr<CoreHarness> h;
};

void TestKit::messagePolicy_data() {
    QTest::addColumn<ApiError>("error");
    QTest::addColumn<bool>("load");
    QTest::addColumn<QString>("expected");
    // A response whose body has a message: that text wins over the fallback.
    const ApiErrorResponse refused{400, {}, {}, QJsonObject{{"message", "Title taken."}}};
    // A response with an empty body, so a write falls back to its own text and a load to the
    // failure's.
    const ApiErrorResponse bare{500, {}, {}, QJsonObject{}};
    QTest::newRow("service message") << ApiError("Bad Request", "ERR_BAD_REQUEST", refused) << false
                                     << "Title taken.";
    QTest::newRow("write without message: its text")
        << ApiError("Boom", "ERR_BAD_RESPONSE", bare) << false << "Could not save.";
    QTest::newRow("load without message: the failure's")
        << ApiError("Boom", "ERR_BAD_RESPONSE", bare) << true << "Boom";
    // No response is attached at all. The offline text then replaces even "Network Error", which a
    // load would otherwise show.
    QTest::newRow("nothing answered")
        << ApiError("Network Error", "ERR_NETWORK") << true << offlineMessageText();
}

void TestKit::messagePolicy() {
    QFETCH(ApiError, error);
    QFETCH(bool, load);
    QFETCH(QString, expected);
    // Both policies get the same fallback, so the differing results for the bare 500 come from the
    // kind of policy alone.
    const kit::MessagePolicy policy = load ? kit::MessagePolicy::load(QStringLiteral("Could not save."))
                                           : kit::MessagePolicy::write(QStringLiteral("Could not save."));
    QCOMPARE(policy.text(error), expected);
    QCOMPARE(kit::offlineText(),
             QStringLiteral("You appear to be offline. This needs an internet connection."));
}

void TestKit::lateAnswersAreDropped() {
    NumberModel model(h->services());
    Gate first;
    Gate second;
    // Both loads are now waiting at their gates, the older one already superseded by the newer.
    QCoro::Task<> older = model.loadFrom(answerWhenOpen(&first, 1));
    QCoro::Task<> newer = model.loadFrom(answerWhenOpen(&second, 2));
    emit second.opened();
    awaitTask(std::move(newer));
    emit first.opened(); // the superseded load answers last
    // The dropped load must still run to its end; only its callback is skipped.
    awaitTask(std::move(older));
    QCOMPARE(model.value, 2);
    // The value alone would not show a callback that ran too early and was overwritten, so the
    // count is checked too.
    QCOMPARE(model.answers, 1);
}

void TestKit::answerAfterTheModelIsGoneIsIgnored() {
    auto* model = new NumberModel(h->services());
    Gate gate;
    QCoro::Task<> loading = model->loadFrom(answerWhenOpen(&gate, 7));
    // The load is suspended at the gate here. Its task lives in this function, not in the model,
    // so it can still be resumed.
    delete model;
    emit gate.opened(); // would touch the freed model without the lifetime check
    // There is no value left to compare: the test passes when the task finishes without touching
    // the model.
    awaitTask(std::move(loading));
}

void TestKit::writeSaysSentOrQueuedAndSendsOnce() {
    NumberModel model(h->services());
    MutationDescriptor d;
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = QStringLiteral("/thing");
    d.payload = QJsonObject{{"n", 1}};
    // Held back until releaseAll, which keeps the first save in flight while the second is tried.
    h->transport().enqueue(
        "POST", "/thing",
        ScriptedAnswer::json(201, QJsonObject{{"data", QJsonObject{{"_id", "t1"}}}}).held());
    QCoro::Task<kit::WriteResult> first = model.save(d);
    // The flag is already set when save returns its task, before any answer, so a second click
    // finds it.
    QVERIFY(model.saving);
    const kit::WriteResult skipped = awaitTask(model.save(d)); // the double click
    QCOMPARE(skipped.outcome, kit::WriteResult::Outcome::Skipped);
    // Waits until the request has reached the transport; releasing earlier would find nothing to
    // release.
    QTRY_COMPARE(h->transport().heldCount(), 1);
    h->transport().releaseAll();
    const kit::WriteResult sent = awaitTask(std::move(first));
    QVERIFY2(sent.sent(), qPrintable(sent.error));
    QCOMPARE(sent.data["data"]["_id"].toString(), QStringLiteral("t1"));
    QCOMPARE(model.notice(), QStringLiteral("Saved"));
    QVERIFY(!model.saving);
    // Two calls to save, one POST: the skipped one never reached the transport.
    QCOMPARE(h->transport().count("POST", "/thing"), 1);

    // An ordinary write that meets no network counts as queued, not failed, and the notice says
    // so.
    h->transport().enqueue("POST", "/thing", ScriptedAnswer::networkError());
    const kit::WriteResult queued = awaitTask(model.save(d));
    QVERIFY(queued.queued());
    QCOMPARE(model.notice(), QStringLiteral("Saved on this computer \u2014 will sync"));

    // A live write may not wait in the queue, so the same network error refuses it with the
    // offline text.
    d.live = true;
    h->transport().enqueue("POST", "/thing", ScriptedAnswer::networkError());
    const kit::WriteResult live = awaitTask(model.save(d));
    QVERIFY(live.refused());
    QCOMPARE(live.error, offlineMessageText());
    // Still the one mutation from the queued save; the refused live write added none.
    QCOMPARE(h->services().queue().state().mutations.size(), 1);
}

void TestKit::loadersSendTheSyncDownRequests() {
    // Each reference list the screens load is a request of the sync-down list, so the cache answers it.
    using Loader = std::function<QCoro::Task<>(ApiClient*)>;
    // Drops the loader's typed result so that loaders with different list types fit one
    // std::function signature. The task is taken by value and so lives in the coroutine's own
    // frame while it is awaited.
    auto ignore = [](auto task) -> QCoro::Task<> {
        co_await task;
    };
    // Pairs each request with the loader that should send it. A new reference list needs a row
    // here to be covered.
    const QList<std::pair<ApiRequest, Loader>> cases{
        {requests::sessions(),
         [&](ApiClient* a) {
             return ignore(lists::sessions(a));
         }},
        {requests::terms(),
         [&](ApiClient* a) {
             return ignore(lists::terms(a));
         }},
        {requests::sections(),
         [&](ApiClient* a) {
             return ignore(lists::sections(a));
         }},
        {requests::classes(),
         [&](ApiClient* a) {
             return ignore(lists::classes(a));
         }},
        {requests::subjects(),
         [&](ApiClient* a) {
             return ignore(lists::subjects(a));
         }},
        {requests::staff(),
         [&](ApiClient* a) {
             return ignore(lists::staff(a));
         }},
    };
    const QList<SyncDownEntry>& syncDown = SyncService::syncDownList();
    for (const auto& [request, loader] : cases) {
        // Path and parameters must both match, since a request that differs in either would not be
        // the one the sync-down made.
        const auto it =
            std::find_if(syncDown.cbegin(), syncDown.cend(), [&r = request](const SyncDownEntry& e) {
                return e.path == r.path && e.params == r.params;
            });
        QVERIFY2(it != syncDown.cend(), qPrintable(request.cacheKey()));
        // Clears what earlier rounds recorded, so the count of 1 below belongs to this loader
        // alone.
        h->transport().clearRecords();
        h->transport().setAnswer("GET", request.path,
                                 ScriptedAnswer::json(200, QJsonObject{{"data", QJsonArray{}}}));
        awaitTask(loader(&h->api()));
        QCOMPARE(h->transport().requests().size(), 1);
        const QUrl sent = h->transport().requests().first().url;
        QCOMPARE(h->transport().relativePath(sent), request.path);
        // Compares the decoded query, so percent-encoding does not matter but the parameters and
        // their order do.
        QCOMPARE(sent.query(QUrl::FullyDecoded), request.queryString());
    }
}

void TestKit::loaderNotesTheOfflineCache() {
    h->signIn(); // only a signed-in session fills the offline cache
    const QJsonObject body{{"sessions", QJsonArray{QJsonObject{{"_id", "s1"}, {"session", "2026/2027"}}}}};
    // The first load succeeds and fills the cache; the second meets a network error and is
    // answered from it with the same session.
    h->transport().enqueue("GET", "/session", ScriptedAnswer::json(200, body));
    const auto live = awaitTask(lists::sessions(&h->api()));
    QVERIFY(!live.origin.fromCache);
    h->transport().enqueue("GET", "/session", ScriptedAnswer::networkError());
    const auto cached = awaitTask(lists::sessions(&h->api()));
    QVERIFY(cached.origin.fromCache);
    // The time of saving comes with cached data, for the offline notice to show.
    QVERIFY(!cached.origin.cachedAt.isEmpty());
    QCOMPARE(cached.value.size(), 1);
    QCOMPARE(cached.value.first().session, QStringLiteral("2026/2027"));
}

void TestKit::tableRowsFollowTheirKeys() {
    SessionTable* model = sessionTable(this);
    // Checks the model's signals and indexes on every change and reports a broken contract as a
    // test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setRows(sessions({"2024/2025", "2025/2026", "2026/2027"}));
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // Keys go from 2024, 2025, 2026 to 2026, 2025, 2030: 2024 leaves, 2026 moves to the top and
    // 2030 comes in.
    QList<Session> next = sessions({"2026/2027", "2025/2026", "2030/2031"}); // moved, kept, new; one left
    next[1].active = true;
    model->setRows(next);
    // A reset would throw away the view's selection and current row, so rows must be moved,
    // inserted and removed instead.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 1); // only the row that reads differently
    // Row 1 is 2025, the row that turned active. The moved 2026 reads as before and needs no
    // dataChanged.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QStringList keys;
    for (int r = 0; r < model->rowCount(); ++r)
        keys << model->keyAt(r);
    QCOMPARE(keys, QStringList({"2026", "2025", "2030"}));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral(" Current Active"));
    QCOMPARE(model->index(2, 2).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Make Active 2030/2031"));
    // The parent is the test object, which outlives this test, so the model is deleted here.
    delete model;
}

void TestKit::rowActionsByKeyboardAndAccessibility() {
    // Owns the model and all the widgets. The line edits stand on either side of the table in
    // creation order, which is also the tab order.
    QWidget window;
    auto* before = new QLineEdit(&window);
    SessionTable* model = sessionTable(&window);
    auto* table = new kit::RecordTable(model, &window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(table);
    layout->addWidget(after);
    model->setRows(sessions({"2026/2027", "2030/2031"}));
    window.resize(1024, 640);
    window.show();
    // Focus and key events need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy triggered(model, &kit::TableModel::actionTriggered);

    // The accessible tree names the row's action with the row.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(table);
    QVERIFY(root);
    QAccessibleInterface* action = findAccessible(root, QStringLiteral("Make Active 2030/2031"));
    QVERIFY(action);
    QVERIFY(!action->text(QAccessible::Description).isEmpty());

    // Tab enters on a row, Enter runs its action, Tab leaves the table.
    before->setFocus();
    QTRY_VERIFY(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(table->hasFocus());
    // Tab has put the current index on the first row, so one step down reaches row 1, "2030/2031".
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(triggered.size(), 1);
    // The signal carries the action's id and the row's key rather than a row number, so it stays
    // right when rows move.
    QCOMPARE(triggered.first(), QVariantList({QStringLiteral("activate"), QStringLiteral("2030")}));
    QTest::keyClick(table, Qt::Key_Tab);
    QTRY_VERIFY(after->hasFocus());
    // The action cell holds no widget of its own, so Tab finds no extra stop inside the table.
    QVERIFY(!table->indexWidget(model->index(1, 2)));

    // The context menu carries the full name.
    std::unique_ptr<QMenu> menu(table->actionMenu(1));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Make Active 2030/2031"));
    menu->actions().first()->trigger();
    // The menu goes through the same signal as Enter, so a screen needs just one connection.
    QCOMPARE(triggered.size(), 2);

    // Every column keeps its minimum at the smallest window.
    for (int c = 0; c < model->columnCount(); ++c)
        QVERIFY(table->columnWidth(c) >= model->columns().at(c).minWidth);
}

void TestKit::destructiveQuestionDefaultsToCancel() {
    QWidget window;
    auto* opener = new QPushButton(QStringLiteral("Delete"), &window);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dialog can only give focus back to a widget that had it before the question opened.
    opener->setFocus();
    QTRY_VERIFY(opener->hasFocus());
    NoticeDialog dialog(&window);
    QSignalSpy confirmed(&dialog, &NoticeDialog::confirmed);
    QSignalSpy dismissed(&dialog, &NoticeDialog::dismissed);
    dialog.ask(QStringLiteral("Delete Class Arm"), QStringLiteral("Delete?"), QStringLiteral("Delete"));
    QCOMPARE(dialog.modal()->defaultButton(), dialog.cancelButton());
    QTRY_VERIFY(dialog.cancelButton()->hasFocus());
    // Sent to whatever holds the focus, as a real key press would be, so a wrong default would
    // confirm the deletion here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!dialog.isOpen());
    // Enter must count as exactly one dismissal and no confirmation.
    QCOMPARE(confirmed.size(), 0);
    QCOMPARE(dismissed.size(), 1);
    QTRY_VERIFY(opener->hasFocus());
}

void TestKit::tableHeadersStayWholeAndLongCellsTellTheirText() {
    // Narrow minimums under long headers, as the admissions table has them; one cell far too long.
    SessionTable::Spec spec;
    spec.key = [](const Session& s) {
        return s.id;
    };
    spec.name = [](const Session& s) {
        return s.title;
    };
    spec.cell = [](const Session& s, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        return column == 0 ? s.title : QStringLiteral("2027-01-15");
    };
    const QString longText = QStringLiteral("<b>Borehole</b> pump, generator repairs and the whole of the "
                                            "diesel bought for the second half of the term");
    QWidget window;
    auto* model = new SessionTable({{QStringLiteral("Academic Session"), 60},
                                    {QStringLiteral("Application Fee"), 40},
                                    {QStringLiteral("Portal Status"), 40},
                                    {QStringLiteral("Opening Date"), 40}},
                                   spec, &window);
    model->setRows(
        {{QStringLiteral("a"), longText, false}, {QStringLiteral("b"), QStringLiteral("Short"), false}});
    auto* table = new kit::RecordTable(model, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    window.resize(560, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int c = 0; c < 4; ++c)
        QVERIFY2(table->columnWidth(c) >= table->horizontalHeader()->sectionSizeHint(c),
                 qPrintable(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    // The dates get their whole width before the long text takes the rest.
    QVERIFY(!table->cellElided(model->index(0, 3)));
    QVERIFY(!table->cellElided(model->index(1, 0)));
    const QModelIndex cut = model->index(0, 0);
    QVERIFY(table->cellElided(cut));

    const QPoint at = table->visualRect(cut).center();
    QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), longText.toHtmlEscaped()); // shown as text, not markup
    QToolTip::hideText();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
    QVERIFY(iface && iface->tableInterface());
    QAccessibleInterface* cell = iface->tableInterface()->cellAt(0, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), longText);
}

void TestKit::longNameWrapsInsideItsDialog() {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    NoticeDialog dialog(&window);
    const QString name = QStringLiteral("OluwaseuntimilehinAdebayoChukwuemekaNwankwoAbubakarOkonkwoEze");
    dialog.ask(QStringLiteral("Delete ") + name,
               QStringLiteral("Delete student \u201C") + name +
                   QStringLiteral("\u201D? This cannot be undone."),
               QStringLiteral("Delete"));
    QTRY_VERIFY(dialog.isOpen());
    QCOMPARE(dialog.modal()->title(), QStringLiteral("Delete ") + name);
    QLabel* text = dialog.textLabel();
    QCOMPARE(text->accessibleName(), QStringLiteral("Delete student \u201C") + name +
                                         QStringLiteral("\u201D? This cannot be undone."));
    QTRY_VERIFY(text->isVisible());
    for (QLabel* label : dialog.modal()->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        const QWidget* panel = label->parentWidget();
        while (panel && panel->parentWidget() != dialog.modal())
            panel = panel->parentWidget();
        QVERIFY(panel);
        const QRect inPanel(label->mapTo(panel, QPoint(0, 0)), label->size());
        QVERIFY2(panel->rect().contains(inPanel), qPrintable(label->text()));
        // Wrapped: the label is as wide as it was given, its text on more lines than one.
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
    }
    QVERIFY(text->height() > 2 * text->fontMetrics().height());
    ZENTROVA_VERIFY_GOLDEN(dialog.modal(), QStringLiteral(ZENTROVA_TEST_OUTPUT "/notice_long_name.png"));
}

void TestKit::frameKeepsLabelsAndShowsOfflineNotice() {
    // The workspace's content area at the default 1280 px window (the sidebar takes 240).
    kit::ScreenFrame frame(QStringLiteral("layers"), QStringLiteral("Subjects & Curriculum Allocation"));
    QList<QPushButton*> buttons;
    for (const char* t : {"Export CSV", "Upload Excel", "Assign Subject", "Add Subject"})
        buttons << frame.addAction(QString::fromLatin1(t), QStringLiteral("plus"), QString::fromLatin1(t));
    frame.addRefresh(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    frame.resize(1040, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // A label cut short to fit the width would no longer contain the full accessible name.
    for (QPushButton* b : std::as_const(buttons))
        QVERIFY2(b->text().contains(b->accessibleName()), qPrintable(b->accessibleName()));

    // The frame is already shown, so a hidden notice here is hidden by its own state and not by
    // its parent's.
    QVERIFY(!frame.offlineNotice()->isVisible());
    // Marks the data as coming from the cache, with the time it was saved; that alone brings up
    // the notice.
    frame.setOrigin({true, QStringLiteral("2026-12-20T09:30:00.000Z")});
    QVERIFY(frame.offlineNotice()->isVisible());
    // Just the fixed opening is compared; the formatted time after it is left unchecked.
    QVERIFY(
        frame.offlineNotice()->text().startsWith(QStringLiteral("You're offline. Showing data saved at ")));
}

namespace {
struct Item {
    QString id;
    QString name;
    QString kind;
};
} // namespace

void TestKit::listViewFiltersSearchesAndPages() {
    kit::ListView<Item> view([](const Item& i) { return i.id; },
                             [](const Item& i, const kit::ListView<Item>& v) {
                                 return kit::matchesSearch(v.search, {i.name, i.id}) &&
                                        (v.filter(QStringLiteral("kind")).isEmpty() ||
                                         v.filter(QStringLiteral("kind")) == i.kind);
                             },
                             2);
    for (int n = 1; n <= 5; ++n)
        view.items.append({QString::number(n), QStringLiteral("Item %1").arg(n),
                           n % 2 ? QStringLiteral("odd") : QStringLiteral("even")});
    QCOMPARE(view.page().size(), 2);
    QVERIFY(view.setPage(3));
    QCOMPARE(view.page().first().id, QStringLiteral("5"));
    // A filter goes back to page 1; the same filter again changes nothing.
    QVERIFY(view.setFilter(QStringLiteral("kind"), QStringLiteral("odd")));
    QCOMPARE(view.pager.page, 1);
    QVERIFY(!view.setFilter(QStringLiteral("kind"), QStringLiteral("odd")));
    QCOMPARE(view.visibleCount(), 3);
    QVERIFY(view.setPage(2));
    QVERIFY(view.setSearch(QStringLiteral("  item 3 ")));
    QCOMPARE(view.pager.page, 1);
    QCOMPARE(view.visible().size(), 1);
    QVERIFY(view.setFilter(QStringLiteral("kind"), QString()));
    QVERIFY(view.setSearch(QString()));
    QCOMPARE(view.visibleCount(), 5);
    QVERIFY(view.find(QStringLiteral("4")));
    QCOMPARE(view.find(QStringLiteral("4"))->name, QStringLiteral("Item 4"));
    QVERIFY(!view.find(QStringLiteral("9")));
}

void TestKit::dialogFieldsKeepReadingOrderAndProblems() {
    struct Form {
        QString first;
        QString last;
        QString note;
    };
    Form form;
    QWidget* body = kit::formBody();
    std::unique_ptr<QWidget> owner(body);
    kit::FormFields<Form> fields(
        body, [&form] { return form; }, [&form](const Form& f) { form = f; });
    // Built in any order, added in reading order: Tab follows the adding.
    FormField* note = fields.text(&Form::note, "note", QStringLiteral("Note"));
    FormField* last = fields.text(&Form::last, "last", QStringLiteral("Surname *"));
    FormField* first = fields.text(&Form::first, "first", QStringLiteral("First Name *"));
    fields.row(first, QStringLiteral("first"), last, QStringLiteral("last"));
    fields.row(note);
    fields.chainTabs();
    const auto nextInput = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!qobject_cast<QLineEdit*>(w));
        return w;
    };
    QCOMPARE(nextInput(first->input()), last->input());
    QCOMPARE(nextInput(last->input()), note->input());

    static_cast<QLineEdit*>(fields.input(QStringLiteral("last")))->setText(QStringLiteral("Okafor"));
    QCOMPARE(form.last, QStringLiteral("Okafor"));

    enum class D { Edit };
    kit::DialogState<D> state;
    state.show(D::Edit);
    state.problems.insert(QStringLiteral("first"), QStringLiteral("Enter the first name."));
    fields.showProblems(state, D::Edit);
    QCOMPARE(first->problem(), QStringLiteral("Enter the first name."));
    QVERIFY(last->problem().isEmpty());
    state.close(D::Edit);
    fields.showProblems(state, D::Edit);
    QVERIFY(first->problem().isEmpty());
    QCOMPARE(fields.field(QStringLiteral("last")), last);
}

// Creates the QApplication that the widgets and qApp need, then runs the slots. The .moc include
// below is required because Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestKit)
#include "test_kit.moc"
