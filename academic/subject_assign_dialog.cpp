/*
 * Shows the form that assigns a subject to a class and a teacher for a session and term. The model
 * holds the form: what the user types or picks goes to the model's setters, and render writes the
 * model's state back into the widgets. Submitting and closing go through the model as well, and
 * render opens or closes the window from the state it is given.
 */
#include "academic/subject_assign_dialog.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

QComboBox* choice(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

SubjectAssignDialog::SubjectAssignDialog(SubjectsModel* model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_modal(new Modal(anchor, QStringLiteral("Assign Subject to Class"))) {
    m_modal->setObjectName(QStringLiteral("assignDialog"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_error = new ErrorBanner(body);
    m_subject = choice("assignSubject");
    m_class = choice("assignClass");
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("assignEmail"));
    m_email->setPlaceholderText(QStringLiteral("e.g. teacher@school.edu.ng"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_session = choice("assignSession");
    m_term = choice("assignTerm");
    layout->addWidget(m_error);
    layout->addWidget(new FormField(QStringLiteral("Subject *"), m_subject, body));
    auto* classField = new FormField(QStringLiteral("Target Class Stream *"), m_class, body);
    classField->setHint(QStringLiteral("The subject is assigned to every arm of the class."));
    layout->addWidget(classField);
    layout->addWidget(new FormField(QStringLiteral("Assigned Teacher's Email *"), m_email, body));
    auto* period = new QHBoxLayout;
    period->setSpacing(metrics::space3);
    period->addWidget(new FormField(QStringLiteral("Session *"), m_session, body), 1, Qt::AlignTop);
    period->addWidget(new FormField(QStringLiteral("Term *"), m_term, body), 1, Qt::AlignTop);
    layout->addLayout(period);
    m_modal->setBody(body);

    kit::addCancelButton(m_modal);
    m_submit =
        kit::addSubmitButton(m_modal, QStringLiteral("Confirm Allocation"), QStringLiteral("assignSubmit"));

    connect(m_modal, &Modal::closeRequested, m_model, &SubjectsModel::closeDialog);
    connect(m_submit, &QPushButton::clicked, m_model, [model] { model->submitAssignment(); });
    // textEdited, unlike textChanged, is not emitted by setText, so render can fill the field
    // without calling the setter again.
    connect(m_email, &QLineEdit::textEdited, m_model, &SubjectsModel::setAssignEmail);
    // The model stores the item's data, not its label; for a subject that is its name, as render
    // builds the entries. activated is emitted for a user's pick and not for a selection made in
    // code.
    connect(m_subject, &QComboBox::activated, m_model,
            [this](int i) { m_model->setAssignSubject(m_subject->itemData(i).toString()); });
    connect(m_class, &QComboBox::activated, m_model,
            [this](int i) { m_model->setAssignClass(m_class->itemData(i).toString()); });
    connect(m_session, &QComboBox::activated, m_model,
            [this](int i) { m_model->setAssignSession(m_session->itemData(i).toString()); });
    connect(m_term, &QComboBox::activated, m_model,
            [this](int i) { m_model->setAssignTerm(m_term->itemData(i).toString()); });
}

void SubjectAssignDialog::render(const SubjectsModel::State& s) {
    const bool open = s.dialog.isOpen(SubjectsModel::Dialog::Assign);
    // For each box the entries are put in place before the selection, which has to find its value
    // among them.
    QList<choices::Entry> subjectEntries;
    for (const subjects::Subject& subject : s.subjects)
        subjectEntries.append({subjects::choiceLabel(subject), subject.name});
    choices::setEntries(m_subject, QStringLiteral("Select subject"), subjectEntries);
    choices::select(m_subject, s.assignForm.subject);

    QList<choices::Entry> classEntries;
    for (const subjects::ClassChoice& c : m_model->classChoices())
        classEntries.append({c.label, c.code});
    choices::setEntries(m_class, QStringLiteral("Select class"), classEntries);
    choices::select(m_class, s.assignForm.classCode);

    // setText moves the cursor to the end, so writing the same text back after a keystroke would
    // disturb an edit in the middle of the address.
    if (m_email->text() != s.assignForm.email)
        m_email->setText(s.assignForm.email);

    // Unlike subjects, sessions and terms carry their record's id as the value, so an id is what
    // ends up in the form.
    QList<choices::Entry> sessionEntries;
    for (const SessionRecord& session : s.sessions)
        sessionEntries.append({session.session, session.id});
    choices::setEntries(m_session, QString(), sessionEntries);
    choices::select(m_session, s.assignForm.session);
    QList<choices::Entry> termEntries;
    // Several sessions' terms are listed: each names its session.
    for (const TermRecord& term : s.terms)
        termEntries.append({records::termWithSession(term), term.id});
    choices::setEntries(m_term, QString(), termEntries);
    choices::select(m_term, s.assignForm.term);

    // The state has one dialog error for all the subject dialogs; the open test keeps another
    // dialog's error out of this banner.
    m_error->setMessage(open ? s.dialog.error : QString());
    m_submit->setBusy(s.saving);
    // During a save the enabled state is left to setBusy; the model's check decides again once
    // saving is over.
    if (!s.saving)
        m_submit->setEnabled(m_model->canSubmitAssignment());
    m_modal->setOpen(open);
}

} // namespace zentrova
