#pragma once

#include "people/admissions_model.h"
#include "shell/kit/table_model.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace zentrova {

class AdmissionDialogs;
class PageStack;

namespace kit {
class ListPanel;
class RecordTable;
class ScreenFrame;
} // namespace kit

// The `admission` tab: the cycles and, once one is chosen, its applicants, with the dossier, the decline
// question, the offer letter and the new-cycle form. Loads when built.
class AdmissionsScreen : public QWidget {
    Q_OBJECT
public:
    using CycleTable = kit::RecordTableModel<AdmissionCycle>;
    using ApplicantTable = kit::RecordTableModel<AdmissionApplication>;

    AdmissionsScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    AdmissionsModel& model() const { return *m_model; }
    AdmissionDialogs& dialogs() const { return *m_dialogs; }
    kit::ScreenFrame* frame() const { return m_frame; }
    CycleTable* cycleRows() const { return m_cycleRows; }
    ApplicantTable* applicantRows() const { return m_applicantRows; }
    QPushButton* cyclesButton() const { return m_viewButtons.at(0); }
    QPushButton* applicantsButton() const { return m_viewButtons.at(1); }
    QPushButton* newCycleButton() const { return m_newCycle; }
    QLineEdit* searchInput() const { return m_search; }
    const QList<QPushButton*>& statusButtons() const { return m_statusButtons; }
    // The page of the current view now on screen: its table, empty state or loading state.
    QWidget* shownState() const;

private:
    QWidget* buildViewButtons();
    QWidget* buildCycles();
    QWidget* buildApplicants();
    void render();

    AdmissionsModel* m_model;
    kit::ScreenFrame* m_frame;
    AdmissionDialogs* m_dialogs = nullptr;
    QList<QPushButton*> m_viewButtons;
    QPushButton* m_newCycle = nullptr;
    PageStack* m_views = nullptr;
    kit::ListPanel* m_cyclePanel = nullptr;
    kit::ListPanel* m_applicantPanel = nullptr;
    CycleTable* m_cycleRows = nullptr;
    ApplicantTable* m_applicantRows = nullptr;
    kit::RecordTable* m_cycleTable = nullptr;
    kit::RecordTable* m_applicantTable = nullptr;
    QLineEdit* m_search = nullptr;
    QList<QPushButton*> m_statusButtons;
};

} // namespace zentrova
