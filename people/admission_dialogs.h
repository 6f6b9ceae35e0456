/*
 * Declares the object that holds the admissions dialogs together as one long-lived set of widgets.
 * The constructor creates them all, so the plain accessors are usable as soon as it returns and
 * keep giving the same widgets. After a change in the model the owner calls render(), which is the
 * one public way to bring the widgets up to date. The two lookups by name can return null, unlike
 * the plain accessors.
 */
#pragma once

#include "people/admissions_model.h"

#include <QObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class DateField;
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
    // The model must outlive this object; the anchor becomes its parent and the parent of the
    // dialogs.
    AdmissionDialogs(AdmissionsModel& model, QWidget* anchor);

    void render();

    Modal* cycleDialog() const { return m_cycle; }
    BusyButton* cycleSubmit() const { return m_cycleSubmit; }
    ErrorBanner* cycleError() const { return m_cycleError; }
    QLineEdit* titleInput() const { return m_title; }
    QPlainTextEdit* descriptionInput() const { return m_description; }
    QComboBox* sessionInput() const { return m_session; }
    QLineEdit* feeInput() const { return m_fee; }
    QLineEdit* capInput() const { return m_cap; }
    DateField* startInput() const { return m_start; }
    DateField* endInput() const { return m_end; }
    // Takes one of the model's problem names, not the label's text; null when no field is filed
    // under it.
    FormField* cycleField(const QString& problem) const;

    Modal* dossier() const { return m_dossier; }
    QLabel* dossierName() const { return m_dossierName; }
    QLabel* dossierValue(const QString& label) const; // by the label's text, e.g. "Gender:"
    BusyButton* approveButton() const { return m_approve; }
    QPushButton* declineButton() const { return m_decline; }
    QPushButton* letterButton() const { return m_letterButton; }

    Modal* declineDialog() const { return m_declineDialog; }
    QPlainTextEdit* reasonInput() const { return m_reason; }
    BusyButton* confirmDecline() const { return m_confirmDecline; }

    Modal* letter() const { return m_letter; }
    QLabel* letterBody() const { return m_letterBody; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* pdfButton() const { return m_pdf; }
    NoticeDialog* alert() const { return m_alert; }

private:
    void buildCycle();
    void buildDossier();
    void buildDecline();
    void buildLetter();
    void renderCycle(const AdmissionsModel::State& s);
    void renderDossier(const AdmissionsModel::State& s);
    void renderLetter(const AdmissionsModel::State& s);

    AdmissionsModel& m_model;
    QWidget* m_anchor;

    Modal* m_cycle = nullptr;
    BusyButton* m_cycleSubmit = nullptr;
    ErrorBanner* m_cycleError = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_session = nullptr;
    QLineEdit* m_fee = nullptr;
    QLineEdit* m_cap = nullptr;
    DateField* m_start = nullptr;
    DateField* m_end = nullptr;
    // Problem name and field, in the order built; filled once by buildCycle() and read on each
    // redraw.
    QList<QPair<QString, FormField*>> m_cycleFields;

    Modal* m_dossier = nullptr;
    QLabel* m_dossierName = nullptr;
    QLabel* m_dossierTracking = nullptr;
    StatusChip* m_dossierStatus = nullptr;
    // Label and value of each dossier row. Values are assigned by index, so the order must match
    // the list in renderDossier().
    QList<QPair<QLabel*, QLabel*>> m_dossierRows;
    // This label and the next belong to the rows that are hidden when their value is empty.
    QLabel* m_emailLabel = nullptr;
    QLabel* m_notesLabel = nullptr;
    BusyButton* m_approve = nullptr;
    QPushButton* m_decline = nullptr;
    QPushButton* m_letterButton = nullptr;

    Modal* m_declineDialog = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    BusyButton* m_confirmDecline = nullptr;

    Modal* m_letter = nullptr;
    QLabel* m_letterBody = nullptr;
    // The HTML last put into m_letterBody. It is kept when the letter closes, so reopening the
    // same letter on the same day sets no text.
    QString m_letterShown;
    QPushButton* m_print = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_pdf = nullptr;

    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
