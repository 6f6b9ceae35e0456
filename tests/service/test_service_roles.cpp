// Who may use which route of the substitute service: each row of docs/service-roles.md, sent once by a
// role the rule lets through and once by one it refuses (403 with a message, and nothing handed out).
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

QJsonArray listOf(const ServiceReply& reply) {
    const QJsonValue data = reply.data();
    return data.isArray() ? data.toArray() : data.toObject().value(QLatin1String("data")).toArray();
}

} // namespace

class TestServiceRoles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(service_.start({"--seed", "demo"}));
        for (const char* role :
             {"director", "principal", "admin-officer", "exam-officer", "finance-officer", "teacher"}) {
            const QString token = service_.login(service_.account(QLatin1String(role)));
            QVERIFY2(!token.isEmpty(), role);
            tokens_.insert(QLatin1String(role), token);
        }
        const QString director = tokens_.value("director");

        const QJsonArray students = listOf(service_.call("GET", "/student?limit=3", {}, director));
        QVERIFY(students.size() >= 3);
        for (const QJsonValue& s : students)
            ids_.append(str(s, "_id"));
        ids_.insert(0, QString()); // {student0} is never used
        for (const QJsonValue& m : listOf(service_.call("GET", "/staff", {}, director))) {
            const QString role = str(m, "staffType");
            if (!staff_.contains(role))
                staff_.insert(role, str(m, "_id"));
        }
        QVERIFY(staff_.contains("director") && staff_.contains("principal") &&
                staff_.contains("head-master") && staff_.contains("teacher"));
        for (const QJsonValue& p :
             listOf(service_.call("GET", "/payment/get-all-school-fees-transaction", {}, director))) {
            if (str(p, "status") == "successful")
                payment_ = str(p, "_id");
        }
        QVERIFY(!payment_.isEmpty());
        // The results of the form master's arm and of another one.
        const QJsonArray groups = service_.call("GET", "/result/results", {}, director).data().toArray();
        for (const QJsonValue& group : groups) {
            for (const QJsonValue& cls : group.toObject().value("classes").toArray()) {
                const QJsonObject klass = cls.toObject().value("class").toObject();
                const bool gold =
                    klass.value("code").toString() == "JSS 1" && klass.value("subclass").toString() == "Gold";
                for (const QJsonValue& r : cls.toObject().value("results").toArray())
                    (gold ? ownResult_ : otherResult_) = str(r, "_id");
            }
        }
        QVERIFY(!ownResult_.isEmpty() && !otherResult_.isEmpty());
        // Two pending expenses the bursar recorded.
        const QString session = str(listOf(service_.call("GET", "/session", {}, director)).first(), "_id");
        const QString term = str(listOf(service_.call("GET", "/term", {}, director)).first(), "_id");
        const QString section = str(listOf(service_.call("GET", "/section", {}, director)).first(), "_id");
        for (int i = 0; i < 2; ++i) {
            const ServiceReply made = service_.call("POST", "/expenses",
                                                    QJsonObject{{"session", session},
                                                                {"term", term},
                                                                {"section", section},
                                                                {"amountSpent", 1200},
                                                                {"reason", "Chalk"}},
                                                    tokens_.value("finance-officer"));
            QCOMPARE(made.status, 201);
            expenses_.append(str(made.data(), "_id"));
        }
    }

    void routeRoles_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("refused");

        const QJsonValue none = QJsonValue::Undefined;
        const QJsonObject empty;
        QTest::newRow("enrol a student")
            << QByteArray("POST") << "/student/create" << QJsonValue(empty) << "admin-officer"
            << "finance-officer";
        QTest::newRow("edit a student") << QByteArray("PUT") << "/student/update/{student1}"
                                        << QJsonValue(QJsonObject{{"firstName", "Ada"}}) << "exam-officer"
                                        << "teacher";
        QTest::newRow("switch a student")
            << QByteArray("PATCH") << "/student/deactivate/{student1}?status=active" << none << "principal"
            << "teacher";
        QTest::newRow("delete a student")
            << QByteArray("DELETE") << "/student/{student2}" << none << "admin-officer"
            << "teacher";
        QTest::newRow("reset a portal password")
            << QByteArray("POST") << "/student/{student3}/reset-password" << none << "admin-officer"
            << "teacher";
        QTest::newRow("import students")
            << QByteArray("POST") << "/student/bulk-create" << QJsonValue(QJsonArray{}) << "admin-officer"
            << "teacher";
        QTest::newRow("promote students")
            << QByteArray("POST") << "/student/promote" << QJsonValue(empty) << "director"
            << "teacher";
        QTest::newRow("graduate students")
            << QByteArray("POST") << "/student/graduate" << QJsonValue(empty) << "exam-officer"
            << "finance-officer";
        QTest::newRow("list fee schedules") << QByteArray("GET") << "/schoolfees" << none << "finance-officer"
                                            << "teacher";
        QTest::newRow("create a fee schedule")
            << QByteArray("POST") << "/schoolfees/create" << QJsonValue(empty) << "finance-officer"
            << "teacher";
        QTest::newRow("list payments")
            << QByteArray("GET") << "/payment/get-all-school-fees-transaction" << none << "principal"
            << "teacher";
        QTest::newRow("a receipt") << QByteArray("GET") << "/payment/receipt/{payment}" << none
                                   << "finance-officer"
                                   << "admin-officer";
        QTest::newRow("verify a payment")
            << QByteArray("GET") << "/payment/verify-paystack-payment?reference=NONE" << none
            << "finance-officer"
            << "teacher";
        QTest::newRow("list expenses") << QByteArray("GET") << "/expenses" << none << "principal"
                                       << "teacher";
        QTest::newRow("approve an expense")
            << QByteArray("PATCH") << "/expenses/approve/{expense1}" << none << "principal"
            << "finance-officer";
        QTest::newRow("reject an expense") << QByteArray("PATCH") << "/expenses/reject/{expense2}"
                                           << QJsonValue(QJsonObject{{"note", "No."}}) << "director"
                                           << "finance-officer";
        QTest::newRow("class teacher's comment")
            << QByteArray("PATCH") << "/result/{ownResult}/primary-details"
            << QJsonValue(QJsonObject{{"teacherFeedback", "Steady work."}}) << "teacher"
            << "admin-officer";
        QTest::newRow("another arm's comment")
            << QByteArray("PATCH") << "/result/{otherResult}/primary-details"
            << QJsonValue(QJsonObject{{"teacherFeedback", "Steady work."}}) << "exam-officer"
            << "teacher";
        QTest::newRow("create a session")
            << QByteArray("POST") << "/session" << QJsonValue(empty) << "admin-officer"
            << "teacher";
        QTest::newRow("create a class arm")
            << QByteArray("POST") << "/class" << QJsonValue(empty) << "principal"
            << "exam-officer";
        QTest::newRow("assign a form master")
            << QByteArray("POST") << "/teacherClass/assign" << QJsonValue(empty) << "admin-officer"
            << "teacher";
        QTest::newRow("create a subject")
            << QByteArray("POST") << "/subject" << QJsonValue(empty) << "director"
            << "finance-officer";
        QTest::newRow("save a timetable")
            << QByteArray("POST") << "/timetable/manage" << QJsonValue(empty) << "teacher"
            << "finance-officer";
        QTest::newRow("add an inventory item")
            << QByteArray("POST") << "/inventory" << QJsonValue(empty) << "finance-officer"
            << "exam-officer";
        QTest::newRow("restock an item")
            << QByteArray("PATCH") << "/inventory/none/restock" << QJsonValue(empty) << "admin-officer"
            << "teacher";
        QTest::newRow("reset a teacher's password")
            << QByteArray("POST") << "/staff/{teacher}/reset-password" << none << "principal"
            << "finance-officer";
        QTest::newRow("reset a head master's password")
            << QByteArray("POST") << "/staff/{head-master}/reset-password" << none << "director"
            << "principal";
        QTest::newRow("reset the director's password")
            << QByteArray("POST") << "/staff/{director}/reset-password" << none << "director-never"
            << "principal";
    }

    void routeRoles() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QFETCH(QString, allowed);
        QFETCH(QString, refused);
        path = filled(path);

        const ServiceReply no = service_.call(method, path, body, tokens_.value(refused));
        QCOMPARE(no.status, 403);
        QVERIFY(!no.message().isEmpty());
        QVERIFY(!no.object().contains("temporaryPassword"));
        QVERIFY(!no.object().contains("data"));

        if (allowed == "director-never") {
            // Nobody resets the director's password through the directory, the director included.
            QCOMPARE(service_.call(method, path, body, tokens_.value("director")).status, 403);
            return;
        }
        const ServiceReply yes = service_.call(method, path, body, tokens_.value(allowed));
        QVERIFY2(yes.status != 403 && yes.status != 401 && yes.status != 0,
                 qPrintable(QStringLiteral("%1: %2").arg(yes.status).arg(yes.message())));
    }

    // A decided expense keeps the amount and reason it was decided on.
    void decidedExpenseStaysAsDecided() {
        const QString id = expenses_.first();
        const QJsonObject approved =
            service_.call("GET", "/expenses", {}, tokens_.value("director")).object();
        bool found = false;
        for (const QJsonValue& e : approved.value("expenses").toArray()) {
            if (str(e, "_id") == id) {
                found = true;
                QCOMPARE(str(e, "status"), QStringLiteral("approved"));
            }
        }
        QVERIFY(found);
        const ServiceReply raise =
            service_.call("PUT", "/expenses/" + id, QJsonObject{{"amountSpent", 99999}, {"reason", "Chalk"}},
                          tokens_.value("finance-officer"));
        QCOMPARE(raise.status, 400);
        QVERIFY(!raise.message().isEmpty());
    }

private:
    QString filled(QString path) const {
        for (int i = 1; i < ids_.size(); ++i)
            path.replace(QStringLiteral("{student%1}").arg(i), ids_.at(i));
        for (auto it = staff_.begin(); it != staff_.end(); ++it)
            path.replace("{" + it.key() + "}", it.value());
        path.replace("{payment}", payment_);
        path.replace("{ownResult}", ownResult_);
        path.replace("{otherResult}", otherResult_);
        path.replace("{expense1}", expenses_.value(0));
        path.replace("{expense2}", expenses_.value(1));
        return path;
    }

    ServiceProcess service_;
    QHash<QString, QString> tokens_;
    QStringList ids_;
    QHash<QString, QString> staff_;
    QString payment_, ownResult_, otherResult_;
    QStringList expenses_;
};

QTEST_GUILESS_MAIN(TestServiceRoles)
#include "test_service_roles.moc"
