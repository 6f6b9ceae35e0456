#pragma once

#include "shell/kit/typed_field.h"

#include <QDate>
#include <QPointer>

class QCalendarWidget;
class QFrame;

namespace zentrova {

// A date typed as YYYY-MM-DD or in the school's day-first form (DD/MM/YYYY), or picked from a calendar;
// empty until the user gives one (a required date not chosen yet). Digits go in as typed: "31/12/2026"
// and "31122026" both read 31 December 2026, "20261231" and "2026-12-31" the same day (digits that begin
// with 19 or 20 are taken for a year unless a "/" follows the day: "20/12/2026"); a day or month
// of one digit is padded when its separator is typed ("1/2/" -> "01/02/"). An incomplete or impossible
// date ("2026-02-30") is kept as typed, reads as no date and is marked with the format hint when the
// user leaves the field. The program shows dates as YYYY-MM-DD. The arrow keys step by a day, from today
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
    // Strict: exactly YYYY-MM-DD or DD/MM/YYYY naming a real day, else null.
    static QDate parse(const QString& text);

signals:
    void valueChanged(const QDate& date);

protected:
    QStringList shapesFor(const QString& text) const override;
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
