/*
 * Builds four form dialogs and two notice dialogs once and keeps them in step with a ClassesModel.
 * Input goes out through the get and set lambdas given to the kit's bind functions, which read a
 * form from the model's state and pass a changed one back; button presses call the model's submit
 * and close methods. render() brings the state back into the widgets and decides from it which
 * dialog is open, which button is busy and which field shows a problem. The constructor does not
 * call render(), so the choices stay empty until the owner does.
 */
#include "academic/class_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = ClassesModel::Dialog;

using kit::formBody;
using kit::setTextIfChanged;

// The cast is unchecked. It relies on kit::formBody() giving the body a QVBoxLayout; with another
// kind of layout the calls made on the result would be undefined.
QVBoxLayout* layoutOf(QWidget* body) {
    return static_cast<QVBoxLayout*>(body->layout());
}

QLineEdit* lineEdit(const QString& placeholder) {
    auto* e = new QLineEdit;
    e->setPlaceholderText(placeholder);
    return e;
}

} // namespace

// The anchor becomes the QObject parent, so this object is destroyed with it. The lists must have
// their size before the first build method runs, because buildModal() assigns by index and does
// not append.
ClassDialogs::ClassDialogs(ClassesModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    // One slot for each ClassesModel::Dialog value, indexed by int(dialog), so the values have to
    // lie between 0 and 3. A further dialog needs a larger size here, a longer loop in render()
    // and its own case in the switch of buildModal().
    m_modals.resize(4);
    m_saves.resize(4);
    m_errors.resize(4);
    buildAdd();
    buildBulk();
    buildEdit();
    buildMaster();

    m_confirm = new NoticeDialog(anchor);
    // Both answers go to the model alone. The question is shown or hidden by render(), from the
    // deletion state they change.
    connect(m_confirm, &NoticeDialog::confirmed, this, [this] { m_model.confirmDelete(); });
    connect(m_confirm, &NoticeDialog::dismissed, this, [this] { m_model.cancelDelete(); });
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, this, [this] { m_model.dismissAlert(); });
}

// Expects a body whose form rows are already laid out: the banner goes in at index 0 and so lands
// above them. The modal, its save button and its banner are then stored under the same index,
// which lets render() treat the four dialogs in one loop.
Modal* ClassDialogs::buildModal(Dialog dialog, const QString& title, QWidget* body, const QString& saveText) {
    auto* modal = new Modal(m_anchor, title);
    auto* error = new ErrorBanner(body);
    layoutOf(body)->insertWidget(0, error);
    modal->setBody(body);
    kit::addCancelButton(modal);
    BusyButton* save = kit::addSubmitButton(modal, saveText, QStringLiteral("classesSave"));
    // Closing is only requested here. The modal's open state follows in render(), once the model
    // has closed the dialog in its state.
    connect(modal, &Modal::closeRequested, this, [this, dialog] { m_model.closeDialog(dialog); });
    // The submit methods return tasks that are dropped here. A QCoro task starts running when it
    // is called, so nothing has to await it, and its outcome arrives through the state: field
    // problems, a banner text or a closed dialog.
    connect(save, &QPushButton::clicked, this, [this, dialog] {
        switch (dialog) {
        case Dialog::Add:
            m_model.submitAdd();
            break;
        case Dialog::Bulk:
            m_model.submitBulk();
            break;
        case Dialog::Edit:
            m_model.submitEdit();
            break;
        case Dialog::Master:
            m_model.submitMaster();
            break;
        }
    });
    m_modals[int(dialog)] = modal;
    m_saves[int(dialog)] = save;
    m_errors[int(dialog)] = error;
    return modal;
}

// Wraps an input with its label and, when a name is given, records it so that render() can show
// the model's problem for it. The name must be one of the model's field constants, since the same
// text is the key in the problems hash. The arm name inputs of the add and edit dialogs pass
// nullptr, because no check reports on them.
FormField* ClassDialogs::field(Dialog dialog, const char* name, const QString& label, QWidget* input,
                               QWidget* body) {
    auto* f = new FormField(label, input, body);
    if (name)
        m_fields.append({f, dialog, QString::fromLatin1(name)});
    return f;
}

