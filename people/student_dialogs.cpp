#include "people/student_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/detail_rows.h"
#include "shell/kit/form_dialog.h"
#include "shell/kit/form_field.h"
#include "shell/kit/profile_head.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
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
using SM = StudentsModel;

QString problem(const char* name) {
    return QString::fromLatin1(name);
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    Theme::setStyleClass(l, QStringLiteral("card-title"));
    return l;
}

void hint(FormField* field, Qt::InputMethodHints hints) {
    static_cast<QLineEdit*>(field->input())->setInputMethodHints(hints);
}

// The first text is shown and the second is the value kept in the form, so render selects by
// "male" or "female".
const QList<choices::Entry> kGenders{{QStringLiteral("Male"), QStringLiteral("male")},
                                     {QStringLiteral("Female"), QStringLiteral("female")}};

FormField* genders(FormField* field) {
    choices::setEntries(static_cast<QComboBox*>(field->input()), QString(), kGenders);
    return field;
}

void showChoices(QWidget* arm, const QList<choices::Entry>& arms) {
    choices::setEntries(static_cast<QComboBox*>(arm), QStringLiteral("Select class arm"), arms);
}

// The 24-pixel radius is half of the 48-pixel size set in buildProfile, which makes the label a
// circle. Change the two together.
const StyleRules kStyle(QStringLiteral("QLabel#profileInitials { background: @accent-soft@; color: @accent@; "
                                       "border-radius: 24px; font-weight: 600; }"));

} // namespace

StudentDialogs::StudentDialogs(StudentsModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor)
    , m_accounts(model, anchor, students::resetQuestion, QStringLiteral("Reg. number")) {
    buildEnrol();
    buildEdit();
    buildProfile();
}

StudentDialogs::~StudentDialogs() = default;

kit::FormDialog StudentDialogs::frame(Dialog dialog, const QString& title, kit::DialogFields& fields,
                                      const QString& saveText) {
    kit::FormDialog d(m_anchor, title, fields, saveText, QStringLiteral("studentsSave"));
    connect(d.modal, &Modal::closeRequested, this, [this, dialog] { m_model.closeDialog(dialog); });
    connect(d.submit, &QPushButton::clicked, this, [this, dialog] {
        if (dialog == Dialog::Enrol)
            m_model.submitEnrol();
        else
            m_model.submitEdit();
    });
    return d;
}

void StudentDialogs::buildEnrol() {
    StudentsModel* m = &m_model;
    m_enrol = std::make_unique<kit::FormFields<EnrolForm>>(
        kit::formBody(), [m] { return m->state().enrolForm; },
        [m](const EnrolForm& f) { m->setEnrolForm(f); });
    kit::FormFields<EnrolForm>& f = *m_enrol;
    FormField* first = f.text(&EnrolForm::firstName, "firstName", QStringLiteral("First Name *"));
    FormField* last = f.text(&EnrolForm::lastName, "lastName", QStringLiteral("Last Name / Surname *"));
    f.row(first, problem(SM::kFirstNameField), last, problem(SM::kLastNameField));
    FormField* middle = f.text(&EnrolForm::middleName, "middleName", QStringLiteral("Middle Name"));
    FormField* gender = genders(f.choice(&EnrolForm::gender, "gender", QStringLiteral("Gender *")));
    f.row(middle, QString(), gender, QString());
    FormField* reg = f.text(&EnrolForm::registrationNumber, "registrationNumber",
                            QStringLiteral("Registration Number *"), QStringLiteral("e.g. ZA/2026/0142"));
    FormField* arm = f.choice(&EnrolForm::classId, "classId", QStringLiteral("Class && Arm *"));
    f.row(reg, problem(SM::kRegistrationField), arm, problem(SM::kClassField));
    f.row(f.text(&EnrolForm::address, "address", QStringLiteral("Address *")), problem(SM::kAddressField));
    FormField* city = f.text(&EnrolForm::city, "city", QStringLiteral("City *"));
    FormField* state = f.text(&EnrolForm::state, "state", QStringLiteral("State *"));
    f.row(city, problem(SM::kCityField), state, problem(SM::kStateField));
    f.addWidget(heading(QStringLiteral("Guardian / Next of Kin"), f.body()));
    f.row(f.text(&EnrolForm::guardianName, "guardianName", QStringLiteral("Guardian Name *")),
          problem(SM::kGuardianField));
    FormField* phone = f.text(&EnrolForm::guardianPhone, "guardianPhone", QStringLiteral("Guardian Phone"));
    hint(phone, Qt::ImhDialableCharactersOnly);
    FormField* relationship =
        f.text(&EnrolForm::relationship, "relationship", QStringLiteral("Relationship *"),
               QStringLiteral("e.g. Father, Mother, Guardian"));
    f.row(phone, QString(), relationship, problem(SM::kRelationshipField));
    FormField* email = f.text(&EnrolForm::email, "email", QStringLiteral("Student Email"));
    FormField* guardianEmail =
        f.text(&EnrolForm::guardianEmail, "guardianEmail", QStringLiteral("Guardian Email"));
    hint(email, Qt::ImhEmailCharactersOnly);
    hint(guardianEmail, Qt::ImhEmailCharactersOnly);
    f.row(email, QString(), guardianEmail, QString());
    auto* note =
        new QLabel(QStringLiteral("Required when the student portal is on. Login details are emailed to "
                                  "the student or guardian."),
                   f.body());
    note->setWordWrap(true);
    Theme::setStyleClass(note, QStringLiteral("muted"));
    f.addWidget(note);
    m_enrolDialog =
        frame(Dialog::Enrol, QStringLiteral("Enroll New Student"), f, QStringLiteral("Enroll Student"));
}

