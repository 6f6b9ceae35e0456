// Branches: the figures of the loaded page, the card texts, the bodies (no empty code on create, never a
// code on edit), the debounced search against the substitute service, the main campus's buttons, and the
// screen with its PNGs.
#include "admin/branches_model.h"
#include "admin/branches_screen.h"
#include "core/app_services.h"
#include "core/sync_service.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

namespace {

void snap(QWidget& window, const QString& name) {
    zentrova::test::snapIn(window, QStringLiteral("admin"), name);
}

} // namespace

class TestBranches : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void campusLine_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("mainOnPage");
        QTest::addColumn<QString>("line");
        QTest::newRow("main here") << qint64(5) << true << "1 Main Campus, 4 Satellites";
        QTest::newRow("main elsewhere") << qint64(5) << false << "5 Satellites";
        QTest::newRow("never below zero") << qint64(0) << true << "1 Main Campus, 0 Satellites";
    }
    void campusLine() {
        QFETCH(qint64, total);
        QFETCH(bool, mainOnPage);
        QFETCH(QString, line);
        QCOMPARE(branches::campusLine(total, mainOnPage), line);
    }

    void cardTextsAndBodies() {
        const Branch idOnly =
            Branch::fromJson({{"_id", "b1"}, {"branchName", "Jos"}, {"branchManager", "a1b2c3"}});
        QVERIFY(idOnly.head.isEmpty()); // shown "Unassigned"
        QCOMPARE(branches::addressLine(idOnly), QString("No address on file"));
        const Branch named =
            Branch::fromJson({{"_id", "b2"},
                              {"branchName", "Ikeja"},
                              {"city", "Ikeja"},
                              {"state", " Lagos "},
                              {"studentCount", 1200},
                              {"branchManager", QJsonObject{{"firstName", "Ada"}, {"lastName", "Obi"}}}});
        QCOMPARE(named.head, QString("Ada Obi"));
        QCOMPARE(branches::addressLine(named), QString("Ikeja, Lagos"));
        QCOMPARE(branches::studentsOnPage({idOnly, named}), qint64(1200));
        QVERIFY(!idOnly.studentCount);

        BranchesModel::Form f{" Lekki ", "  ", "Lagos", "", "", "", "", " a@b.ng "};
        const QJsonObject created = BranchesModel::createWrite("s1", f).payload.toObject();
        QVERIFY(!created.contains("branchCode"));
        QCOMPARE(created.value("branchName").toString(), QString("Lekki"));
        QCOMPARE(created.value("email").toString(), QString("a@b.ng"));
        QCOMPARE(created.value("schoolId").toString(), QString("s1"));
        QCOMPARE(created.value("description").toString(), QString());
        f.branchCode = "LK-1";
        QCOMPARE(BranchesModel::createWrite("s1", f).payload.toObject().value("branchCode").toString(),
                 QString("LK-1"));
        Branch b = named;
        b.description = "kept";
        const MutationDescriptor edit = BranchesModel::updateWrite(b, f);
        QVERIFY(!edit.payload.toObject().contains("branchCode"));
        QCOMPARE(edit.payload.toObject().value("description").toString(), QString("kept"));
        QCOMPARE(edit.entityId.value_or(QString()), QString("b2"));
        QCOMPARE(BranchesModel::makeMainWrite("b2").path, QString("/branches/b2/set-main"));
    }

    void searchSendsOneRequestAndMainHasNoDelete() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service, "director");
        QVERIFY(client);
        QWidget window;
        window.resize(1280, 1100);
        auto* screen = new BranchesScreen(client->services(), "branches", &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BranchesModel& model = screen->model();
        QTRY_VERIFY(!model.state().branches.loading && !model.state().branches.items.isEmpty());
        QVERIFY(model.state().total > 9);
        QCOMPARE(model.state().branches.items.size(), 9);
        QCOMPARE(screen->figures().at(0)->footerLabel()->text(),
                 QString("1 Main Campus, %1 Satellites").arg(model.state().total - 1));
        for (const Branch& b : model.state().branches.items) {
            QWidget* card = screen->card(b.id);
            QVERIFY(card);
            QCOMPARE(card->findChild<QPushButton*>("branchMakeMain") == nullptr, b.isMainBranch);
            QCOMPARE(card->findChild<QPushButton*>("branchDelete") == nullptr, b.isMainBranch);
        }
        snap(window, "branches-page");

        // Page 2 does not hold the main campus: no prefix, every branch counted as a satellite.
        model.setPage(2);
        QTRY_COMPARE(model.state().page, 2);
        QTRY_VERIFY(!model.state().branches.loading);
        QVERIFY(!model.mainOnPage());
        QCOMPARE(screen->figures().at(0)->footerLabel()->text(),
                 QString("%1 Satellites").arg(model.state().total));

        service.resetRequests();
        for (const char* typed : {"a", "ab", "abu", "  abuja "})
            screen->search()->setText(QString::fromLatin1(typed));
        QTRY_COMPARE(model.state().branches.items.size(), 1);
        const QJsonArray sent = service.requestsTo("GET", "/api/v1/branches");
        QCOMPARE(sent.size(), 1);
        const QJsonObject query = sent.first().toObject().value("query").toObject();
        QCOMPARE(query.value("q").toString(), QString("abuja"));
        QCOMPARE(query.value("page").toString(), QString("1"));
        QCOMPARE(query.value("limit").toString(), QString("9"));

        // Create: a blank name sends nothing; a new branch appears on the reload.
        model.openCreate();
        QVERIFY(!awaitTask(model.submit()));
        QCOMPARE(service.requestsTo("POST", "/api/v1/branches").size(), 0);
        model.setForm({"Abuja North", "", "FCT", "", "Gwarinpa", "", "", ""});
        snap(window, "branches-create");
        // Before the sync-down has brought the school, nothing is sent.
        QVERIFY(!awaitTask(model.submit()));
        QCOMPARE(model.state().dialog.error,
                 QString("No active school context found. Please re-login and try again."));
        QCOMPARE(service.requestsTo("POST", "/api/v1/branches").size(), 0);
        awaitTask(client->services().sync().syncDown());
        QVERIFY2(awaitTask(model.submit()), qPrintable(model.state().dialog.error));
        QTRY_COMPARE(model.state().branches.items.size(), 2);
    }
};

QTEST_MAIN(TestBranches)
#include "test_branches.moc"
