#include "people/staff_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/file_drop_area.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"
#include "shell/widgets/table_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = StaffModel::Dialog;
using EditorForm = StaffModel::EditorForm;

QVBoxLayout* layoutOf(QWidget* body) {
    return static_cast<QVBoxLayout*>(body->layout());
}

QHBoxLayout* pair(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(a, 1, Qt::AlignTop);
    row->addWidget(b, 1, Qt::AlignTop);
    return row;
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

const StyleRules
    kStyle(QStringLiteral("QLabel#staffProfileAvatar { background: @accent-soft@; color: @accent@; "
                          "border-radius: 24px; font-weight: 600; }"));

const QList<choices::Entry> kGenders{{QStringLiteral("Male"), QStringLiteral("Male")},
                                     {QStringLiteral("Female"), QStringLiteral("Female")}};

} // namespace

StaffDialogs::StaffDialogs(StaffModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    buildEditor();
    buildProfile();
    buildImport();

    m_toggleQuestion = new NoticeDialog(anchor);
    connect(m_toggleQuestion, &NoticeDialog::confirmed, this, [this] { m_model.confirmToggle(); });
    connect(m_toggleQuestion, &NoticeDialog::dismissed, this, [this] { m_model.cancelToggle(); });
    m_resetQuestion = new NoticeDialog(anchor);
    connect(m_resetQuestion, &NoticeDialog::confirmed, this, [this] { m_model.confirmReset(); });
    connect(m_resetQuestion, &NoticeDialog::dismissed, this, [this] { m_model.cancelReset(); });
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, this, [this] { m_model.dismissAlert(); });
    m_handover = new CredentialHandoverDialog(anchor);
    connect(m_handover, &Modal::closed, this, [this] { m_model.closeHandover(); });
}

void StaffDialogs::buildEditor() {
    QWidget* body = kit::formBody();
    StaffModel* m = &m_model;
    const auto get = [m] {
        return m->state().form;
    };
    const auto set = [m](const EditorForm& f) {
        m->setForm(f);
    };
    const auto text = [&](QString EditorForm::*member, const char* name, const char* problem,
                          const QString& label, const QString& placeholder = {}) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(placeholder);
        kit::bindText(e, member, get, set);
        m_inputs.append(e);
        auto* f = new FormField(label, e, body);
        if (problem)
            m_fields.append({f, QString::fromLatin1(problem)});
        return f;
    };
    using SM = StaffModel;
    QVBoxLayout* l = layoutOf(body);
    m_editorError = new ErrorBanner(body);
    l->addWidget(m_editorError);
    l->addLayout(
        pair(text(&EditorForm::firstName, "firstName", SM::kFirstNameField, QStringLiteral("First Name *")),
             text(&EditorForm::surname, "surname", SM::kSurnameField, QStringLiteral("Surname *"))));
    l->addLayout(pair(text(&EditorForm::otherName, "otherName", nullptr, QStringLiteral("Other Name")),
                      text(&EditorForm::staffId, "staffId", SM::kStaffIdField, QStringLiteral("Staff ID *"),
                           QStringLiteral("e.g. STF/001"))));
    FormField* email = text(&EditorForm::email, "email", SM::kEmailField, QStringLiteral("Email Address"));
    static_cast<QLineEdit*>(email->input())->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    FormField* phone = text(&EditorForm::phoneNumber, "phoneNumber", SM::kPhoneField,
                            QStringLiteral("Phone Number *"), QStringLiteral("08012345678"));
    static_cast<QLineEdit*>(phone->input())->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    l->addLayout(pair(email, phone));
    m_gender = new QComboBox;
    m_gender->setObjectName(QStringLiteral("gender"));
    kit::bindChoice(m_gender, &EditorForm::gender, get, set);
    m_role = new QComboBox;
    m_role->setObjectName(QStringLiteral("staffType"));
    kit::bindChoice(m_role, &EditorForm::staffType, get, set);
    l->addLayout(pair(new FormField(QStringLiteral("Gender *"), m_gender, body),
                      new FormField(QStringLiteral("Role *"), m_role, body)));

    m_permissionsField = new QWidget(body);
    auto* permissions = new QVBoxLayout(m_permissionsField);
    permissions->setContentsMargins(0, 0, 0, 0);
    permissions->setSpacing(metrics::space1);
    auto* heading = new QLabel(QStringLiteral("Delegated Permissions"), m_permissionsField);
    Theme::setStyleClass(heading, QStringLiteral("label"));
    permissions->addWidget(heading);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(metrics::space3);
    for (const QString& role : staff::delegableRoles()) {
        auto* box = new QCheckBox(staff::roleLabel(role), m_permissionsField);
        box->setObjectName(QStringLiteral("permission-") + role);
        box->setProperty("role", role);
        connect(box, &QCheckBox::toggled, this, [this, role](bool on) { m_model.setPermission(role, on); });
        toggles->addWidget(box);
        m_permissions.append(box);
    }
    toggles->addStretch(1);
    permissions->addLayout(toggles);
    l->addWidget(m_permissionsField);

    m_editor = new Modal(m_anchor, QStringLiteral("Add Staff Member"));
    m_editor->setObjectName(QStringLiteral("staffEditor"));
    m_editor->setBody(body);
    m_editor->setWide(true);
    kit::addCancelButton(m_editor);
    m_save = kit::addSubmitButton(m_editor, QStringLiteral("Save Staff Member"), QStringLiteral("staffSave"));
    connect(m_editor, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Editor); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.submitEditor(); });
}

