/*
 * Shows one form for both adding and editing a subject. Edits go straight to the model's setters,
 * and render copies the model's state back, together with the window title and button words that
 * the model picks. The form is neither checked nor sent here: the submit button calls the model,
 * which also decides when that button is enabled.
 */
#include "academic/subject_form_dialog.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

using kit::setTextIfChanged;

SubjectFormDialog::SubjectFormDialog(SubjectsModel* model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_modal(new Modal(anchor)) {
    m_modal->setObjectName(QStringLiteral("subjectDialog"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_error = new ErrorBanner(body);
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("subjectTitle"));
    m_title->setPlaceholderText(QStringLiteral("e.g. Further Mathematics"));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("subjectCode"));
    m_code->setPlaceholderText(QStringLiteral("e.g. FMTH"));
    // Capitals on screen only: the code is sent as typed.
    QFont capitals = m_code->font();
    // The font changes how letters are drawn, not the text: "fmth" appears as FMTH, while text()
    // and textEdited still give "fmth".
    capitals.setCapitalization(QFont::AllUppercase);
    m_code->setFont(capitals);
    m_section = new QComboBox;
    m_section->setObjectName(QStringLiteral("subjectSection"));
    layout->addWidget(m_error);
    layout->addWidget(new FormField(QStringLiteral("Subject Title *"), m_title, body));
    layout->addWidget(new FormField(QStringLiteral("Subject Code"), m_code, body));
    layout->addWidget(new FormField(QStringLiteral("Academic Section *"), m_section, body));
    m_modal->setBody(body);

    kit::addCancelButton(m_modal);
    // Its words follow the dialog's use (render).
    m_submit = kit::addSubmitButton(m_modal, QString(), QStringLiteral("subjectSubmit"));

    connect(m_modal, &Modal::closeRequested, m_model, &SubjectsModel::closeDialog);
    connect(m_submit, &QPushButton::clicked, m_model, [model] { model->submitSubject(); });
    // textEdited reports typing but not setText, so values written by code do not come back
    // through the setters.
    connect(m_title, &QLineEdit::textEdited, m_model, &SubjectsModel::setSubjectTitle);
    connect(m_code, &QLineEdit::textEdited, m_model, &SubjectsModel::setSubjectCode);
    connect(m_section, &QComboBox::activated, m_model,
            [this](int index) { m_model->setSubjectSection(m_section->itemData(index).toString()); });
}

void SubjectFormDialog::render(const SubjectsModel::State& s) {
    const bool open = s.dialog.isOpen(SubjectsModel::Dialog::Subject);
    m_modal->setTitle(m_model->subjectDialogTitle());
    setTextIfChanged(m_title, s.subjectForm.title);
    setTextIfChanged(m_code, s.subjectForm.code);
    // The section's name serves as both label and value, so the form stores a name and not an id.
    QList<choices::Entry> sections;
    for (const SectionRecord& section : s.sections)
        sections.append({section.name, section.name});
    choices::setEntries(m_section, QStringLiteral("Select a section"), sections);
    choices::select(m_section, s.subjectForm.section);
    m_error->setMessage(open ? s.dialog.error : QString());
    // The text is set before setBusy, so the render that starts a save still updates it. Later
    // renders leave a busy button's text alone, while its accessible name keeps following the
    // model.
    const QString submit = m_model->subjectSubmitText();
    if (!m_submit->isBusy())
        m_submit->setText(submit);
    m_submit->setAccessibleName(submit);
    m_submit->setBusy(s.saving);
    // Skipped during a save, so that a form that could be submitted does not enable the button
    // again while it is busy.
    if (!s.saving)
        m_submit->setEnabled(m_model->canSubmitSubject());
    m_modal->setOpen(open);
}

} // namespace zentrova
