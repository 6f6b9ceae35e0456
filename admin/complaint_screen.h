#pragma once

#include "admin/complaint_model.h"
#include "shell/kit/table_model.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class ComplaintDialogs;

namespace kit {
class RecordTable;
class ScreenFrame;
} // namespace kit

// The `complain` tab: the tickets with the open count, search, status buttons and pager, the thread with
// its replies, and filing a ticket. Loads when built.
class ComplaintScreen : public QWidget {
    Q_OBJECT
public:
    using Table = kit::RecordTableModel<Complaint>;

    ComplaintScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    ComplaintModel& model() const { return *m_model; }
    ComplaintDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }
    kit::RecordTable* table() const { return m_table; }
    Table* tableModel() const { return m_rows; }
    QLineEdit* searchInput() const { return m_search; }
    QList<QPushButton*> statusButtons() const { return m_statusButtons; }
    QPushButton* fileButton() const { return m_file; }

private:
    QWidget* buildFilterBar();
    void render();

    ComplaintModel* m_model;
    kit::ScreenFrame* m_frame;
    ComplaintDialogs* m_dialogs = nullptr;
    Table* m_rows = nullptr;
    kit::RecordTable* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QList<QPushButton*> m_statusButtons;
    QPushButton* m_file = nullptr;
};

} // namespace zentrova