// The section box gets no entries here; render() fills it once sections are in the state. Each
// input is bound to one member of AddForm, but get and set carry the whole form, so the members
// not being edited travel along unchanged.
void ClassDialogs::buildAdd() {
    QWidget* body = formBody();
    m_addSection = new QComboBox;
    m_addSection->setObjectName(QStringLiteral("armAddSection"));
    m_addCode = lineEdit(QStringLiteral("e.g. JSS 1, Primary 2, SSS 3"));
    m_addCode->setObjectName(QStringLiteral("armAddCode"));
    m_addSubclass = lineEdit(QStringLiteral("e.g. Gold, Diamond, Science, Arts"));
    m_addSubclass->setObjectName(QStringLiteral("armAddSubclass"));
    layoutOf(body)->addWidget(field(Dialog::Add, ClassesModel::kSectionField,
                                    QStringLiteral("Academic Section *"), m_addSection, body));
    layoutOf(body)->addWidget(
        field(Dialog::Add, ClassesModel::kCodeField, QStringLiteral("Class Code *"), m_addCode, body));
    layoutOf(body)->addWidget(
        field(Dialog::Add, nullptr, QStringLiteral("Arm / Stream Name"), m_addSubclass, body));
    buildModal(Dialog::Add, QStringLiteral("Add Class Arm"), body, QStringLiteral("Save Class Arm"));

    ClassesModel* m = &m_model;
    // Returns a copy of the form. That matters because the model's setter compares the new form
    // with the stored one to find the edited fields; a change made directly in the state would
    // leave no difference to find.
    const auto get = [m] {
        return m->state().addForm;
    };
    const auto set = [m](const ClassesModel::AddForm& f) {
        m->setAddForm(f);
    };
    kit::bindChoice(m_addSection, &ClassesModel::AddForm::sectionId, get, set);
    kit::bindText(m_addCode, &ClassesModel::AddForm::code, get, set);
    kit::bindText(m_addSubclass, &ClassesModel::AddForm::subclass, get, set);
}

// The level is registered under the code field's name, because bulkWrite() sends it as the code of
// each arm it creates.
void ClassDialogs::buildBulk() {
    QWidget* body = formBody();
    m_bulkLevel = lineEdit(QStringLiteral("e.g. JSS 1, SSS 2, Primary 4"));
    m_bulkLevel->setObjectName(QStringLiteral("armBulkLevel"));
    m_bulkNames = lineEdit(QStringLiteral("e.g. Gold, Diamond, Silver, Emerald"));
    m_bulkNames->setObjectName(QStringLiteral("armBulkNames"));
    m_bulkSection = new QComboBox;
    m_bulkSection->setObjectName(QStringLiteral("armBulkSection"));
    layoutOf(body)->addWidget(field(Dialog::Bulk, ClassesModel::kCodeField,
                                    QStringLiteral("Target Class Level *"), m_bulkLevel, body));
    // This field is kept in a member because render() rewrites its hint while names are typed.
    m_bulkNamesField = field(Dialog::Bulk, ClassesModel::kNamesField,
                             QStringLiteral("Arm / Subclass Names (Comma-separated) *"), m_bulkNames, body);
    layoutOf(body)->addWidget(m_bulkNamesField);
    layoutOf(body)->addWidget(field(Dialog::Bulk, ClassesModel::kSectionField,
                                    QStringLiteral("Academic Section *"), m_bulkSection, body));
    buildModal(Dialog::Bulk, QStringLiteral("Generate Bulk Class Streams"), body,
               QStringLiteral("Generate All Arms"));

    ClassesModel* m = &m_model;
    const auto get = [m] {
        return m->state().bulkForm;
    };
    const auto set = [m](const ClassesModel::BulkForm& f) {
        m->setBulkForm(f);
    };
    kit::bindText(m_bulkLevel, &ClassesModel::BulkForm::level, get, set);
    kit::bindText(m_bulkNames, &ClassesModel::BulkForm::names, get, set);
    // Bound to the section's name and not its id, unlike the add and edit forms, because the bulk
    // write sends a name. The entries render() puts in this box must therefore carry names as
    // their values.
    kit::bindChoice(m_bulkSection, &ClassesModel::BulkForm::sectionName, get, set);
}

