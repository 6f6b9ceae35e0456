#pragma once

#include "academic/subjects_model.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrova {

class AppServices;
class Card;
class EmptyState;
class ErrorBanner;
class NoticeDialog;
class PageHeader;
class PageStack;
class Pagination;
class SubjectAssignDialog;
class SubjectFormDialog;
class SubjectImportDialog;

namespace kit {
class RecordTable;
class ScreenFrame;
// Declaring the template is enough here, because the members below are only pointers to it.
template <typename Row> class RecordTableModel;
} // namespace kit

// The `subjects` tab: the curriculum directory, the teacher allocations and the signed-in user's own
// teaching subjects, with the subject, assignment and import dialogs and the export.
class SubjectsScreen : public QWidget {
    Q_OBJECT
public:
    // Builds every view and dialog and starts loading, so creating the screen already puts the
    // model to work.
    explicit SubjectsScreen(AppServices& services, QWidget* parent = nullptr);

    SubjectsModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    PageHeader* header() const;
    QPushButton* refreshButton() const;
    bool refreshSpinning() const;
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* assignButton() const { return m_assign; }
    QPushButton* addButton() const { return m_add; }
    ErrorBanner* errorBanner() const;
    const QList<QPushButton*>& viewButtons() const { return m_viewButtons; }
    // The page of the sub-view shown now (the loading placeholder while a first load runs).
    QWidget* shownView() const;
    QLineEdit* searchEdit() const { return m_search; }
    QLabel* showingLabel() const { return m_showing; }
    kit::RecordTable* subjectTable() const { return m_subjectTable; }
    kit::RecordTable* allocationTable() const { return m_allocationTable; }
    QLabel* allocationHeading() const { return m_allocationHeading; }
    QPushButton* assignNewClassButton() const { return m_assignNewClass; }
    // The list is emptied and filled again when the user's assignments change, so a card taken
    // from it should not be kept across a model change.
    const QList<Card*>& teachingCards() const { return m_teachingCards; }
    SubjectFormDialog* subjectDialog() const { return m_subjectDialog; }
    SubjectAssignDialog* assignDialog() const { return m_assignDialog; }
    SubjectImportDialog* importDialog() const { return m_importDialog; }
    NoticeDialog* alertDialog() const { return m_alert; }

    // Writes the curriculum to `path` (what the save dialog does after the user chose a file).
    QString exportTo(const QString& path) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
    QWidget* buildViewButtons();
    QWidget* buildDirectory();
    QWidget* buildAllocations();
    QWidget* buildTeaching();
    // Runs on each changed() of the model and passes one state to the three methods below, so all
    // views show the same moment.
    void render();
    void renderDirectory(const SubjectsModel::State& s);
    void renderAllocations(const SubjectsModel::State& s);
    void renderTeaching(const SubjectsModel::State& s);
    // `force` places the cards even if the column count is unchanged, which is needed after they
    // have been rebuilt.
    void layoutTeachingCards(bool force);
    void exportSubjects();

    SubjectsModel* m_model;
    kit::ScreenFrame* m_frame;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_add = nullptr;
    // In the same order as the sub-views; render() finds buttons by index.
    QList<QPushButton*> m_viewButtons;
    PageStack* m_views = nullptr;

    QWidget* m_directory = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_showing = nullptr;
    // Pages: 0 the list, 1 no subjects, 2 no matches.
    PageStack* m_directoryStates = nullptr;
    EmptyState* m_noSubjects = nullptr;
    EmptyState* m_noMatches = nullptr;
    kit::RecordTableModel<subjects::Subject>* m_subjectRows = nullptr;
    kit::RecordTable* m_subjectTable = nullptr;
    Pagination* m_subjectPager = nullptr;

    QWidget* m_allocations = nullptr;
    QLabel* m_allocationHeading = nullptr;
    QPushButton* m_assignNewClass = nullptr;
    PageStack* m_allocationStates = nullptr;
    kit::RecordTableModel<subjects::Assignment>* m_allocationRows = nullptr;
    kit::RecordTable* m_allocationTable = nullptr;
    Pagination* m_allocationPager = nullptr;

    QWidget* m_teaching = nullptr;
    PageStack* m_teachingStates = nullptr;
    QWidget* m_teachingGrid = nullptr;
    QGridLayout* m_teachingLayout = nullptr;
    QList<Card*> m_teachingCards;
    // The assignments the present cards were built from. renderTeaching() compares the new list
    // with it to decide whether to rebuild.
    QList<subjects::Assignment> m_teachingShown;
    // 0 until the cards are first placed, then 1 to 3.
    int m_teachingColumns = 0;

    SubjectFormDialog* m_subjectDialog = nullptr;
    SubjectAssignDialog* m_assignDialog = nullptr;
    SubjectImportDialog* m_importDialog = nullptr;
    // Shared by the model's alerts and failed exports.
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
