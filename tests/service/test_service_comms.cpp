// The notice board's and the complaints desk's routes: who may publish, manage, answer and resolve.
#include "support/service_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using zentrova::test::ServiceProcess;
using zentrova::test::ServiceReply;

namespace {

QString str(const QJsonValue& value, const char* key) {
    return value.toObject().value(QLatin1String(key)).toString();
}

} // namespace

class TestServiceComms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(service_.start({"--seed", "demo"}));
        for (const char* role :
             {"director", "principal", "admin-officer", "exam-officer", "finance-officer", "teacher"}) {
            tokens_.insert(QLatin1String(role), service_.login(service_.account(QLatin1String(role))));
            QVERIFY2(!tokens_.value(QLatin1String(role)).isEmpty(), role);
        }
        const QJsonArray classes = service_.call("GET", "/class", {}, token("director")).data().toArray();
        QVERIFY(!classes.isEmpty());
        // Grouped by class code: the arms are inside.
        classId_ = str(classes.first().toObject().value("classes").toArray().first(), "_id");
    }

    void noticesReadUnderTheirMember() {
        const ServiceReply list = service_.call("GET", "/notification?limit=100", {}, token("exam-officer"));
        QCOMPARE(list.status, 200);
        const QJsonArray notices = list.object().value("notifications").toArray();
        QVERIFY(notices.size() >= 6);
        bool attachment = false;
        bool classObject = false;
        for (const QJsonValue& n : notices) {
            attachment |= !str(n, "fileUrl").isEmpty();
            classObject |=
                !n.toObject().value("targetClass").toObject().value("className").toString().isEmpty();
        }
        QVERIFY(attachment);
        QVERIFY(classObject);
    }

    void publishByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("principal to the whole school") << "principal"
                                                       << "school-to-both" << 201;
        QTest::newRow("director to staff") << "director"
                                           << "school-to-teachers" << 201;
        QTest::newRow("director class broadcast") << "director"
                                                  << "teacher-to-students" << 201;
        QTest::newRow("teacher class broadcast") << "teacher"
                                                 << "teacher-to-students" << 201;
        QTest::newRow("teacher to the whole school") << "teacher"
                                                     << "school-to-both" << 403;
        QTest::newRow("exam officer class broadcast") << "exam-officer"
                                                      << "teacher-to-students" << 403;
        QTest::newRow("admin officer to students") << "admin-officer"
                                                   << "school-to-students" << 403;
        QTest::newRow("director as the platform") << "director"
                                                  << "admin-to-schools" << 403;
    }
    void publishByRole() {
        QFETCH(QString, role);
        QFETCH(QString, type);
        QFETCH(int, status);
        QJsonObject body{
            {"header", "Sports day"}, {"message", "Bring your kit."}, {"notificationType", type}};
        if (type == "teacher-to-students")
            body.insert("targetClass", classId_);
        const ServiceReply r = service_.call("POST", "/notification", body, token(role));
        QCOMPARE(r.status, status);
        if (status != 201)
            QVERIFY(!r.message().isEmpty());
    }

    void publishChecksItsBody() {
        const ServiceReply noClass = service_.call(
            "POST", "/notification",
            QJsonObject{{"header", "H"}, {"message", "M"}, {"notificationType", "teacher-to-students"}},
            token("teacher"));
        QCOMPARE(noClass.status, 400);
        const ServiceReply blank = service_.call(
            "POST", "/notification",
            QJsonObject{{"header", "  "}, {"message", "M"}, {"notificationType", "school-to-both"}},
            token("director"));
        QCOMPARE(blank.status, 400);
        QVERIFY(!blank.message().isEmpty());
        const ServiceReply withFile = service_.call("POST", "/notification",
                                                    QJsonObject{{"header", "Circular"},
                                                                {"message", "Attached."},
                                                                {"notificationType", "school-to-both"},
                                                                {"file", "http://127.0.0.1/uploads/c.pdf"}},
                                                    token("director"));
        QCOMPARE(withFile.status, 201);
        QCOMPARE(str(withFile.data(), "fileUrl"), QStringLiteral("http://127.0.0.1/uploads/c.pdf"));
        QCOMPARE(str(withFile.data(), "status"), QStringLiteral("active"));
    }

    void manageByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("teacher, class broadcast") << "teacher"
                                                  << "teacher-to-students" << true;
        QTest::newRow("teacher, whole school") << "teacher"
                                               << "school-to-both" << false;
        QTest::newRow("principal, whole school") << "principal"
                                                 << "school-to-both" << true;
        QTest::newRow("principal, platform notice") << "principal"
                                                    << "admin-to-schools" << false;
        QTest::newRow("exam officer, whole school") << "exam-officer"
                                                    << "school-to-both" << false;
    }
    void manageByRole() {
        QFETCH(QString, role);
        QFETCH(QString, type);
        QFETCH(bool, allowed);
        const QString id = noticeOfType(type);
        QVERIFY(!id.isEmpty());
        const ServiceReply edit =
            service_.call("PUT", "/notification/" + id,
                          QJsonObject{{"header", "Changed"}, {"message", "Body"}}, token(role));
        QCOMPARE(edit.status, allowed ? 200 : 403);
        const ServiceReply off =
            service_.call("PATCH", "/notification/" + id + "?status=inactive", QJsonObject{}, token(role));
        QCOMPARE(off.status, allowed ? 200 : 403);
        if (allowed) {
            QCOMPARE(str(off.data(), "status"), QStringLiteral("inactive"));
            QCOMPARE(service_.call("PATCH", "/notification/" + id + "?status=on", QJsonObject{}, token(role))
                         .status,
                     400);
            QCOMPARE(
                service_.call("PATCH", "/notification/" + id + "?status=active", QJsonObject{}, token(role))
                    .status,
                200);
        }
    }

    void deleteRemovesTheNotice() {
        const ServiceReply made = service_.call(
            "POST", "/notification",
            QJsonObject{{"header", "Gone"}, {"message", "Soon"}, {"notificationType", "school-to-students"}},
            token("principal"));
        const QString id = str(made.data(), "_id");
        QCOMPARE(service_.call("DELETE", "/notification/" + id, {}, token("teacher")).status, 403);
        QCOMPARE(service_.call("DELETE", "/notification/" + id, {}, token("principal")).status, 200);
        QCOMPARE(service_.call("DELETE", "/notification/" + id, {}, token("principal")).status, 404);
    }

    // Any member files on either channel; only the school's managers resolve, or answer another's ticket.
    void ticketThreadByRole() {
        const ServiceReply filed = service_.call(
            "POST", "/complain/staff-to-school",
            QJsonObject{{"subject", "Leaking roof"}, {"message", "Room 4."}}, token("finance-officer"));
        QCOMPARE(filed.status, 201);
        QCOMPARE(str(filed.data(), "complainType"), QStringLiteral("staff-to-school"));
        QCOMPARE(str(filed.data(), "status"), QStringLiteral("pending"));
        const QString id = str(filed.data(), "_id");
        const QString path = "/complain/school/" + id;

        const ServiceReply own = service_.call(
            "POST", path + "/reply", QJsonObject{{"message", "Still leaking."}}, token("finance-officer"));
        QCOMPARE(own.status, 200);
        QCOMPARE(own.object().value("complaint").toObject().value("replies").toArray().size(), 1);

        const ServiceReply other =
            service_.call("POST", path + "/reply", QJsonObject{{"message", "Me too."}}, token("teacher"));
        QCOMPARE(other.status, 403);
        QVERIFY(!other.message().isEmpty());
        QCOMPARE(service_.call("POST", path + "/reply", QJsonObject{{"message", " "}}, token("admin-officer"))
                     .status,
                 400);
        const ServiceReply answered = service_.call(
            "POST", path + "/reply", QJsonObject{{"message", "Roofer booked."}}, token("admin-officer"));
        QCOMPARE(answered.status, 200);
        const QJsonArray replies = answered.object().value("complaint").toObject().value("replies").toArray();
        QCOMPARE(replies.size(), 2);
        QCOMPARE(str(replies.at(1), "message"), QStringLiteral("Roofer booked."));

        for (const char* role : {"finance-officer", "teacher", "exam-officer"}) {
            const ServiceReply refused =
                service_.call("PATCH", path + "/resolve", QJsonObject{}, token(role));
            QCOMPARE(refused.status, 403);
        }
        const ServiceReply resolved =
            service_.call("PATCH", path + "/resolve", QJsonObject{}, token("principal"));
        QCOMPARE(resolved.status, 200);
        QCOMPARE(str(resolved.data(), "status"), QStringLiteral("resolved"));

        const ServiceReply support =
            service_.call("POST", "/complain/school-to-admin",
                          QJsonObject{{"subject", "Login"}, {"message", "Slow."}}, token("teacher"));
        QCOMPARE(support.status, 201);
        QCOMPARE(str(support.data(), "complainType"), QStringLiteral("school-to-admin"));
        QCOMPARE(service_
                     .call("POST", "/complain/school-to-admin", QJsonObject{{"subject", "Login"}},
                           token("teacher"))
                     .status,
                 400);
    }

private:
    QString token(const QString& role) const { return tokens_.value(role); }

    QString noticeOfType(const QString& type) {
        const ServiceReply list = service_.call("GET", "/notification?limit=100", {}, token("director"));
        for (const QJsonValue& n : list.object().value("notifications").toArray()) {
            if (str(n, "notificationType") == type)
                return str(n, "_id");
        }
        return {};
    }

    ServiceProcess service_;
    QHash<QString, QString> tokens_;
    QString classId_;
};

QTEST_GUILESS_MAIN(TestServiceComms)
#include "test_service_comms.moc"
