#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/mutation_store.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "shell/kit/pending_strip.h"
#include "shell/signin/sign_in_screen.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/workspace/offline_changes_panel.h"
#include "shell/workspace/status_footer.h"
#include "shell/workspace/status_footer_model.h"
#include "support/core_harness.h"
#include "support/golden.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::CoreHarness;
using zentrova::test::ScriptedAnswer;

namespace {

// Builds a row as it would sit in the queue, without going through the queue. The localId comes
// from the path, so two rows with one path would share an id; tests that need several rows give
// them different paths. The method stays POST even for UPDATE and DELETE, so the expected titles
// cannot depend on it.
QueuedMutation mutation(const QString& operation, const QString& path, QJsonValue snapshot,
                        std::optional<MutationOwner> owner = std::nullopt) {
    QueuedMutation m;
    m.localId = QStringLiteral("offline-mut-") + path;
    m.feature = QStringLiteral("general");
    m.operation = operation;
    m.method = "POST";
    m.path = path;
    m.displaySnapshot = snapshot;
    m.owner = owner;
    m.createdAt = QStringLiteral("2026-03-02T09:05:00.000Z");
    return m;
}

// The request form of a write, for queue().run(), where mutation() makes a finished row. The name
// goes in twice, as payload and as snapshot for display.
MutationDescriptor write(const QString& path, const QString& name) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QStringLiteral("CREATE");
    d.method = "POST";
    d.path = path;
    d.payload = QJsonObject{{"name", name}};
    d.displaySnapshot = QJsonObject{{"name", name}};
    return d;
}

class HandClock : public QueueClock {
public:
    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) {
        m_now += ms;
        emit moved();
    }

private:
    qint64 m_now = QDateTime::currentMSecsSinceEpoch();
};

// The answer has to be scripted before login() sends its request. staffId serves as id and name
// and as the start of the token and the login address, and the school is fixed at sc1, so
// signInAs(h, "a") gives the user described by kA.
void signInAs(CoreHarness& h, const QString& staffId) {
    const QJsonObject staff{
        {"_id", staffId}, {"name", staffId}, {"staffType", "director"}, {"school", "sc1"}};
    h.transport().enqueue(
        "POST", "/staff/login",
        ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"token", staffId + "-tok"},
                                                                   {"noOfCa", 2},
                                                                   {"staffMember", staff}}}}));
    awaitTask(h.services().auth().login(staffId + "@school.test", "pw"));
}

const MutationOwner kA{QStringLiteral("a"), QStringLiteral("sc1")};
const MutationOwner kB{QStringLiteral("b"), QStringLiteral("sc1")};

} // namespace

// QTest keeps column values in QVariant, which needs these declarations for the project's own
// types. They stand outside the anonymous namespace because the macro specialises a Qt template at
// global scope.
Q_DECLARE_METATYPE(zentrova::QueuedMutation)
Q_DECLARE_METATYPE(zentrova::FooterInputs)

class TestOfflineRisk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }
    void describeChange_data();
    void describeChange();
    void riskTexts_data();
    void riskTexts();
    void pendingStripTexts_data();
    void pendingStripTexts();
    void pendingStripWidget();
    void pendingStripNamesEachWrite();
    void sentAgainIsShownUntilDismissed();
    void checkingIsShownWhileEarlierSendMayLand();
    void damagedQueueIsShownInTheWindow();
    void unusableDataFolderIsShownInTheWindow();
    void damagedCacheIsShownInTheWindow();
    void lockedKeyringIsShownOnTheSignInScreen();
};

