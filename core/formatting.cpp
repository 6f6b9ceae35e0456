#include "core/formatting.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrova {

namespace {

QString groupedDigits(quint64 value) {
    const QString digits = QString::number(value);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one at i = 1
        // and i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u',');
        out.append(digits.at(i));
    }
    return out;
}

// The magnitude of a whole number without overflowing on the most negative value.
quint64 magnitude(qint64 value) {
    return value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
}

} // namespace

QLocale schoolLocale() {
    return QLocale(QLocale::English, QLocale::Nigeria);
}

QString formatNaira(double amount) {
    static const QString naira = QStringLiteral("\u20A6");
    if (!std::isfinite(amount))
        return naira + u'0';
    // std::round rounds halves away from zero; beyond the 64-bit range the figure is meaningless anyway.
    const double rounded = std::round(amount);
    // Just below 2^63, so the cast to qint64 cannot overflow.
    constexpr double limit = 9.2e18;
    const qint64 whole = qint64(std::clamp(rounded, -limit, limit));
    // Tested after rounding, so -0.4 shows as a plain zero without a minus.
    if (whole == 0)
        return naira + u'0';
    const QString digits = groupedDigits(magnitude(whole));
    return whole < 0 ? u'-' + naira + digits : naira + digits;
}

double moneyValue(const QJsonValue& value) {
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            number = 0;
    }
    return std::isfinite(number) ? number : 0;
}

QString formatCount(qint64 count) {
    const QString digits = groupedDigits(magnitude(count));
    return count < 0 ? u'-' + digits : digits;
}

QString termLabel(const QString& term) {
    if (term == QLatin1String("1st"))
        return QStringLiteral("First Term");
    if (term == QLatin1String("2nd"))
        return QStringLiteral("Second Term");
    if (term == QLatin1String("3rd"))
        return QStringLiteral("Third Term");
    return term;
}

QString termValue(const QString& label) {
    if (label == QLatin1String("First Term"))
        return QStringLiteral("1st");
    if (label == QLatin1String("Second Term"))
        return QStringLiteral("2nd");
    if (label == QLatin1String("Third Term"))
        return QStringLiteral("3rd");
    return label;
}

} // namespace zentrova
