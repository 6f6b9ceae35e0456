#pragma once

#include "admin/inventory_model.h"
#include "shell/kit/table_model.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace zentrova {

class AppServices;
class BusyButton;
class ErrorBanner;
class FormField;
class Modal;
class NoticeDialog;
class SummaryCard;
namespace kit {
class DialogFields;
class RecordTable;
class ScreenFrame;
template <typename T> class RecordTableModel;
template <typename Form> class FormFields;
} // namespace kit

// The inventory tab: four figures, the search, the items table and the dialogs of the model.
class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    InventoryScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    InventoryModel& model() const { return *m_model; }
    kit::RecordTable* table() const { return m_table; }
    Modal* itemDialog() const { return m_itemModal; }
    Modal* moveDialog() const { return m_moveModal; }
    QLineEdit* search() const { return m_search; }
    const QList<SummaryCard*>& figures() const { return m_cards; }

private:
    void buildItemDialog();
    void buildMoveDialog();
    void render();

    InventoryModel* m_model;
    kit::ScreenFrame* m_frame;
    QList<SummaryCard*> m_cards;
    QLineEdit* m_search = nullptr;
    kit::RecordTableModel<InventoryItem>* m_rows = nullptr;
    kit::RecordTable* m_table = nullptr;

    Modal* m_itemModal = nullptr;
    kit::FormFields<InventoryModel::ItemForm>* m_itemFields = nullptr;
    ErrorBanner* m_itemError = nullptr;
    BusyButton* m_itemSave = nullptr;
    QWidget* m_movementsBlock = nullptr;
    QLabel* m_movements = nullptr;

    Modal* m_moveModal = nullptr;
    kit::FormFields<InventoryModel::MoveForm>* m_moveFields = nullptr;
    QLabel* m_inStock = nullptr;
    FormField* m_moveNote = nullptr;
    ErrorBanner* m_moveError = nullptr;
    BusyButton* m_moveSave = nullptr;
    NoticeDialog* m_delete = nullptr;
};

} // namespace zentrova
