#pragma once

#include "core/records/fees.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// The school named at the top of a receipt.
struct ReceiptSchool {
    QString schoolName;
    QString motto;
    QString address;
    QString phoneNumber;
    QString email;
    QString logo;
};

// What a receipt displays: first from the row, then completed from the service's receipt.
struct ReceiptView {
    QString id;
    QString reference;
    double amount = 0;
    QString status;
    QString date;
    QString studentName;
    QString registrationNumber;
    QString classCode;
    QString section;
    QString term;
    QString session;
    double feeAmount = 0;
    QString method;
    QString source;
    QString tellerReference;
    QString note;
    QString recordedBy;
    ReceiptSchool school;
};

// One label and value line of a receipt.
struct ReceiptLine {
    QString label;
    QString value;
    bool fixedWidth = false;

    bool operator==(const ReceiptLine&) const = default;
};

namespace fees {

inline constexpr const char* kAllStatuses = "all";

// Search (student name or reference, ignoring case) and status ("all" for every row) combined, in order.
bool keeps(const FeeTransaction& t, const QString& search, const QString& status);
QList<FeeTransaction> filtered(const QList<FeeTransaction>& rows, const QString& search,
                               const QString& status);

// The sum of the successful transactions' amounts.
double revenue(const QList<FeeTransaction>& rows);
QString revenueText(const QList<FeeTransaction>& rows); // "₦1,234,567"
QString paymentsText(qsizetype count);                  // "12 Payments"
QString schedulesText(qsizetype count);                 // "8 Section Schedules"
// The first letter upper-cased: "successful" -> "Successful".
QString capitalised(const QString& word);
// "{a} • {b}".
QString pair(const QString& a, const QString& b);

// The receipt built from a row; `profile` is the signed-in staff record, whose `school` object (when it is
// one) names the school.
ReceiptView receiptFromRow(const FeeTransaction& row, const QJsonObject& profile);
// The row's receipt completed from the receipt answer's payload (`transaction` and `school`); a payload
// without `transaction` leaves it as it was.
ReceiptView completeReceipt(const ReceiptView& row, const QJsonValue& payload);
// The label and value lines, each only when its value is present, in receipt order.
QList<ReceiptLine> receiptLines(const ReceiptView& receipt);
// The present address, phone number and e-mail joined by " · ".
QString contactLine(const ReceiptSchool& school);
QString schoolNameText(const ReceiptSchool& school); // upper-cased, "SCHOOL" when missing
// `date` as a local date and time, e.g. "8 Sep 2025, 10:15"; the text itself when it is no timestamp.
QString receiptDate(const QString& date);
QString statusLine(const QString& status); // "STATUS: SUCCESSFUL"
QString footLine();
QString savedCopyNote();

} // namespace fees

} // namespace zentrova
