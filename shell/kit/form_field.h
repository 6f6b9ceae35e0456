#pragma once

#include <QWidget>

class QLabel;

namespace zentrova {

// One input of a dialog: its label above (the input's buddy and accessible name), the input, an optional
// hint below and, after a refused submit, what is wrong with it in the error colour.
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
    QString problem() const;

private:
    QWidget* m_input;
    QLabel* m_label;
    QLabel* m_hint;
    QLabel* m_problem;
};

} // namespace zentrova
