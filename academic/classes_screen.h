#pragma once

#include "academic/classes_model.h"
#include "shell/workspace/screen_actions.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace zentrova {

class AppServices;
class ClassCard;
class ClassDialogs;
class EmptyState;
class ErrorBanner;
class IconSpin;
class LoadingState;
class PageHeader;
class Pagination;

// The `classes` tab: class arms as cards with search, section filter and pager, and their dialogs.
// Loads when built.
class ClassesScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    ClassesScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    ClassesModel& model() const { return *m_model; }
    ClassDialogs& dialogs() const { return *m_dialogs; }

    PageHeader* header() const { return m_header; }
    QPushButton* bulkButton() const { return m_bulk; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* refreshButton() const { return m_refresh; }
    bool refreshSpinning() const;
    QLineEdit* searchInput() const { return m_search; }
    QComboBox* sectionFilter() const { return m_sectionFilter; }
    ErrorBanner* errorBanner() const { return m_error; }
    // The loading state, the empty state or the grid, whichever is shown.
    QWidget* shownArea() const;
    LoadingState* loadingState() const { return m_loading; }
    EmptyState* emptyState() const { return m_empty; }
    // The cards of the current page, in order.
    QList<ClassCard*> cards() const;
    Pagination* pager() const { return m_pager; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFilterBar();
    void render();
    void renderCards(const QList<ClassArm>& arms);
    void layoutCards();
    void refreshLook();

    ClassesModel* m_model;
    ClassDialogs* m_dialogs = nullptr;
    PageHeader* m_header = nullptr;
    QPushButton* m_bulk = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_refresh = nullptr;
    IconSpin* m_refreshSpin = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_sectionFilter = nullptr;
    QStringList m_filterNames;
    ErrorBanner* m_error = nullptr;
    QStackedWidget* m_states = nullptr;
    LoadingState* m_loading = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<ClassCard*> m_cards; // a pool; the first m_shown are on screen
    int m_shown = 0;
    int m_columns = 0;
    Pagination* m_pager = nullptr;
};

} // namespace zentrova