void TestOfflineRisk::describeChange_data() {
    QTest::addColumn<QueuedMutation>("m");
    QTest::addColumn<QString>("title");
    QTest::newRow("new subject") << mutation("CREATE", "/subject", QJsonObject{{"name", "Biology"}})
                                 << "New subject \u201CBiology\u201D";
    QTest::newRow("edit class") << mutation("UPDATE", "/class/c1", QJsonObject{{"name", "TC 1 Gold"}})
                                << "Edit class \u201CTC 1 Gold\u201D";
    QTest::newRow("delete session") << mutation("DELETE", "/session/s1", QJsonValue::Undefined)
                                    << "Delete session";
    QTest::newRow("register") << mutation("RECORD", "/attendance/mark", QJsonObject{{"title", "JSS 1A"}})
                              << "Record attendance register \u201CJSS 1A\u201D";
    QTest::newRow("query and dashes")
        << mutation("UPDATE", "/school-bus/7?x=1", QJsonValue::Undefined) << "Edit school bus";
    QueuedMutation summed = mutation("CREATE", "/expenses", QJsonObject{{"reason", "Borehole pump"}});
    summed.summary = QString::fromUtf8("\u20A645,500.75 \u2014 Borehole pump");
    QTest::newRow("the write's own summary")
        << summed << QString::fromUtf8("New expense \u20A645,500.75 \u2014 Borehole pump");
}

void TestOfflineRisk::describeChange() {
    QFETCH(QueuedMutation, m);
    QFETCH(QString, title);
    QCOMPARE(footer::describeChange(m), title);
    QCOMPARE(footer::changeRow(m).title, title);
}

void TestOfflineRisk::riskTexts_data() {
    QTest::addColumn<FooterInputs>("in");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("button");

    FooterInputs clean;
    clean.ownersKnown = true;
    clean.owner = kA;
    QTest::newRow("nothing at risk") << clean << QStringList() << "All changes synced";

    FooterInputs damaged = clean;
    damaged.damagedCount = 3;
    damaged.damagedFile = QStringLiteral("/data/zentrova-queue.sqlite.damaged-1");
    QTest::newRow("damaged queue")
        << damaged
        << QStringList{"3 unsent changes could not be read; the damaged file was kept at "
                       "/data/zentrova-queue.sqlite.damaged-1"}
        << "3 unsent changes could not be read";

    FooterInputs memory = clean;
    memory.memoryOnly = true;
    QTest::newRow("memory only") << memory
                                 << QStringList{"Changes are kept in memory only until the program closes"}
                                 << "Changes are kept in memory only until the program closes";

    FooterInputs cacheMemory = clean;
    cacheMemory.cacheMemoryOnly = true;
    const QString cacheMemoryText = QStringLiteral(
        "Copies of your school's data for offline use are kept in memory only until the program closes");
    QTest::newRow("cache in memory only")
        << cacheMemory << QStringList{cacheMemoryText} << "Offline copies kept in memory only";

    FooterInputs cacheDamaged = clean;
    cacheDamaged.cacheDamagedFile = QStringLiteral("/data/zentrova-offline.sqlite.damaged-1");
    QTest::newRow("damaged cache")
        << cacheDamaged
        << QStringList{"Copies of your school's data for offline use could not be read and are fetched "
                       "again; the damaged file was kept at /data/zentrova-offline.sqlite.damaged-1"}
        << "Offline copies could not be read";

    FooterInputs folder = clean;
    folder.memoryOnly = true;
    folder.cacheMemoryOnly = true;
    QTest::newRow("unusable folder")
        << folder << QStringList{"Changes are kept in memory only until the program closes", cacheMemoryText}
        << "Changes are kept in memory only until the program closes";

    FooterInputs others = clean;
    others.mutations = {mutation("CREATE", "/subject", {}, kB), mutation("CREATE", "/class", {}, kB)};
    QTest::newRow("another user's") << others
                                    << QStringList{"2 changes by another user wait for them to sign in"}
                                    << "2 changes by another user wait for them to sign in";

    FooterInputs mixed = others;
    mixed.mutations.append(mutation("CREATE", "/term", {}, kA));
    QTest::newRow("own and another user's")
        << mixed << QStringList{"2 changes by another user wait for them to sign in"}
        << "Waiting to sync: 1 change";

    FooterInputs checking = clean;
    checking.isReplaying = true;
    checking.mutations = {mutation("CREATE", "/section", {}, kA), mutation("CREATE", "/class", {}, kA)};
    checking.checking = {checking.mutations.first().localId};
    QTest::newRow("one being checked")
        << checking << QStringList() << "Checking whether 1 change reached the service\u2026";
}

