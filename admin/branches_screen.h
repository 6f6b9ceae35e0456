#pragma once

#include "admin/branches_model.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace zentrova {

class AppServices;
class BusyButton;
class ErrorBanner;
class Modal;
class NoticeDialog;
class SummaryCard;
namespace kit {
class ScreenFrame;
template <typename Form> class FormFields;
} // namespace kit

// The branches tab: the page's figures, the search, one card per campus, the pager and the dialogs.
class BranchesScreen : public QWidget {
    Q_OBJECT
public:
    BranchesScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    BranchesModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    QLineEdit* search() const { return m_search; }
    const QList<SummaryCard*>& figures() const { return m_cards; }
    Modal* dialog() const { return m_modal; }
    // The card of a branch on the page, by id.
    QWidget* card(const QString& id) const;

private:
    void buildDialog();
    QWidget* buildCard(const Branch& branch);
    void render();

    BranchesModel* m_model;
    kit::ScreenFrame* m_frame;
    QList<SummaryCard*> m_cards;
    QLineEdit* m_search = nullptr;
    QLabel* m_showing = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<Branch> m_shown;
    Modal* m_modal = nullptr;
    QLabel* m_codeLine = nullptr;
    kit::FormFields<BranchesModel::Form>* m_fields = nullptr;
    ErrorBanner* m_error = nullptr;
    BusyButton* m_save = nullptr;
    NoticeDialog* m_delete = nullptr;
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
