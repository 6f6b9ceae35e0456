// The notice board: who may publish and manage, the audience filter, the stored read set, the model
// against the substitute service online and offline, and the screen.
#include "admin/notification_dialogs.h"
#include "admin/notification_model.h"
#include "admin/notification_screen.h"
#include "core/auth_store.h"
#include "core/local_settings.h"
#include "core/mutation_queue.h"
#include "core/notice_reads.h"
#include "core/school_store.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/modal.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;
using Dialog = NotificationModel::Dialog;
using Role = notices::Role;

namespace {

void snap(QWidget& window, const QString& name) {
    zentrova::test::snapIn(window, QStringLiteral("admin"), name);
}

Notice notice(const QString& id, const QString& type, const QString& header = QStringLiteral("Header")) {
    Notice n;
    n.id = id;
    n.type = type;
    n.header = header;
    n.message = QStringLiteral("Body");
    n.status = QStringLiteral("active");
    return n;
}

int unreadIn(const NotificationModel& m) {
    return m.unreadCount();
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        QVERIFY(service_.start({"--seed", "demo"}));
    }

    void permissions_data() {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QStringList>("publishTypes");
        QTest::addColumn<QStringList>("manageable");
        const QStringList leaderTypes{"school-to-both", "school-to-students", "school-to-teachers",
                                      "teacher-to-students"};
        const QStringList allButPlatform{"school-to-both",      "school-to-students", "school-to-teachers",
                                         "teacher-to-students", "school-to-all",      "other"};
        QTest::newRow("principal") << QJsonObject{{"staffType", "Principal"}} << leaderTypes
                                   << allButPlatform;
        QTest::newRow("universal director")
            << QJsonObject{{"staffType", "teacher"}, {"isUniversalDirector", true}} << leaderTypes
            << allButPlatform;
        QTest::newRow("teacher") << QJsonObject{{"staffType", "teacher"}}
                                 << QStringList{"teacher-to-students"} << QStringList{"teacher-to-students"};
        QTest::newRow("exam officer")
            << QJsonObject{{"staffType", "exam-officer"}} << QStringList{} << QStringList{};
        // A delegated leadership role is not a staff type: the board goes by the type alone.
        QTest::newRow("admin officer")
            << QJsonObject{{"staffType", "admin-officer"}, {"permissions", QJsonArray{"director"}}}
            << QStringList{} << QStringList{};
    }
    void permissions() {
        QFETCH(QJsonObject, user);
        QFETCH(QStringList, publishTypes);
        QFETCH(QStringList, manageable);
        const Role role = notices::roleOf(user);
        QCOMPARE(notices::publishTypes(role), publishTypes);
        QCOMPARE(notices::mayPublish(role), !publishTypes.isEmpty());
        QStringList managed;
        for (const char* type : {"school-to-both", "school-to-students", "school-to-teachers",
                                 "teacher-to-students", "school-to-all", "admin-to-schools", "other"}) {
            if (notices::mayManage(role, notice("n", QString::fromLatin1(type))))
                managed << QString::fromLatin1(type);
        }
        QCOMPARE(managed, manageable);
        if (!publishTypes.isEmpty())
            QCOMPARE(notices::defaultPublishType(role), publishTypes.first());
    }

    void audienceBadgesAndFilter() {
        QCOMPARE(notices::badge("school-to-all"), QString("Whole School"));
        QCOMPARE(notices::badge("admin-to-schools"), QString("General"));
        QCOMPARE(notices::badge("something-new"), QString("General"));
        QCOMPARE(notices::publishLabel("school-to-teachers"), QString("Teachers & Staff Only"));
        const Notice all = notice("a", "school-to-all", "Mid-Term Break");
        const Notice both = notice("b", "school-to-both", "Sports");
        QVERIFY(!notices::keeps(all, {}, false, false, "school-to-both"));
        QVERIFY(notices::keeps(both, {}, false, false, "school-to-both"));
        QVERIFY(notices::keeps(all, {}, false, false, notices::kAllAudiences));
        QVERIFY(notices::keeps(all, "mid-term", false, false, {}));
        QVERIFY(notices::keeps(all, "BODY", false, false, {}));
        QVERIFY(!notices::keeps(all, "sports", false, false, {}));
        QVERIFY(!notices::keeps(all, {}, true, true, {}));
        QVERIFY(notices::keeps(all, {}, true, false, {}));
    }

