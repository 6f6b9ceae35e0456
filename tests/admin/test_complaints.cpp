// The complaints desk: sender fallbacks, counts and search, who may answer and resolve, the thread online
// and offline against the substitute service, and the screen.
#include "admin/complaint_dialogs.h"
#include "admin/complaint_model.h"
#include "admin/complaint_screen.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;
using Dialog = ComplaintModel::Dialog;

namespace {

void snap(QWidget& window, const QString& name) {
    zentrova::test::snapIn(window, QStringLiteral("admin"), name);
}

QJsonObject ticket(const QString& id, const QJsonValue& sender, const QString& status, int replies = 0) {
    QJsonArray thread;
    for (int i = 0; i < replies; ++i)
        thread.append(QJsonObject{{"message", "noted"}, {"createdAt", "2025-10-07T09:00:00.000Z"}});
    return {{"_id", id},        {"subject", "Subject " + id}, {"message", "Message"},
            {"status", status}, {"senderId", sender},         {"complainType", "staff-to-school"},
            {"replies", thread}};
}

const Complaint* byId(const QList<Complaint>& list, const QString& id) {
    for (const Complaint& c : list) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

} // namespace

class TestComplaints : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void sendersCountsAndSearch() {
        const QList<Complaint> list = complaints::complaintsFrom(QJsonObject{
            {"data", QJsonArray{ticket("a",
                                       QJsonObject{{"_id", "s1"},
                                                   {"firstName", "Ngozi"},
                                                   {"surname", "Eze"},
                                                   {"staffType", "teacher"}},
                                       "pending", 2),
                                ticket("b", "s2", "pending"),
                                ticket("c", QJsonObject{{"_id", "s3"}, {"surname", "Bello"}}, "resolved")}}});
        QCOMPARE(list.size(), 3);
        QCOMPARE(complaints::sender(list[0]), QString("Ngozi Eze"));
        QCOMPARE(complaints::senderRole(list[0]), QString("teacher"));
        QCOMPARE(list[0].replies.size(), 2);
        QCOMPARE(complaints::sender(list[1]), QString("Staff Member"));
        QCOMPARE(complaints::senderRole(list[1]), QString("Staff"));
        QCOMPARE(list[1].senderId, QString("s2"));
        QCOMPARE(complaints::sender(list[2]), QString("Bello"));
        QCOMPARE(complaints::openCount(list), 2);
        QVERIFY(complaints::keeps(list[0], "EZ", "all"));
        QVERIFY(!complaints::keeps(list[0], "bello", "all"));
        QVERIFY(complaints::keeps(list[2], "bello", "resolved"));
        QVERIFY(!complaints::keeps(list[2], {}, "pending"));
        QVERIFY(complaints::keeps(list[1], "subject b", {}));
        QCOMPARE(complaints::category("school-to-admin"), QString("Platform Support"));
        QCOMPARE(complaints::category("anything"), QString("Internal School"));
        QCOMPARE(complaints::replySender({"x", {}, {}}), QString("Staff"));
    }

    void whoAnswersAndResolves_data() {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("manages");
        QTest::addColumn<bool>("repliesToOwn");
        QTest::addColumn<bool>("repliesToOthers");
        QTest::newRow("principal") << QJsonObject{{"_id", "p"}, {"staffType", "principal"}} << true << true
                                   << true;
        QTest::newRow("admin officer")
            << QJsonObject{{"_id", "p"}, {"staffType", "admin-officer"}} << true << true << true;
        QTest::newRow("delegated admin officer") << QJsonObject{{"_id", "p"},
                                                                {"staffType", "teacher"},
                                                                {"permissions", QJsonArray{"admin-officer"}}}
                                                 << true << true << true;
        QTest::newRow("universal director")
            << QJsonObject{{"_id", "p"}, {"isUniversalDirector", true}} << true << true << true;
        QTest::newRow("teacher") << QJsonObject{{"_id", "p"}, {"staffType", "teacher"}} << false << true
                                 << false;
        QTest::newRow("exam officer")
            << QJsonObject{{"_id", "p"}, {"staffType", "exam-officer"}} << false << true << false;
    }
    void whoAnswersAndResolves() {
        QFETCH(QJsonObject, user);
        QFETCH(bool, manages);
        QFETCH(bool, repliesToOwn);
        QFETCH(bool, repliesToOthers);
        Complaint own;
        own.senderId = "p";
        Complaint other;
        other.senderId = "q";
        QCOMPARE(complaints::manages(user), manages);
        QCOMPARE(complaints::mayReply(user, own), repliesToOwn);
        QCOMPARE(complaints::mayReply(user, other), repliesToOthers);
    }

