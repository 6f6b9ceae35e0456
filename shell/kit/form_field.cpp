#include "shell/kit/form_field.h"

#include "shell/kit/money_field.h"
#include "shell/kit/typed_field.h"
#include "shell/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

namespace {

QLabel* line(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setStyleClass(l, styleClass);
    // Hidden until it has text, so an empty line takes no room or spacing in the layout.
    l->hide();
    return l;
}

} // namespace

FormField::FormField(const QString& label, QWidget* input, QWidget* parent)
    : QWidget(parent)
    , m_input(input)
    , m_label(new QLabel(label, this))
    , m_hint(line(QStringLiteral("caption"), this))
    , m_problem(line(QStringLiteral("error"), this)) {
    m_label->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_label, QStringLiteral("label"));
    m_label->setBuddy(input);
    input->setParent(this);
    // The label's words without the required-field star.
    QString name = label;
    name.remove(QLatin1Char('*'));
    input->setAccessibleName(name.trimmed());
    QFont small = Theme::font(TextRole::Caption);
    m_problem->setFont(small);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    layout->addWidget(input);
    layout->addWidget(m_hint);
    layout->addWidget(m_problem);
    if (auto* typed = qobject_cast<TypedField*>(input))
        connect(typed, &TypedField::problemChanged, this, &FormField::setInputProblem);
    else if (auto* money = qobject_cast<MoneyField*>(input))
        connect(money, &MoneyField::problemChanged, this, &FormField::setInputProblem);
}

void FormField::setHint(const QString& hint) {
    m_hint->setText(hint);
    // A hint set while a problem shows is only stored; clearing the problem brings it up.
    m_hint->setVisible(!hint.isEmpty() && m_problem->text().isEmpty());
}

QString FormField::hint() const {
    return m_hint->text();
}

void FormField::setProblem(const QString& problem) {
    m_formProblem = problem;
    showProblem();
}

void FormField::setInputProblem(const QString& problem) {
    m_inputProblem = problem;
    showProblem();
}

void FormField::showProblem() {
    const QString problem = m_inputProblem.isEmpty() ? m_formProblem : m_inputProblem;
    if (m_problem->text() == problem)
        return;
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    // The problem takes the hint's place.
    m_hint->setVisible(!m_hint->text().isEmpty() && problem.isEmpty());
    m_input->setAccessibleDescription(problem);
    Theme::setStyleProperty(m_input, "invalid", !problem.isEmpty());
}

QString FormField::problem() const {
    return m_problem->text();
}

} // namespace zentrova
