#include "shell/kit/money_field.h"

#include "shell/theme.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zentrova {

namespace money {

Reading read(const QString& typed) {
    QString t = typed;
    // Blanks of any width (a pasted figure often carries no-break spaces).
    for (QChar& c : t) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    t = t.trimmed();
    if (t.isEmpty())
        return {};
    const auto isMinus = [](QChar c) {
        return c == QLatin1Char('-') || c == QChar(0x2212);
    };
    // A minus sign before or after the currency says what was meant, whatever follows: refused with its
    // own message, never dropped.
    if (isMinus(t.front()))
        return {Reading::Kind::Negative, 0};
    if (t.startsWith(QChar(0x20A6)))
        t = t.mid(1).trimmed();
    else if (t.startsWith(QLatin1String("NGN"), Qt::CaseInsensitive))
        t = t.mid(3).trimmed();
    if (!t.isEmpty() && isMinus(t.front()))
        return {Reading::Kind::Negative, 0};
    // Whole naira, plain or grouped in threes by one kind of separator, then up to two kobo digits.
    static const QRegularExpression amount(
        QStringLiteral("^(\\d{1,3}(?:([, ])\\d{3})(?:\\2\\d{3})*|\\d+)(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = amount.match(t);
    if (!m.hasMatch())
        return {Reading::Kind::Unreadable, 0};
    QString whole = m.captured(1);
    whole.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    // Beyond a trillion naira the figure is a slip of the keyboard, and doubles stop holding kobo exactly.
    if (whole.size() > 12)
        return {Reading::Kind::Unreadable, 0};
    const QString kobo = m.captured(3);
    bool ok = false;
    const double value = QLocale::c().toDouble(kobo.isEmpty() ? whole : whole + QLatin1Char('.') + kobo, &ok);
    if (!ok || !std::isfinite(value))
        return {Reading::Kind::Unreadable, 0};
    return {Reading::Kind::Amount, value};
}

QString formatHint() {
    return QStringLiteral("Type the amount in naira, e.g. 85000, 85,000 or 85,000.50 (a comma between "
                          "thousands, a dot before kobo).");
}

QString negativeText() {
    return QStringLiteral("An amount cannot be negative: type it without the minus sign.");
}

QString problemText(const Reading& reading) {
    switch (reading.kind) {
    case Reading::Kind::Negative:
        return negativeText();
    case Reading::Kind::Unreadable:
        return formatHint();
    case Reading::Kind::Empty:
    case Reading::Kind::Amount:
        break;
    }
    return {};
}

} // namespace money

MoneyField::MoneyField(QWidget* parent)
    : QLineEdit(parent) {
    setMaxLength(32);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textChanged, this, &MoneyField::reread);
    connect(this, &QLineEdit::editingFinished, this, &MoneyField::judge);
}

void MoneyField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    judge();
}

void MoneyField::reread() {
    const money::Reading r = reading();
    // A minus sign is refused as it is typed; other refusals wait until the person leaves the field, and
    // a mended text clears the refusal at once.
    if (r.kind == money::Reading::Kind::Negative || r.isAmount() || r.isEmpty())
        setProblem(money::problemText(r));
}

void MoneyField::judge() {
    setProblem(money::problemText(reading()));
}

void MoneyField::setProblem(const QString& problem) {
    if (m_problem == problem)
        return;
    m_problem = problem;
    Theme::setStyleProperty(this, "invalid", !problem.isEmpty());
    setAccessibleDescription(problem);
    emit problemChanged(problem);
}

} // namespace zentrova
