#pragma once

#include "finance/fees_model.h"
#include "shell/kit/table_model.h"
#include "shell/workspace/screen_actions.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class FeesDialogs;
class PageStack;

namespace kit {
class RecordTable;
class ScreenFrame;
} // namespace kit

// The `schoolfees` and `payments` tabs: the figures, the transactions and schedules views with their
// tables, and the dialogs. Loads when built.
class FeesScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    using TransactionTable = kit::RecordTableModel<FeeTransaction>;
    using ScheduleTable = kit::RecordTableModel<FeeSchedule>;

    FeesScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    FeesModel& model() const { return *m_model; }
    FeesDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }

    QPushButton* verifyButton() const { return m_verify; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* viewButton(FeesModel::View view) const { return m_viewButtons.value(int(view)); }
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* statusFilter() const { return m_status; }
    QWidget* filterBar() const { return m_filters; }
    // Revenue, recorded, schedules.
    QList<QLabel*> figures() const { return m_figures; }
    TransactionTable* transactionRows() const { return m_transactionRows; }
    ScheduleTable* scheduleRows() const { return m_scheduleRows; }
    kit::RecordTable* transactionTable() const { return m_transactionTable; }
    kit::RecordTable* scheduleTable() const { return m_scheduleTable; }

    // Prints the open receipt through the system print dialog.
    void printReceipt();
    // Saves the open receipt as a PDF file where the person chooses.
    void saveReceiptPdf();
    // Opens the print preview of the open receipt.
    void previewReceipt();
    // Prints the transactions of the current page.
    void printTransactions();

    QStringList availableScreenActions() const override;
    void runScreenAction(const QString& name) override;
    // Both tabs open on the transactions view.
    void showTab(const QString& tabId, const QJsonObject& params) override;

private:
    QWidget* buildFigures();
    QWidget* buildViewButtons();
    QWidget* buildFilterBar();
    void buildTables();
    void render();

    FeesModel* m_model;
    kit::ScreenFrame* m_frame;
    FeesDialogs* m_dialogs = nullptr;
    QPushButton* m_verify = nullptr;
    QPushButton* m_create = nullptr;
    QList<QPushButton*> m_viewButtons;
    QWidget* m_filters = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QList<QLabel*> m_figures;
    PageStack* m_views = nullptr;
    TransactionTable* m_transactionRows = nullptr;
    ScheduleTable* m_scheduleRows = nullptr;
    kit::RecordTable* m_transactionTable = nullptr;
    kit::RecordTable* m_scheduleTable = nullptr;
};

} // namespace zentrova
