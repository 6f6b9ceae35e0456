#pragma once

#include "shell/kit/typed_field.h"

#include <QDate>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace zentrova {

// A date typed as YYYY-MM-DD or picked from a calendar; empty until the user gives one (a required
// date not chosen yet). An incomplete or impossible date is kept as typed, reads as no date and is
// marked with the format hint when the user leaves the field. The arrow keys step by a day, from today
// when empty; Alt+Down or F4 opens the calendar.
class DateField : public TypedField {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // Null when empty or not a complete date.
    QDate value() const { return m_value; }
    void setValue(const QDate& date);
    bool isEmpty() const { return !m_value.isValid(); }

    void openCalendar();
    bool isCalendarOpen() const;
    // The popup's calendar (created with the field, shown on demand).
    QCalendarWidget* calendar() const { return m_calendar; }

    static QString hintText();
    static QString formatHint();
    // Strict: exactly YYYY-MM-DD naming a real day, else null.
    static QDate parse(const QString& text);

signals:
    void valueChanged(const QDate& date);

protected:
    bool read(const QString& text) override;
    void step(int steps) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyleCalendar();
    void pick(const QDate& date);

    QDate m_value;
    QFrame* m_popup;
    QCalendarWidget* m_calendar;
};

} // namespace zentrova
