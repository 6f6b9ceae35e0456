#pragma once

#include "core/queued_mutation.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

struct StockMovement {
    QString date;
    QString type; // "issue", else a restock
    double quantity = 0;
    QString issuedTo;
    QString note;
};

struct InventoryItem {
    QString id;
    QString itemName;
    QString category;
    double quantity = 0;
    double minThreshold = 0;
    QString unit;
    double unitCost = 0;
    QString location;
    QString supplier;
    QString status;
    QList<StockMovement> movements; // oldest first, as stored

    double value() const { return quantity * unitCost; }
    static InventoryItem fromJson(const QJsonObject& o);
};

// The inventory register: items, the four figures, search, and one dialog for add, edit, restock, issue and
// delete.
class InventoryModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Create, Edit, Restock, Issue, Delete };

    struct ItemForm {
        QString itemName;
        QString category;
        QString quantity; // as typed; adding only
        QString minThreshold;
        QString unit;
        QString unitCost; // as typed in the money field
        QString location;
        QString supplier;
    };
    struct MoveForm {
        QString quantity = QStringLiteral("1");
        QString recipient; // issuedTo
        QString note;
    };

    struct State {
        kit::ListState<InventoryItem> items;
        QString search;
        kit::DialogState<Dialog> dialog;
        std::optional<InventoryItem> item; // the item the open dialog is about
        ItemForm itemForm;
        MoveForm moveForm;
        bool saving = false;
        QString result; // the green line; stays until the next result
    };

    explicit InventoryModel(AppServices& services, QObject* parent = nullptr);
    const State& state() const { return m_state; }

    QCoro::Task<> load(bool silent = false);
    void setSearch(const QString& text);
    QList<InventoryItem> shownItems() const;

    void open(Dialog dialog, const QString& itemId = {});
    void close();
    void setItemForm(const ItemForm& form);
    void setMoveForm(const MoveForm& form);
    QCoro::Task<bool> submit();

    static MutationDescriptor createWrite(const ItemForm& form);
    static MutationDescriptor editWrite(const QString& id, const ItemForm& form);
    static MutationDescriptor restockWrite(const QString& id, const MoveForm& form);
    static MutationDescriptor issueWrite(const QString& id, const MoveForm& form);
    static MutationDescriptor deleteWrite(const QString& id);

private:
    State m_state;
};

namespace inventory {

const QStringList& categories();
QList<InventoryItem> itemsFrom(const QJsonValue& body); // `items`
QList<InventoryItem> filtered(const QList<InventoryItem>& items, const QString& search);

struct Figures {
    qsizetype count = 0;
    double totalValue = 0;
    qsizetype lowStock = 0;
    qsizetype outOfStock = 0;
};
Figures figuresOf(const QList<InventoryItem>& items);

QString number(double value);       // 2.5 -> "2.5", 10 -> "10"
QString naira(double value);        // "₦12,500"
QString statusText(const QString&); // "low stock"
QString stockText(const InventoryItem& item);
// The newest eight movements, newest first, each "04/01/2027 · Issued 3 to JSS 1 (note)".
QStringList movementLines(const InventoryItem& item);
QString title(InventoryModel::Dialog dialog, const QString& itemName);
QString deleteQuestion(const QString& itemName);

// The checks of each dialog, in order; empty when the write may be sent. Field names: "itemName",
// "quantity", "minThreshold", "unitCost", "recipient".
QHash<QString, QString> itemProblems(const InventoryModel::ItemForm& form, bool creating);
QHash<QString, QString> restockProblems(const InventoryModel::MoveForm& form);
QHash<QString, QString> issueProblems(const InventoryModel::MoveForm& form, const InventoryItem& item);

} // namespace inventory

} // namespace zentrova
