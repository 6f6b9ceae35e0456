// The header, the status footer and the offline-changes panel: their texts as plain functions, and the
// widgets over real stores (scripted transport) for the clicks, the queue states and the update button.
#include "build_config.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "core/workspace_store.h"
#include "shell/theme.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/eliding_label.h"
#include "shell/workspace/header.h"
#include "shell/workspace/header_model.h"
#include "shell/workspace/offline_changes_panel.h"
#include "shell/workspace/status_footer.h"
#include "shell/workspace/status_footer_model.h"
#include "shell/workspace/user_menu.h"
#include "support/core_harness.h"
#include "support/golden.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <optional>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;
using Status = UpdaterStore::Status;

// QTest keeps table cells as QVariant values, so addColumn and QFETCH need these types known to
// QMetaType. The macro specialises a Qt template, which is why it stands at global scope rather
// than inside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<UpdaterStore::Status>)
Q_DECLARE_METATYPE(UpdateButtonView::Action)

namespace {

// Turns a table cell into an optional: a null QString() becomes nullopt, while an empty but
// non-null "" stays a present value. Rows that mean "absent" must therefore use QString() and not
// "".
std::optional<QString> opt(const QString& s) {
    return s.isNull() ? std::nullopt : std::optional<QString>(s);
}

// Mutations with the statuses spelled by the letters P(ending), S(yncing), F(ailed).
QList<QueuedMutation> mutations(const QString& statuses) {
    QList<QueuedMutation> out;
    // Ids follow the position in the string, so "FPP" gives offline-mut-0 as Failed and
    // offline-mut-1 and offline-mut-2 as Pending.
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        QueuedMutation m;
        m.localId = QStringLiteral("offline-mut-%1").arg(i);
        // Any letter other than F or S falls through to Pending, so a mistyped letter in a table
        // row is counted as a waiting change.
        m.status = statuses[i] == u'F'   ? MutationStatus::Failed
                   : statuses[i] == u'S' ? MutationStatus::Syncing
                                         : MutationStatus::Pending;
        out << m;
    }
    return out;
}

// Builds the smallest POST a widget test can put in the queue. The path matters, because the
// transport's scripted answers are registered under the same method and path; the payload is only
// filler.
MutationDescriptor write(const QString& feature, const QString& operation, const QString& path) {
    MutationDescriptor d;
    d.feature = feature;
    d.operation = operation;
    d.method = "POST";
    d.path = path;
    d.payload = QJsonObject{{"name", "x"}};
    return d;
}

// Signs in through a scripted /staff/login with the given staff record.
void signInAs(CoreHarness& h, const QJsonObject& staff) {
    // The answer has to be in the script before login() sends its request, so it is enqueued
    // first.
    h.transport().enqueue(
        "POST", "/staff/login",
        ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"token", "access"},
                                                                   {"refresh_token", "refresh"},
                                                                   {"noOfCa", 2},
                                                                   {"staffMember", staff}}}}));
    // Blocks until the login has finished, so a test that calls this goes on with the staff record
    // already in the auth store.
    awaitTask(h.services().auth().login("someone@school.test", "pw"));
    // Drops the login request from the transport's records, so that a test looking at them later
    // sees only what it caused itself.
    h.transport().clearRecords();
}

// The two staff records differ in what the header lets them do: the add-fee-payment button is
// hidden for the teacher and clickable for the director. Only the director has an e-mail address,
// which the user menu test reads back.
const QJsonObject kDirector{
    {"_id", "s1"}, {"name", "Ada Obi"}, {"email", "ada@school.test"}, {"staffType", "director"}};
const QJsonObject kTeacher{{"_id", "s2"}, {"name", "Tunde Bello"}, {"staffType", "teacher"}};

// An installer that answers from a script; a download can be held before it finishes.
class ScriptedInstaller : public QObject, public UpdateInstaller {
    Q_OBJECT
public:
    // What the next check() reports. While it is nullopt the updater ends in NotAvailable; once a
    // handle is set, its version shows up in the button text.
    std::optional<UpdateHandle> offered;
    // Read once during a download, just after Started has been reported, so it must be set before
    // startUpdate() is called.
    bool holdDownload = false;
    // Counts the calls of check(), which lets a test tell a click that looks for updates from one
    // that only opens the dialog.
    int checks = 0;

    // Hands back a copy of the scripted offer without suspending, and leaves the offer in place,
    // so repeated checks give the same answer until a test changes it.
    QCoro::Task<std::optional<UpdateHandle>> check() override {
        ++checks;
        co_return offered;
    }
    // Reports Started, optionally waits, then reports Finished. No progress event comes in
    // between, so the updater moves from downloading to downloaded in one step.
    QCoro::Task<> downloadAndInstall(UpdateHandle, UpdateEventHandler onEvent) override {
        // Sent before the possible wait, so that a held download already counts as started and the
        // footer can be examined in its downloading state.
        onEvent({UpdateEvent::Kind::Started, 100, 0});
        if (holdDownload)
            co_await qCoro(this, &ScriptedInstaller::released);
        // Reached at once when nothing is held, otherwise only after released() has been emitted.
        onEvent({UpdateEvent::Kind::Finished, std::nullopt, 0});
    }
    // Does nothing, so that no test can restart the test process.
    void relaunch() override {}

signals:
    // Resumes a held download. A signal is not stored: emitted before the coroutine waits for it,
    // it would be lost and the download would stay suspended.
    void released();
};

} // namespace