    // A teacher files a ticket and answers it; "Mark Resolved" is not theirs, in the client or on the
    // service. A reply made offline shows at once with the current time; the principal resolves.
    void threadAgainstService() {
        ServiceProcess service;
        auto teacher = zentrova::test::startSignedIn(service, "teacher");
        QVERIFY(teacher);
        ComplaintModel model(teacher->services());
        awaitTask(model.load());
        const int open = complaints::openCount(model.state().complaints.items);
        model.openTicket();
        model.setTicket({
            "staff-to-school",
            "  Broken chairs ",
            "Room 3 needs six chairs.",
        });
        QVERIFY(awaitTask(model.submitTicket()));
        QVERIFY(!model.state().dialog.open);
        QCOMPARE(model.state().ticket.channel, QString("staff-to-school"));
        QVERIFY(model.state().ticket.subject.isEmpty());
        QTRY_COMPARE(complaints::openCount(model.state().complaints.items), open + 1);
        QString id;
        for (const Complaint& c : model.state().complaints.items) {
            if (c.subject == QLatin1String("Broken chairs"))
                id = c.id;
        }
        QVERIFY(!id.isEmpty());

        model.openThread(id);
        QVERIFY(!model.manages());
        QVERIFY(!awaitTask(model.resolve())); // nothing sent
        QVERIFY(service.requestsTo("PATCH", "/api/v1/complain/school/" + id + "/resolve").isEmpty());
        const zentrova::test::ServiceReply refused =
            service.call("PATCH", "/complain/school/" + id + "/resolve", QJsonObject{},
                         service.login(service.account("teacher")));
        QCOMPARE(refused.status, 403);

        model.openReply();
        model.setReply("  Any news?  ");
        QVERIFY(awaitTask(model.submitReply()));
        QCOMPARE(model.state().thread->replies.size(), 1);
        QCOMPARE(model.state().thread->replies.first().message, QString("Any news?"));
        QVERIFY(!model.state().dialog.open);
        QVERIFY(model.state().reply.isEmpty());

        // Another member's ticket offers no reply to a teacher.
        for (const Complaint& c : model.state().complaints.items) {
            if (c.senderId != teacher->services().auth().state().user->value("_id").toString())
                QVERIFY(!model.mayReply(c));
        }

        service.stop();
        const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC);
        model.setClock([now] { return now; });
        model.openReply();
        model.setReply("Sent while offline");
        QVERIFY(awaitTask(model.submitReply()));
        const Complaint* listed = byId(model.state().complaints.items, id);
        QCOMPARE(listed->replies.size(), 2);
        QCOMPARE(model.state().thread->replies.size(), 2);
        QCOMPARE(model.state().thread->replies.last().createdAt, QString("2026-03-02T10:30:00.000Z"));
        zentrova::test::compareQueued(teacher->services().queue().state().mutations, "general",
                                      {{"CREATE", "POST", "/complain/school/" + id + "/reply",
                                        QJsonObject{{"message", "Sent while offline"}}, id}});
        if (QTest::currentTestFailed())
            return;

