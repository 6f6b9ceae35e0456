#include "shell/kit/dialog_fields.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zentrova::kit {

DialogFields::DialogFields(QWidget* body)
    : m_body(body) {}

QVBoxLayout* DialogFields::layout() const {
    return static_cast<QVBoxLayout*>(m_body->layout());
}

void DialogFields::note(FormField* field, const QString& problem) {
    m_inputs.append(field->input());
    if (!problem.isEmpty())
        m_byProblem.insert(problem, field);
}

FormField* DialogFields::row(FormField* field, const QString& problem) {
    note(field, problem);
    layout()->addWidget(field);
    return field;
}

void DialogFields::row(FormField* left, const QString& leftProblem, FormField* right,
                       const QString& rightProblem) {
    note(left, leftProblem);
    note(right, rightProblem);
    auto* line = new QHBoxLayout;
    line->setSpacing(metrics::space3);
    line->addWidget(left, 1, Qt::AlignTop);
    line->addWidget(right, 1, Qt::AlignTop);
    layout()->addLayout(line);
}

void DialogFields::addWidget(QWidget* widget, const QList<QWidget*>& inputs) {
    layout()->addWidget(widget);
    m_inputs.append(inputs);
}

FormField* DialogFields::field(const QString& problem) const {
    return m_byProblem.value(problem);
}

QWidget* DialogFields::input(const QString& name) const {
    for (QWidget* w : m_inputs) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

void DialogFields::showProblems(const QHash<QString, QString>& problems) const {
    for (auto it = m_byProblem.cbegin(); it != m_byProblem.cend(); ++it)
        it.value()->setProblem(problems.value(it.key()));
}

void DialogFields::chainTabs() const {
    for (qsizetype i = 1; i < m_inputs.size(); ++i)
        QWidget::setTabOrder(m_inputs.at(i - 1), m_inputs.at(i));
}

} // namespace zentrova::kit
