#pragma once

#include "finance/fees_model.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zentrova {

class Banner;
class BusyButton;
class DateField;
class ErrorBanner;
class FormField;
class Modal;
class MoneyField;
class ReceiptPanel;
class Spinner;

// The dialogs of the school-fees screen: schedule creation, schedule details, reference verification and
// the receipt. Shows the model's state and forwards what is typed and pressed.
class FeesDialogs : public QObject {
    Q_OBJECT
public:
    // The anchor becomes this object's parent and the widget the modals are built on, so deleting
    // it deletes this object too.
    FeesDialogs(FeesModel& model, QWidget* anchor);

    void render();

    // Gives null for a value outside the list instead of reading past its end.
    Modal* modal(FeesModel::Dialog dialog) const { return m_modals.value(int(dialog)); }

    QComboBox* createSection() const { return m_section; }
    QComboBox* createSession() const { return m_session; }
    QComboBox* createTerm() const { return m_term; }
    MoneyField* createAmount() const { return m_amount; }
    MoneyField* createLateFees() const { return m_lateFees; }
    DateField* createOpenDate() const { return m_openDate; }
    DateField* createCloseDate() const { return m_closeDate; }
    BusyButton* createSave() const { return m_save; }
    ErrorBanner* createError() const { return m_createError; }

    QList<QLabel*> detailValues() const { return m_detailValues; }

    QLineEdit* verifyReference() const { return m_reference; }
    BusyButton* verifyButton() const { return m_verify; }
    Banner* verifyOutcome() const { return m_outcome; }

    ReceiptPanel* receiptPanel() const { return m_receipt; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* savePdfButton() const { return m_savePdf; }
    QPushButton* previewButton() const { return m_preview; }
    Banner* receiptNote() const { return m_receiptNote; }
    Spinner* receiptSpinner() const { return m_receiptSpinner; }

signals:
    // Emitted straight from the receipt buttons and without arguments, so the receiver has to take
    // the receipt from the model.
    void printRequested();
    void savePdfRequested();
    void previewRequested();

private:
    void buildCreate();
    void buildDetails();
    void buildVerify();
    void buildReceipt();

    // Held by reference and used by the button and edit handlers, so the model must outlive this
    // object.
    FeesModel& m_model;
    QWidget* m_anchor;
    // Indexed by the numeric value of FeesModel::Dialog.
    QList<Modal*> m_modals;
    // Pairs a form field with the name under which the model reports its problems.
    struct FieldRef {
        FormField* field;
        QString name;
    };
    QList<FieldRef> m_fields;

    QComboBox* m_section = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_term = nullptr;
    MoneyField* m_amount = nullptr;
    MoneyField* m_lateFees = nullptr;
    DateField* m_openDate = nullptr;
    DateField* m_closeDate = nullptr;
    BusyButton* m_save = nullptr;
    ErrorBanner* m_createError = nullptr;

    // Kept in row order, matching the list of values render() builds.
    QList<QLabel*> m_detailValues;

    QLineEdit* m_reference = nullptr;
    BusyButton* m_verify = nullptr;
    Banner* m_outcome = nullptr;

    ReceiptPanel* m_receipt = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_savePdf = nullptr;
    QPushButton* m_preview = nullptr;
    Banner* m_receiptNote = nullptr;
    Spinner* m_receiptSpinner = nullptr;
    // Really a QStackedWidget; render() casts it back to switch pages, so no other kind of widget
    // may be stored here.
    QWidget* m_receiptStack = nullptr;
};

} // namespace zentrova