void StaffDialogs::buildProfile() {
    QWidget* body = kit::formBody();
    QVBoxLayout* l = layoutOf(body);
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space3);
    m_profileAvatar = new QLabel(body);
    m_profileAvatar->setObjectName(QStringLiteral("staffProfileAvatar"));
    m_profileAvatar->setAlignment(Qt::AlignCenter);
    m_profileAvatar->setFixedSize(48, 48);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_profileName = new QLabel(body);
    m_profileName->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_profileName, QStringLiteral("card-title"));
    m_profileRole = new QLabel(body);
    m_profileRole->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_profileRole, QStringLiteral("muted"));
    names->addWidget(m_profileName);
    names->addWidget(m_profileRole);
    top->addWidget(m_profileAvatar);
    top->addLayout(names, 1);
    l->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(metrics::space4);
    grid->setVerticalSpacing(metrics::space2);
    const auto row = [&](int r, const QString& label, QWidget* value) {
        auto* name = new QLabel(label, body);
        Theme::setStyleClass(name, QStringLiteral("label"));
        grid->addWidget(name, r, 0);
        grid->addWidget(value, r, 1, Qt::AlignLeft);
    };
    // Only the lists wrap: an address broken at its hyphen reads as two.
    const auto plain = [body](bool wrap) {
        auto* v = new QLabel(body);
        v->setTextFormat(Qt::PlainText);
        v->setWordWrap(wrap);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return v;
    };
    m_profileStaffId = plain(false);
    m_profileEmail = plain(false);
    m_profilePhone = plain(false);
    m_profileSubjects = plain(true);
    m_profileClasses = plain(true);
    m_profileStatus = new StatusChip(QString(), Tone::Good, body);
    row(0, QStringLiteral("Staff ID:"), m_profileStaffId);
    row(1, QStringLiteral("Email:"), m_profileEmail);
    row(2, QStringLiteral("Phone:"), m_profilePhone);
    row(3, QStringLiteral("Assigned Subjects:"), m_profileSubjects);
    row(4, QStringLiteral("Assigned Classes:"), m_profileClasses);
    row(5, QStringLiteral("Account Status:"), m_profileStatus);
    grid->setColumnStretch(1, 1);
    l->addLayout(grid);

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
    m_import = new Modal(m_anchor, QStringLiteral("Bulk Staff & Faculty Admissions"));
    m_import->setObjectName(QStringLiteral("staffImportDialog"));
    m_import->setWide(true);
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_importError = new ErrorBanner(body);
    auto* intro = new QLabel(
        QStringLiteral(
            "Upload an Excel (.xlsx or .xls) file. Columns: <code>Full Name</code> (or "
            "<code>First Name</code>/<code>Surname</code>), <code>Staff ID</code>, <code>Email</code>, "
            "<code>Phone</code>, <code>Gender</code>, <code>Role</code>."),
        body);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setAccessibleName(
        QStringLiteral("Upload an Excel (.xlsx or .xls) file. Columns: Full Name (or First "
                       "Name/Surname), Staff ID, Email, Phone, Gender, Role."));
    m_template = new QPushButton(QStringLiteral("Download template"), body);
    m_template->setObjectName(QStringLiteral("staffImportTemplate"));
    m_template->setToolTip(
        QStringLiteral("A workbook with the columns this import reads and one example row"));
    m_template->setCursor(Qt::PointingHandCursor);
    Theme::setStyleClass(m_template, QStringLiteral("ghost"));
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(m_template);
    templateRow->addStretch(1);

    m_drop = new FileDropArea(
        QStringLiteral("file-spreadsheet"), QStringLiteral("Click to browse spreadsheet file"),
        QStringLiteral(".xlsx or .xls files only"), {QStringLiteral("xlsx"), QStringLiteral("xls")}, body);
    m_drop->setObjectName(QStringLiteral("staffImportDropArea"));
    m_preview = new QTableWidget(0, 4, body);
    m_preview->setObjectName(QStringLiteral("staffImportPreview"));
    m_preview->setAccessibleName(QStringLiteral("Staff read from the file"));
    m_preview->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Staff ID"),
                                          QStringLiteral("Role"), QStringLiteral("Not sent")});
    // The reason a row is not sent takes the room left, wrapped, so that it is read whole.
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_preview->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_preview->setWordWrap(true);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(260);
    styleTable(m_preview);

    layout->addWidget(m_importError);
    layout->addWidget(intro);
    layout->addLayout(templateRow);
    layout->addWidget(m_drop);
    layout->addWidget(m_preview);
    m_import->setBody(body);

    kit::addCancelButton(m_import);
    m_clear = m_import->addButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("staffImportClear"));
    m_importSubmit = kit::addSubmitButton(m_import, QString(), QStringLiteral("staffImportSubmit"));

    connect(m_import, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Import); });
    connect(m_drop, &FileDropArea::clicked, this, &StaffDialogs::browse);
    connect(m_drop, &FileDropArea::fileDropped, &m_model, &StaffModel::readImportFile);
    connect(m_clear, &QPushButton::clicked, &m_model, &StaffModel::clearImportRows);
    connect(m_importSubmit, &QPushButton::clicked, this, [this] { m_model.submitImport(); });
    connect(m_template, &QPushButton::clicked, this, &StaffDialogs::saveTemplate);
}

