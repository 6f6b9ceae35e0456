#pragma once

#include "assessment/scoresheet_model.h"
#include "shell/workspace/screen_actions.h"

#include <QWidget>

#include <array>

// Forward declarations are enough here, since the header holds just pointers to these classes.
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zentrova {

class BusyButton;
class ScoreCard;
class ScoreSheetDialogs;
class ScoreTableModel;
class ScoreTableView;
struct ScreenContext;
namespace kit {
class ScreenFrame;
}

// The results tabs' second form: the score sheet of the tab's subjectClassId.
class ScoreSheetScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    // tabId: the workspace tab it is shown in, which keeps unsaved edits and is returned to its results list.
    ScoreSheetScreen(AppServices& services, const QString& subjectClassId, QWidget* parent = nullptr,
                     QString tabId = {});
    // The tab's own: its subjectClassId, its parent and its id.
    ScoreSheetScreen(AppServices& services, const ScreenContext& context);

    // Another score sheet chosen while this one is shown replaces it.
    void showTab(const QString& tabId, const QJsonObject& params) override;

    ScoreSheetModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    QPushButton* backButton() const { return m_back; }
    QLabel* entryProblemLabel() const { return m_entryProblem; }
    QLabel* limitsLabel() const { return m_limits; }
    QPushButton* cardsButton() const { return m_cardsButton; }
    QPushButton* tableButton() const { return m_tableButton; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    BusyButton* saveButton() const { return m_save; }
    QLineEdit* searchEdit() const { return m_search; }
    QLabel* averageLabel() const { return m_average; }
    QLabel* highestLabel() const { return m_highest; }
    QLabel* passRateLabel() const { return m_passRate; }
    ScoreTableView* table() const { return m_table; }
    // "Back to results": the tab shows its results list again (asking first when edits are unsaved).
    void backToResults();
    ScoreTableModel* tableModel() const { return m_tableModel; }
    QList<ScoreCard*> shownCards() const;
    ScoreSheetDialogs* dialogs() const { return m_dialogs; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildToolbar();
    void render();
    void renderCards(const QList<scoresheet::Row>& rows);
    void layoutCards();
    void exportSheet();

    ScoreSheetModel* m_model;
    kit::ScreenFrame* m_frame;
    QPushButton* m_cardsButton = nullptr;
    QPushButton* m_tableButton = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    BusyButton* m_save = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_average = nullptr;
    QLabel* m_highest = nullptr;
    QLabel* m_passRate = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<ScoreCard*> m_cards;
    int m_shown = 0;
    int m_columns = 0;
    ScoreTableView* m_table = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_entryProblem = nullptr;
    QLabel* m_limits = nullptr;
    AppServices& m_services;
    QString m_tabId;
    ScoreTableModel* m_tableModel = nullptr;
    ScoreSheetDialogs* m_dialogs = nullptr;
    // Whether the save button last read "Saved!", so label and icon change only with the state.
    bool m_savedShown = false;
    // Page, row count and page size last given to the pager. No row count is -1, so the first
    // render sets it.
    std::array<int, 3> m_pagerState{-1, -1, -1};
};

} // namespace zentrova