void TestOfflineRisk::riskTexts() {
    QFETCH(FooterInputs, in);
    QFETCH(QStringList, texts);
    QFETCH(QString, button);
    QCOMPARE(footer::riskTexts(in), texts);
    const FooterView v = footer::view(in);
    QCOMPARE(v.changes.text, button);
    QCOMPARE(v.riskTexts, texts);
    if (!texts.isEmpty())
        QVERIFY(v.changes.tone != Tone::Good);
    // The panel says it too, and marks the rows being checked.
    QCOMPARE(v.checkingText, in.checking.isEmpty() ? QString() : v.changes.text);
    for (const ChangeRowView& row : v.rows)
        QCOMPARE(row.statusWord == "Checking", in.checking.contains(row.localId));
    // Another user's rows can only be discarded.
    for (const ChangeRowView& row : v.rows) {
        QCOMPARE(row.canDiscard, row.byOther);
        QVERIFY(!(row.byOther && row.canRetry));
    }
}

void TestOfflineRisk::pendingStripTexts_data() {
    QTest::addColumn<QList<QueuedMutation>>("mutations");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("checking");

    QueuedMutation refused = mutation("CREATE", "/section/x", {}, kA);
    refused.status = MutationStatus::Failed;
    QTest::newRow("nothing") << QList<QueuedMutation>{mutation("CREATE", "/class", {}, kA)} << "" << false
                             << QStringList();
    QTest::newRow("two waiting") << QList<QueuedMutation>{mutation("CREATE", "/section", {}, kA),
                                                          mutation("UPDATE", "/section/1", {}, kA),
                                                          mutation("CREATE", "/class", {}, kA)}
                                 << "2 changes to sections are waiting to sync" << false << QStringList();
    QTest::newRow("one waiting") << QList<QueuedMutation>{mutation("CREATE", "/section", {}, kA)}
                                 << "1 change to sections is waiting to sync" << false << QStringList();
    QTest::newRow("rejected first") << QList<QueuedMutation>{refused, mutation("CREATE", "/section", {}, kA)}
                                    << "1 change to sections was rejected; 1 change is waiting to sync"
                                    << true << QStringList();
    QTest::newRow("another user's are not counted")
        << QList<QueuedMutation>{mutation("CREATE", "/section", {}, kB)} << "" << false << QStringList();
    const QueuedMutation checked = mutation("CREATE", "/section", {}, kA);
    QTest::newRow("being checked") << QList<QueuedMutation>{checked, mutation("UPDATE", "/section/1", {}, kA)}
                                   << "Checking whether 1 change reached the service\u2026" << false
                                   << QStringList{checked.localId};
    QTest::newRow("rejected and being checked")
        << QList<QueuedMutation>{refused, checked}
        << "1 change to sections was rejected; 1 change is waiting to sync" << true
        << QStringList{checked.localId};
}

void TestOfflineRisk::pendingStripTexts() {
    QFETCH(QList<QueuedMutation>, mutations);
    QFETCH(QString, text);
    QFETCH(bool, failed);
    QFETCH(QStringList, checking);
    const PendingStripView v = pendingstrip::view(mutations, ChangeFilter{{}, {QStringLiteral("/section")}},
                                                  QStringLiteral("sections"), kA, true, checking);
    QCOMPARE(v.text, text);
    QCOMPARE(v.visible, !text.isEmpty());
    QCOMPARE(v.failed, failed);
}

void TestOfflineRisk::pendingStripNamesEachWrite() {
    QList<QueuedMutation> mutations;
    for (const char* name : {"Junior", "Senior", "Nursery", "Primary", "Sixth Form"})
        mutations << mutation("CREATE", QStringLiteral("/section"), QJsonObject{{"name", name}}, kA);
    mutations.first().summary = QStringLiteral("Junior (JSS 1\u20133)");
    const auto items = [&](qsizetype n) {
        return pendingstrip::view(mutations.mid(0, n), ChangeFilter{{}, {QStringLiteral("/section")}},
                                  QStringLiteral("sections"), kA, true)
            .items;
    };
    QCOMPARE(items(2), (QStringList{QStringLiteral("New section Junior (JSS 1\u20133)"),
                                    QStringLiteral("New section \u201CSenior\u201D")}));
    QCOMPARE(items(4).size(), 4);
    const QStringList five = items(5);
    QCOMPARE(five.size(), 4);
    QCOMPARE(five.last(), QStringLiteral("and 2 more"));
}