void StaffDialogs::browse() {
    if (m_chooser)
        return;
    // Not the blocking static helper: the event loop keeps running while the chooser is open.
    m_chooser = new QFileDialog(m_import->window(), QStringLiteral("Choose a spreadsheet"), QString(),
                                QStringLiteral("Spreadsheets (*.xlsx *.xls)"));
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
    connect(m_chooser, &QFileDialog::fileSelected, &m_model, &StaffModel::readImportFile);
    m_chooser->open();
}

void StaffDialogs::saveTemplate() {
    saveSpreadsheetAs(m_anchor, staff::templateFileName(), staff::importTemplate());
}

QWidget* StaffDialogs::input(const QString& member) const {
    for (QLineEdit* e : m_inputs)
        if (e->objectName() == member)
            return e;
    if (member == QLatin1String("gender"))
        return m_gender;
    if (member == QLatin1String("staffType"))
        return m_role;
    return nullptr;
}

FormField* StaffDialogs::field(const QString& problemName) const {
    for (const FieldRef& f : m_fields)
        if (f.name == problemName)
            return f.field;
    return nullptr;
}

QList<QCheckBox*> StaffDialogs::permissionToggles() const {
    QList<QCheckBox*> out;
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
    m_resetQuestion->showQuestionWhile(s.reset.asking(), QStringLiteral("Reset Password"),
                                       s.reset.candidate ? staff::resetQuestion(*s.reset.candidate)
                                                         : QString(),
                                       QStringLiteral("Reset Password"));
    m_alert->showAlertWhile(s.alertTitle, s.alert);

    if (!s.handover.isEmpty() && !m_handover->isOpen())
        m_handover->showRows(s.handover, CredentialHandoverDialog::defaultTitle(), staff::loginLabel());
    else if (s.handover.isEmpty() && m_handover->isOpen())
        m_handover->showRows({});
}

