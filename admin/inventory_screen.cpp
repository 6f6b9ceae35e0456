#include "admin/inventory_screen.h"

#include "core/app_services.h"
#include "core/formatting.h"
#include "core/writes/operations.h"
#include "shell/dashboard/dashboard_model.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/choices.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/money_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = InventoryModel::Dialog;
using ItemForm = InventoryModel::ItemForm;
using MoveForm = InventoryModel::MoveForm;
enum Column {
    ItemColumn,
    CategoryColumn,
    StockColumn,
    ValueColumn,
    LocationColumn,
    StatusColumn,
    ActionsColumn
};

Tone statusTone(const QString& status) {
    if (status == QLatin1String("in_stock"))
        return Tone::Good;
    if (status == QLatin1String("low_stock"))
        return Tone::Waiting;
    if (status == QLatin1String("out_of_stock"))
        return Tone::Bad;
    return Tone::Neutral;
}

QVariant cell(const InventoryItem& item, int column, int role) {
    if (role == kit::TableModel::ToneRole && column == StatusColumn)
        return int(statusTone(item.status));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case ItemColumn:
        return item.itemName;
    case CategoryColumn:
        return item.category;
    case StockColumn:
        return inventory::stockText(item);
    case ValueColumn:
        return inventory::naira(item.value());
    case LocationColumn:
        return item.location.isEmpty() ? QStringLiteral("\u2014") : item.location;
    case StatusColumn:
        return inventory::statusText(item.status);
    default:
        return {};
    }
}

QList<kit::RowAction> rowActions(const InventoryItem& item) {
    kit::RowAction issue{QStringLiteral("issue"), QStringLiteral("Issue")};
    issue.disabled = item.quantity <= 0;
    return {{QStringLiteral("restock"), QStringLiteral("Restock")},
            issue,
            {QStringLiteral("edit"), QStringLiteral("Edit")},
            {QStringLiteral("delete"), QStringLiteral("Delete"), true}};
}

} // namespace

InventoryScreen::InventoryScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new InventoryModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("package"), QStringLiteral("Inventory"), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaInventory"));
    setAccessibleName(QStringLiteral("Inventory"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setSubtitle(QStringLiteral("Textbooks, uniforms, lab equipment and other school property"));
    m_frame->setPendingStrip(
        new PendingStrip(services, writes::inventoryChanges(), QStringLiteral("inventory changes"), m_frame));
    QPushButton* add = m_frame->addAction(QStringLiteral(" Add item"), QStringLiteral("plus"),
                                          QStringLiteral("inventoryAdd"), true);
    connect(add, &QPushButton::clicked, m_model, [this] { m_model->open(Dialog::Create); });

    auto* figures = new QWidget;
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space4);
    for (int i = 0; i < 4; ++i) {
        m_cards << new SummaryCard(figures);
        row->addWidget(m_cards.last(), 1);
    }
    m_frame->addBar(figures);
    auto* bar = new Card;
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search item or location\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search inventory"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &InventoryModel::setSearch);
    bar->body()->addWidget(m_search);
    m_frame->addBar(bar);
    m_frame->setLoadingText(QStringLiteral("Loading inventory\u2026"));
    m_frame->setEmpty(QStringLiteral("No items"),
                      QStringLiteral("Add the school's textbooks, uniforms and equipment to track stock."),
                      QStringLiteral("package"));

    kit::RecordTableModel<InventoryItem>::Spec spec;
    spec.key = [](const InventoryItem& i) {
        return i.id;
    };
    spec.name = [](const InventoryItem& i) {
        return i.itemName;
    };
    spec.cell = cell;
    spec.actions = rowActions;
    m_rows = new kit::RecordTableModel<InventoryItem>(
        {{QStringLiteral("Item"), 180},
         {QStringLiteral("Category"), 130},
         {QStringLiteral("In stock"), 90, kit::TableColumn::Kind::Number},
         {QStringLiteral("Value"), 100, kit::TableColumn::Kind::Number},
         {QStringLiteral("Location"), 110},
         {QStringLiteral("Status"), 100, kit::TableColumn::Kind::Chip},
         {QStringLiteral("Actions"), 260, kit::TableColumn::Kind::Actions}},
        spec, this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("inventoryTable"));
    m_table->setAccessibleName(QStringLiteral("Inventory items"));
    m_frame->setContent(m_table);
    connect(m_rows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                const Dialog dialog = action == QLatin1String("restock") ? Dialog::Restock
                                      : action == QLatin1String("issue") ? Dialog::Issue
                                      : action == QLatin1String("edit")  ? Dialog::Edit
                                                                         : Dialog::Delete;
                m_model->open(dialog, key);
            });

    buildItemDialog();
    buildMoveDialog();
    m_delete = new NoticeDialog(this);
    connect(m_delete, &NoticeDialog::confirmed, m_model, [this] { m_model->submit(); });
    connect(m_delete, &NoticeDialog::dismissed, m_model, &InventoryModel::close);
    connect(m_model, &InventoryModel::changed, this, &InventoryScreen::render);
    render();
    m_model->load();
}