void ClassDialogs::buildEdit() {
    QWidget* body = formBody();
    m_editCode = lineEdit(QString());
    m_editCode->setObjectName(QStringLiteral("armEditCode"));
    m_editSubclass = lineEdit(QStringLiteral("e.g. Gold, Diamond, Science"));
    m_editSubclass->setObjectName(QStringLiteral("armEditSubclass"));
    m_editSection = new QComboBox;
    m_editSection->setObjectName(QStringLiteral("armEditSection"));
    auto* code =
        field(Dialog::Edit, ClassesModel::kCodeField, QStringLiteral("Class Code *"), m_editCode, body);
    auto* arm = field(Dialog::Edit, nullptr, QStringLiteral("Arm / Stream Name"), m_editSubclass, body);
    // Code and arm name share the width equally. Top alignment keeps them level if one field
    // becomes taller than the other.
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(code, 1, Qt::AlignTop);
    row->addWidget(arm, 1, Qt::AlignTop);
    layoutOf(body)->addLayout(row);
    layoutOf(body)->addWidget(field(Dialog::Edit, ClassesModel::kSectionField,
                                    QStringLiteral("School Section *"), m_editSection, body));
    buildModal(Dialog::Edit, QStringLiteral("Edit Class Arm"), body, QStringLiteral("Save Changes"));

    ClassesModel* m = &m_model;
    const auto get = [m] {
        return m->state().editForm;
    };
    const auto set = [m](const ClassesModel::EditForm& f) {
        m->setEditForm(f);
    };
    kit::bindText(m_editCode, &ClassesModel::EditForm::code, get, set);
    kit::bindText(m_editSubclass, &ClassesModel::EditForm::subclass, get, set);
    kit::bindChoice(m_editSection, &ClassesModel::EditForm::sectionId, get, set);
}

// The target arm is not part of MasterForm: it sits in the state as masterArm, set by
// openMaster(), and is only displayed here. The three choices below it are what the user edits.
void ClassDialogs::buildMaster() {
    QWidget* body = formBody();
    auto* panel = new QFrame(body);
    panel->setObjectName(QStringLiteral("masterTargetPanel"));
    Theme::setStyleClass(panel, QStringLiteral("banner"));
    Theme::setStyleProperty(panel, "tone", toneName(Tone::Info));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(metrics::space4, metrics::space3, metrics::space4, metrics::space3);
    panelLayout->setSpacing(2);
    auto* panelTitle = new QLabel(QStringLiteral("Target Class Arm"), panel);
    Theme::setStyleClass(panelTitle, QStringLiteral("label"));
    m_masterTarget = new QLabel(panel);
    // The title is made from record data, so it must not be read as markup.
    m_masterTarget->setTextFormat(Qt::PlainText);
    m_masterTarget->setObjectName(QStringLiteral("masterTarget"));
    Theme::setStyleClass(m_masterTarget, QStringLiteral("card-title"));
    panelLayout->addWidget(panelTitle);
    panelLayout->addWidget(m_masterTarget);
    layoutOf(body)->addWidget(panel);

    m_masterTeacher = new QComboBox;
    m_masterTeacher->setObjectName(QStringLiteral("masterTeacher"));
    m_masterSession = new QComboBox;
    m_masterSession->setObjectName(QStringLiteral("masterSession"));
    m_masterTerm = new QComboBox;
    m_masterTerm->setObjectName(QStringLiteral("masterTerm"));
    layoutOf(body)->addWidget(field(Dialog::Master, ClassesModel::kTeacherField,
                                    QStringLiteral("Designated Teacher *"), m_masterTeacher, body));
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(field(Dialog::Master, ClassesModel::kSessionField, QStringLiteral("Session *"),
                         m_masterSession, body),
                   1, Qt::AlignTop);
    row->addWidget(
        field(Dialog::Master, ClassesModel::kTermField, QStringLiteral("Term *"), m_masterTerm, body), 1,
        Qt::AlignTop);
    layoutOf(body)->addLayout(row);
    buildModal(Dialog::Master, QStringLiteral("Assign Class Form Master"), body,
               QStringLiteral("Save Assignment"));

    ClassesModel* m = &m_model;
    const auto get = [m] {
        return m->state().masterForm;
    };
    const auto set = [m](const ClassesModel::MasterForm& f) {
        m->setMasterForm(f);
    };
    kit::bindChoice(m_masterTeacher, &ClassesModel::MasterForm::teacherId, get, set);
    kit::bindChoice(m_masterSession, &ClassesModel::MasterForm::sessionId, get, set);
    kit::bindChoice(m_masterTerm, &ClassesModel::MasterForm::termId, get, set);
}

