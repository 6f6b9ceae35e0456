#pragma once

#include <QJsonValue>
#include <QLocale>
#include <QString>

namespace zentrova {

// The school's own locale (en-NG): its money and its day-first dates ("31/12/2026"), whatever the
// computer's own settings say.
QLocale schoolLocale();

// Naira in the en-NG currency style without fraction digits, rounded half away from zero:
// 1234567 -> "₦1,234,567", 1234.5 -> "₦1,235", -2500 -> "-₦2,500". Not-a-number and values that round to
// zero show as "₦0".
QString formatNaira(double amount);

// An amount from a service answer: a finite number as it is, a text that reads wholly as a finite number
// (blanks around it allowed) as that number, anything else 0, never NaN.
double moneyValue(const QJsonValue& value);

// A whole number with thousands separators: 1234567 -> "1,234,567".
QString formatCount(qint64 count);

// A term as people read it, wherever it is shown (headers, pickers, tables): 1st -> "First Term",
// 2nd -> "Second Term", 3rd -> "Third Term"; anything else (a label already) unchanged.
QString termLabel(const QString& term);
// The other way: "Second Term" -> 2nd (a label an earlier version stored as the current term); anything
// else (a value already) unchanged.
QString termValue(const QString& label);

} // namespace zentrova
