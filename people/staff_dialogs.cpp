#include "people/staff_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/detail_rows.h"
#include "shell/kit/form_dialog.h"
#include "shell/kit/form_field.h"
#include "shell/kit/profile_head.h"
#include "shell/kit/screen_parts.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"
#include "shell/widgets/table_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = StaffModel::Dialog;
using EditorForm = StaffModel::EditorForm;

// The radius is half of the avatar's fixed 48 pixels, which gives a circle.
const StyleRules
    kStyle(QStringLiteral("QLabel#staffProfileAvatar { background: @accent-soft@; color: @accent@; "
                          "border-radius: 24px; font-weight: 600; }"));

const QList<choices::Entry> kGenders{{QStringLiteral("Male"), QStringLiteral("Male")},
                                     {QStringLiteral("Female"), QStringLiteral("Female")}};

QLineEdit* lineOf(FormField* field, Qt::InputMethodHints hints) {
    auto* edit = static_cast<QLineEdit*>(field->input());
    edit->setInputMethodHints(hints);
    return edit;
}

} // namespace

StaffDialogs::StaffDialogs(StaffModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor)
    , m_accounts(model, anchor, staff::resetQuestion, staff::loginLabel()) {
    buildEditor();
    buildProfile();
    buildImport();

    m_toggleQuestion = new NoticeDialog(anchor);
    connect(m_toggleQuestion, &NoticeDialog::confirmed, this, [this] { m_model.confirmToggle(); });
    connect(m_toggleQuestion, &NoticeDialog::dismissed, this, [this] { m_model.cancelToggle(); });
}

StaffDialogs::~StaffDialogs() = default;

void StaffDialogs::buildEditor() {
    StaffModel* m = &m_model;
    m_fields = std::make_unique<kit::FormFields<EditorForm>>(
        kit::formBody(), [m] { return m->state().form; }, [m](const EditorForm& f) { m->setForm(f); });
    kit::FormFields<EditorForm>& fields = *m_fields;
    using SM = StaffModel;
    FormField* first = fields.text(&EditorForm::firstName, "firstName", QStringLiteral("First Name *"));
    FormField* surname = fields.text(&EditorForm::surname, "surname", QStringLiteral("Surname *"));
    fields.row(first, QString::fromLatin1(SM::kFirstNameField), surname,
               QString::fromLatin1(SM::kSurnameField));
    FormField* other = fields.text(&EditorForm::otherName, "otherName", QStringLiteral("Other Name"));
    FormField* staffId = fields.text(&EditorForm::staffId, "staffId", QStringLiteral("Staff ID *"),
                                     QStringLiteral("e.g. STF/001"));
    fields.row(other, QString(), staffId, QString::fromLatin1(SM::kStaffIdField));
    FormField* email = fields.text(&EditorForm::email, "email", QStringLiteral("Email Address"));
    lineOf(email, Qt::ImhEmailCharactersOnly);
    FormField* phone = fields.text(&EditorForm::phoneNumber, "phoneNumber", QStringLiteral("Phone Number *"),
                                   QStringLiteral("08012345678"));
    lineOf(phone, Qt::ImhDialableCharactersOnly);
    fields.row(email, QString::fromLatin1(SM::kEmailField), phone, QString::fromLatin1(SM::kPhoneField));
    FormField* gender = fields.choice(&EditorForm::gender, "gender", QStringLiteral("Gender *"));
    choices::setEntries(static_cast<QComboBox*>(gender->input()), QString(), kGenders);
    FormField* role = fields.choice(&EditorForm::staffType, "staffType", QStringLiteral("Role *"));
    fields.row(gender, QString(), role, QString());

    m_permissionsField = new QWidget(fields.body());
    auto* permissions = new QVBoxLayout(m_permissionsField);
    permissions->setContentsMargins(0, 0, 0, 0);
    permissions->setSpacing(metrics::space1);
    auto* heading = new QLabel(QStringLiteral("Delegated Permissions"), m_permissionsField);
    Theme::setStyleClass(heading, QStringLiteral("label"));
    permissions->addWidget(heading);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(metrics::space3);
    for (const QString& r : staff::delegableRoles()) {
        auto* box = new QCheckBox(staff::roleLabel(r), m_permissionsField);
        box->setObjectName(QStringLiteral("permission-") + r);
        box->setProperty("role", r);
        connect(box, &QCheckBox::toggled, this, [this, r](bool on) { m_model.setPermission(r, on); });
        toggles->addWidget(box);
        m_permissions.append(box);
    }
    toggles->addStretch(1);
    permissions->addLayout(toggles);
    fields.addWidget(m_permissionsField, {m_permissions.cbegin(), m_permissions.cend()});
    m_editor = kit::FormDialog(m_anchor, QStringLiteral("Add Staff Member"), fields,
                               QStringLiteral("Save Staff Member"), QStringLiteral("staffSave"));
    m_editor.modal->setObjectName(QStringLiteral("staffEditor"));
    connect(m_editor.modal, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Editor); });
    connect(m_editor.submit, &QPushButton::clicked, this, [this] { m_model.submitEditor(); });
}