// Checks the header and footer at two levels. The first group of slots calls the text functions
// with table data and needs no stores; the second builds real widgets over a fresh CoreHarness in
// each test, so no queue, session or tab carries over from one to the next. QTest runs private
// slots in the order declared, and a slot ending in _data fills the table for the slot of the same
// name without that ending.
class TestHeaderFooter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void changesButtonTexts_data();
    void changesButtonTexts();
    void syncNowEnabled_data();
    void syncNowEnabled();
    void updateButtonTexts_data();
    void updateButtonTexts();
    void footerLeftTexts_data();
    void footerLeftTexts();
    void changeRows();
    void headerSchoolName_data();
    void headerSchoolName();
    void headerPeriodLine_data();
    void headerPeriodLine();
    void headerTooltipsAndBadge_data();
    void headerTooltipsAndBadge();
    void headerUserTexts_data();
    void headerUserTexts();

    // The widget tests follow one pattern: script the transport, act through a click or a store
    // call, then compare what the widget shows. QTRY_ macros mark the places where the result may
    // arrive only after the event loop has run.
    void headerWidgetFollowsStores();
    void headerActionsOpenTabs();
    void headerUserMenu();
    void userMenuThroughAccessibility();
    void manualSyncSpinsAndRefusesSecondClick();
    void footerPanelWithQueue();
    void footerUpdateButton();
};

void TestHeaderFooter::initTestCase() {
    // Points QStandardPaths at separate test locations, so that whatever is stored through it does
    // not mix with the user's real application data. It comes first, before any store exists.
    QStandardPaths::setTestModeEnabled(true);
    // Fixes the scheme before the first widget is built, so that sizes and the saved menu pictures
    // do not depend on the desktop's own light or dark setting.
    Theme::applyScheme(*qApp, Theme::Scheme::Light);
}

// ---- texts ----

void TestHeaderFooter::changesButtonTexts_data() {
    // The statuses are written in the letters that mutations() reads; the replay flag is separate,
    // because a Syncing entry alone does not mean that a replay is running.
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<bool>("replaying");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pulsing");

    // An empty queue has a text of its own instead of a count of zero.
    QTest::newRow("empty") << "" << false << "All changes synced" << false;
    QTest::newRow("one waiting") << "P" << false << "Waiting to sync: 1 change" << false;
    QTest::newRow("two waiting") << "PP" << false << "Waiting to sync: 2 changes" << false;
    // During a replay the count covers the whole queue and not just the entry being sent: "SP"
    // gives 2 changes.
    QTest::newRow("replaying") << "SP" << true << "Syncing: 2 changes" << true;
    QTest::newRow("replaying one") << "S" << true << "Syncing: 1 change" << true;
    // The same queue as the row above, with the flag off: the entry counts as waiting and nothing
    // pulses. The flag decides, not the status.
    QTest::newRow("stored while syncing, no replay") << "S" << false << "Waiting to sync: 1 change" << false;
    // As soon as one entry is rejected, only rejected entries are counted, so "FPP" says 1 and not
    // 3. The noun changes with the number, the verb does not.
    QTest::newRow("one rejected, two waiting") << "FPP" << false << "1 change need attention" << false;
    // A rejection outranks a running replay and also stops the pulsing, although the flag is on.
    QTest::newRow("rejected wins over a replay") << "PFS" << true << "1 change need attention" << false;
    QTest::newRow("two rejected") << "FF" << false << "2 changes need attention" << false;
}

void TestHeaderFooter::changesButtonTexts() {
    QFETCH(QString, statuses);
    QFETCH(bool, replaying);
    const ChangesButtonView v = footer::changesButton(mutations(statuses), replaying);
    // QTEST compares with the column of the given name in the current row, so the expected values
    // need no QFETCH.
    QTEST(v.text, "text");
    QTEST(v.pulsing, "pulsing");
}

void TestHeaderFooter::syncNowEnabled_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("replaying");
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<bool>("enabled");
    // A rejected entry does not block the button as long as at least one other entry is waiting.
    QTest::newRow("online with waiting") << false << false << "FP" << true;
    QTest::newRow("offline") << true << false << "P" << false;
    QTest::newRow("replaying") << false << true << "SP" << false;
    // Rejected entries are not replayed by themselves. With "FF" there is nothing to send until
    // one of them is retried, so the button stays off.
    QTest::newRow("only rejected") << false << false << "FF" << false;
    QTest::newRow("empty") << false << false << "" << false;
}

void TestHeaderFooter::syncNowEnabled() {
    QFETCH(bool, offline);
    QFETCH(bool, replaying);
    QFETCH(QString, statuses);
    QTEST(footer::syncNowEnabled(offline, replaying, mutations(statuses)), "enabled");
}