        QVERIFY(service.start({"--seed", "demo", "--port", QString::number(service.port())}));
        teacher->replayQueue();
        QVERIFY(teacher->services().queue().state().mutations.isEmpty());
        auto principal = zentrova::test::startSignedIn(service, "principal");
        QVERIFY(principal);
        ComplaintModel desk(principal->services());
        awaitTask(desk.load());
        desk.openThread(id);
        QCOMPARE(desk.state().thread->replies.size(), 2);
        QVERIFY(desk.manages());
        QVERIFY(awaitTask(desk.resolve()));
        QCOMPARE(desk.state().thread->status, QString("resolved"));
    }

    void screenAndThread() {
        ServiceProcess service;
        auto client = zentrova::test::startSignedIn(service, "principal");
        QVERIFY(client);
        QWidget window;
        window.resize(1280, 820);
        auto* screen = new ComplaintScreen(client->services(), "complain", &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!screen->model().state().complaints.loading);
        QCOMPARE(screen->tableModel()->rowCount(), 4);
        QCOMPARE(screen->searchInput()->placeholderText(), QString("Search subject or complainant..."));
        QCOMPARE(screen->statusButtons().at(1)->text(), QString("Pending"));
        snap(window, "complaints-desk");

        // The count is over everything loaded, whatever the filter.
        QTest::mouseClick(screen->statusButtons().at(2), Qt::LeftButton);
        QCOMPARE(screen->tableModel()->rowCount(), 1);
        QCOMPARE(screen->frame()->header()->badge(), QString("3 Open Tickets"));
        QTest::mouseClick(screen->statusButtons().at(0), Qt::LeftButton);
        QTest::keyClicks(screen->searchInput(), "Member");
        QCOMPARE(screen->tableModel()->rowCount(), 1);
        const Complaint orphan = screen->tableModel()->rows().first();
        QCOMPARE(screen->tableModel()->index(0, 1).data().toString(), QString("Staff Member\n"));
        screen->searchInput()->clear();

        ComplaintDialogs& d = screen->dialogs();
        screen->model().openThread(orphan.id);
        QTRY_VERIFY(d.thread()->isOpen());
        QCOMPARE(d.threadText("from")->text(), QString("From Staff Member (Staff)"));
        QVERIFY(d.threadText("empty")->isVisible());
        QVERIFY(d.resolveButton()->isVisible());
        QVERIFY(d.replyButton()->isVisible());
        QTest::mouseClick(d.replyButton(), Qt::LeftButton);
        QTRY_VERIFY(d.reply()->isOpen());
        QTest::keyClicks(d.replyText(), "We will replace the keys.");
        snap(window, "complaints-reply");
        QTest::mouseClick(d.replySubmit(), Qt::LeftButton);
        QTRY_VERIFY(d.thread()->isOpen());
        QTRY_VERIFY(!d.threadText("empty")->isVisible());
        // The focus is back in the thread, so Escape reaches it.
        QTRY_VERIFY(d.thread()->isAncestorOf(QApplication::focusWidget()));
        snap(window, "complaints-thread");
        QTest::mouseClick(d.resolveButton(), Qt::LeftButton);
        QTRY_VERIFY(!d.resolveButton()->isVisible());
        QVERIFY(d.replyButton()->isVisible()); // a resolved ticket can still be answered
        QTRY_COMPARE(screen->frame()->header()->badge(), QString("2 Open Tickets"));
        d.thread()->requestClose();
        QTRY_VERIFY(!d.thread()->isOpen());
        bool found = false;
        for (int r = 0; r < screen->tableModel()->rowCount(); ++r) {
            if (screen->tableModel()->rows().at(r).id == orphan.id) {
                found = true;
                QCOMPARE(screen->tableModel()->index(r, 5).data(kit::TableModel::ActionsRole).toStringList(),
                         QStringList{"Thread (1)"});
            }
        }
        QVERIFY(found);

        QTest::mouseClick(screen->fileButton(), Qt::LeftButton);
        QTRY_VERIFY(d.ticket()->isOpen());
        QCOMPARE(d.channel()->currentText(), QString("School to Zentrova Platform Support"));
        snap(window, "complaints-file-ticket");
    }

private:
};

QTEST_MAIN(TestComplaints)
#include "test_complaints.moc"