void InventoryScreen::buildItemDialog() {
    InventoryModel* m = m_model;
    m_itemFields = new kit::FormFields<ItemForm>(
        kit::formBody(), [m] { return m->state().itemForm; }, [m](const ItemForm& f) { m->setItemForm(f); });
    kit::FormFields<ItemForm>& f = *m_itemFields;
    m_itemError = new ErrorBanner(f.body());
    f.addWidget(m_itemError);
    f.row(f.text(&ItemForm::itemName, "itemName", QStringLiteral("Item name *"),
                 QStringLiteral("e.g. Basic Science textbook")),
          QStringLiteral("itemName"));
    FormField* category = f.choice(&ItemForm::category, "category", QStringLiteral("Category"));
    QList<choices::Entry> entries;
    for (const QString& c : inventory::categories())
        entries.append({c, c});
    choices::setEntries(static_cast<QComboBox*>(category->input()), QString(), entries);
    FormField* quantity = f.text(&ItemForm::quantity, "quantity", QStringLiteral("Quantity now *"));
    f.row(category, QString(), quantity, QStringLiteral("quantity"));
    FormField* threshold =
        f.text(&ItemForm::minThreshold, "minThreshold", QStringLiteral("Low-stock alert at"));
    FormField* unit =
        f.text(&ItemForm::unit, "unit", QStringLiteral("Unit"), QStringLiteral("pcs, copies, sets"));
    f.row(threshold, QStringLiteral("minThreshold"), unit, QString());
    FormField* cost =
        f.text<MoneyField>(&ItemForm::unitCost, "unitCost", QStringLiteral("Unit cost (\u20A6)"));
    FormField* location = f.text(&ItemForm::location, "location", QStringLiteral("Storage location"));
    f.row(cost, QStringLiteral("unitCost"), location, QString());
    f.row(f.text(&ItemForm::supplier, "supplier", QStringLiteral("Supplier")));
    m_movementsBlock = new QWidget;
    auto* ml = new QVBoxLayout(m_movementsBlock);
    ml->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Recent stock movements"), m_movementsBlock);
    Theme::setStyleProperty(heading, "role", "label");
    m_movements = new QLabel(m_movementsBlock);
    m_movements->setObjectName(QStringLiteral("inventoryMovements"));
    m_movements->setTextFormat(Qt::PlainText);
    m_movements->setWordWrap(true);
    ml->addWidget(heading);
    ml->addWidget(m_movements);
    f.addWidget(m_movementsBlock);
    f.chainTabs();

    m_itemModal = new Modal(this, QString());
    m_itemModal->setObjectName(QStringLiteral("inventoryItemDialog"));
    m_itemModal->setBody(f.body());
    kit::addCancelButton(m_itemModal);
    m_itemSave = kit::addSubmitButton(m_itemModal, QStringLiteral("Save"), QStringLiteral("inventorySave"));
    connect(m_itemModal, &Modal::closeRequested, m_model, &InventoryModel::close);
    connect(m_itemSave, &QPushButton::clicked, m_model, [this] { m_model->submit(); });
}

void InventoryScreen::buildMoveDialog() {
    InventoryModel* m = m_model;
    m_moveFields = new kit::FormFields<MoveForm>(
        kit::formBody(), [m] { return m->state().moveForm; }, [m](const MoveForm& f) { m->setMoveForm(f); });
    kit::FormFields<MoveForm>& f = *m_moveFields;
    m_moveError = new ErrorBanner(f.body());
    f.addWidget(m_moveError);
    m_inStock = new QLabel(f.body());
    m_inStock->setObjectName(QStringLiteral("inventoryInStock"));
    m_inStock->setTextFormat(Qt::PlainText);
    f.addWidget(m_inStock);
    f.row(f.text(&MoveForm::quantity, "quantity", QStringLiteral("Quantity *")), QStringLiteral("quantity"));
    f.row(f.text(&MoveForm::recipient, "recipient", QStringLiteral("Issued to *"),
                 QStringLiteral("e.g. JSS 2 Gold")),
          QStringLiteral("recipient"));
    m_moveNote = f.row(f.text(&MoveForm::note, "note", QStringLiteral("Note")));
    f.chainTabs();
    m_moveModal = new Modal(this, QString());
    m_moveModal->setObjectName(QStringLiteral("inventoryMoveDialog"));
    m_moveModal->setBody(f.body());
    kit::addCancelButton(m_moveModal);
    m_moveSave =
        kit::addSubmitButton(m_moveModal, QStringLiteral("Save"), QStringLiteral("inventoryMoveSave"));
    connect(m_moveModal, &Modal::closeRequested, m_model, &InventoryModel::close);
    connect(m_moveSave, &QPushButton::clicked, m_model, [this] { m_model->submit(); });
}