void TestHeaderFooter::updateButtonTexts_data() {
    // The status is optional because the footer can be built without an updater at all; that case
    // has its own row at the end.
    QTest::addColumn<std::optional<Status>>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<UpdateButtonView::Action>("action");
    QTest::addColumn<bool>("spinning");

    using A = UpdateButtonView::Action;
    // The idle text names the version this program was built as, not a fixed one.
    const QString running = QStringLiteral("Zentrova Desktop v") + QString::fromUtf8(build::version);
    const QString check = QStringLiteral("Click to check for application updates");
    // The version in the text is the second argument of updateButton(), which the test sets to
    // 2.0.0 for every row. The other statuses receive it too but must not show it.
    QTest::newRow("available") << std::optional(Status::Available) << "Update Available (v2.0.0)"
                               << "Click to download and install update" << A::OpenDialog << false;
    QTest::newRow("downloading") << std::optional(Status::Downloading) << "Downloading Update..."
                                 << "" << A::OpenDialog << true;
    QTest::newRow("downloaded") << std::optional(Status::Downloaded) << "Restart to Apply Update"
                                << "" << A::OpenDialog << false;
    // These four look the same on the button: running version, check tooltip, no spinner. A check
    // in progress or a failed one is therefore not visible here.
    for (Status s : {Status::Idle, Status::Checking, Status::NotAvailable, Status::Error})
        QTest::addRow("%s", qPrintable(UpdaterStore::statusName(s)))
            << std::optional(s) << running << check << A::CheckForUpdates << false;
    QTest::newRow("no updater") << std::optional<Status>() << running << check << A::CheckForUpdates << false;
}

void TestHeaderFooter::updateButtonTexts() {
    QFETCH(std::optional<Status>, status);
    const UpdateButtonView v = footer::updateButton(status, QStringLiteral("2.0.0"));
    QTEST(v.text, "text");
    QTEST(v.tooltip, "tooltip");
    QTEST(v.action, "action");
    QTEST(v.spinning, "spinning");
    // Guards against a version written into the code. It runs on the idle rows as well, where the
    // text is the build's own version, so it presumes a build that is not itself 1.0.0.
    QVERIFY(!v.text.contains(QLatin1String("v1.0.0")));
}

void TestHeaderFooter::footerLeftTexts_data() {
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("lastSync");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("lastSyncText");
    // The https scheme is cut off, whereas the http address in the next row is shown in full. The
    // null last sync turns into nullopt through opt() and gives the "not yet" text.
    QTest::newRow("https, never synced")
        << "https://api.zentrova.test/api/v1" << QString() << "API: api.zentrova.test/api/v1"
        << "Last Sync: Not yet synced";
    QTest::newRow("loopback keeps its scheme") << "http://127.0.0.1:4100/api/v1"
                                               << "09:30"
                                               << "API: http://127.0.0.1:4100/api/v1"
                                               << "Last Sync: 09:30";
}

void TestHeaderFooter::footerLeftTexts() {
    QFETCH(QString, baseUrl);
    QFETCH(QString, lastSync);
    QTEST(footer::apiText(baseUrl), "api");
    QTEST(footer::lastSyncText(opt(lastSync)), "lastSyncText");
}

void TestHeaderFooter::changeRows() {
    // One mutation is carried through all three statuses, so that only the status and the error
    // message differ between the rows compared.
    QueuedMutation m;
    m.localId = QStringLiteral("offline-mut-1");
    m.feature = QStringLiteral("students");
    m.operation = QStringLiteral("CREATE");
    m.method = "POST";
    m.path = QStringLiteral("/student/create");
    m.createdAt = QStringLiteral("2026-03-02T09:05:00.000Z");
    m.status = MutationStatus::Failed;
    m.errorMessage = QStringLiteral("Class is full.");

    // The title is put together from the snapshot and not from the request: firstName and surname
    // make the quoted name, and the CREATE on students makes "New student".
    m.displaySnapshot = QJsonObject{{"firstName", "Chidi"}, {"surname", "Okeke"}};
    ChangeRowView row = footer::changeRow(m);
    QCOMPARE(row.title, QStringLiteral("New student \u201CChidi Okeke\u201D"));
    QCOMPARE(row.statusWord, QStringLiteral("Rejected"));
    QCOMPARE(row.tone, Tone::Bad);
    // Retry is offered for a rejected change only; the waiting row further down has to come out
    // without it.
    QVERIFY(row.canRetry);
    QCOMPARE(row.errorMessage, QStringLiteral("Class is full."));
    // The creation time as a local date-time (TZ=UTC here), not the stored ISO text nor the request.
    QVERIFY2(row.detail.startsWith(QStringLiteral("Made ")) && !row.detail.contains(QStringLiteral("POST")),
             qPrintable(row.detail));
    // "9:05" matches with or without a leading zero, so the check does not hang on the locale's
    // hour format. It does need the time zone to be UTC, or 09:05Z would show as another hour.
    QVERIFY2(row.detail.contains(QStringLiteral("9:05")) &&
                 !row.detail.contains(QStringLiteral("2026-03-02T")),
             qPrintable(row.detail));

    m.status = MutationStatus::Pending;
    // Cleared together with the status, as a waiting change carries no error. The view turns the
    // missing message into an empty string.
    m.errorMessage.reset();
    row = footer::changeRow(m);
    QCOMPARE(row.statusWord, QStringLiteral("Waiting"));
    QCOMPARE(row.tone, Tone::Waiting);
    QVERIFY(!row.canRetry);
    QVERIFY(row.errorMessage.isEmpty());
    m.status = MutationStatus::Syncing;
    QCOMPARE(footer::changeRow(m).statusWord, QStringLiteral("Syncing"));
}

