#include "people/student_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = StudentsModel::Dialog;
using EnrolForm = StudentsModel::EnrolForm;
using EditForm = StudentsModel::EditForm;

QVBoxLayout* layoutOf(QWidget* body) {
    return static_cast<QVBoxLayout*>(body->layout());
}

QLineEdit* lineEdit(const char* objectName, const QString& placeholder = {}) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(objectName));
    e->setPlaceholderText(placeholder);
    return e;
}

QHBoxLayout* pair(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(a, 1, Qt::AlignTop);
    row->addWidget(b, 1, Qt::AlignTop);
    return row;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    Theme::setStyleClass(l, QStringLiteral("card-title"));
    return l;
}

const StyleRules kStyle(QStringLiteral("QLabel#profileInitials { background: @accent-soft@; color: @accent@; "
                                       "border-radius: 24px; font-weight: 600; }"));

const QList<choices::Entry> kGenders{{QStringLiteral("Male"), QStringLiteral("male")},
                                     {QStringLiteral("Female"), QStringLiteral("female")}};

} // namespace

StudentDialogs::StudentDialogs(StudentsModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    m_modals.resize(2);
    m_saves.resize(2);
    m_errors.resize(2);
    buildEnrol();
    buildEdit();
    buildProfile();

    m_confirm = new NoticeDialog(anchor);
    connect(m_confirm, &NoticeDialog::confirmed, this, [this] { m_model.confirmReset(); });
    connect(m_confirm, &NoticeDialog::dismissed, this, [this] { m_model.cancelReset(); });
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, this, [this] { m_model.dismissAlert(); });
    m_handover = new CredentialHandoverDialog(anchor);
    connect(m_handover, &Modal::closed, this, [this] { m_model.closeHandover(); });
}

Modal* StudentDialogs::buildModal(Dialog dialog, const QString& title, QWidget* body,
                                  const QString& saveText) {
    auto* modal = new Modal(m_anchor, title);
    auto* error = new ErrorBanner(body);
    layoutOf(body)->insertWidget(0, error);
    modal->setBody(body);
    kit::addCancelButton(modal);
    BusyButton* save = kit::addSubmitButton(modal, saveText, QStringLiteral("studentsSave"));
    connect(modal, &Modal::closeRequested, this, [this, dialog] { m_model.closeDialog(dialog); });
    connect(save, &QPushButton::clicked, this, [this, dialog] {
        if (dialog == Dialog::Enrol)
            m_model.submitEnrol();
        else
            m_model.submitEdit();
    });
    m_modals[int(dialog)] = modal;
    m_saves[int(dialog)] = save;
    m_errors[int(dialog)] = error;
    return modal;
}

FormField* StudentDialogs::field(Dialog dialog, const char* problem, const QString& label, QWidget* input,
                                 QWidget* body) {
    auto* f = new FormField(label, input, body);
    if (problem)
        m_fields.append({f, dialog, QString::fromLatin1(problem)});
    m_inputs.append({input, dialog, input->objectName()});
    return f;
}

