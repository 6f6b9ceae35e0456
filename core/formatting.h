#pragma once

#include <QJsonValue>
#include <QString>

namespace zentrova {

// Naira in the en-NG currency style without fraction digits, rounded half away from zero:
// 1234567 -> "₦1,234,567", 1234.5 -> "₦1,235", -2500 -> "-₦2,500". Not-a-number and values that round to
// zero show as "₦0".
QString formatNaira(double amount);

// An amount as a service answer carries it: a number, or a text that reads as one (blanks around it
// allowed). Anything else (missing, null, words, not finite) counts as 0, never as NaN.
double moneyValue(const QJsonValue& value);

// A whole number with thousands separators: 1234567 -> "1,234,567".
QString formatCount(qint64 count);

// A term as people read it, wherever it is shown (headers, pickers, tables): 1st -> "First Term",
// 2nd -> "Second Term", 3rd -> "Third Term"; anything else (a label already) unchanged.
QString termLabel(const QString& term);

} // namespace zentrova