void TestHeaderFooter::headerSchoolName_data() {
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QJsonObject>("context");
    QTest::addColumn<QString>("name");
    // The fallback name. Whether a row yields "Context School" or "Greenfield" shows which of the
    // two sources was used.
    const QJsonObject other{{"schoolName", "Context School"}};
    QTest::newRow("profile's school record")
        << QJsonObject{{"school", QJsonObject{{"schoolName", "Greenfield"}}}} << other << "Greenfield";
    // The school may be a bare id string instead of a record. Such a value has no name to read, so
    // the context is asked next.
    QTest::newRow("profile's school is an id")
        << QJsonObject{{"school", "665f0c"}} << other << "Context School";
    QTest::newRow("profile's record without a name")
        << QJsonObject{{"school", QJsonObject{{"_id", "665f0c"}}}} << other << "Context School";
    QTest::newRow("neither") << QJsonObject() << QJsonObject() << "Zentrova School";
    // An empty name counts as missing in both sources, otherwise the header would show a blank.
    QTest::newRow("empty names") << QJsonObject{{"school", QJsonObject{{"schoolName", ""}}}}
                                 << QJsonObject{{"schoolName", ""}} << "Zentrova School";
}

void TestHeaderFooter::headerSchoolName() {
    QFETCH(QJsonObject, user);
    QFETCH(QJsonObject, context);
    // An empty object stands for "no context" and is passed as nullopt. The "empty names" row
    // still passes a real context, since its object holds a key.
    QTEST(header::schoolName(user, context.isEmpty() ? std::nullopt : std::optional(context)), "name");
}

void TestHeaderFooter::headerPeriodLine_data() {
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("line");
    QTest::newRow("both") << "2025/2026"
                          << "2nd Term"
                          << "2025/2026 \u2022 2nd Term";
    QTest::newRow("session only") << "2025/2026" << QString() << "2025/2026";
    // The bullet belongs to the term and not to the gap between the two parts, so it stays when
    // the session is missing.
    QTest::newRow("term only") << QString() << "2nd Term"
                               << "\u2022 2nd Term";
    QTest::newRow("neither: no line") << QString() << QString() << "";
}

void TestHeaderFooter::headerPeriodLine() {
    QFETCH(QString, session);
    QFETCH(QString, term);
    QTEST(header::periodLine(opt(session), opt(term)), "line");
}

void TestHeaderFooter::headerTooltipsAndBadge_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("lastSync");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("badgeTooltip");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("syncTooltip");
    // Online, the three queued changes give no pill, but the dot on the sync button still shows.
    // The connection tooltip adds a slash to the base address, while the sync tooltip names the
    // host only.
    QTest::newRow("online, never synced") << false << 3 << QString() << "Connected"
                                          << "Connected to https://api.zentrova.test/api/v1/"
                                          << ""
                                          << "Sync with api.zentrova.test (Last: Pending)";
    QTest::newRow("offline with a queue") << true << 3 << "09:30"
                                          << "Offline Mode"
                                          << "Working offline \u2014 changes queued"
                                          << "3"
                                          << "Sync with api.zentrova.test (Last: 09:30)";
    // Offline with nothing queued leaves the pill empty instead of showing "0"; the tooltip still
    // speaks of queued changes, because it depends on the mode alone.
    QTest::newRow("offline, empty queue") << true << 0 << "09:30"
                                          << "Offline Mode"
                                          << "Working offline \u2014 changes queued"
                                          << ""
                                          << "Sync with api.zentrova.test (Last: 09:30)";
}

void TestHeaderFooter::headerTooltipsAndBadge() {
    QFETCH(bool, offline);
    QFETCH(int, queued);
    QFETCH(QString, lastSync);
    // Fields not set here keep their defaults, so the row's outcome depends on the four values
    // below and nothing else.
    HeaderInputs in;
    in.isOfflineMode = offline;
    in.queuedCount = queued;
    in.lastSyncTime = opt(lastSync);
    in.baseUrl = QStringLiteral("https://api.zentrova.test/api/v1");
    const HeaderView v = header::view(in);
    QTEST(v.connectionText, "badge");
    QTEST(v.connectionTooltip, "badgeTooltip");
    QTEST(v.queuePill, "pill");
    QTEST(v.syncTooltip, "syncTooltip");
    // The dot follows the queue count alone, whatever the connection mode, which sets it apart
    // from the pill.
    QCOMPARE(v.syncDot, queued > 0);
}