void StudentDialogs::buildEnrol() {
    QWidget* body = kit::formBody();
    StudentsModel* m = &m_model;
    const auto get = [m] {
        return m->state().enrolForm;
    };
    const auto set = [m](const EnrolForm& f) {
        m->setEnrolForm(f);
    };
    const auto text = [&](QString EnrolForm::*member, const char* name, const char* problem,
                          const QString& label, const QString& placeholder = {}) {
        QLineEdit* e = lineEdit(name, placeholder);
        kit::bindText(e, member, get, set);
        return field(Dialog::Enrol, problem, label, e, body);
    };
    using SM = StudentsModel;
    QVBoxLayout* l = layoutOf(body);
    l->addLayout(pair(
        text(&EnrolForm::firstName, "firstName", SM::kFirstNameField, QStringLiteral("First Name *")),
        text(&EnrolForm::lastName, "lastName", SM::kLastNameField, QStringLiteral("Last Name / Surname *"))));
    m_enrolGender = new QComboBox;
    m_enrolGender->setObjectName(QStringLiteral("gender"));
    kit::bindChoice(m_enrolGender, &EnrolForm::gender, get, set);
    l->addLayout(pair(text(&EnrolForm::middleName, "middleName", nullptr, QStringLiteral("Middle Name")),
                      field(Dialog::Enrol, nullptr, QStringLiteral("Gender *"), m_enrolGender, body)));
    m_enrolClass = new QComboBox;
    m_enrolClass->setObjectName(QStringLiteral("classId"));
    kit::bindChoice(m_enrolClass, &EnrolForm::classId, get, set);
    l->addLayout(
        pair(text(&EnrolForm::registrationNumber, "registrationNumber", SM::kRegistrationField,
                  QStringLiteral("Registration Number *"), QStringLiteral("e.g. ZA/2026/0142")),
             field(Dialog::Enrol, SM::kClassField, QStringLiteral("Class && Arm *"), m_enrolClass, body)));
    l->addWidget(text(&EnrolForm::address, "address", SM::kAddressField, QStringLiteral("Address *")));
    l->addLayout(pair(text(&EnrolForm::city, "city", SM::kCityField, QStringLiteral("City *")),
                      text(&EnrolForm::state, "state", SM::kStateField, QStringLiteral("State *"))));
    l->addWidget(heading(QStringLiteral("Guardian / Next of Kin"), body));
    l->addWidget(text(&EnrolForm::guardianName, "guardianName", SM::kGuardianField,
                      QStringLiteral("Guardian Name *")));
    FormField* phone =
        text(&EnrolForm::guardianPhone, "guardianPhone", nullptr, QStringLiteral("Guardian Phone"));
    static_cast<QLineEdit*>(phone->input())->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    l->addLayout(
        pair(phone, text(&EnrolForm::relationship, "relationship", SM::kRelationshipField,
                         QStringLiteral("Relationship *"), QStringLiteral("e.g. Father, Mother, Guardian"))));
    FormField* email = text(&EnrolForm::email, "email", nullptr, QStringLiteral("Student Email"));
    FormField* guardianEmail =
        text(&EnrolForm::guardianEmail, "guardianEmail", nullptr, QStringLiteral("Guardian Email"));
    for (FormField* f : {email, guardianEmail})
        static_cast<QLineEdit*>(f->input())->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    l->addLayout(pair(email, guardianEmail));
    auto* note =
        new QLabel(QStringLiteral("Required when the student portal is on. Login details are emailed to "
                                  "the student or guardian."),
                   body);
    note->setWordWrap(true);
    Theme::setStyleClass(note, QStringLiteral("muted"));
    l->addWidget(note);
    kit::tabInReadingOrder(body);
    Modal* modal = buildModal(Dialog::Enrol, QStringLiteral("Enroll New Student"), body,
                              QStringLiteral("Enroll Student"));
    modal->setWide(true);
}

void StudentDialogs::buildEdit() {
    QWidget* body = kit::formBody();
    StudentsModel* m = &m_model;
    const auto get = [m] {
        return m->state().editForm;
    };
    const auto set = [m](const EditForm& f) {
        m->setEditForm(f);
    };
    const auto text = [&](QString EditForm::*member, const char* name, const char* problem,
                          const QString& label) {
        QLineEdit* e = lineEdit(name);
        kit::bindText(e, member, get, set);
        return field(Dialog::Edit, problem, label, e, body);
    };
    QVBoxLayout* l = layoutOf(body);
    m_editRegistration = new QLabel(body);
    m_editRegistration->setTextFormat(Qt::PlainText);
    m_editRegistration->setObjectName(QStringLiteral("editRegistration"));
    Theme::setStyleClass(m_editRegistration, QStringLiteral("muted"));
    l->addWidget(m_editRegistration);
    l->addLayout(pair(
        text(&EditForm::firstName, "firstName", StudentsModel::kFirstNameField,
             QStringLiteral("First Name *")),
        text(&EditForm::lastName, "lastName", StudentsModel::kLastNameField, QStringLiteral("Last Name *"))));
    m_editGender = new QComboBox;
    m_editGender->setObjectName(QStringLiteral("gender"));
    kit::bindChoice(m_editGender, &EditForm::gender, get, set);
    l->addLayout(pair(text(&EditForm::middleName, "middleName", nullptr, QStringLiteral("Middle Name")),
                      field(Dialog::Edit, nullptr, QStringLiteral("Gender *"), m_editGender, body)));
    m_editClass = new QComboBox;
    m_editClass->setObjectName(QStringLiteral("classId"));
    kit::bindChoice(m_editClass, &EditForm::classId, get, set);
    l->addWidget(
        field(Dialog::Edit, StudentsModel::kClassField, QStringLiteral("Class && Arm *"), m_editClass, body));
    l->addWidget(heading(QStringLiteral("Guardian / Next of Kin"), body));
    l->addWidget(text(&EditForm::guardianName, "guardianName", nullptr, QStringLiteral("Guardian Name")));
    l->addLayout(
        pair(text(&EditForm::guardianPhone, "guardianPhone", nullptr, QStringLiteral("Guardian Phone")),
             text(&EditForm::relationship, "relationship", nullptr, QStringLiteral("Relationship"))));
    kit::tabInReadingOrder(body);
    Modal* modal =
        buildModal(Dialog::Edit, QStringLiteral("Edit Student Record"), body, QStringLiteral("Save Changes"));
    modal->setWide(true);
}

