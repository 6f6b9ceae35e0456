#pragma once

#include "people/students_model.h"
#include "shell/kit/table_model.h"
#include "shell/workspace/screen_actions.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class BulkDialogs;
class ScreenRegistry;
class StudentDialogs;

namespace kit {
class RecordTable;
class ScreenFrame;
} // namespace kit

// The `students` tab: the directory table with search, class and gender filters and pager, the
// enrolment, edit, profile and reset dialogs, and the roster export. Loads when built.
class StudentsScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    using Table = kit::RecordTableModel<StudentRecord>;

    StudentsScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    StudentsModel& model() const { return *m_model; }
    StudentDialogs& dialogs() const { return *m_dialogs; }
    BulkDialogs& bulkDialogs() const { return *m_bulkDialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }
    kit::RecordTable* table() const { return m_table; }
    Table* tableModel() const { return m_rows; }
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* classFilter() const { return m_classFilter; }
    QComboBox* genderFilter() const { return m_genderFilter; }
    QPushButton* enrolButton() const { return m_enrol; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* bulkButton() const { return m_bulk; }
    QPushButton* promoteButton() const { return m_promote; }
    QPushButton* graduateButton() const { return m_graduate; }

    // Writes the filtered list (all pages) where the person chooses.
    void exportRoster();

    QStringList availableScreenActions() const override;
    void runScreenAction(const QString& name) override;
    // Opened with {"action": "add-student"}: straight into enrolment.
    void showTab(const QString& tabId, const QJsonObject& params) override;

private:
    QWidget* buildFilterBar();
    void render();

    StudentsModel* m_model;
    kit::ScreenFrame* m_frame;
    StudentDialogs* m_dialogs = nullptr;
    BulkDialogs* m_bulkDialogs = nullptr;
    Table* m_rows = nullptr;
    kit::RecordTable* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_classFilter = nullptr;
    QComboBox* m_genderFilter = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_bulk = nullptr;
    QPushButton* m_promote = nullptr;
    QPushButton* m_graduate = nullptr;
    QPushButton* m_enrol = nullptr;
};

} // namespace zentrova
