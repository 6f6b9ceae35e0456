/*
 * Declares the object that keeps the widgets of the students directory's dialogs and lets callers
 * reach them. The modal, save button and error banner are found by dialog kind, and form inputs by
 * member name. It holds a reference to the StudentsModel, whose Dialog values serve as the keys
 * throughout. The single widgets, such as the profile labels, are plain pointers that start as
 * null.
 */
#pragma once

#include "people/students_model.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class CredentialHandoverDialog;
class ErrorBanner;
class FormField;
class Modal;
class NoticeDialog;
class StatusChip;

// The dialogs of the students directory: enrolment, edit, profile, the reset question, the alert and the
// hand-over of new sign-in details. Shows the model's state and forwards what is typed and pressed.
class StudentDialogs : public QObject {
    Q_OBJECT
public:
    // The model is kept by reference, so it must outlive this object.
    StudentDialogs(StudentsModel& model, QWidget* anchor);

    void render();

    // The enum value is the list position. QList::value() answers null for a position outside the
    // list, so a caller must expect null for a dialog without an entry.
    Modal* modal(StudentsModel::Dialog dialog) const { return m_modals.value(int(dialog)); }
    BusyButton* saveButton(StudentsModel::Dialog dialog) const { return m_saves.value(int(dialog)); }
    ErrorBanner* errorBanner(StudentsModel::Dialog dialog) const { return m_errors.value(int(dialog)); }
    // The enrolment form's inputs by the form member's name ("firstName", "classId" ...).
    QWidget* enrolInput(const QString& member) const;
    QWidget* editInput(const QString& member) const;
    FormField* enrolField(const QString& problemName) const;
    Modal* profile() const { return m_profile; }
    QLabel* profileName() const { return m_profileName; }
    QLabel* profileClass() const { return m_profileClass; }
    QPushButton* profileReset() const { return m_profileReset; }
    QLabel* editRegistration() const { return m_editRegistration; }
    NoticeDialog* resetQuestion() const { return m_confirm; }
    NoticeDialog* alert() const { return m_alert; }
    CredentialHandoverDialog* handover() const { return m_handover; }

private:
    struct FieldRef {
        FormField* field;
        StudentsModel::Dialog dialog;
        QString name;
    };
    // The dialog is stored beside the member name because the enrolment and edit forms are both
    // looked up by such names, and one name may occur in both.
    struct InputRef {
        QWidget* input;
        StudentsModel::Dialog dialog;
        QString member;
    };

    Modal* buildModal(StudentsModel::Dialog dialog, const QString& title, QWidget* body,
                      const QString& saveText);
    FormField* field(StudentsModel::Dialog dialog, const char* problem, const QString& label, QWidget* input,
                     QWidget* body);
    void buildEnrol();
    void buildEdit();
    void buildProfile();

    StudentsModel& m_model;
    QWidget* m_anchor;
    // These three lists run in parallel: position int(dialog) must mean the same dialog in each,
    // or the accessors above return another dialog's widget.
    QList<Modal*> m_modals;
    QList<BusyButton*> m_saves;
    QList<ErrorBanner*> m_errors;
    QList<FieldRef> m_fields;
    QList<InputRef> m_inputs;
    QComboBox* m_enrolGender = nullptr;
    QComboBox* m_enrolClass = nullptr;
    QComboBox* m_editGender = nullptr;
    QComboBox* m_editClass = nullptr;
    QLabel* m_editRegistration = nullptr;
    Modal* m_profile = nullptr;
    QLabel* m_profileInitials = nullptr;
    QLabel* m_profileName = nullptr;
    QLabel* m_profileRegistration = nullptr;
    StatusChip* m_profileStatus = nullptr;
    QLabel* m_profileClass = nullptr;
    QLabel* m_profileGender = nullptr;
    QLabel* m_profileGuardian = nullptr;
    QLabel* m_profilePhone = nullptr;
    QPushButton* m_profileReset = nullptr;
    NoticeDialog* m_confirm = nullptr;
    NoticeDialog* m_alert = nullptr;
    CredentialHandoverDialog* m_handover = nullptr;
};

} // namespace zentrova