void StudentDialogs::buildEdit() {
    StudentsModel* m = &m_model;
    m_edit = std::make_unique<kit::FormFields<EditForm>>(
        kit::formBody(), [m] { return m->state().editForm; }, [m](const EditForm& f) { m->setEditForm(f); });
    kit::FormFields<EditForm>& f = *m_edit;
    m_editRegistration = new QLabel(f.body());
    m_editRegistration->setTextFormat(Qt::PlainText);
    m_editRegistration->setObjectName(QStringLiteral("editRegistration"));
    Theme::setStyleClass(m_editRegistration, QStringLiteral("muted"));
    f.addWidget(m_editRegistration);
    FormField* first = f.text(&EditForm::firstName, "firstName", QStringLiteral("First Name *"));
    FormField* last = f.text(&EditForm::lastName, "lastName", QStringLiteral("Last Name *"));
    f.row(first, problem(SM::kFirstNameField), last, problem(SM::kLastNameField));
    FormField* middle = f.text(&EditForm::middleName, "middleName", QStringLiteral("Middle Name"));
    FormField* gender = genders(f.choice(&EditForm::gender, "gender", QStringLiteral("Gender *")));
    f.row(middle, QString(), gender, QString());
    f.row(f.choice(&EditForm::classId, "classId", QStringLiteral("Class && Arm *")),
          problem(SM::kClassField));
    f.addWidget(heading(QStringLiteral("Guardian / Next of Kin"), f.body()));
    f.row(f.text(&EditForm::guardianName, "guardianName", QStringLiteral("Guardian Name")));
    FormField* phone = f.text(&EditForm::guardianPhone, "guardianPhone", QStringLiteral("Guardian Phone"));
    FormField* relationship = f.text(&EditForm::relationship, "relationship", QStringLiteral("Relationship"));
    f.row(phone, QString(), relationship, QString());
    m_editDialog =
        frame(Dialog::Edit, QStringLiteral("Edit Student Record"), f, QStringLiteral("Save Changes"));
}

void StudentDialogs::buildProfile() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    QHBoxLayout* top = kit::profileHead(body, QStringLiteral("profileInitials"), &m_profileInitials,
                                        &m_profileName, &m_profileRegistration);
    m_profileStatus = new StatusChip(QString(), Tone::Neutral, body);
    top->addWidget(m_profileStatus, 0, Qt::AlignTop);
    l->addLayout(top);
    m_details = std::make_unique<kit::DetailRows>(body);
    for (const char* label : {"Class Arm:", "Gender:", "Guardian Name:", "Guardian Phone:"})
        m_details->add(QString::fromLatin1(label));
    l->addLayout(m_details->layout());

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

void StudentDialogs::render() {
    const StudentsModel::State& s = m_model.state();
    QList<choices::Entry> arms;
    for (const ClassArm& arm : s.classes)
        arms.append({students::armLabel(arm), arm.id});

    showChoices(enrolInput(QStringLiteral("classId")), arms);
    showChoices(editInput(QStringLiteral("classId")), arms);
    m_enrol->showForm(s.enrolForm);
    m_edit->showForm(s.editForm);
    m_editRegistration->setText(s.editing ? s.editing->registrationNumber : QString());

    for (const Dialog dialog : {Dialog::Enrol, Dialog::Edit})
        form(dialog).render(s.dialog.isOpen(dialog), s.dialog.error, s.saving);
    m_enrol->showProblems(s.dialog, Dialog::Enrol);
    m_edit->showProblems(s.dialog, Dialog::Edit);

    if (s.profile) {
        const StudentRecord& p = *s.profile;
        m_profileInitials->setText(students::initials(p));
        m_profileName->setText(students::directoryName(p));
        m_profileRegistration->setText(p.registrationNumber);
        m_profileStatus->setStatus(p.status);
        m_profileStatus->setTone(p.isActive() ? Tone::Good : Tone::Bad);
        const auto orNa = [](const QString& v) {
            return v.isEmpty() ? QStringLiteral("N/A") : v;
        };
        m_details->setValues(
            {QStringLiteral("%1 (%2)").arg(
                 orNa(p.classCode), p.classSubclass.isEmpty() ? QStringLiteral("General") : p.classSubclass),
             orNa(students::genderText(p.gender)), orNa(p.guardianName), orNa(p.guardianPhone)});
    }
    m_profile->setOpen(bool(s.profile) && !m_model.accounts().covering());
    m_accounts.render();
}

} // namespace zentrova