void StaffDialogs::renderEditor(const StaffModel::State& s) {
    const bool open = s.dialog.isOpen(Dialog::Editor);
    const bool updating = s.editing.has_value();
    const EditorForm& f = s.form;
    const std::pair<const char*, const QString*> texts[] = {
        {"firstName", &f.firstName}, {"surname", &f.surname}, {"otherName", &f.otherName},
        {"staffId", &f.staffId},     {"email", &f.email},     {"phoneNumber", &f.phoneNumber}};
    for (const auto& [name, value] : texts)
        kit::setTextIfChanged(static_cast<QLineEdit*>(input(QString::fromLatin1(name))), *value);
    static_cast<QLineEdit*>(input(QStringLiteral("staffId")))->setReadOnly(updating);
    choices::setEntries(m_gender, QString(), kGenders);
    choices::select(m_gender, f.gender);
    QList<choices::Entry> roles;
    for (const QString& role : m_model.pickerRoles())
        roles.append({staff::roleLabel(role), role});
    choices::setEntries(m_role, QString(), roles);
    choices::select(m_role, f.staffType);

    // Only on create, and only the roles this manager may hand out.
    const QStringList offered = updating ? QStringList() : m_model.offeredPermissions();
    for (QCheckBox* box : std::as_const(m_permissions)) {
        const QString role = box->property("role").toString();
        box->setHidden(!offered.contains(role));
        const QSignalBlocker quiet(box);
        box->setChecked(f.permissions.contains(role));
    }
    m_permissionsField->setHidden(offered.isEmpty());

    m_editor->setTitle(updating ? QStringLiteral("Update Staff Member") : QStringLiteral("Add Staff Member"));
    if (!m_save->isBusy())
        m_save->setText(updating ? QStringLiteral("Save Changes") : QStringLiteral("Save Staff Member"));
    m_save->setBusy(s.saving && open);
    m_editorError->setMessage(open ? s.dialog.error : QString());
    for (const FieldRef& ref : std::as_const(m_fields))
        ref.field->setProblem(s.dialog.problem(Dialog::Editor, ref.name));
    m_editor->setOpen(open);
}

void StaffDialogs::renderProfile(const StaffModel::State& s) {
    if (s.profile) {
        const StaffMember& p = *s.profile;
        const bool manageable = m_model.mayManage(p);
        m_profileAvatar->setText(staff::avatarText(p));
        m_profileName->setText(p.name);
        m_profileRole->setText(p.staffType.toUpper());
        m_profileStaffId->setText(p.staffId);
        m_profileEmail->setText(p.email.isEmpty() ? QStringLiteral("\u2014") : p.email);
        m_profilePhone->setText(p.phoneNumber);
        m_profileSubjects->setText(p.subjects.isEmpty() ? QStringLiteral("N/A")
                                                        : p.subjects.join(QStringLiteral(", ")));
        m_profileClasses->setText(p.classes.isEmpty() ? QStringLiteral("N/A")
                                                      : p.classes.join(QStringLiteral(", ")));
        m_profileStatus->setText(p.status);
        m_profileStatus->setTone(p.isActive() ? Tone::Good : Tone::Bad);
        m_profileReset->setVisible(manageable);
        m_profileEdit->setVisible(manageable);
    }
    m_profile->setOpen(bool(s.profile) && !s.reset.candidate && !s.toggle.candidate && s.handover.isEmpty() &&
                       s.alert.isEmpty());
}

void StaffDialogs::renderImport(const StaffModel::State& s) {
    const bool open = s.dialog.isOpen(Dialog::Import);
    const bool parsed = !s.importRows.isEmpty();
    m_importError->setMessage(open ? s.dialog.error : QString());
    m_drop->setVisible(!parsed);
    m_preview->setVisible(parsed);
    m_clear->setVisible(parsed);
    m_importSubmit->setVisible(parsed);
    if (s.importRows != m_shownRows) {
        m_shownRows = s.importRows;
        const bool restricted = m_model.isRestricted();
        m_preview->setRowCount(int(m_shownRows.size()));
        for (int r = 0; r < int(m_shownRows.size()); ++r) {
            const StaffImportRow& row = m_shownRows[r];
            m_preview->setItem(r, 0, cell((row.firstName + QLatin1Char(' ') + row.surname).trimmed()));
            m_preview->setItem(r, 1, cell(row.staffId));
            m_preview->setItem(r, 2, cell(row.staffType));
            // A row the rules refuse is listed with its reason in red and not sent.
            QTableWidgetItem* reason = cell(staff::importRefusal(row, restricted));
            reason->setForeground(Theme::tokens().tone(Tone::Bad).text);
            m_preview->setItem(r, 3, reason);
        }
        m_preview->resizeRowsToContents();
    }
    const QString submit = m_model.importSubmitText();
    if (!m_importSubmit->isBusy())
        m_importSubmit->setText(submit);
    m_importSubmit->setAccessibleName(submit);
    m_importSubmit->setBusy(s.saving && open);
    if (!(s.saving && open))
        m_importSubmit->setEnabled(!staff::sendableRows(s.importRows, m_model.isRestricted()).isEmpty());
    m_clear->setEnabled(!s.saving);
    m_import->setOpen(open);
    if (!open && m_chooser)
        m_chooser->close();
}

} // namespace zentrova
