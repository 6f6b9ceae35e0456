/*
 * Declares the object that ties the staff dialogs' widgets to a StaffModel. It keeps pointers to
 * the widgets, hands them out through read-only getters, and has one private build step and one
 * render step each for the editor, the profile and the import. The render steps work from the
 * model's State, so what is shown has one source. The model is held by reference and must outlive
 * this object.
 */
#pragma once

#include "people/staff_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zentrova {

// Forward declarations are enough for the pointers below; code that calls into these widgets has
// to include their own headers.
class BusyButton;
class CredentialHandoverDialog;
class ErrorBanner;
class FileDropArea;
class FormField;
class Modal;
class NoticeDialog;
class StatusChip;

// The dialogs of the staff directory: the editor, the profile, the import, the status and reset
// questions, the alert and the hand-over of new sign-in details. Shows the model's state and forwards what
// is typed and pressed.
class StaffDialogs : public QObject {
    Q_OBJECT
public:
    StaffDialogs(StaffModel& model, QWidget* anchor);

    void render();

    // The getters pass on the stored pointers as they are. Those members start as null, so a
    // getter gives nothing usable until its widget has been made.
    Modal* editor() const { return m_editor; }
    BusyButton* editorSave() const { return m_save; }
    ErrorBanner* editorError() const { return m_editorError; }
    // The editor's inputs by the form member's name ("firstName", "staffId" ...).
    QWidget* input(const QString& member) const;
    FormField* field(const QString& problemName) const;
    QComboBox* rolePicker() const { return m_role; }
    QWidget* permissionsField() const { return m_permissionsField; }
    // The delegated-permission toggles on offer, in order.
    QList<QCheckBox*> permissionToggles() const;

    Modal* profile() const { return m_profile; }
    QLabel* profileName() const { return m_profileName; }
    QPushButton* profileReset() const { return m_profileReset; }
    QPushButton* profileEdit() const { return m_profileEdit; }

    Modal* importDialog() const { return m_import; }
    FileDropArea* dropArea() const { return m_drop; }
    QTableWidget* preview() const { return m_preview; }
    QPushButton* clearButton() const { return m_clear; }
    BusyButton* importButton() const { return m_importSubmit; }
    ErrorBanner* importError() const { return m_importError; }
    QPushButton* templateLink() const { return m_template; }

    NoticeDialog* toggleQuestion() const { return m_toggleQuestion; }
    NoticeDialog* resetQuestion() const { return m_resetQuestion; }
    NoticeDialog* alert() const { return m_alert; }
    CredentialHandoverDialog* handover() const { return m_handover; }

    // Writes the import template where the person chooses.
    void saveTemplate();

private:
    // Pairs a form field with the name it is looked up by. It holds a bare pointer and so does not
    // delete the field.
    struct FieldRef {
        FormField* field;
        QString name;
    };
    void buildEditor();
    void buildProfile();
    void buildImport();
    void browse();
    // The state comes in as a const reference: a render step can read it, but changes have to go
    // through the model's methods.
    void renderEditor(const StaffModel::State& s);
    void renderProfile(const StaffModel::State& s);
    void renderImport(const StaffModel::State& s);

    StaffModel& m_model;
    QWidget* m_anchor;
    Modal* m_editor = nullptr;
    BusyButton* m_save = nullptr;
    ErrorBanner* m_editorError = nullptr;
    QList<FieldRef> m_fields;
    QList<QLineEdit*> m_inputs;
    QComboBox* m_gender = nullptr;
    QComboBox* m_role = nullptr;
    QWidget* m_permissionsField = nullptr;
    QList<QCheckBox*> m_permissions;

    Modal* m_profile = nullptr;
    QLabel* m_profileAvatar = nullptr;
    QLabel* m_profileName = nullptr;
    QLabel* m_profileRole = nullptr;
    QLabel* m_profileStaffId = nullptr;
    QLabel* m_profileEmail = nullptr;
    QLabel* m_profilePhone = nullptr;
    QLabel* m_profileSubjects = nullptr;
    QLabel* m_profileClasses = nullptr;
    StatusChip* m_profileStatus = nullptr;
    QPushButton* m_profileReset = nullptr;
    QPushButton* m_profileEdit = nullptr;

    Modal* m_import = nullptr;
    ErrorBanner* m_importError = nullptr;
    FileDropArea* m_drop = nullptr;
    QTableWidget* m_preview = nullptr;
    QPushButton* m_clear = nullptr;
    BusyButton* m_importSubmit = nullptr;
    QPushButton* m_template = nullptr;
    // A QPointer turns null by itself when the file dialog is destroyed, so test it before use
    // instead of assuming that the chooser still exists.
    QPointer<QFileDialog> m_chooser;
    // Rows held by value, so this list stays as it was when the model's importRows is cleared or
    // replaced.
    QList<StaffImportRow> m_shownRows;

    NoticeDialog* m_toggleQuestion = nullptr;
    NoticeDialog* m_resetQuestion = nullptr;
    NoticeDialog* m_alert = nullptr;
    CredentialHandoverDialog* m_handover = nullptr;
};

} // namespace zentrova