void StaffDialogs::buildProfile() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    QHBoxLayout* top = kit::profileHead(body, QStringLiteral("staffProfileAvatar"), &m_profileAvatar,
                                        &m_profileName, &m_profileRole);
    m_profileStatus = new StatusChip(QString(), Tone::Good, body);
    top->addWidget(m_profileStatus, 0, Qt::AlignTop);
    l->addLayout(top);
    m_details = std::make_unique<kit::DetailRows>(body);
    // An address broken at its hyphen reads as two: only the lists wrap.
    for (const char* label : {"Staff ID:", "Email:", "Phone:"})
        m_details->add(QString::fromLatin1(label))->setWordWrap(false);
    m_details->add(QStringLiteral("Assigned Subjects:"));
    m_details->add(QStringLiteral("Assigned Classes:"));
    l->addLayout(m_details->layout());

    m_profile = new Modal(m_anchor, QStringLiteral("Staff Profile"));
    m_profile->setObjectName(QStringLiteral("staffProfileDialog"));
    m_profile->setBody(body);
    m_profileReset = new QPushButton(QStringLiteral("Reset Password"));
    m_profileReset->setObjectName(QStringLiteral("profileReset"));
    m_profileEdit = new QPushButton(QStringLiteral("Edit Member"));
    m_profileEdit->setObjectName(QStringLiteral("profileEdit"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("profileClose"));
    Theme::setStyleClass(close, QStringLiteral("primary"));
    m_profile->addFooterWidget(m_profileReset);
    m_profile->addFooterWidget(m_profileEdit);
    m_profile->addFooterWidget(close);
    m_profile->setDefaultButton(close);
    connect(close, &QPushButton::clicked, m_profile, &Modal::requestClose);
    connect(m_profile, &Modal::closeRequested, this, [this] { m_model.closeProfile(); });
    connect(m_profileReset, &QPushButton::clicked, this, [this] {
        if (m_model.state().profile)
            m_model.askReset(m_model.state().profile->id);
    });
    connect(m_profileEdit, &QPushButton::clicked, this, [this] {
        if (m_model.state().profile)
            m_model.openEdit(m_model.state().profile->id);
    });
}

void StaffDialogs::buildImport() {
    m_import = new kit::ImportDialog(
        {QStringLiteral("Bulk Staff & Faculty Admissions"),
         QStringLiteral("staffImport"),
         QStringLiteral(
             "Upload an Excel (.xlsx or .xls) file. Columns: <code>Full Name</code> (or "
             "<code>First Name</code>/<code>Surname</code>), <code>Staff ID</code>, <code>Email</code>, "
             "<code>Phone</code>, <code>Gender</code>, <code>Role</code>."),
         QStringLiteral(
             "Upload an Excel (.xlsx or .xls) file. Columns: Full Name (or First Name/Surname), Staff "
             "ID, Email, Phone, Gender, Role."),
         QStringLiteral("A workbook with the columns this import reads and one example row"),
         QStringLiteral("Staff read from the file"),
         {{QStringLiteral("Name")}, {QStringLiteral("Staff ID")}, {QStringLiteral("Role")}},
         QStringLiteral("Not sent")},
        m_anchor);
    connect(m_import, &kit::ImportDialog::closeRequested, this,
            [this] { m_model.closeDialog(Dialog::Import); });
    connect(m_import, &kit::ImportDialog::fileChosen, &m_model, &StaffModel::readImportFile);
    connect(m_import, &kit::ImportDialog::clearRequested, &m_model, &StaffModel::clearImportRows);
    connect(m_import, &kit::ImportDialog::submitRequested, this, [this] { m_model.submitImport(); });
    connect(m_import, &kit::ImportDialog::templateRequested, this, &StaffDialogs::saveTemplate);
}

void StaffDialogs::saveTemplate() {
    saveSpreadsheetAs(m_anchor, staff::templateFileName(), staff::importTemplate());
}