void TestOfflineRisk::pendingStripWidget() {
    QTemporaryDir dir;
    AppServicesOptions options;
    options.dataDir = dir.path();
    CoreHarness h(options);
    signInAs(h, "a");
    AppServices& s = h.services();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* strip =
        new PendingStrip(s, ChangeFilter{{}, {QStringLiteral("/section")}}, QStringLiteral("sections"));
    layout->addWidget(strip);
    layout->addStretch();
    auto* footer = new StatusFooter(s, nullptr);
    layout->addWidget(footer);
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!strip->isVisible());

    h.transport().setAnswer("POST", "/section", ScriptedAnswer::networkError());
    h.transport().setAnswer("POST", "/class", ScriptedAnswer::networkError());
    QVERIFY(awaitTask(s.queue().run(write("/section", "Junior"))).pending);
    QVERIFY(awaitTask(s.queue().run(write("/section", "Senior"))).pending);
    QVERIFY(awaitTask(s.queue().run(write("/class", "JSS 1"))).pending);
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->textLabel()->text(), QStringLiteral("2 changes to sections are waiting to sync"));
    QVERIFY(!strip->retryButton()->isVisible());

    // "Show" opens the panel on this screen's writes only.
    QTest::mouseClick(strip->showButton(), Qt::LeftButton);
    QTRY_VERIFY(footer->panel() && footer->panel()->isVisible());
    QCOMPARE(footer->panel()->rowFrames().size(), 2);
    footer->model().setPanelOpen(false);

    // A refusal turns the strip to the error tone with "Retry".
    h.transport().enqueue("POST", "/section", ScriptedAnswer::json(400, QJsonObject{{"message", "Taken"}}));
    s.school().setOfflineMode(false);
    awaitTask(s.queue().processQueue(s.api()));
    QVERIFY(strip->retryButton()->isVisible());
    QVERIFY(strip->property("failed").toBool());
    ZENTROVA_VERIFY_GOLDEN(window, QStringLiteral(ZENTROVA_TEST_OUTPUT "/pending_strip.png"));
    QVERIFY2(strip->textLabel()->text().startsWith(QStringLiteral("1 change to sections was rejected")),
             qPrintable(strip->textLabel()->text()));
    h.transport().setAnswer("POST", "/section", ScriptedAnswer::json(200, QJsonObject{}));
    h.transport().setAnswer("POST", "/class", ScriptedAnswer::json(200, QJsonObject{}));
    QTest::mouseClick(strip->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(!strip->isVisible());
}

// Three writes queued offline, the queue file damaged, start again: the window shows what is at risk.
void TestOfflineRisk::sentAgainIsShownUntilDismissed() {
    // A write accepted after an unchecked second send waits in the panel for a person to look.
    QTemporaryDir dir;
    AppServicesOptions options;
    options.dataDir = dir.path();
    {
        // The inner scope closes this store before the harness opens the same file. The notices
        // are written directly, one for each user, which avoids staging a second send.
        MutationStore store(QDir(dir.path()).filePath(QString::fromLatin1(MutationStore::kFileName)));
        QVERIFY(store.isOpen());
        QVERIFY(
            store.keepSentAgain(mutation("CREATE", "/calendar", QJsonObject{{"title", "Sports Day"}}, kA)));
        QVERIFY(store.keepSentAgain(mutation("CREATE", "/complain", QJsonObject{{"title", "Gate"}}, kB)));
    }
    CoreHarness h(options);
    signInAs(h, "a");
    QCOMPARE(h.services().queue().state().sentAgain.size(), 2);

    StatusFooter footer(h.services(), nullptr);
    const FooterView v = footer.model().view();
    QCOMPARE(v.rows.size(), 1); // the other user's notice is theirs to look at
    QCOMPARE(v.rows.first().statusWord, QStringLiteral("Sent again"));
    QCOMPARE(v.rows.first().errorMessage, sentAgainText());
    // The write has already been accepted, so retry is not offered; discarding is how the user
    // dismisses the notice.
    QVERIFY(v.rows.first().canDiscard && !v.rows.first().canRetry);

    // Discarding takes away a's notice and leaves b's: the count goes from 2 to 1, not to 0.
    footer.model().discard(v.rows.first().localId);
    QCOMPARE(h.services().queue().state().sentAgain.size(), 1);
    QVERIFY(footer.model().view().rows.isEmpty());
}