void StudentDialogs::buildProfile() {
    QWidget* body = kit::formBody();
    QVBoxLayout* l = layoutOf(body);
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space3);
    m_profileInitials = new QLabel(body);
    m_profileInitials->setObjectName(QStringLiteral("profileInitials"));
    m_profileInitials->setAlignment(Qt::AlignCenter);
    m_profileInitials->setFixedSize(48, 48);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_profileName = heading(QString(), body);
    m_profileName->setTextFormat(Qt::PlainText);
    m_profileRegistration = new QLabel(body);
    m_profileRegistration->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_profileRegistration, QStringLiteral("muted"));
    names->addWidget(m_profileName);
    names->addWidget(m_profileRegistration);
    m_profileStatus = new StatusChip(QString(), Tone::Neutral, body);
    top->addWidget(m_profileInitials);
    top->addLayout(names, 1);
    top->addWidget(m_profileStatus, 0, Qt::AlignTop);
    l->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(metrics::space4);
    grid->setVerticalSpacing(metrics::space2);
    const auto row = [&](int r, const QString& label, QLabel** value) {
        auto* name = new QLabel(label, body);
        Theme::setStyleClass(name, QStringLiteral("label"));
        *value = new QLabel(body);
        (*value)->setTextFormat(Qt::PlainText);
        grid->addWidget(name, r, 0);
        grid->addWidget(*value, r, 1);
    };
    row(0, QStringLiteral("Class Arm:"), &m_profileClass);
    row(1, QStringLiteral("Gender:"), &m_profileGender);
    row(2, QStringLiteral("Guardian Name:"), &m_profileGuardian);
    row(3, QStringLiteral("Guardian Phone:"), &m_profilePhone);
    grid->setColumnStretch(1, 1);
    l->addLayout(grid);

    m_profile = new Modal(m_anchor, QStringLiteral("Student Profile"));
    m_profile->setBody(body);
    m_profileReset = new QPushButton(QStringLiteral("Reset Password"));
    m_profileReset->setObjectName(QStringLiteral("profileReset"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("profileClose"));
    Theme::setStyleClass(close, QStringLiteral("primary"));
    m_profile->addFooterWidget(m_profileReset);
    m_profile->addFooterWidget(close);
    m_profile->setDefaultButton(close);
    connect(close, &QPushButton::clicked, m_profile, &Modal::requestClose);
    connect(m_profile, &Modal::closeRequested, this, [this] { m_model.closeProfile(); });
    connect(m_profileReset, &QPushButton::clicked, this, [this] {
        if (m_model.state().profile)
            m_model.askReset(m_model.state().profile->id);
    });
}

QWidget* StudentDialogs::enrolInput(const QString& member) const {
    for (const InputRef& r : m_inputs)
        if (r.dialog == Dialog::Enrol && r.member == member)
            return r.input;
    return nullptr;
}

QWidget* StudentDialogs::editInput(const QString& member) const {
    for (const InputRef& r : m_inputs)
        if (r.dialog == Dialog::Edit && r.member == member)
            return r.input;
    return nullptr;
}

FormField* StudentDialogs::enrolField(const QString& problemName) const {
    for (const FieldRef& f : m_fields)
        if (f.dialog == Dialog::Enrol && f.name == problemName)
            return f.field;
    return nullptr;
}

