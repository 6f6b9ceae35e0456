#pragma once

#include "academic/periods_view.h"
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
class BusyButton;
class DateField;
class EmptyState;
class ErrorBanner;
class FormField;
class IconSpin;
class LoadingState;
class Modal;
class NoticeDialog;
class PageHeader;
class Pagination;
class PeriodTable;
class SectionCard;
class StatusChip;

// The `session`, `term` and `section` tabs: one screen whose sub-view follows the tab that opened it.
// Loads the three lists when built.
class PeriodsScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    PeriodsScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    PeriodsModel& model() const { return *m_model; }
    void showTab(const QString& tabId, const QJsonObject& params) override;

    PageHeader* header() const { return m_header; }
    // The current period shown beside the sub-view buttons when the screen is too narrow for the header.
    StatusChip* compactPeriodChip() const { return m_compactChip; }
    QPushButton* refreshButton() const { return m_refresh; }
    bool refreshSpinning() const;
    QPushButton* createButton() const { return m_create; }
    ErrorBanner* errorBanner() const { return m_error; }
    QPushButton* viewButton(PeriodsModel::View view) const { return m_viewButtons.value(int(view)); }
    // The area of a sub-view: its loading state, empty state or content, whichever is shown.
    QWidget* shownArea(PeriodsModel::View view) const;
    LoadingState* loadingState(PeriodsModel::View view) const { return m_loading.value(int(view)); }
    EmptyState* emptyState(PeriodsModel::View view) const { return m_empty.value(int(view)); }
    PeriodTable* sessionsTable() const { return m_sessionsTable; }
    PeriodTable* termsTable() const { return m_termsTable; }
    const QList<SectionCard*>& sectionCards() const { return m_sectionCards; }
    Pagination* pager(PeriodsModel::View view) const { return m_pagers.value(int(view)); }

    Modal* sessionDialog() const { return m_sessionDialog; }
    Modal* termDialog() const { return m_termDialog; }
    Modal* sectionDialog() const { return m_sectionDialog; }
    QLineEdit* sessionTitleInput() const { return m_sessionTitle; }
    DateField* sessionStartInput() const { return m_sessionStart; }
    DateField* sessionEndInput() const { return m_sessionEnd; }
    QComboBox* termNameInput() const { return m_termName; }
    QComboBox* termSessionInput() const { return m_termSession; }
    DateField* termOpenInput() const { return m_termOpen; }
    DateField* termCloseInput() const { return m_termClose; }
    QLineEdit* sectionNameInput() const { return m_sectionName; }
    BusyButton* saveButton(PeriodsModel::Dialog dialog) const;
    ErrorBanner* dialogError(PeriodsModel::Dialog dialog) const;
    NoticeDialog* alert() const { return m_alert; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildViewButtons();
    QWidget* buildSessionsView();
    QWidget* buildTermsView();
    QWidget* buildSectionsView();
    QStackedWidget* buildStates(PeriodsModel::View view, QWidget* content);
    void buildSessionDialog();
    void buildTermDialog();
    void buildSectionDialog();
    Modal* buildDialog(PeriodsModel::Dialog dialog, const QString& title, QWidget* body,
                       const QString& saveText);

    void render();
    void renderHeader(const PeriodsModel::State& s);
    void renderSessions(const PeriodsModel::State& s);
    void renderTerms(const PeriodsModel::State& s);
    void renderSections(const PeriodsModel::State& s);
    void renderDialogs(const PeriodsModel::State& s);
    void renderStates(PeriodsModel::View view, bool loading, bool empty);
    void layoutSectionCards();
    void refreshLook();
    int sectionColumns() const;

    PeriodsModel* m_model;

    PageHeader* m_header = nullptr;
    QPushButton* m_refresh = nullptr;
    IconSpin* m_refreshSpin = nullptr;
    QPushButton* m_create = nullptr;
    ErrorBanner* m_error = nullptr;
    QList<QPushButton*> m_viewButtons;
    StatusChip* m_compactChip = nullptr;
    QStackedWidget* m_views = nullptr;
    QList<QStackedWidget*> m_states;
    QList<LoadingState*> m_loading;
    QList<EmptyState*> m_empty;
    QList<Pagination*> m_pagers;
    PeriodTable* m_sessionsTable = nullptr;
    PeriodTable* m_termsTable = nullptr;
    QWidget* m_sectionGrid = nullptr;
    QGridLayout* m_sectionLayout = nullptr;
    QList<SectionCard*> m_sectionCards;
    QList<periods::SectionCardView> m_sectionViews; // what the cards show
    int m_sectionColumnsShown = 0;

    Modal* m_sessionDialog = nullptr;
    Modal* m_termDialog = nullptr;
    Modal* m_sectionDialog = nullptr;
    QList<BusyButton*> m_saveButtons;
    QList<ErrorBanner*> m_dialogErrors;
    QLineEdit* m_sessionTitle = nullptr;
    DateField* m_sessionStart = nullptr;
    DateField* m_sessionEnd = nullptr;
    QComboBox* m_termName = nullptr;
    QComboBox* m_termSession = nullptr;
    DateField* m_termOpen = nullptr;
    DateField* m_termClose = nullptr;
    QLineEdit* m_sectionName = nullptr;
    QList<FormField*> m_fields; // every field, to show its problem
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
