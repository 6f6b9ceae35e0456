#include "finance/expense_records.h"

#include "core/formatting.h"

#include <cmath>

namespace zentrova::expenses {

// Works in whole thousandths to avoid floating-point digits: 1234.5 becomes 1234500, which splits
// into 1234 and 500, and the trailing zeros of "500" are cut to leave ".5".
QString amountText(double amount) {
    static const QString naira = QStringLiteral("\u20A6");
    if (!std::isfinite(amount))
        return naira + u'0';
    // Thousandths as a whole number, halves away from zero; beyond that the figure means nothing anyway.
    constexpr double limit = 9.2e15;
    // The cap keeps the cast below in range: 9.2e15 times 1000 is 9.2e18, just under the largest
    // qint64.
    const double milli = std::round(std::min(std::fabs(amount), limit) * 1000.0);
    const qint64 thousandths = qint64(milli);
    // Also catches tiny negatives: -0.0004 rounds to zero and shows without a minus sign.
    if (thousandths == 0)
        return naira + u'0';
    QString text = naira + formatCount(thousandths / 1000);
    if (const qint64 fraction = thousandths % 1000; fraction != 0) {
        // Padding to three digits keeps the leading zeros: 12.05 has a fraction of 50, which
        // becomes "050" and then "05"; unpadded it would read as 12.5.
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return amount < 0 ? u'-' + text : text;
}

// Cuts text only, with no time zone conversion, so the day is the one the service sent. Text
// without a "T" comes back whole.
QString datePart(const QString& isoDateTime) {
    return isoDateTime.section(u'T', 0, 0);
}

QString statusWord(const QString& status) {
    if (status.isEmpty())
        return status;
    return status.left(1).toUpper() + status.mid(1);
}

QString orDash(const QString& value) {
    return value.isEmpty() ? QStringLiteral("\u2014") : value;
}

// The dash must match the one staffName() returns, or a missing approver would be taken for a real
// one and hide the rejecter.
QString decidedBy(const Expense& e) {
    const QString none = QStringLiteral("\u2014");
    if (e.approvedBy != none)
        return e.approvedBy;
    return e.rejectedBy;
}

QString sectionAndTerm(const Expense& e) {
    return orDash(e.sectionName) + QStringLiteral(" \u2022 ") + orDash(termLabel(e.term));
}

// Rejected expenses count in the total but have no sum of their own. With 100 approved, 50 pending
// and 30 rejected, total is 180, approved 100, pending 50 and pendingCount 1.
Figures figuresOf(const QList<Expense>& list) {
    Figures f;
    f.count = int(list.size());
    for (const Expense& e : list) {
        f.total += e.amount;
        if (e.status == QLatin1String("approved"))
            f.approved += e.amount;
        if (e.isPending()) {
            f.pending += e.amount;
            ++f.pendingCount;
        }
    }
    return f;
}

QString entriesText(int count) {
    return QStringLiteral("%1 expense entries").arg(count);
}

QString pendingCountText(int count) {
    return QStringLiteral("%1 requisition pending").arg(count);
}

// An unset value and an empty one are treated alike, here and in activeTermText().
QString activeSessionText(const std::optional<QString>& session) {
    return session && !session->isEmpty() ? *session : QStringLiteral("\u2014");
}

QString activeTermText(const std::optional<QString>& term) {
    return term && !term->isEmpty() ? termLabel(*term) : QStringLiteral("No active term");
}

bool keeps(const Expense& e, const QString& search, const QString& status, const QString& sectionName) {
    const bool anyStatus = status.isEmpty() || status == QLatin1String(kAllStatuses);
    const bool anySection = sectionName.isEmpty() || sectionName == QLatin1String(kAllSections);
    if (!anyStatus && e.status.compare(status, Qt::CaseInsensitive) != 0)
        return false;
    if (!anySection && e.sectionName != sectionName)
        return false;
    return search.isEmpty() || e.reason.contains(search, Qt::CaseInsensitive) ||
           e.createdBy.contains(search, Qt::CaseInsensitive) || e.note.contains(search, Qt::CaseInsensitive);
}

QList<Expense> filtered(const QList<Expense>& list, const QString& search, const QString& status,
                        const QString& sectionName) {
    QList<Expense> out;
    for (const Expense& e : list) {
        if (keeps(e, search, status, sectionName))
            out.append(e);
    }
    return out;
}

} // namespace zentrova::expenses
