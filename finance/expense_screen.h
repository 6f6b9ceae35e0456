#pragma once

#include "finance/expense_model.h"
#include "shell/kit/table_model.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class ExpenseDialogs;
class ScreenRegistry;
class SummaryCard;

namespace kit {
class RecordTable;
class ScreenFrame;
} // namespace kit

// The `expenses` tab: the four figures, the ledger table with search, status and section filters and
// pager, the record, edit and details dialogs, and the printed ledger. Loads when built.
class ExpenseScreen : public QWidget {
    Q_OBJECT
public:
    using Table = kit::RecordTableModel<Expense>;

    ExpenseScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    ExpenseModel& model() const { return *m_model; }
    ExpenseDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }
    kit::RecordTable* table() const { return m_table; }
    Table* tableModel() const { return m_rows; }
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* sectionFilter() const { return m_sectionFilter; }
    QList<QPushButton*> statusButtons() const { return m_statusButtons; }
    QList<SummaryCard*> figureCards() const { return m_cards; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* newButton() const { return m_new; }

    // The ledger (figures, filters, every filtered expense) through the system print dialog, the print
    // preview, or into a PDF file the person chooses.
    void printLedger();
    void previewLedger();
    void saveLedgerPdf();

private:
    QWidget* buildFigures();
    QWidget* buildFilterBar();
    void render();

    ExpenseModel* m_model;
    kit::ScreenFrame* m_frame;
    ExpenseDialogs* m_dialogs = nullptr;
    Table* m_rows = nullptr;
    kit::RecordTable* m_table = nullptr;
    QList<SummaryCard*> m_cards;
    QLineEdit* m_search = nullptr;
    QList<QPushButton*> m_statusButtons;
    QComboBox* m_sectionFilter = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_new = nullptr;
};

} // namespace zentrova
