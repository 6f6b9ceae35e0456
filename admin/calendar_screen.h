#pragma once

#include "admin/calendar_model.h"

#include <QWidget>

class QPushButton;

namespace zentrova {

class AppServices;
class BusyButton;
class ErrorBanner;
class Modal;
class NoticeDialog;
namespace kit {
class RecordTable;
class ScreenFrame;
template <typename T> class RecordTableModel;
template <typename Form> class FormFields;
} // namespace kit

// The school calendar tab: the events table, the editor, the delete question and "Export to calendar".
class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    CalendarScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    CalendarModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    kit::RecordTable* table() const { return m_table; }
    Modal* editor() const { return m_editor; }
    NoticeDialog* deleteQuestion() const { return m_delete; }
    QPushButton* exportButton() const { return m_export; }

private:
    void buildEditor();
    void exportFile();
    void render();

    CalendarModel* m_model;
    kit::ScreenFrame* m_frame;
    QPushButton* m_export = nullptr;
    kit::RecordTableModel<CalendarEvent>* m_rows = nullptr;
    kit::RecordTable* m_table = nullptr;
    Modal* m_editor = nullptr;
    kit::FormFields<CalendarModel::Form>* m_fields = nullptr;
    ErrorBanner* m_editorError = nullptr;
    BusyButton* m_save = nullptr;
    NoticeDialog* m_delete = nullptr;
};

} // namespace zentrova