    // The stored set keeps each identifier once and only the last 1,000; users keep theirs apart.
    void storedReadSet() {
        LocalSettings settings{QString()};
        QStringList ids;
        for (int i = 0; i < 1000; ++i)
            ids << QStringLiteral("n%1").arg(i);
        noticereads::store(settings, "u1", ids);
        QCOMPARE(noticereads::load(settings, "u1").size(), 1000);
        noticereads::store(settings, "u1", ids + QStringList{"n5", "fresh"});
        const QStringList kept = noticereads::load(settings, "u1");
        QCOMPARE(kept.size(), 1000);
        QCOMPARE(kept.first(), QString("n1")); // the oldest went
        QCOMPARE(kept.last(), QString("fresh"));
        QCOMPARE(kept.count("n5"), 1);

        QVERIFY(noticereads::load(settings, "u2").isEmpty());
        noticereads::store(settings, "u2", {"x"});
        QCOMPARE(noticereads::load(settings, "u2"), QStringList{"x"});
        QCOMPARE(noticereads::load(settings, "u1").size(), 1000);
        QCOMPARE(noticereads::key({}), QString("zentrova-read-notifications-anon"));

        settings.set(noticereads::key("u3"), "[\"a\", 7, {\"b\": 1}, \"c\"]");
        QCOMPARE(noticereads::load(settings, "u3"), (QStringList{"a", "c"}));
        settings.set(noticereads::key("u3"), "{broken");
        QVERIFY(noticereads::load(settings, "u3").isEmpty());
    }

    // Read state outlives the screen; a notice published later counts as unread; another user on the same
    // computer starts with nothing read.
    void readStateAgainstService() {
        auto client = zentrova::test::startSignedIn(service_, "principal");
        QVERIFY(client);
        AppServices& services = client->services();
        {
            NotificationModel model(services);
            awaitTask(model.load());
            QVERIFY(model.state().notices.items.size() >= 6);
            QCOMPARE(unreadIn(model), int(model.state().notices.items.size()));
            const QString first = model.state().notices.items.first().id;
            model.openNotice(first);
            QVERIFY(model.isRead(first));
            QCOMPARE(unreadIn(model), int(model.state().notices.items.size()) - 1);
            model.markAllRead();
            QCOMPARE(unreadIn(model), 0);
            QCOMPARE(NoticeReads::of(services).unreadCount(), 0);
        }
        NotificationModel reopened(services);
        awaitTask(reopened.load());
        QCOMPARE(unreadIn(reopened), 0);

        reopened.openPublish();
        reopened.setPublishForm({"school-to-students", {}, "  Sports day  ", "Wear white.", {}});
        QVERIFY(awaitTask(reopened.submitPublish()));
        QTRY_COMPARE(unreadIn(reopened), 1);
        QCOMPARE(NoticeReads::of(services).unreadCount(), 1); // the bell
        const Notice fresh = reopened.state().notices.items.first();
        QCOMPARE(fresh.header, QString("Sports day"));
        QVERIFY(!reopened.isRead(fresh.id));

        const QString principal = services.auth().state().user->value("_id").toString();
        const QStringList stored = noticereads::load(services.settings(), principal);
        QCOMPARE(stored.size(), int(reopened.state().notices.items.size()) - 1);
        QVERIFY(noticereads::load(services.settings(), "someone-else").isEmpty());
    }

    void attachmentUploadedFirst() {
        auto client = zentrova::test::startSignedIn(service_, "director");
        QVERIFY(client);
        QTemporaryDir dir;
        const QString path = dir.filePath("circular.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 a circular");
        file.close();
        NotificationModel model(client->services());
        awaitTask(model.load());
        service_.resetRequests();
        model.openPublish();
        model.setPublishForm({"school-to-both", {}, "Fees circular", "See the attachment.", path});
        QVERIFY(awaitTask(model.submitPublish()));
        QCOMPARE(service_.requestsTo("POST", "/api/v1/upload/single").size(), 1);
        QTRY_VERIFY(!model.state().notices.items.isEmpty() &&
                    model.state().notices.items.first().header == QLatin1String("Fees circular"));
        QVERIFY(!model.state().notices.items.first().fileUrl.isEmpty());
        QVERIFY(!model.state().dialog.open);
        QVERIFY(model.state().publish.filePath.isEmpty());
        QCOMPARE(model.state().publish.type, QString("school-to-both"));
    }