QComboBox* StaffDialogs::rolePicker() const {
    return static_cast<QComboBox*>(m_fields->input(QStringLiteral("staffType")));
}

QList<QCheckBox*> StaffDialogs::permissionToggles() const {
    QList<QCheckBox*> out;
    // isHidden() is true only for a box that was hidden explicitly. isVisible() would be false for
    // every box while the editor is closed, and the list would come back empty.
    for (QCheckBox* box : m_permissions)
        if (!box->isHidden())
            out.append(box);
    return out;
}

void StaffDialogs::render() {
    const StaffModel::State& s = m_model.state();
    renderEditor(s);
    renderProfile(s);
    renderImport(s);
    m_toggleQuestion->showQuestionWhile(s.toggle.asking(), QStringLiteral("Toggle Active Status"),
                                        s.toggle.candidate ? staff::toggleQuestion(*s.toggle.candidate)
                                                           : QString(),
                                        QStringLiteral("Toggle Status"));
    m_accounts.render();
}

void StaffDialogs::renderEditor(const StaffModel::State& s) {
    const bool open = s.dialog.isOpen(Dialog::Editor);
    const bool updating = s.editing.has_value();
    const EditorForm& f = s.form;
    static_cast<QLineEdit*>(input(QStringLiteral("staffId")))->setReadOnly(updating);
    QList<choices::Entry> roles;
    for (const QString& role : m_model.pickerRoles())
        roles.append({staff::roleLabel(role), role});
    choices::setEntries(rolePicker(), QString(), roles);
    m_fields->showForm(f);

    // Only on create, and only the roles this manager may hand out.
    const QStringList offered = updating ? QStringList() : m_model.offeredPermissions();
    for (QCheckBox* box : std::as_const(m_permissions)) {
        const QString role = box->property("role").toString();
        box->setHidden(!offered.contains(role));
        const QSignalBlocker quiet(box);
        box->setChecked(f.permissions.contains(role));
    }
    m_permissionsField->setHidden(offered.isEmpty());

    m_editor.modal->setTitle(updating ? QStringLiteral("Update Staff Member")
                                      : QStringLiteral("Add Staff Member"));
    if (!m_editor.submit->isBusy())
        m_editor.submit->setText(updating ? QStringLiteral("Save Changes")
                                          : QStringLiteral("Save Staff Member"));
    m_fields->showProblems(s.dialog, Dialog::Editor);
    m_editor.render(open, s.dialog.error, s.saving);
}

void StaffDialogs::renderProfile(const StaffModel::State& s) {
    if (s.profile) {
        const StaffMember& p = *s.profile;
        const bool manageable = m_model.mayManage(p);
        m_profileAvatar->setText(staff::avatarText(p));
        m_profileName->setText(p.name);
        m_profileRole->setText(p.staffType.toUpper());
        const auto listed = [](const QStringList& l) {
            return l.isEmpty() ? QStringLiteral("N/A") : l.join(QStringLiteral(", "));
        };
        m_details->setValues({p.staffId, p.email.isEmpty() ? QStringLiteral("\u2014") : p.email,
                              p.phoneNumber, listed(p.subjects), listed(p.classes)});
        m_profileStatus->setText(p.status);
        m_profileStatus->setTone(p.isActive() ? Tone::Good : Tone::Bad);
        m_profileReset->setVisible(manageable);
        m_profileEdit->setVisible(manageable);
    }
    m_profile->setOpen(bool(s.profile) && !s.toggle.candidate && !m_model.accounts().covering());
}

void StaffDialogs::renderImport(const StaffModel::State& s) {
    const bool open = s.dialog.isOpen(Dialog::Import);
    const bool restricted = m_model.isRestricted();
    if (open && s.importRows != m_shownRows) {
        m_shownRows = s.importRows;
        QList<kit::PreviewRow> rows;
        for (const StaffImportRow& row : m_shownRows) {
            // A row the rules refuse is listed with its reason and not sent.
            const QString refusal = staff::importRefusal(row, restricted);
            rows.append(
                {{(row.firstName + QLatin1Char(' ') + row.surname).trimmed(), row.staffId, row.staffType},
                 refusal,
                 !refusal.isEmpty(),
                 {}});
        }
        m_import->setRows(rows);
    }
    m_import->render({open, s.dialog.error, !s.importRows.isEmpty(), m_model.importSubmitText(), s.saving,
                      !staff::sendableRows(s.importRows, restricted).isEmpty()});
}

} // namespace zentrova