void TestHeaderFooter::headerUserTexts_data() {
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    // The initials are the first two letters of the name in capitals, not one letter per word:
    // "Ada Obi" gives AD and not AO.
    QTest::newRow("named director") << kDirector << "AD"
                                    << "Ada Obi"
                                    << "DIRECTOR";
    // The role is put in capitals with its hyphen kept, while the name stays as it was written.
    QTest::newRow("hyphenated role") << QJsonObject{{"name", "ngozi"}, {"staffType", "head-mistress"}} << "NG"
                                     << "ngozi"
                                     << "HEAD-MISTRESS";
    // With an empty record each of the three texts has a fallback; ZE is also what the user button
    // shows after signing out.
    QTest::newRow("nothing known") << QJsonObject() << "ZE"
                                   << "Staff Member"
                                   << "STAFF";
}

void TestHeaderFooter::headerUserTexts() {
    QFETCH(QJsonObject, user);
    HeaderInputs in;
    in.user = user;
    const HeaderView v = header::view(in);
    QTEST(v.initials, "initials");
    QTEST(v.menuName, "name");
    QTEST(v.menuRole, "role");
}

// ---- widgets ----

void TestHeaderFooter::headerWidgetFollowsStores() {
    CoreHarness h;
    signInAs(h, kTeacher);
    AppServices& s = h.services();
    // The header works on the harness's services by reference. Being declared after the harness,
    // it is destroyed before it, and that order has to stay.
    Header header(s);
    header.resize(1440, metrics::headerHeight);
    header.show();

    QCOMPARE(header.height(), metrics::headerHeight);
    QCOMPARE(header.schoolNameLabel()->fullText(), QStringLiteral("Zentrova School"));
    // isHidden() tells whether the label itself was hidden, which is the question here;
    // isVisible() would also depend on the parents being shown.
    QVERIFY(header.periodLabel()->isHidden());
    QCOMPARE(header.searchHintLabel()->text(), header::searchShortcutHint());
    // A teacher may open students but not school fees.
    QVERIFY(!header.addStudentButton()->isHidden());
    QVERIFY(header.addFeePaymentButton()->isHidden());

    // The labels are compared straight after the store calls, with no event loop in between, so
    // the header has to follow store signals directly and not through a queued update.
    s.school().setSchool(QJsonObject{{"schoolName", "Greenfield College"}});
    s.school().setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("2nd Term"));
    QCOMPARE(header.schoolNameLabel()->fullText(), QStringLiteral("Greenfield College"));
    QVERIFY(!header.periodLabel()->isHidden());
    QCOMPARE(header.periodLabel()->fullText(), QStringLiteral("2025/2026 \u2022 2nd Term"));

    // Offline: a failed write and a waiting one are both counted in the pill.
    h.transport().setAnswer("POST", "/class/create", ScriptedAnswer::networkError());
    QVERIFY(awaitTask(s.queue().run(write("classes", "CREATE", "/class/create"))).pending);
    QVERIFY(awaitTask(s.queue().run(write("classes", "CREATE", "/class/create"))).pending);
    h.transport().enqueue("POST", "/class/create",
                          ScriptedAnswer::json(400, QJsonObject{{"message", "No."}}));
    // The first write takes the 400 and becomes Failed; the second meets the network error again
    // and stays Pending, which also leaves the app offline.
    awaitTask(s.queue().processQueue(s.api()));
    // The store's pending count leaves out the failed write and says 1, whereas the pill below
    // counts the whole queue and says 2.
    QCOMPARE(s.queue().getPendingCount(), 1);
    QVERIFY(s.school().state().isOfflineMode);
    QCOMPARE(header.connectionLabel()->text(), QStringLiteral("Offline Mode"));
    QCOMPARE(header.connectionBadge()->toolTip(), QStringLiteral("Working offline \u2014 changes queued"));
    QVERIFY(!header.queuePill()->isHidden());
    QCOMPARE(header.queuePill()->text(), QStringLiteral("2"));
    QVERIFY(header.syncDotShown());

    // Only the mode changes here and both writes stay queued. The pill goes away with offline
    // mode, and the dot has to wait for clearQueue().
    s.school().setOfflineMode(false);
    QCOMPARE(header.connectionLabel()->text(), QStringLiteral("Connected"));
    QCOMPARE(header.connectionBadge()->toolTip(), QStringLiteral("Connected to https://api.test/api/v1/"));
    QVERIFY(header.queuePill()->isHidden());
    s.queue().clearQueue();
    QVERIFY(!header.syncDotShown());
}

