#pragma once

#include <QLineEdit>
#include <QStringList>

namespace zentrova {

// A line edit for values typed in one of a few fixed shapes such as "####-##-##" or "##/##/####": '#'
// takes a digit, every other character is a separator. Only input that fits a shape is taken; a separator
// the shape expects is put in when a digit arrives in its place, so "20270723" and "2027-07-23" type the
// same text. The digits shown are the digits typed, in their order: nothing is filled in from elsewhere.
class TypedField : public QLineEdit {
    Q_OBJECT
public:
    // The refusal shown when the text is left incomplete or impossible; empty while the text is fine.
    QString problem() const { return m_problem; }

signals:
    void problemChanged(const QString& problem);

protected:
    TypedField(const QStringList& shapes, const QString& formatHint, QWidget* parent);

    // The shapes `text` is a beginning of, the likeliest first (the order given, unless overridden).
    virtual QStringList shapesFor(const QString& text) const;

    // Whether the text is a complete, real value; the subclass keeps the value it reads.
    virtual bool read(const QString& text) = 0;
    // The arrow keys: one step up or down from the value (or from a starting value when empty).
    virtual void step(int steps) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void showText(const QString& text);

private:
    void reread();
    void judge();
    void setProblem(const QString& problem);

    QStringList m_shapes;
    QString m_formatHint;
    QString m_problem;
    bool m_selectOnRelease = false;
};

} // namespace zentrova
