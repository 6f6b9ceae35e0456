#include "finance/fees_records.h"

#include "core/formatting.h"
#include "core/records/fields.h"

#include <QDateTime>
#include <QStringList>

namespace zentrova::fees {

namespace {

using records::textOf;

// Falls back only on a truly empty value; unlike present(), it lets a text of blanks stand.
QString orElse(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

bool present(const QString& value) {
    return !value.trimmed().isEmpty();
}

bool isDash(const QString& value) {
    return value == QString::fromUtf8(kDash);
}

// The logo's key is a parameter because the staff profile calls it "schoolLogo" and the receipt
// answer "logo". The values are matched by position, so their order must follow the fields of
// ReceiptSchool.
ReceiptSchool schoolFrom(const QJsonObject& s, const char* logoKey) {
    return {textOf(s, "schoolName"),  textOf(s, "motto"), textOf(s, "address"),
            textOf(s, "phoneNumber"), textOf(s, "email"), textOf(s, logoKey)};
}

} // namespace

bool keeps(const FeeTransaction& t, const QString& search, const QString& status) {
    const QString needle = search.trimmed();
    const bool anyStatus = status.isEmpty() || status == QLatin1String(kAllStatuses);
    if (!anyStatus && t.status.compare(status, Qt::CaseInsensitive) != 0)
        return false;
    return needle.isEmpty() || t.studentName.contains(needle, Qt::CaseInsensitive) ||
           t.reference.contains(needle, Qt::CaseInsensitive);
}

QList<FeeTransaction> filtered(const QList<FeeTransaction>& rows, const QString& search,
                               const QString& status) {
    QList<FeeTransaction> out;
    for (const FeeTransaction& t : rows) {
        if (keeps(t, search, status))
            out.append(t);
    }
    return out;
}

// Pending and cancelled payments add nothing: 5000 successful and 3000 pending make 5000.
double revenue(const QList<FeeTransaction>& rows) {
    double sum = 0;
    for (const FeeTransaction& t : rows) {
        if (t.isSuccessful())
            sum += t.amount;
    }
    return sum;
}

QString revenueText(const QList<FeeTransaction>& rows) {
    return formatNaira(revenue(rows));
}

QString paymentsText(qsizetype count) {
    return QStringLiteral("%1 Payments").arg(formatCount(count));
}

QString schedulesText(qsizetype count) {
    return QStringLiteral("%1 Section Schedules").arg(formatCount(count));
}

QString capitalised(const QString& word) {
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

QString pair(const QString& a, const QString& b) {
    return a + QStringLiteral(" \u2022 ") + b;
}

// Fee, method, note and recorder are not known from a row; they keep their defaults, and
// receiptLines leaves out their lines until completeReceipt supplies them.
ReceiptView receiptFromRow(const FeeTransaction& row, const QJsonObject& profile) {
    ReceiptView r;
    r.id = row.id;
    r.reference = row.reference;
    r.amount = row.amount;
    r.status = row.status;
    // The full timestamp is preferred so that receiptDate can show the time of the payment.
    r.date = orElse(row.createdAt, row.date);
    r.studentName = row.studentName;
    r.registrationNumber = row.registrationNumber;
    r.classCode = row.classCode;
    r.section = row.section;
    r.term = row.term;
    r.session = row.session;
    const QJsonValue school = profile.value(QLatin1String("school"));
    if (school.isObject()) {
        const ReceiptSchool s = schoolFrom(school.toObject(), "schoolLogo");
        // Four fields are taken from the profile; the motto and the phone number stay empty until
        // the service's receipt brings them.
        r.school.schoolName = s.schoolName;
        r.school.address = s.address;
        r.school.email = s.email;
        r.school.logo = s.logo;
    }
    return r;
}

// Starts from a copy of the row's receipt and replaces only what the answer provides, so a sparse
// answer does not blank out known values. The class code is not read from the answer and stays the
// row's.
ReceiptView completeReceipt(const ReceiptView& row, const QJsonValue& payload) {
    const QJsonObject answer = payload.toObject();
    const QJsonValue transaction = answer.value(QLatin1String("transaction"));
    if (!transaction.isObject())
        return row;
    const QJsonObject t = transaction.toObject();
    ReceiptView r = row;
    r.reference = orElse(textOf(t, "reference"), row.reference);
    // For a number the presence of the key decides, since 0 cannot stand for "missing" here: a 0
    // in the answer does replace the row's amount.
    if (t.contains(QLatin1String("amount")))
        r.amount = moneyValue(t.value(QLatin1String("amount")));
    r.status = orElse(textOf(t, "status"), row.status);
    r.date = orElse(textOf(t, "createdAt"), row.date);
    const QJsonValue student = t.value(QLatin1String("studentId"));
    if (student.isObject()) {
        const QJsonObject s = student.toObject();
        const QString name = studentName(s);
        r.studentName = name == QLatin1String("Student") ? row.studentName : name;
        r.registrationNumber = orElse(textOf(s, "registrationNumber"), row.registrationNumber);
    }
    const QJsonObject schedule = t.value(QLatin1String("schoolFeesId")).toObject();
    // labelOf reports a missing label as a dash, so the dash has to be recognised here, or it
    // would overwrite a good label from the row.
    const auto fromSchedule = [&schedule](const char* member, const char* key, const QString& fallback) {
        const QString label = labelOf(schedule, member, key);
        return isDash(label) ? fallback : label;
    };
    r.section = fromSchedule("section", "name", row.section);
    r.term = termLabel(fromSchedule("term", "term", row.term));
    r.session = fromSchedule("session", "session", row.session);
    // The schedule's fee, apart from the amount of this payment: 20000 paid towards a fee of 50000
    // gives amount 20000 and feeAmount 50000.
    r.feeAmount = moneyValue(schedule.value(QLatin1String("amount")));
    r.method = textOf(t, "method");
    r.source = textOf(t, "source");
    r.tellerReference = textOf(t, "tellerReference");
    r.note = textOf(t, "note");
    const QJsonObject recorder = t.value(QLatin1String("recordedBy")).toObject();
    QStringList recorded;
    for (const char* key : {"firstName", "surname"}) {
        const QString part = textOf(recorder, key).trimmed();
        if (!part.isEmpty())
            recorded << part;
    }
    r.recordedBy = recorded.join(u' ');
    const QJsonValue school = answer.value(QLatin1String("school"));
    // The answer's school replaces the profile's as a whole; fields are not mixed, so one that is
    // empty in the answer ends up empty.
    if (school.isObject())
        r.school = schoolFrom(school.toObject(), "logo");
    return r;
}

QList<ReceiptLine> receiptLines(const ReceiptView& r) {
    QList<ReceiptLine> lines;
    // Drops blank values, which lets the calls below pass an empty text to mean "no line".
    const auto add = [&lines](const char* label, const QString& value, bool fixed = false) {
        if (present(value))
            lines.append({QString::fromLatin1(label), value.trimmed(), fixed});
    };
    add("Receipt no.", r.reference, true);
    add("Date", present(r.date) ? receiptDate(r.date) : QString());
    add("Student", r.studentName);
    add("Reg. number", r.registrationNumber);
    add("Class", r.classCode);
    add("Section", isDash(r.section) ? QString() : r.section);
    // A missing part leaves no separator behind: a session "2024/2025" with a dash for the term
    // gives just "2024/2025".
    QStringList period;
    for (const QString& part : {r.session, r.term}) {
        if (present(part) && !isDash(part))
            period << part;
    }
    add("Session / term", period.join(QStringLiteral(" \u00B7 ")));
    add("Fee for the term", r.feeAmount != 0 ? formatNaira(r.feeAmount) : QString());
    // A stated method wins. Without one, the source "online" gives "Online", and any other source
    // gives no line.
    const QString method = present(r.method)
                               ? r.method
                               : (r.source == QLatin1String("online") ? QStringLiteral("Online") : QString());
    add("Payment method", method);
    add("Teller / bank ref.", r.tellerReference);
    add("Note", r.note);
    add("Recorded by", r.recordedBy);
    return lines;
}

QString contactLine(const ReceiptSchool& school) {
    QStringList parts;
    for (const QString& part : {school.address, school.phoneNumber, school.email}) {
        if (present(part))
            parts << part.trimmed();
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString schoolNameText(const ReceiptSchool& school) {
    return present(school.schoolName) ? school.schoolName.trimmed().toUpper() : QStringLiteral("SCHOOL");
}

// "2025-09-08T09:15:00.000Z" reads "8 Sep 2025, 10:15" on a device one hour ahead of UTC. The form
// with milliseconds is tried first, then the plain ISO one, and a text that neither accepts is
// returned unchanged.
QString receiptDate(const QString& date) {
    QDateTime at = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(date, Qt::ISODate);
    if (!at.isValid())
        return date;
    return at.toLocalTime().toString(QStringLiteral("d MMM yyyy, HH:mm"));
}

QString statusLine(const QString& status) {
    return (QStringLiteral("Status: ") + status).toUpper();
}

QString footLine() {
    return QStringLiteral("Generated by ZenTrova \u00B7 keep this receipt for your records");
}

QString savedCopyNote() {
    return QStringLiteral("Showing the saved copy of this payment. Some details appear only when online.");
}

} // namespace zentrova::fees