void TestOfflineRisk::checkingIsShownWhileEarlierSendMayLand() {
    QTemporaryDir dir;
    AppServicesOptions options;
    options.dataDir = dir.path();
    CoreHarness h(options);
    signInAs(h, "a");
    AppServices& s = h.services();
    HandClock clock;
    s.queue().setClock(&clock);
    // Sent, and the connection broke before the answer: the service may have it.
    h.transport().setAnswer("POST", "/section/create",
                            ScriptedAnswer::networkError(QStringLiteral("Connection reset by peer")));
    QVERIFY(awaitTask(s.queue().run(write("/section/create", QStringLiteral("Primary")))).pending);
    h.transport().setAnswer(
        "GET", "/section",
        ScriptedAnswer::json(200, QJsonObject{{"sections", QJsonArray{QJsonObject{{"name", "Primary"}}}}}));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* strip =
        new PendingStrip(s, ChangeFilter{{}, {QStringLiteral("/section")}}, QStringLiteral("sections"));
    auto* footer = new StatusFooter(s, nullptr);
    auto* panel = new OfflineChangesPanel(footer->model());
    layout->addWidget(strip);
    layout->addWidget(panel);
    layout->addWidget(footer);
    window.show();

    const QString checking = QStringLiteral("Checking whether 1 change reached the service\u2026");
    QCoro::Task<ReplayCounts> replaying = s.queue().processQueue(s.api());
    QTRY_VERIFY(s.queue().state().waitingUntil.has_value());
    QCOMPARE(footer->changesButton()->text(), checking);
    QCOMPARE(strip->textLabel()->text(), checking);
    QCOMPARE(panel->checkingLabel()->text(), checking);
    QVERIFY(panel->checkingLabel()->isVisible());
    QCOMPARE(panel->rowFrames().size(), 1);
    QCOMPARE(footer->model().view().rows.first().statusWord, QStringLiteral("Checking"));
    QCOMPARE(h.transport().count("GET", "/section"), 0);

    clock.advance(s.api().timeoutMs());
    QCOMPARE(awaitTask(std::move(replaying)).success, 1);
    QCOMPARE(h.transport().count("POST", "/section/create"), 1); // found applied: not sent again
    QVERIFY(!panel->checkingLabel()->isVisible());
    QVERIFY(!strip->isVisible());
    QCOMPARE(footer->changesButton()->text(), QStringLiteral("All changes synced"));
}

void TestOfflineRisk::damagedQueueIsShownInTheWindow() {
    QTemporaryDir dir;
    AppServicesOptions options;
    options.dataDir = dir.path();
    // Held by pointer so that the services can be shut down and started again on the same folder
    // within one test.
    auto h = std::make_unique<CoreHarness>(options);
    signInAs(*h, "a");
    h->transport().setAnswer("POST", "/subject", ScriptedAnswer::networkError());
    for (const char* name : {"Biology", "Chemistry", "Physics"})
        QVERIFY(awaitTask(h->services().queue().run(write("/subject", QString::fromLatin1(name)))).pending);
    const QString file = QDir(dir.path()).filePath(QString::fromLatin1(MutationStore::kFileName));
    h.reset(); // closed: nothing of the queue is left in its write-ahead log
    {
        // Overwrite the file after its header: the pages are gone.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // At least 16384 bytes are covered even if the file is smaller. Writing starts at byte
        // 100, where SQLite's header ends, so a 16384-byte file gets 16284 bytes of x and still
        // begins like a database.
        const qint64 size = std::max<qint64>(f.size(), 16384);
        f.seek(100);
        f.write(QByteArray(int(size - 100), 'x'));
    }
    // A leftover log could put good pages back over the damage. remove() just returns false when
    // there is none.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    h = std::make_unique<CoreHarness>(options);

    StatusFooter footer(h->services(), nullptr);
    const FooterView v = footer.model().view();
    QVERIFY(!v.riskTexts.isEmpty());
    QVERIFY2(v.riskTexts.first().contains(QStringLiteral("could not be read; the damaged file was kept at ")),
             qPrintable(v.riskTexts.join('|')));
    QVERIFY(footer.changesButton()->text() != QStringLiteral("All changes synced"));
    QCOMPARE(footer.changesButton()->property("tone").toString(), QStringLiteral("bad"));
}