    // Offline: an attachment is refused before anything is sent; a notice without one, a switch and a
    // delete are queued and the list shows the change at once.
    void offlineWrites() {
        ServiceProcess service;
        auto client = zentrova::test::startSignedIn(service, "teacher");
        QVERIFY(client);
        AppServices& services = client->services();
        awaitTask(services.sync().syncDown()); // the class picker's classes
        NotificationModel model(services);
        awaitTask(model.load());
        QCOMPARE(model.role(), Role::Teacher);
        QVERIFY(!model.classes().isEmpty());
        const QString classId = model.classes().first().id;
        const Notice* broadcast = nullptr;
        for (const Notice& n : model.state().notices.items) {
            if (n.type == QLatin1String("teacher-to-students"))
                broadcast = &n;
        }
        QVERIFY(broadcast);
        const QString broadcastId = broadcast->id;

        service.stop();
        services.school().setOfflineMode(true);
        model.openPublish();
        QCOMPARE(model.state().publish.type, QString("teacher-to-students"));
        model.setPublishForm({"teacher-to-students", {}, "Homework", "Page 12.", {}});
        QVERIFY(!awaitTask(model.submitPublish()));
        QCOMPARE(model.state().dialog.error, notifications::classRequiredText());
        model.setPublishForm({"teacher-to-students", classId, "Homework", "Page 12.", "/tmp/any-file.pdf"});
        QVERIFY(!awaitTask(model.submitPublish()));
        QCOMPARE(model.state().dialog.error, notifications::attachmentOfflineText());
        QVERIFY(services.queue().state().mutations.isEmpty());
        model.setPublishForm({"teacher-to-students", classId, " Homework ", "Page 12.", {}});
        QVERIFY(awaitTask(model.submitPublish()));
        QCOMPARE(
            model.state().result,
            QString("Announcement saved on this computer. It will be published when you are back online."));

        model.openNotice(broadcastId);
        awaitTask(model.switchStatus()); // off asks first
        QVERIFY(model.state().turnOff.asking());
        QVERIFY(awaitTask(model.confirmTurnOff()));
        QCOMPARE(model.state().open->status, QString("inactive"));
        QCOMPARE(model.state().result, QString("Change saved on this computer; it will sync when online."));
        QVERIFY(awaitTask(model.switchStatus())); // on does not ask
        QCOMPARE(model.state().open->status, QString("active"));
        model.askDelete();
        QVERIFY(awaitTask(model.confirmDelete()));
        QVERIFY(!model.state().notices.find(broadcastId));
        QVERIFY(!model.state().open);
        QCOMPARE(model.state().result, QString("Deletion saved on this computer; it will sync when online."));

        const QString path = "/notification/" + broadcastId;
        zentrova::test::compareQueued(
            services.queue().state().mutations, "general",
            {{"CREATE", "POST", "/notification",
              QJsonObject{{"header", "Homework"},
                          {"message", "Page 12."},
                          {"notificationType", "teacher-to-students"},
                          {"targetClass", classId}},
              std::nullopt},
             {"UPDATE", "PATCH", path + "?status=inactive", QJsonValue::Undefined, broadcastId},
             {"UPDATE", "PATCH", path + "?status=active", QJsonValue::Undefined, broadcastId},
             {"DELETE", "DELETE", path, QJsonValue::Undefined, broadcastId}});
    }

