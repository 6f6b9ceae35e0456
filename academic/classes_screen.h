#pragma once

#include "academic/classes_model.h"
#include "shell/workspace/screen_actions.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class ClassCard;
class ClassDialogs;
class EmptyState;
class ErrorBanner;
class LoadingState;
class PageHeader;
class Pagination;

namespace kit {
class ScreenFrame;
}

// The `classes` tab: class arms as cards with search, section filter and pager, and their dialogs.
// Loads when built.
class ClassesScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    ClassesScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    ClassesModel& model() const { return *m_model; }
    ClassDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }

    PageHeader* header() const;
    QPushButton* bulkButton() const { return m_bulk; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* refreshButton() const;
    bool refreshSpinning() const;
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* sectionFilter() const { return m_sectionFilter; }
    ErrorBanner* errorBanner() const;
    // The loading state, the empty state or the grid, whichever is shown.
    QWidget* shownArea() const;
    LoadingState* loadingState() const;
    EmptyState* emptyState() const;
    // The cards of the current page, in order.
    QList<ClassCard*> cards() const { return m_cards.mid(0, m_shown); }
    Pagination* pager() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFilterBar();
    void render();
    void renderCards(const QList<ClassArm>& arms);
    void layoutCards();

    ClassesModel* m_model;
    kit::ScreenFrame* m_frame;
    ClassDialogs* m_dialogs = nullptr;
    QPushButton* m_bulk = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_sectionFilter = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<ClassCard*> m_cards; // a pool; the first m_shown are on screen
    int m_shown = 0;
    int m_columns = 0;
};

} // namespace zentrova
