#pragma once

#include "core/records/expenses.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova {

namespace expenses {

inline constexpr const char* kAllStatuses = "all";
inline constexpr const char* kAllSections = "All Sections";

// "₦" then the number grouped by thousands with up to three decimals: 150000 -> "₦150,000",
// 1234.5 -> "₦1,234.5". Negative amounts lead with "-"; a value that is no number shows "₦0".
QString amountText(double amount);
// The date part of an ISO date-time (before "T"); empty when missing.
QString datePart(const QString& isoDateTime);
// "Approved", "Pending" ...; the status word with a capital.
QString statusWord(const QString& status);
// "—" for an empty value.
QString orDash(const QString& value);
// The approver, else the rejecter, else "—".
QString decidedBy(const Expense& e);
// "{section} • {term}" with "—" for a missing one.
QString sectionAndTerm(const Expense& e);

// The four figures, always over every expense loaded.
struct Figures {
    double total = 0;
    double approved = 0;
    double pending = 0;
    int count = 0;
    int pendingCount = 0;
};
Figures figuresOf(const QList<Expense>& list);
QString entriesText(int count);                                   // "{n} expense entries"
QString pendingCountText(int count);                              // "{n} requisition pending"
QString activeSessionText(const std::optional<QString>& session); // "—" when none
QString activeTermText(const std::optional<QString>& term);       // "No active term" when none

// The search (reason, requester or note, ignoring case), the status ("all" keeps every one) and the
// section name ("All Sections" keeps every one; two sections of one name are both kept), in list order.
bool keeps(const Expense& e, const QString& search, const QString& status, const QString& sectionName);
QList<Expense> filtered(const QList<Expense>& list, const QString& search, const QString& status,
                        const QString& sectionName);

} // namespace expenses

} // namespace zentrova
