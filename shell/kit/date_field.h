#pragma once

#include <QDate>
#include <QDateEdit>

namespace zentrova {

// A date input that can also be empty (a required date the user has not chosen yet). Empty shows a hint;
// the calendar then opens on the present month, and the arrow keys start from today.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // Null when empty.
    QDate value() const;
    void setValue(const QDate& date);
    bool isEmpty() const { return date() == emptyDate(); }

    static QString hintText();

signals:
    void valueChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void stepBy(int steps) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLook();
    static QDate emptyDate();
};

} // namespace zentrova
