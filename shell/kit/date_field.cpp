#include "shell/kit/date_field.h"

#include "shell/theme.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>

namespace zentrova {

DateField::DateField(QWidget* parent)
    : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The minimum stands for "no date": it is shown as the hint and never sent.
    setMinimumDate(emptyDate());
    setSpecialValueText(hintText());
    setDate(emptyDate());
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        refreshLook();
        emit valueChanged(value());
    });
    connect(Theme::instance(), &Theme::changed, this, &DateField::refreshLook);
    refreshLook();
}

void DateField::refreshLook() {
    // The hint reads as a hint; a missing required date is marked like the other inputs.
    const ThemeTokens& t = Theme::tokens();
    QString sheet =
        QStringLiteral("QDateEdit[invalid=\"true\"] { border-color: %1; }").arg(t.bad.text.name());
    if (isEmpty())
        sheet += QStringLiteral("QDateEdit { color: %1; }").arg(t.textMuted.name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

QDate DateField::value() const {
    return isEmpty() ? QDate() : date();
}

void DateField::setValue(const QDate& date) {
    const QDate shown = date.isValid() && date > emptyDate() ? date : emptyDate();
    if (this->date() != shown)
        setDate(shown);
}

QString DateField::hintText() {
    return QStringLiteral("Select a date");
}

void DateField::keyPressEvent(QKeyEvent* event) {
    // Typing into the hint starts a date: the digits go into the year, as in a filled field.
    if (isEmpty() && !event->text().isEmpty() && event->text().front().isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    QDateEdit::keyPressEvent(event);
}

void DateField::stepBy(int steps) {
    if (isEmpty()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == calendarWidget() && isEmpty()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

QDate DateField::emptyDate() {
    return QDate(1900, 1, 1);
}

} // namespace zentrova
