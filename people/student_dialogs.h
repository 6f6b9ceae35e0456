#pragma once

#include "people/students_model.h"
#include "shell/kit/account_dialogs.h"
#include "shell/kit/detail_rows.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/form_dialog.h"

#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FormField;
class Modal;
class StatusChip;

// The dialogs of the students directory: enrolment, edit, profile, and the reset question, alert and
// hand-over of the kit. Shows the model's state and forwards what is typed and pressed.
class StudentDialogs : public QObject {
    Q_OBJECT
public:
    StudentDialogs(StudentsModel& model, QWidget* anchor);
    ~StudentDialogs() override;

    void render();

    Modal* modal(StudentsModel::Dialog dialog) const { return form(dialog).modal; }
    BusyButton* saveButton(StudentsModel::Dialog dialog) const { return form(dialog).submit; }
    ErrorBanner* errorBanner(StudentsModel::Dialog dialog) const { return form(dialog).error; }
    // The enrolment form's inputs by the form member's name ("firstName", "classId" ...).
    QWidget* enrolInput(const QString& member) const { return m_enrol->input(member); }
    QWidget* editInput(const QString& member) const { return m_edit->input(member); }
    FormField* enrolField(const QString& problemName) const { return m_enrol->field(problemName); }
    Modal* profile() const { return m_profile; }
    QLabel* profileName() const { return m_profileName; }
    QLabel* profileClass() const { return m_details->value(QStringLiteral("Class Arm:")); }
    QPushButton* profileReset() const { return m_profileReset; }
    QLabel* editRegistration() const { return m_editRegistration; }
    NoticeDialog* resetQuestion() const { return m_accounts.resetQuestion(); }
    NoticeDialog* alert() const { return m_accounts.alert(); }
    CredentialHandoverDialog* handover() const { return m_accounts.handover(); }

private:
    const kit::FormDialog& form(StudentsModel::Dialog dialog) const {
        return dialog == StudentsModel::Dialog::Enrol ? m_enrolDialog : m_editDialog;
    }
    kit::FormDialog frame(StudentsModel::Dialog dialog, const QString& title, kit::DialogFields& fields,
                          const QString& saveText);
    void buildEnrol();
    void buildEdit();
    void buildProfile();

    StudentsModel& m_model;
    QWidget* m_anchor;
    kit::AccountDialogs<StudentRecord> m_accounts;
    std::unique_ptr<kit::FormFields<StudentsModel::EnrolForm>> m_enrol;
    std::unique_ptr<kit::FormFields<StudentsModel::EditForm>> m_edit;
    kit::FormDialog m_enrolDialog;
    kit::FormDialog m_editDialog;
    QLabel* m_editRegistration = nullptr;
    Modal* m_profile = nullptr;
    QLabel* m_profileInitials = nullptr;
    QLabel* m_profileName = nullptr;
    QLabel* m_profileRegistration = nullptr;
    StatusChip* m_profileStatus = nullptr;
    std::unique_ptr<kit::DetailRows> m_details;
    QPushButton* m_profileReset = nullptr;
};

} // namespace zentrova
