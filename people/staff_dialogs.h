#pragma once

#include "people/staff_model.h"
#include "shell/kit/account_dialogs.h"
#include "shell/kit/detail_rows.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/form_dialog.h"
#include "shell/kit/import_dialog.h"

#include <QList>
#include <QObject>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FileDropArea;
class FormField;
class Modal;
class StatusChip;

// The dialogs of the staff directory: the editor, the profile, the import, the status question, and the
// reset question, alert and hand-over of the kit. Shows the model's state and forwards what is typed and
// pressed.
class StaffDialogs : public QObject {
    Q_OBJECT
public:
    StaffDialogs(StaffModel& model, QWidget* anchor);
    ~StaffDialogs() override;

    void render();

    Modal* editor() const { return m_editor.modal; }
    BusyButton* editorSave() const { return m_editor.submit; }
    ErrorBanner* editorError() const { return m_editor.error; }
    // The editor's inputs by the form member's name ("firstName", "staffId" ...).
    QWidget* input(const QString& member) const { return m_fields->input(member); }
    FormField* field(const QString& problemName) const { return m_fields->field(problemName); }
    QComboBox* rolePicker() const;
    QWidget* permissionsField() const { return m_permissionsField; }
    // The delegated-permission toggles on offer, in order.
    QList<QCheckBox*> permissionToggles() const;

    Modal* profile() const { return m_profile; }
    QLabel* profileName() const { return m_profileName; }
    QPushButton* profileReset() const { return m_profileReset; }
    QPushButton* profileEdit() const { return m_profileEdit; }

    Modal* importDialog() const { return m_import->modal(); }
    FileDropArea* dropArea() const { return m_import->dropArea(); }
    kit::ImportPreview* preview() const { return m_import->preview(); }
    QPushButton* clearButton() const { return m_import->clearButton(); }
    BusyButton* importButton() const { return m_import->submitButton(); }
    ErrorBanner* importError() const { return m_import->error(); }
    QPushButton* templateLink() const { return m_import->templateButton(); }

    NoticeDialog* toggleQuestion() const { return m_toggleQuestion; }
    NoticeDialog* resetQuestion() const { return m_accounts.resetQuestion(); }
    NoticeDialog* alert() const { return m_accounts.alert(); }
    CredentialHandoverDialog* handover() const { return m_accounts.handover(); }

    // Writes the import template where the person chooses.
    void saveTemplate();

private:
    void buildEditor();
    void buildProfile();
    void buildImport();
    void renderEditor(const StaffModel::State& s);
    void renderProfile(const StaffModel::State& s);
    void renderImport(const StaffModel::State& s);

    StaffModel& m_model;
    QWidget* m_anchor;
    kit::AccountDialogs<StaffMember> m_accounts;
    kit::FormDialog m_editor;
    std::unique_ptr<kit::FormFields<StaffModel::EditorForm>> m_fields;
    QWidget* m_permissionsField = nullptr;
    QList<QCheckBox*> m_permissions;

    Modal* m_profile = nullptr;
    QLabel* m_profileAvatar = nullptr;
    QLabel* m_profileName = nullptr;
    QLabel* m_profileRole = nullptr;
    std::unique_ptr<kit::DetailRows> m_details;
    StatusChip* m_profileStatus = nullptr;
    QPushButton* m_profileReset = nullptr;
    QPushButton* m_profileEdit = nullptr;

    kit::ImportDialog* m_import = nullptr;
    QList<StaffImportRow> m_shownRows;
    NoticeDialog* m_toggleQuestion = nullptr;
};

} // namespace zentrova