void TestHeaderFooter::headerActionsOpenTabs() {
    CoreHarness h;
    signInAs(h, kDirector);
    AppServices& s = h.services();
    Header header(s);
    header.resize(1440, metrics::headerHeight);
    header.show();
    const WorkspaceStore& w = s.workspace();
    QStringList asked;
    // Records each request as "tab:action", so one string comparison covers both the target screen
    // and what is asked of it.
    connect(&w, &WorkspaceStore::screenActionRequested, &header,
            [&asked](const QString& tab, const QString& action) { asked << tab + ':' + action; });

    // "+ Student" opens the tab and asks its screen for the enrolment dialog, each time it is pressed.
    QTest::mouseClick(header.addStudentButton(), Qt::LeftButton);
    QTest::mouseClick(header.addStudentButton(), Qt::LeftButton);
    // Two presses must give two requests, even though the second finds the students tab already
    // open.
    QCOMPARE(asked, QStringList(2, QStringLiteral("students:add-student")));
    QCOMPARE(w.state().activeTabId, QStringLiteral("students"));
    QCOMPARE(w.activeTab()->title, QStringLiteral("Students Directory"));
    QTest::mouseClick(header.addFeePaymentButton(), Qt::LeftButton);
    QCOMPARE(w.state().activeTabId, QStringLiteral("schoolfees"));
    QTest::mouseClick(header.notificationsButton(), Qt::LeftButton);
    QCOMPARE(w.state().activeTabId, QStringLiteral("notifications"));
    QCOMPARE(w.activeTab()->title, QStringLiteral("Notifications"));
    QCOMPARE(header.notificationsButton()->toolTip(), QStringLiteral("Campus Notifications"));
    QTest::mouseClick(header.logoButton(), Qt::LeftButton);
    QCOMPARE(w.state().activeTabId, QStringLiteral("dashboard"));
    // Makes sure the palette was closed beforehand; without this the check after the click on the
    // search box would prove nothing.
    QVERIFY(!w.state().isCommandPaletteOpen);
    QTest::mouseClick(header.searchBox(), Qt::LeftButton);
    QVERIFY(w.state().isCommandPaletteOpen);
}

void TestHeaderFooter::headerUserMenu() {
    CoreHarness h;
    signInAs(h, kDirector);
    AppServices& s = h.services();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* header = new Header(s);
    layout->addWidget(header);
    layout->addStretch();
    window.resize(1440, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(header->userButton()->text(), QStringLiteral("AD"));
    QTest::mouseClick(header->userButton(), Qt::LeftButton);
    UserMenu* menu = header->userMenu();
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->nameLabel()->text(), QStringLiteral("Ada Obi"));
    QCOMPARE(menu->emailLabel()->text(), QStringLiteral("ada@school.test"));
    QCOMPARE(menu->roleLabel()->text(), QStringLiteral("DIRECTOR"));
    QCOMPARE(menu->settingsAction()->text(), QStringLiteral("School Settings"));
    QCOMPARE(menu->signOutAction()->text(), QStringLiteral("Sign Out"));
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard");
    QDir().mkpath(dir);
    ZENTROVA_VERIFY_GOLDEN(menu, dir + QStringLiteral("/user-menu.png"));

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->settingsAction()).center());
    QVERIFY(!menu->isVisible());
    QCOMPARE(s.workspace().state().activeTabId, QStringLiteral("settings"));

    // Sign out: the session ends (the queue is empty, so nothing is replayed first).
    QTest::mouseClick(header->userButton(), Qt::LeftButton);
    QVERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->signOutAction()).center());
    QVERIFY(!menu->isVisible());
    QTRY_VERIFY(!s.auth().state().isAuthenticated);
    QCOMPARE(header->userButton()->text(), QStringLiteral("ZE"));
}

// As a screen reader reaches it: the menu's entries by role and name, pressed through their action
// interface; the long name and e-mail address are shown whole.
void TestHeaderFooter::userMenuThroughAccessibility() {
    CoreHarness h;
    QJsonObject staff = kDirector;
    staff["name"] = "Oluwaseyi Adebayo-Chukwuemeka Okonkwo";
    staff["email"] = "oluwaseyi.adebayo-chukwuemeka@greenfield-international-academy.test";
    signInAs(h, staff);
    AppServices& s = h.services();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* header = new Header(s);
    layout->addWidget(header);
    layout->addStretch();
    window.resize(1280, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(header->userButton(), Qt::LeftButton);
    UserMenu* menu = header->userMenu();
    QTRY_VERIFY(menu->isVisible());
    for (QLabel* line : {menu->nameLabel(), menu->emailLabel()})
        QVERIFY2(line->width() >= line->sizeHint().width(), qPrintable(line->text()));
    QVERIFY(menu->geometry().right() <= window.screen()->availableGeometry().right());
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/dashboard");
    ZENTROVA_VERIFY_GOLDEN(menu, dir + QStringLiteral("/user-menu-long.png"));

    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(root);
    QCOMPARE(root->role(), QAccessible::PopupMenu);
    const auto entry = [root](const QString& name) -> QAccessibleInterface* {
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            if (child && child->role() == QAccessible::MenuItem && child->text(QAccessible::Name) == name)
                return child;
        }
        return nullptr;
    };
    QVERIFY(entry("School Settings"));
    QAccessibleInterface* signOut = entry("Sign Out");
    QVERIFY(signOut);
    QVERIFY(signOut->actionInterface());
    QVERIFY(signOut->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    signOut->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!s.auth().state().isAuthenticated);
    QTRY_VERIFY(!menu->isVisible());
}

