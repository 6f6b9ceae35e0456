#pragma once

#include "people/staff_model.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class StaffCard;
class StaffDialogs;

namespace kit {
class CardGrid;
class ScreenFrame;
} // namespace kit

// The `staffs` tab: the card grid of staff members with search, role filter and pager, the editor,
// profile, import, status and reset dialogs, and the directory export. Loads when built.
class StaffScreen : public QWidget {
    Q_OBJECT
public:
    StaffScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    StaffModel& model() const { return *m_model; }
    StaffDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* roleFilter() const { return m_roleFilter; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* noticeClose() const;
    // The cards of the current page, in order.
    QList<StaffCard*> cards() const;

    // Writes the filtered list (all pages) where the person chooses.
    void exportDirectory();

private:
    QWidget* buildFilterBar();
    void render();

    StaffModel* m_model;
    kit::ScreenFrame* m_frame;
    StaffDialogs* m_dialogs = nullptr;
    kit::CardGrid* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_roleFilter = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace zentrova
