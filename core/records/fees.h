#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// A fee schedule as a row shows it: labels ("—" when missing), amounts (0 when missing), dates cut to
// their date part.
struct FeeSchedule {
    QString id;
    QString session;
    QString term;
    QString section;
    double amount = 0;
    double lateFees = 0;
    QString openDate;  // YYYY-MM-DD, empty when missing
    QString closeDate; // YYYY-MM-DD, empty when missing
    QString status;    // "active" or "inactive"

    bool isActive() const { return status == QLatin1String("active"); }
};

// A payment transaction as a row shows it.
struct FeeTransaction {
    QString id; // also the receipt's id
    QString reference;
    QString studentName; // "Student" when the student has no names
    QString classCode;   // empty unless the class came as an object
    QString registrationNumber;
    double amount = 0;
    QString section;
    QString term;
    QString session;
    QString date; // createdAt's date part
    QString status;
    QString createdAt;

    bool isSuccessful() const { return status == QLatin1String("successful"); }
};

namespace fees {

inline constexpr const char* kDash = "\u2014";

// `object.member.key` as text, "—" when missing or empty.
QString labelOf(const QJsonObject& o, const char* member, const char* key);
// The text before "T" (the date part of an ISO timestamp); empty for a missing value.
QString datePart(const QJsonValue& value);

// The present first, middle and last names joined by blanks, else "Student".
QString studentName(const QJsonObject& student);

FeeSchedule scheduleFromJson(const QJsonObject& record);

QList<FeeSchedule> schedulesFrom(const QJsonArray& list);

FeeTransaction transactionFromJson(const QJsonObject& record);

QList<FeeTransaction> transactionsFrom(const QJsonArray& list);

} // namespace fees

} // namespace zentrova
