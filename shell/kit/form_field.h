#pragma once

#include <QWidget>

class QLabel;

namespace zentrova {

// One input of a dialog: its label above (the input's buddy and accessible name), the input, an optional
// hint below and, after a refused submit, what is wrong with it in the error colour. An input that judges
// its own text (a date, time or money field) shows its refusal here as soon as it makes one, in place of
// the form's own problem: "Type a real date as DD/MM/YYYY ..." says more than "Choose the date.".
class FormField : public QWidget {
    Q_OBJECT
public:
    FormField(const QString& label, QWidget* input, QWidget* parent = nullptr);

    QWidget* input() const { return m_input; }
    QLabel* label() const { return m_label; }
    void setHint(const QString& hint);
    QString hint() const;
    // Empty clears it.
    void setProblem(const QString& problem);
    // The problem shown: the input's own, else the form's.
    QString problem() const;

private:
    void setInputProblem(const QString& problem);
    void showProblem();

    QString m_formProblem;
    QString m_inputProblem;
    QWidget* m_input;
    QLabel* m_label;
    QLabel* m_hint;
    QLabel* m_problem;
};

} // namespace zentrova