    void screenAsLeaderAndReader() {
        auto client = zentrova::test::startSignedIn(service_, "director");
        QVERIFY(client);
        QWidget window;
        window.resize(1280, 860);
        auto* screen = new NotificationScreen(client->services(), "notifications", &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!screen->model().state().notices.loading);
        QVERIFY(screen->publishButton()->isVisible());
        QVERIFY(screen->allView()->text().startsWith("All ("));
        QCOMPARE(screen->searchInput()->placeholderText(), QString("Search notifications..."));
        QCOMPARE(screen->audienceFilter()->itemText(0), QString("All Audiences"));
        QVERIFY(screen->tableModel()->rowCount() > 0);
        zentrova::test::saveIn(window, QStringLiteral("admin"), "notifications-board"); // dated today

        // The notice with its attachment.
        int row = -1;
        for (int r = 0; r < screen->tableModel()->rowCount(); ++r) {
            if (screen->tableModel()->rows().at(r).header == QLatin1String("First term calendar"))
                row = r;
        }
        QVERIFY(row >= 0);
        QVERIFY(screen->tableModel()->index(row, 4).data().toString().contains("Attachment included"));
        const int before = screen->model().unreadCount();
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                          screen->table()->visualRect(screen->tableModel()->index(row, 1)).center());
        NotificationDialogs& d = screen->dialogs();
        QTRY_VERIFY(d.notice()->isOpen());
        QCOMPARE(screen->model().unreadCount(), before - 1);
        QVERIFY(d.attachment()->isVisible());
        QCOMPARE(d.noticeText("from")->text(), QString("Issued by: Adaeze Okafor"));
        QVERIFY(d.editButton()->isVisible() && d.deleteButton()->isVisible());
        QCOMPARE(d.switchButton()->text(), QString(" Turn off"));
        snap(window, "notifications-notice");
        QTest::mouseClick(d.switchButton(), Qt::LeftButton);
        QTRY_VERIFY(d.question()->isOpen());
        QCOMPARE(d.question()->textLabel()->text(), notices::turnOffQuestion());
        snap(window, "notifications-turn-off");
        QTest::mouseClick(d.question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(d.notice()->isOpen());
        QTRY_VERIFY(d.notice()->isAncestorOf(QApplication::focusWidget())); // Escape reaches it
        d.notice()->requestClose();

        QTest::mouseClick(screen->publishButton(), Qt::LeftButton);
        QTRY_VERIFY(d.publish()->isOpen());
        QCOMPARE(d.audienceChoice()->count(), 4);
        QCOMPARE(d.audienceChoice()->currentText(), QString("Whole School (Students & Staff)"));
        QVERIFY(!d.classField()->isVisible());
        d.audienceChoice()->setCurrentIndex(3);
        emit d.audienceChoice()->activated(3);
        QTRY_VERIFY(d.classField()->isVisible());
        QCOMPARE(d.classChoice()->itemText(0), QString("Select class"));
        snap(window, "notifications-publish");
        d.publish()->requestClose();
        QTRY_VERIFY(!d.publish()->isOpen());

        QCOMPARE(screen->tableModel()->index(0, 0).data(kit::TableModel::ToneRole).toInt(), int(Tone::Info));
        QTest::mouseClick(screen->markAllButton(), Qt::LeftButton);
        QCOMPARE(screen->model().unreadCount(), 0);
        // Every row now reads as read: the dot, and the weight of the headline.
        for (int r = 0; r < screen->tableModel()->rowCount(); ++r) {
            QCOMPARE(screen->tableModel()->index(r, 0).data(kit::TableModel::ToneRole).toInt(),
                     int(Tone::Neutral));
            QVERIFY(!screen->tableModel()->index(r, 1).data(Qt::FontRole).isValid());
        }
        QVERIFY(!screen->markAllButton()->isVisible());
        QCOMPARE(screen->unreadView()->text(), QString("Unread (0)"));

        // An exam officer reads only.
        auto reader = zentrova::test::startSignedIn(service_, "exam-officer");
        QVERIFY(reader);
        QWidget other;
        other.resize(1280, 860);
        auto* board = new NotificationScreen(reader->services(), "notifications", &other);
        board->resize(other.size());
        other.show();
        QTRY_VERIFY(!board->model().state().notices.loading);
        QVERIFY(!board->publishButton()->isVisible());
        board->model().openNotice(board->tableModel()->rows().first().id);
        QTRY_VERIFY(board->dialogs().notice()->isOpen());
        QVERIFY(!board->dialogs().editButton()->isVisible());
        QVERIFY(!board->dialogs().deleteButton()->isVisible());
        QVERIFY(!board->dialogs().switchButton()->isVisible());
        snap(other, "notifications-reader");
    }

private:
    ServiceProcess service_;
};

QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
