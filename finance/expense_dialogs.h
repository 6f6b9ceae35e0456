#pragma once

#include "finance/expense_model.h"

#include <QList>
#include <QObject>
#include <QString>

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
class MoneyField;
class NoticeDialog;
class StatusChip;

// The dialogs of the expenses screen: record, edit, the details with the decision, and the message box of
// a refused decision. Shows the model's state and forwards what is typed and pressed.
class ExpenseDialogs : public QObject {
    Q_OBJECT
public:
    ExpenseDialogs(ExpenseModel& model, QWidget* anchor);

    void render();

    // Input names: "reason", "amount", "section", "session", "term".
    struct FormWidgets {
        Modal* modal = nullptr;
        ErrorBanner* error = nullptr;
        BusyButton* submit = nullptr;
        QLineEdit* reason = nullptr;
        MoneyField* amount = nullptr;
        QComboBox* section = nullptr;
        QComboBox* session = nullptr;
        QComboBox* term = nullptr;
        QList<QPair<FormField*, QString>> fields; // field and its problem name
    };
    const FormWidgets& form(ExpenseModel::Dialog dialog) const { return m_forms[int(dialog)]; }

    Modal* details() const { return m_details; }
    QLabel* detailValue(const QString& line) const; // "Purpose", "Amount Spent", ...
    QLabel* detailNote() const { return m_note; }
    QLabel* ownExpenseNote() const { return m_ownNote; }
    StatusChip* detailStatus() const { return m_status; }
    QPlainTextEdit* decisionNote() const { return m_decision; }
    QPushButton* editButton() const { return m_edit; }
    BusyButton* approveButton() const { return m_approve; }
    BusyButton* rejectButton() const { return m_reject; }
    QPushButton* closeButton() const { return m_close; }
    NoticeDialog* alert() const { return m_alert; }

private:
    void buildForm(ExpenseModel::Dialog dialog);
    void buildDetails();
    void renderForm(ExpenseModel::Dialog dialog, const ExpenseModel::Form& values);

    ExpenseModel& m_model;
    QWidget* m_anchor;
    FormWidgets m_forms[2];
    Modal* m_details = nullptr;
    QList<QPair<QString, QLabel*>> m_lines;
    StatusChip* m_status = nullptr;
    QWidget* m_noteBlock = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_ownNote = nullptr;
    QWidget* m_decisionBlock = nullptr;
    QPlainTextEdit* m_decision = nullptr;
    QPushButton* m_edit = nullptr;
    BusyButton* m_reject = nullptr;
    BusyButton* m_approve = nullptr;
    QPushButton* m_close = nullptr;
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
