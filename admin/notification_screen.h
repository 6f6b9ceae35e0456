#pragma once

#include "admin/notification_model.h"
#include "shell/kit/table_model.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class NotificationDialogs;

namespace kit {
class RecordTable;
class ScreenFrame;
} // namespace kit

// The `notifications` tab: the board with its views, search, audience filter and pager, "Mark all read",
// publishing for leaders and teachers, and the notice, publish and edit dialogs. Loads when built.
class NotificationScreen : public QWidget {
    Q_OBJECT
public:
    using Table = kit::RecordTableModel<Notice>;

    NotificationScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    NotificationModel& model() const { return *m_model; }
    NotificationDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }
    kit::RecordTable* table() const { return m_table; }
    Table* tableModel() const { return m_rows; }
    QPushButton* publishButton() const { return m_publish; }
    QPushButton* markAllButton() const { return m_markAll; }
    QPushButton* allView() const { return m_all; }
    QPushButton* unreadView() const { return m_unread; }
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* audienceFilter() const { return m_audience; }

private:
    QWidget* buildFilterBar();
    void render();

    NotificationModel* m_model;
    kit::ScreenFrame* m_frame;
    NotificationDialogs* m_dialogs = nullptr;
    Table* m_rows = nullptr;
    kit::RecordTable* m_table = nullptr;
    QPushButton* m_publish = nullptr;
    QPushButton* m_markAll = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_unread = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_audience = nullptr;
};

} // namespace zentrova
