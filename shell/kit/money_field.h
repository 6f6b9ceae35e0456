#pragma once

#include <QLineEdit>
#include <QString>

namespace zentrova {

namespace money {

// An amount of naira as a person types it. Read: digits with an optional dot and one or two kobo digits
// ("85000", "85000.5"), thousands grouped by commas or blanks ("85,000", "85 000"), a leading "₦" or
// "NGN" ("₦85,000"). A comma always groups thousands and a dot always starts the kobo, as in the school's
// locale: "1.234,50" and "1.234" are refused rather than guessed. A minus sign is refused with its own
// message.
struct Reading {
    enum class Kind { Empty, Amount, Negative, Unreadable };
    Kind kind = Kind::Empty;
    double value = 0; // the amount, when kind is Amount

    bool isAmount() const { return kind == Kind::Amount; }
    bool isEmpty() const { return kind == Kind::Empty; }
};

Reading read(const QString& text);
// What is wrong with the text, for the field; empty for an amount or an empty text.
QString problemText(const Reading& reading);
QString formatHint();   // how to type an amount
QString negativeText(); // a minus sign typed

} // namespace money

// The one field for an amount a person types. Takes whatever is typed (a pasted "₦85,000" included) and
// says at the field what it cannot read: a minus sign at once, any other refusal when the person leaves
// the field (a half-typed "85," is not an error yet). The form reads the text with money::read and sends
// nothing while it is refused.
class MoneyField : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyField(QWidget* parent = nullptr);

    money::Reading reading() const { return money::read(text()); }
    // Empty while the text reads as an amount or is empty.
    QString problem() const { return m_problem; }

signals:
    void problemChanged(const QString& problem);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reread();
    void judge();
    void setProblem(const QString& problem);

    QString m_problem;
};

} // namespace zentrova