void TestOfflineRisk::unusableDataFolderIsShownInTheWindow() {
    QTemporaryDir dir;
    // A file where the data folder should be: nothing can be stored.
    const QString blocked = QDir(dir.path()).filePath(QStringLiteral("data"));
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    AppServicesOptions options;
    options.dataDir = blocked;
    CoreHarness h(options);
    signInAs(h, "a");
    QVERIFY(!h.services().queue().isPersistent());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* footer = new StatusFooter(h.services(), nullptr);
    layout->addWidget(footer);
    window.resize(1000, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(footer->changesButton()->text(),
             QStringLiteral("Changes are kept in memory only until the program closes"));
    ZENTROVA_VERIFY_GOLDEN(window, QStringLiteral(ZENTROVA_TEST_OUTPUT "/footer_memory_only.png"));
    QTest::mouseClick(footer->changesButton(), Qt::LeftButton);
    QTRY_VERIFY(footer->panel() && footer->panel()->isVisible());
    QCOMPARE(footer->panel()->riskLabel()->text(),
             QStringLiteral("Changes are kept in memory only until the program closes\n"
                            "Copies of your school's data for offline use are kept in memory only until "
                            "the program closes"));
}

void TestOfflineRisk::damagedCacheIsShownInTheWindow() {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QString::fromLatin1(AppServices::kOfflineCacheFile));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // SQLite files begin with a 16-byte signature: these 15 characters and a zero byte. The
        // zero is added separately because building a QByteArray from a C string stops at the
        // first one. What follows is filler, so the file passes for a database at first and then
        // cannot be read.
        f.write(QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(20000, 'x'));
    }
    AppServicesOptions options;
    options.dataDir = dir.path();
    CoreHarness h(options);
    signInAs(h, "a");
    StatusFooter footer(h.services(), nullptr);
    // Waited for, as the damage may be found after the services are up. The footer already exists
    // by then, so it has to take up the news by itself.
    QTRY_VERIFY(!h.services().offlineCache().damagedFilePath().isEmpty());
    QVERIFY(QFileInfo::exists(h.services().offlineCache().damagedFilePath()));
    QVERIFY(h.services().offlineCache().isPersistent()); // a fresh file took its place
    const FooterView v = footer.model().view();
    QCOMPARE(v.riskTexts.size(), 1);
    QVERIFY2(v.riskTexts.first().endsWith(h.services().offlineCache().damagedFilePath()),
             qPrintable(v.riskTexts.first()));
    QVERIFY(footer.changesButton()->text() != QStringLiteral("All changes synced"));
}

void TestOfflineRisk::lockedKeyringIsShownOnTheSignInScreen() {
    CoreHarness h;
    signInAs(h, "a");
    h.commands().failAll(QStringLiteral("The keyring is locked"));
    h.restart();
    SignInScreen screen(h.services().auth(), h.services().networkStatus());
    screen.resize(900, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(screen.noticeBanner()->isVisible());
    QCOMPARE(screen.noticeBanner()->text(),
             QStringLiteral("Your system keyring is locked or unavailable; sign in again to continue."));
    ZENTROVA_VERIFY_GOLDEN(screen, QStringLiteral(ZENTROVA_TEST_OUTPUT "/sign_in_keyring_locked.png"));
}

QTEST_MAIN(TestOfflineRisk)
#include "test_offline_risk.moc"
