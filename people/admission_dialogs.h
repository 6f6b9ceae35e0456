#pragma once

#include "people/admissions_model.h"
#include "shell/kit/detail_rows.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/document_buttons.h"

#include <QObject>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FormField;
class Modal;
class NoticeDialog;
class StatusChip;

// The dialogs of the admissions screen: the new-cycle form, the dossier, the decline question, the offer
// letter (with print preview, printing and Save as PDF) and the alert. Shows the model's state and forwards
// what is typed and pressed.
class AdmissionDialogs : public QObject {
    Q_OBJECT
public:
    AdmissionDialogs(AdmissionsModel& model, QWidget* anchor);
    ~AdmissionDialogs() override;

    void render();

    Modal* cycleDialog() const { return m_cycle; }
    BusyButton* cycleSubmit() const { return m_cycleSubmit; }
    ErrorBanner* cycleError() const { return m_cycleError; }
    QLineEdit* titleInput() const;
    QComboBox* sessionInput() const;
    QLineEdit* capInput() const;
    FormField* cycleField(const QString& problem) const { return m_fields->field(problem); }

    Modal* dossier() const { return m_dossier; }
    QLabel* dossierName() const { return m_dossierName; }
    QLabel* dossierValue(const QString& label) const { return m_details->value(label); } // e.g. "Gender:"
    BusyButton* approveButton() const { return m_approve; }
    QPushButton* declineButton() const { return m_decline; }
    QPushButton* letterButton() const { return m_letterButton; }

    Modal* declineDialog() const { return m_declineDialog; }
    QPlainTextEdit* reasonInput() const { return m_reason; }
    BusyButton* confirmDecline() const { return m_confirmDecline; }

    Modal* letter() const { return m_letter; }
    QLabel* letterBody() const { return m_letterBody; }
    QPushButton* printButton() const { return m_letterButtons.print; }
    QPushButton* previewButton() const { return m_letterButtons.preview; }
    QPushButton* pdfButton() const { return m_letterButtons.pdf; }
    NoticeDialog* alert() const { return m_alert; }

private:
    void buildCycle();
    void buildDossier();
    void buildDecline();
    void buildLetter();
    void renderCycle(const AdmissionsModel::State& s);
    void renderDossier(const AdmissionsModel::State& s);

    AdmissionsModel& m_model;
    QWidget* m_anchor;

    Modal* m_cycle = nullptr;
    BusyButton* m_cycleSubmit = nullptr;
    ErrorBanner* m_cycleError = nullptr;
    std::unique_ptr<kit::FormFields<AdmissionsModel::CycleForm>> m_fields;

    Modal* m_dossier = nullptr;
    QLabel* m_dossierName = nullptr;
    QLabel* m_dossierTracking = nullptr;
    StatusChip* m_dossierStatus = nullptr;
    std::unique_ptr<kit::DetailRows> m_details;
    BusyButton* m_approve = nullptr;
    QPushButton* m_decline = nullptr;
    QPushButton* m_letterButton = nullptr;

    Modal* m_declineDialog = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    BusyButton* m_confirmDecline = nullptr;

    Modal* m_letter = nullptr;
    QLabel* m_letterBody = nullptr;
    QString m_letterShown;
    kit::DocumentButtons m_letterButtons{};

    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