void InventoryScreen::render() {
    const InventoryModel::State& s = m_model->state();
    m_frame->setOrigin(s.items.origin);
    m_frame->setNotice(s.result);
    m_frame->setError(s.items.error);

    const inventory::Figures fig = inventory::figuresOf(s.items.items);
    const SummaryCardView views[] = {{QStringLiteral("Items tracked"),
                                      formatCount(fig.count),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("package"),
                                      false},
                                     {QStringLiteral("Total value"),
                                      inventory::naira(fig.totalValue),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("wallet"),
                                      false},
                                     {QStringLiteral("Low stock"),
                                      formatCount(fig.lowStock),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("alert-triangle"),
                                      false},
                                     {QStringLiteral("Out of stock"),
                                      formatCount(fig.outOfStock),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("circle-x"),
                                      false}};
    for (int i = 0; i < 4; ++i)
        m_cards[i]->setView(views[i]);
    kit::setTextIfChanged(m_search, s.search);

    const QList<InventoryItem> shown = m_model->shownItems();
    m_rows->setRows(shown);
    m_frame->showState(s.items.loading   ? kit::ScreenFrame::Shown::Loading
                       : shown.isEmpty() ? kit::ScreenFrame::Shown::Empty
                                         : kit::ScreenFrame::Shown::Content);

    const std::optional<Dialog> open = s.dialog.open;
    const QString name = s.item ? s.item->itemName : QString();
    const bool itemOpen = open == Dialog::Create || open == Dialog::Edit;
    const bool moveOpen = open == Dialog::Restock || open == Dialog::Issue;
    if (itemOpen) {
        m_itemModal->setTitle(inventory::title(*open, name));
        m_itemFields->field(QStringLiteral("quantity"))->setVisible(*open == Dialog::Create);
        m_itemFields->showForm(s.itemForm);
        choices::select(static_cast<QComboBox*>(m_itemFields->input(QStringLiteral("category"))),
                        s.itemForm.category);
        const QStringList lines = s.item ? inventory::movementLines(*s.item) : QStringList();
        m_movementsBlock->setVisible(*open == Dialog::Edit && !lines.isEmpty());
        m_movements->setText(lines.join(QLatin1Char('\n')));
    }
    m_itemFields->showProblems(itemOpen ? s.dialog.problems : QHash<QString, QString>());
    m_itemError->setMessage(itemOpen ? s.dialog.error : QString());
    m_itemSave->setBusy(s.saving, QStringLiteral("Saving\u2026"));
    m_itemModal->setOpen(itemOpen);

    if (moveOpen) {
        m_moveModal->setTitle(inventory::title(*open, name));
        m_inStock->setText(
            QStringLiteral("In stock: %1").arg(s.item ? inventory::stockText(*s.item) : QString()));
        m_moveFields->field(QStringLiteral("recipient"))->setVisible(*open == Dialog::Issue);
        m_moveNote->label()->setText(*open == Dialog::Issue ? QStringLiteral("Note")
                                                            : QStringLiteral("Invoice / notes"));
        m_moveFields->showForm(s.moveForm);
    }
    m_moveFields->showProblems(moveOpen ? s.dialog.problems : QHash<QString, QString>());
    m_moveError->setMessage(moveOpen ? s.dialog.error : QString());
    m_moveSave->setBusy(s.saving, QStringLiteral("Saving\u2026"));
    m_moveModal->setOpen(moveOpen);

    m_delete->showQuestionWhile(open == Dialog::Delete && !s.saving, inventory::title(Dialog::Delete, name),
                                open == Dialog::Delete && !s.dialog.error.isEmpty()
                                    ? inventory::deleteQuestion(name) + QLatin1Char('\n') + s.dialog.error
                                    : inventory::deleteQuestion(name),
                                QStringLiteral("Delete"));
}

} // namespace zentrova