void TestHeaderFooter::manualSyncSpinsAndRefusesSecondClick() {
    CoreHarness h;
    signInAs(h, kDirector);
    AppServices& s = h.services();
    Header header(s);
    header.show();
    // No sync has happened yet, so the tooltip says "Pending" where the time will stand later.
    QCOMPARE(header.syncButton()->toolTip(), QStringLiteral("Sync with api.test (Last: Pending)"));

    // The sync-down's first request waits; everything after it fails fast (the transport is not scripted).
    h.transport().enqueue(
        "GET", "/schools/dashboard/overview",
        ScriptedAnswer::json(200, QJsonObject{{"data", SchoolStore::initialDashboardOverview()}}).held());
    // The click returns while the first answer is still held, which leaves the sync running for
    // the checks below.
    QTest::mouseClick(header.syncButton(), Qt::LeftButton);
    QVERIFY(!header.syncButton()->isEnabled());
    QVERIFY(header.syncSpinning());
    // The button is disabled by now and would swallow a second click, so the model is called
    // directly to show that it refuses on its own too.
    QCOMPARE(awaitTask(header.model().manualSync()), false); // refused while the first runs
    // The refused call must not have reached the transport: only the first sync's request is on
    // record.
    QCOMPARE(h.transport().count("GET", "/schools/dashboard/overview"), 1);

    // Waits until the request is really being held. Releasing earlier could find nothing to
    // release and leave the sync hanging.
    QTRY_COMPARE(h.transport().heldCount(), 1);
    h.transport().releaseAll();
    QTRY_VERIFY(header.syncButton()->isEnabled());
    QVERIFY(!header.syncSpinning());
    // The later requests of the sync fail, yet the time is still recorded and the button comes
    // back.
    QVERIFY(s.school().state().lastSyncTime);
    QCOMPARE(header.syncButton()->toolTip(),
             QStringLiteral("Sync with api.test (Last: %1)").arg(*s.school().state().lastSyncTime));
}

