/*
 * Shows academic sessions, terms and sections as three sub-views over one PeriodsModel. Sessions
 * and terms are held as rows in table models, while sections are shown as cards in a grid. The
 * build functions make the header, views and dialogs, and the render functions take the model's
 * State by const reference, so a widget should get its content from that state rather than keep
 * its own. The widget lists read through a View argument use the enum's integer value as index.
 * Nearly all widget pointers start null, so they can be used only after construction has set them.
 */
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
class LoadingState;
class Modal;
class NoticeDialog;
class PageHeader;
class Pagination;
class SectionCard;
class StatusChip;

namespace kit {
class RecordTable;
class ScreenFrame;
// Declaring the template is enough here because the aliases below are used only as pointer types.
// Code that calls a member on sessionRows() or termRows() must also include the header that
// defines RecordTableModel.
template <typename Row> class RecordTableModel;
} // namespace kit

using SessionTableModel = kit::RecordTableModel<periods::SessionRow>;
using TermTableModel = kit::RecordTableModel<periods::TermRow>;

// The `session`, `term` and `section` tabs: one screen whose sub-view follows the tab that opened it.
// Loads the three lists when built.
class PeriodsScreen : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    // With a parent, Qt deletes the screen together with that parent; with the default null the
    // caller has to delete it.
    PeriodsScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    // The const covers only the pointer, so even a const PeriodsScreen hands out a model the
    // caller can change.
    PeriodsModel& model() const { return *m_model; }
    // Overrides the function from ScreenActions, the second base. QWidget has to stay first in the
    // base list, because moc requires the QObject-derived base there.
    void showTab(const QString& tabId, const QJsonObject& params) override;

    PageHeader* header() const;
    // The current period shown beside the sub-view buttons when the screen is too narrow for the header.
    StatusChip* compactPeriodChip() const { return m_compactChip; }
    QPushButton* refreshButton() const;
    bool refreshSpinning() const;
    QPushButton* createButton() const { return m_create; }
    ErrorBanner* errorBanner() const;
    kit::ScreenFrame* frame() const { return m_frame; }
    // QList::value() returns a null pointer for an index outside the list instead of asserting, so
    // a view whose button has not been added yet gives nullptr. The other accessors that call
    // value() behave the same way.
    QPushButton* viewButton(PeriodsModel::View view) const { return m_viewButtons.value(int(view)); }
    // The area of a sub-view: its loading state, empty state or content, whichever is shown.
    QWidget* shownArea(PeriodsModel::View view) const;
    LoadingState* loadingState(PeriodsModel::View view) const { return m_loading.value(int(view)); }
    EmptyState* emptyState(PeriodsModel::View view) const { return m_empty.value(int(view)); }
    kit::RecordTable* sessionsTable() const { return m_sessionsTable; }
    kit::RecordTable* termsTable() const { return m_termsTable; }
    SessionTableModel* sessionRows() const { return m_sessionRows; }
    TermTableModel* termRows() const { return m_termRows; }
    // Returns a reference to the live list, not a copy. A caller that holds it sees later changes,
    // and must not keep iterating while the cards are being replaced.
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
    // Looked up by dialog, not by view, so a View value cannot stand in for the argument.
    BusyButton* saveButton(PeriodsModel::Dialog dialog) const;
    ErrorBanner* dialogError(PeriodsModel::Dialog dialog) const;
    NoticeDialog* alert() const { return m_alert; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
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
    int sectionColumns() const;
    Pagination* addPager(QWidget* area, PeriodsModel::View view, QList<int> sizes = {});

    // Has no default initializer, unlike the pointers below, so the constructor must set it before
    // model() dereferences it.
    PeriodsModel* m_model;

    kit::ScreenFrame* m_frame = nullptr;
    QPushButton* m_create = nullptr;
    // Position equals int(PeriodsModel::View). Buttons must be appended in enum order, and a new
    // enumerator placed in the middle shifts the index of those after it. The loading, empty and
    // pager lists follow the same rule.
    QList<QPushButton*> m_viewButtons;
    StatusChip* m_compactChip = nullptr;
    QStackedWidget* m_views = nullptr;
    QList<QStackedWidget*> m_states;
    QList<LoadingState*> m_loading;
    QList<EmptyState*> m_empty;
    QList<Pagination*> m_pagers;
    kit::RecordTable* m_sessionsTable = nullptr;
    kit::RecordTable* m_termsTable = nullptr;
    SessionTableModel* m_sessionRows = nullptr;
    TermTableModel* m_termRows = nullptr;
    QWidget* m_sectionGrid = nullptr;
    QGridLayout* m_sectionLayout = nullptr;
    QList<SectionCard*> m_sectionCards;
    // Stored by value, so SectionCardView must be a complete type here; that is one reason
    // periods_view.h is included rather than forward declared.
    QList<periods::SectionCardView> m_sectionViews; // what the cards show
    // Starts at 0, a count no real grid layout has, so it differs from any positive column count.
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
