// The inventory register: the checks of restock and issue, the movements shown, the figures, the writes
// against the substitute service (an edit never sends the stock), and the screen with its PNGs.
#include "admin/inventory_model.h"
#include "admin/inventory_screen.h"
#include "core/app_services.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/record_table.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;
using Dialog = InventoryModel::Dialog;

namespace {

void snap(QWidget& window, const QString& name) {
    zentrova::test::snapIn(window, QStringLiteral("admin"), name);
}

InventoryItem item(double quantity, const QString& unit, int movements = 0) {
    InventoryItem i;
    i.id = "i1";
    i.itemName = "Boxes of chalk";
    i.quantity = quantity;
    i.unit = unit;
    for (int n = 1; n <= movements; ++n)
        i.movements.append({QString("2026-10-%1").arg(n, 2, 10, QChar('0')), n % 2 ? "issue" : "restock",
                            double(n), "JSS 1", n == 1 ? "first" : ""});
    return i;
}

} // namespace

class TestInventory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void issueChecks_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fraction") << "2.5"
                                  << "JSS 1"
                                  << "Enter a whole number greater than zero.";
        QTest::newRow("zero") << "0"
                              << "JSS 1"
                              << "Enter a whole number greater than zero.";
        QTest::newRow("unreadable") << "two"
                                    << "JSS 1"
                                    << "Enter a whole number greater than zero.";
        QTest::newRow("more than stock") << "4"
                                         << "JSS 1"
                                         << "Only 3 boxes in stock.";
        QTest::newRow("no recipient") << "2"
                                      << "  "
                                      << "Say who received the items.";
        QTest::newRow("all of it") << "3"
                                   << "JSS 1"
                                   << "";
    }
    void issueChecks() {
        QFETCH(QString, quantity);
        QFETCH(QString, recipient);
        QFETCH(QString, problem);
        const auto problems = inventory::issueProblems({quantity, recipient, {}}, item(3, "boxes"));
        QCOMPARE(problems.isEmpty() ? QString() : problems.constBegin().value(), problem);
    }

    void restockChecks_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fraction") << "2.5" << true;
        QTest::newRow("whole") << "12" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("blank") << "" << false;
    }
    void restockChecks() {
        QFETCH(QString, quantity);
        QFETCH(bool, accepted);
        QCOMPARE(inventory::restockProblems({quantity, {}, {}}).isEmpty(), accepted);
    }

    void itemChecksRefuseUnreadableFigures() {
        InventoryModel::ItemForm f{"Desk", "Classroom Furniture", "1", "5", "", "12,500", "", ""};
        QVERIFY(inventory::itemProblems(f, true).isEmpty());
        f.unitCost = "12.500,00";
        f.minThreshold = "five";
        f.itemName = " ";
        const auto p = inventory::itemProblems(f, true);
        QCOMPARE(p.value("itemName"), QString("Item name is required."));
        QVERIFY(p.contains("unitCost") && p.contains("minThreshold"));
        // The body: a blank unit is `units`, the amount as read, no quantity on an edit.
        f = {" Desk ", "Classroom Furniture", "4", "2", " ", "12,500.50", "Store", ""};
        const QJsonObject created = InventoryModel::createWrite(f).payload.toObject();
        QCOMPARE(created.value("unit").toString(), QString("units"));
        QCOMPARE(created.value("unitCost").toDouble(), 12500.5);
        QCOMPARE(created.value("quantity").toDouble(), 4.0);
        QCOMPARE(created.value("itemName").toString(), QString("Desk"));
        QVERIFY(!InventoryModel::editWrite("i1", f).payload.toObject().contains("quantity"));
    }

    void movementsNewestFirst_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::newRow("seven") << 7 << 7;
        QTest::newRow("twelve") << 12 << 8;
    }
    void movementsNewestFirst() {
        QFETCH(int, count);
        QFETCH(int, shown);
        const QStringList lines = inventory::movementLines(item(20, "pcs", count));
        QCOMPARE(lines.size(), shown);
        QVERIFY2(lines.first().contains(QString("%1/10/2026").arg(count, 2, 10, QChar('0'))),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().contains(count % 2 ? QString("Issued %1 to JSS 1").arg(count)
                                                 : QString("Restocked %1").arg(count)));
        QCOMPARE(lines.last().endsWith("(first)"), count <= 8);
    }

    void againstService() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service, "admin-officer");
        QVERIFY(client);
        InventoryModel model(client->services());
        awaitTask(model.load());
        const auto& s = model.state();
        QVERIFY2(s.items.error.isEmpty(), qPrintable(s.items.error));
        QVERIFY(!s.items.items.isEmpty());
        const inventory::Figures all = inventory::figuresOf(s.items.items);
        model.setSearch("zzz-nothing");
        QVERIFY(model.shownItems().isEmpty());
        QCOMPARE(inventory::figuresOf(s.items.items).totalValue, all.totalValue); // whatever the search
        model.setSearch({});

        model.open(Dialog::Create);
        InventoryModel::ItemForm f = s.itemForm;
        f.itemName = "Lab coats";
        f.quantity = "3";
        f.unit = "coats";
        f.unitCost = "4,500";
        model.setItemForm(f);
        QVERIFY2(awaitTask(model.submit()), qPrintable(s.dialog.error));
        QCOMPARE(s.result, QString("Item added."));
        const auto find = [&s] {
            for (const InventoryItem& i : s.items.items)
                if (i.itemName == "Lab coats")
                    return i;
            return InventoryItem{};
        };
        QTRY_VERIFY(!find().id.isEmpty());
        const QString id = find().id;

        model.open(Dialog::Issue, id);
        model.setMoveForm({"2.5", "Lab 1", {}});
        QVERIFY(!awaitTask(model.submit()));
        model.setMoveForm({"4", "Lab 1", {}});
        QVERIFY(!awaitTask(model.submit()));
        QCOMPARE(s.dialog.problems.value("quantity"), QString("Only 3 coats in stock."));
        QCOMPARE(service.requestsTo("PATCH", "/api/v1/inventory/" + id + "/issue").size(), 0);
        model.setMoveForm({"3", " Lab 1 ", "for practicals"});
        QVERIFY(awaitTask(model.submit()));
        QCOMPARE(s.result, QString("Items issued."));
        QTRY_COMPARE(find().quantity, 0.0);
        model.open(Dialog::Issue, id); // nothing left to issue
        QVERIFY(!s.dialog.open);

        model.open(Dialog::Restock, id);
        model.setMoveForm({"2.5", {}, "INV-22"});
        QVERIFY(awaitTask(model.submit()));
        QTRY_COMPARE(find().quantity, 2.5);
        QCOMPARE(find().movements.size(), 2);

        model.open(Dialog::Edit, id);
        f = s.itemForm;
        QCOMPARE(f.quantity, QString("2.5"));
        f.location = "Lab store";
        model.setItemForm(f);
        QVERIFY(awaitTask(model.submit()));
        const QJsonArray puts = service.requestsTo("PUT", "/api/v1/inventory/" + id);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(puts.first().toObject().value("body").toString().toUtf8()).object();
        QVERIFY(!body.contains("quantity"));
        QCOMPARE(body.value("location").toString(), QString("Lab store"));

        model.open(Dialog::Delete, id);
        QVERIFY(awaitTask(model.submit()));
        QCOMPARE(s.result, QString("Item deleted."));
        QTRY_VERIFY(find().id.isEmpty());
    }

    void screen() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service, "admin-officer");
        QVERIFY(client);
        QWidget window;
        window.resize(1280, 900);
        auto* screen = new InventoryScreen(client->services(), "inventory", &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!screen->model().state().items.loading);
        QCOMPARE(screen->figures().at(0)->titleLabel()->text(), QString("Items tracked"));
        QVERIFY(screen->figures().at(1)->figureLabel()->text().startsWith(QString::fromUtf8("\u20A6")));
        // The item with nothing in stock has its Issue greyed, and it does nothing.
        auto* rows = static_cast<kit::TableModel*>(screen->table()->model());
        int empty = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (screen->model().shownItems().at(r).quantity <= 0)
                empty = r;
        QVERIFY(empty >= 0);
        bool disabled = false;
        for (const kit::RowAction& a : rows->actions(empty))
            disabled = disabled || (a.id == "issue" && a.disabled);
        QVERIFY(disabled);
        rows->trigger(empty, "issue");
        QVERIFY(!screen->moveDialog()->isVisible());
        snap(window, "inventory-list");

        rows->trigger(0, "issue");
        QTRY_VERIFY(screen->moveDialog()->isVisible());
        screen->model().setMoveForm({"2.5", "", ""});
        awaitTask(screen->model().submit());
        snap(window, "inventory-issue-refused");
        screen->model().close();
        rows->trigger(0, "edit");
        QTRY_VERIFY(screen->itemDialog()->isVisible());
        auto* movements = screen->itemDialog()->findChild<QLabel*>("inventoryMovements");
        QVERIFY(movements && movements->isVisible() && !movements->text().isEmpty());
        snap(window, "inventory-edit");
    }
};

QTEST_MAIN(TestInventory)
#include "test_inventory.moc"