// Writes the whole state into the widgets, whichever part changed. It also runs for dialogs that
// are closed, so their inputs are up to date when they open.
void ClassDialogs::render() {
    const ClassesModel::State& s = m_model.state();
    using choices::Entry;
    // The same sections are listed twice because the forms store different things: add and edit
    // hold an id, bulk holds a name. An entry's value has to be of the kind its form stores, or
    // the current choice would not be found.
    QList<Entry> byId;
    QList<Entry> byName;
    for (const SectionRecord& section : s.sections) {
        byId.append({section.name, section.id});
        byName.append({section.name, section.name});
    }
    const QString selectSection = QStringLiteral("Select a section");
    fill(m_addSection, selectSection, byId, s.addForm.sectionId);
    // QLineEdit::setText() moves the cursor to the end, which would disturb someone typing in the
    // middle of a word, so the texts go through setTextIfChanged().
    setTextIfChanged(m_addCode, s.addForm.code);
    setTextIfChanged(m_addSubclass, s.addForm.subclass);

    setTextIfChanged(m_bulkLevel, s.bulkForm.level);
    setTextIfChanged(m_bulkNames, s.bulkForm.names);
    // Counts with the same parser that bulkWrite() uses, so the hint matches what will be sent:
    // "Gold, , Silver" counts as 2.
    m_bulkNamesField->setHint(classes::bulkHint(int(classes::bulkArmNames(s.bulkForm.names).size())));
    fill(m_bulkSection, selectSection, byName, s.bulkForm.sectionName);

    setTextIfChanged(m_editCode, s.editForm.code);
    setTextIfChanged(m_editSubclass, s.editForm.subclass);
    // The prompt is empty, so an arm whose section could not be matched shows a blank choice, and
    // editProblems() asks for a section on saving.
    fill(m_editSection, QString(), byId, s.editForm.sectionId);

    // masterArm is reset when the dialog closes, so it has to be tested before it is read.
    m_masterTarget->setText(s.masterArm ? classes::armTitle(*s.masterArm) : QString());
    QList<Entry> teachers;
    for (const StaffRecord& t : s.teachers)
        teachers.append({classes::teacherOptionText(t), t.id});
    // The teacher gets no starting value from the model, unlike the session and the term, so the
    // prompt stays until someone is chosen.
    fill(m_masterTeacher, QStringLiteral("Select Teacher"), teachers, s.masterForm.teacherId,
         choices::Prompt::Choosable);
    QList<Entry> sessions;
    for (const SessionRecord& session : s.sessions)
        sessions.append({session.session, session.id});
    fill(m_masterSession, QString(), sessions, s.masterForm.sessionId);
    // Several sessions' terms share a value: each names its session.
    QList<Entry> terms;
    for (const TermRecord& term : s.terms)
        terms.append({records::termWithSession(term), term.id});
    fill(m_masterTerm, QString(), terms, s.masterForm.termId);

    // The form-master dialog has a busy flag of its own, while the other three share `saving`: a
    // running add also marks the save buttons of bulk and edit as busy. There is one error text
    // for all dialogs, so it is given only to the open one and the other banners are emptied.
    for (int d = 0; d < 4; ++d) {
        const bool master = d == int(Dialog::Master);
        const bool open = s.dialog.isOpen(Dialog(d));
        m_saves[d]->setBusy(master ? s.masterSaving : s.saving,
                            master ? QStringLiteral("Saving...") : QString());
        m_errors[d]->setMessage(open ? s.dialog.error : QString());
        m_modals[d]->setOpen(open);
    }
    // The lookup needs the dialog as well as the name, because add, bulk and edit share names such
    // as kCodeField. std::as_const keeps the loop from detaching the list.
    for (const FieldRef& f : std::as_const(m_fields))
        f.field->setProblem(s.dialog.problem(f.dialog, f.name));

    // This runs on each pass, with or without a pending delete, so the candidate may be absent and
    // is tested before its question is built.
    const kit::ConfirmState<ClassArm>& d = s.deletion;
    m_confirm->showQuestionWhile(d.asking(), QStringLiteral("Delete Class Arm"),
                                 d.candidate ? classes::deleteQuestion(*d.candidate) : QString(),
                                 QStringLiteral("Delete"));
    m_alert->showAlertWhile(QStringLiteral("Delete failed"), d.alert);
}

void ClassDialogs::fill(QComboBox* box, const QString& prompt, const QList<choices::Entry>& entries,
                        const QString& value, choices::Prompt mode) {
    // Entries first, then the selection: a value can only be selected once its entry is in the
    // box.
    choices::setEntries(box, prompt, entries, mode);
    choices::select(box, value);
}

} // namespace zentrova