void StudentDialogs::render() {
    const StudentsModel::State& s = m_model.state();
    QList<choices::Entry> arms;
    for (const ClassArm& arm : s.classes)
        arms.append({students::armLabel(arm), arm.id});

    const EnrolForm& e = s.enrolForm;
    const std::pair<const char*, const QString*> enrolTexts[] = {
        {"firstName", &e.firstName},
        {"lastName", &e.lastName},
        {"middleName", &e.middleName},
        {"registrationNumber", &e.registrationNumber},
        {"address", &e.address},
        {"city", &e.city},
        {"state", &e.state},
        {"guardianName", &e.guardianName},
        {"guardianPhone", &e.guardianPhone},
        {"relationship", &e.relationship},
        {"email", &e.email},
        {"guardianEmail", &e.guardianEmail}};
    for (const auto& [name, value] : enrolTexts)
        kit::setTextIfChanged(static_cast<QLineEdit*>(enrolInput(QString::fromLatin1(name))), *value);
    choices::setEntries(m_enrolGender, QString(), kGenders);
    choices::select(m_enrolGender, e.gender);
    choices::setEntries(m_enrolClass, QStringLiteral("Select class arm"), arms);
    choices::select(m_enrolClass, e.classId);

    const EditForm& d = s.editForm;
    const std::pair<const char*, const QString*> editTexts[] = {
        {"firstName", &d.firstName},         {"lastName", &d.lastName},
        {"middleName", &d.middleName},       {"guardianName", &d.guardianName},
        {"guardianPhone", &d.guardianPhone}, {"relationship", &d.relationship}};
    for (const auto& [name, value] : editTexts)
        kit::setTextIfChanged(static_cast<QLineEdit*>(editInput(QString::fromLatin1(name))), *value);
    choices::setEntries(m_editGender, QString(), kGenders);
    choices::select(m_editGender, d.gender);
    choices::setEntries(m_editClass, QStringLiteral("Select class arm"), arms);
    choices::select(m_editClass, d.classId);
    m_editRegistration->setText(s.editing ? s.editing->registrationNumber : QString());

    for (int i = 0; i < 2; ++i) {
        const bool open = s.dialog.isOpen(Dialog(i));
        m_saves[i]->setBusy(s.saving);
        m_errors[i]->setMessage(open ? s.dialog.error : QString());
        m_modals[i]->setOpen(open);
    }
    for (const FieldRef& f : std::as_const(m_fields))
        f.field->setProblem(s.dialog.problem(f.dialog, f.name));

    if (s.profile) {
        const StudentRecord& p = *s.profile;
        m_profileInitials->setText(students::initials(p));
        m_profileName->setText(students::directoryName(p));
        m_profileRegistration->setText(p.registrationNumber);
        m_profileStatus->setStatus(p.status);
        m_profileStatus->setTone(p.isActive() ? Tone::Good : Tone::Bad);
        const QString code = p.classCode.isEmpty() ? QStringLiteral("N/A") : p.classCode;
        m_profileClass->setText(QStringLiteral("%1 (%2)").arg(
            code, p.classSubclass.isEmpty() ? QStringLiteral("General") : p.classSubclass));
        const auto orNa = [](const QString& v) {
            return v.isEmpty() ? QStringLiteral("N/A") : v;
        };
        m_profileGender->setText(orNa(students::genderText(p.gender)));
        m_profileGuardian->setText(orNa(p.guardianName));
        m_profilePhone->setText(orNa(p.guardianPhone));
    }
    m_profile->setOpen(bool(s.profile) && !s.resetCandidate && s.handover.isEmpty() && s.alert.isEmpty());

    const bool asking = s.resetCandidate && !s.resetting;
    if (asking && !m_confirm->isOpen())
        m_confirm->ask(QStringLiteral("Reset Password"), students::resetQuestion(*s.resetCandidate),
                       QStringLiteral("Reset Password"));
    else if (!s.resetCandidate && m_confirm->isOpen())
        m_confirm->close();

    if (!s.alert.isEmpty() && !m_alert->isOpen())
        m_alert->showAlert(s.alertTitle, s.alert);
    else if (s.alert.isEmpty() && m_alert->isOpen())
        m_alert->close();

    if (!s.handover.isEmpty() && !m_handover->isOpen())
        m_handover->showRows(s.handover, CredentialHandoverDialog::defaultTitle(),
                             QStringLiteral("Reg. number"));
    else if (s.handover.isEmpty() && m_handover->isOpen())
        m_handover->showRows({});
}

} // namespace zentrova