void TestHeaderFooter::footerPanelWithQueue() {
    CoreHarness h;
    signInAs(h, kDirector);
    AppServices& s = h.services();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the footer lies flush with the window's lower edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    // Built without an updater, as this test concerns the queue only; the window takes ownership
    // through the layout.
    auto* footer = new StatusFooter(s, nullptr);
    layout->addWidget(footer);
    window.resize(1200, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(footer->height(), metrics::footerHeight);
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("All changes synced"));
    QCOMPARE(footer->changesButton()->toolTip(), QStringLiteral("Show changes made offline"));
    QCOMPARE(footer->apiLabel()->text(), QStringLiteral("API: api.test/api/v1"));
    QCOMPARE(footer->lastSyncLabel()->text(), QStringLiteral("Last Sync: Not yet synced"));

    // Three writes without an answer, then a replay: the first is refused, the second gets no answer again.
    h.transport().setAnswer("POST", "/student/create", ScriptedAnswer::networkError());
    // Each write gets no answer and is kept, so the queue holds three Pending entries and the app
    // goes offline.
    for (int i = 0; i < 3; ++i)
        QVERIFY(awaitTask(s.queue().run(write("students", "CREATE", "/student/create"))).pending);
    QCOMPARE(footer->connectionLabel()->text(), QStringLiteral("Offline Mode"));
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("Waiting to sync: 3 changes"));
    h.transport().enqueue("POST", "/student/create",
                          ScriptedAnswer::json(400, QJsonObject{{"message", "Class is full."}}));
    // The 400 rejects the first entry and the next one meets the network error, so the queue reads
    // Failed, Pending, Pending. The button then counts the rejected one alone.
    awaitTask(s.queue().processQueue(s.api()));
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("1 change need attention"));

    QTest::mouseClick(footer->changesButton(), Qt::LeftButton);
    OfflineChangesPanel* panel = footer->panel();
    QVERIFY(panel && panel->isVisible());
    // The panel is a child of the window and not of the footer, so it can lie outside the narrow
    // footer. Sharing a parent also puts both geometries in the same coordinates for the next
    // check.
    QCOMPARE(panel->parentWidget(), &window);
    QVERIFY(panel->geometry().bottom() < footer->geometry().top()); // above the footer
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Changes made offline"));
    QCOMPARE(panel->rowFrames().size(), 3);
    QStringList words;
    for (QFrame* row : panel->rowFrames())
        words << row->findChild<StatusChip*>()->text();
    QCOMPARE(words, (QStringList{"Rejected", "Waiting", "Waiting"}));
    // The id is copied because the entries change below, and the panel finds its buttons by id.
    const QString rejected = s.queue().state().mutations.at(0).localId;
    QVERIFY(panel->rowFrames().at(0)->findChildren<QLabel*>().size() >= 4); // title, chip, detail, error
    QVERIFY(panel->retryButton(rejected));
    QVERIFY(!panel->retryButton(s.queue().state().mutations.at(1).localId));
    QVERIFY(!panel->syncNowButton()->isEnabled()); // offline
    // Coming online is enough to enable the button, as two entries are waiting beside the rejected
    // one.
    s.school().setOfflineMode(false);
    QVERIFY(panel->syncNowButton()->isEnabled());

    // Retry only sets the entry back to Pending and sends nothing by itself: the queue still holds
    // three entries, and all of them count as waiting again.
    QTest::mouseClick(panel->retryButton(rejected), Qt::LeftButton);
    QCOMPARE(s.queue().state().mutations.at(0).status, MutationStatus::Pending);
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("Waiting to sync: 3 changes"));
    QVERIFY(!panel->retryButton(rejected));
    QVERIFY(!panel->discardButton(rejected)); // a waiting row offers neither

    // "Sync now" replays everything; the panel then says nothing is waiting.
    h.transport().setAnswer("POST", "/student/create",
                            ScriptedAnswer::json(201, QJsonObject{{"data", QJsonObject()}}));
    QTest::mouseClick(panel->syncNowButton(), Qt::LeftButton);
    // The replay runs on after the click, so the queue is polled until the 201 answers have
    // emptied it.
    QTRY_VERIFY(s.queue().state().mutations.isEmpty());
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("All changes synced"));
    // The panel stayed open during the replay and has to drop its rows on its own, without being
    // reopened.
    QTRY_VERIFY(panel->rowFrames().isEmpty());
    QVERIFY(!panel->emptyLabel()->isHidden());
    QCOMPARE(panel->emptyLabel()->text(),
             QStringLiteral("Nothing waiting. Everything you changed is saved on the server."));
    QVERIFY(!panel->syncNowButton()->isEnabled());

    // Discard removes a rejected change; Escape and the close button close the panel.
    h.transport().setAnswer("POST", "/student/create", ScriptedAnswer::networkError());
    QVERIFY(awaitTask(s.queue().run(write("students", "CREATE", "/student/create"))).pending);
    // The failed write has switched the app to offline mode again, so the test turns it off before
    // the replay.
    s.school().setOfflineMode(false);
    h.transport().setAnswer("POST", "/student/create", ScriptedAnswer::json(422, QJsonObject()));
    awaitTask(s.queue().processQueue(s.api()));
    const QString refused = s.queue().state().mutations.at(0).localId;
    // The 422 comes with an empty body, so there is no server message to show and a text with the
    // status code takes its place.
    QCOMPARE(s.queue().state().mutations.at(0).errorMessage,
             std::optional<QString>("Rejected by server (422)"));
    QTRY_VERIFY(panel->discardButton(refused));
    QTest::mouseClick(panel->discardButton(refused), Qt::LeftButton);
    // Discarding takes effect within the click; the queue is checked without waiting.
    QVERIFY(s.queue().state().mutations.isEmpty());
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    // The same panel pointer is used after closing, so the footer must hide the panel and show it
    // again, not delete it.
    QTest::mouseClick(footer->changesButton(), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void TestHeaderFooter::footerUpdateButton() {
    CoreHarness h;
    AppServices& s = h.services();
    // The updater holds a pointer to the installer, and the footer one to the updater. Declared in
    // this order, each is destroyed before the one it uses.
    ScriptedInstaller installer;
    UpdaterStore updater(&installer, [] { return true; });
    StatusFooter footer(s, &updater);
    footer.show();

    const QString running = QStringLiteral("Zentrova Desktop v") + QString::fromUtf8(build::version);
    QCOMPARE(footer.updateButton()->text(), running);
    // Idle: a click runs a check that reports its result (nothing newer yet).
    QTest::mouseClick(footer.updateButton(), Qt::LeftButton);
    QTRY_COMPARE(installer.checks, 1);
    // Nothing is offered yet, so the check ends in NotAvailable and the button goes on showing the
    // running version.
    QTRY_COMPARE(updater.state().status, Status::NotAvailable);
    QCOMPARE(footer.updateButton()->text(), running);

    UpdateHandle handle;
    handle.version = QStringLiteral("2.0.0");
    installer.offered = handle;
    // A direct call instead of a click, awaited to its end. It brings the check count to 2, and
    // the count must stay there when the button is clicked next.
    awaitTask(updater.checkForUpdates(true));
    QCOMPARE(footer.updateButton()->text(), QStringLiteral("Update Available (v2.0.0)"));
    QCOMPARE(footer.updateButton()->toolTip(), QStringLiteral("Click to download and install update"));
    // Finding an update changes the button but does not open the dialog; that is left to the
    // click.
    QVERIFY(!updater.state().isModalOpen);
    QTest::mouseClick(footer.updateButton(), Qt::LeftButton);
    QVERIFY(updater.state().isModalOpen);
    QCOMPARE(installer.checks, 2); // opening the dialog is not a new check

    updater.setModalOpen(false);
    // Set before startUpdate(), because the installer reads it as soon as the download has begun.
    installer.holdDownload = true;
    // The task starts running at once and stops at the held download, so the button can be read
    // without waiting. It is kept in a variable to be awaited after the release.
    auto download = updater.startUpdate();
    QCOMPARE(footer.updateButton()->text(), QStringLiteral("Downloading Update..."));
    QVERIFY(footer.updateSpinning());
    // Closes the dialog in case starting the update opened it, so that the next check shows the
    // click opening it during a download.
    updater.setModalOpen(false);
    QTest::mouseClick(footer.updateButton(), Qt::LeftButton);
    QVERIFY(updater.state().isModalOpen);
    emit installer.released();
    // A QCoro task can be moved but not copied, hence the std::move. Afterwards Finished has been
    // reported and the button offers the restart.
    awaitTask(std::move(download));
    QCOMPARE(footer.updateButton()->text(), QStringLiteral("Restart to Apply Update"));
    QVERIFY(!footer.updateSpinning());
}

// QTEST_MAIN creates the application object that the widgets need. The moc output is included
// below because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestHeaderFooter)
#include "test_header_footer.moc"
