#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// One spending request as the expenses list shows it.
struct Expense {
    QString id;
    QString reason;
    double amount = 0; // 0 when the service sent no number
    QString sectionId;
    QString sectionName;
    QString termId;
    QString term; // as sent ("1st")
    QString sessionId;
    QString session;
    QString status; // "pending", "approved", "rejected" or whatever the service sent
    QString createdAt;
    QString note;
    QString createdById; // the requester's staff id, empty when unknown
    QString createdBy;   // staff displays, "—" for none
    QString approvedBy;
    QString rejectedBy;

    bool isPending() const { return status == QLatin1String("pending"); }
    // Only a pending expense is changed: once approved or rejected the record is what was decided.
    bool isEditable() const { return isPending(); }
    // A pending expense is decided by someone other than its requester.
    bool mayBeDecidedBy(const QString& staffId) const {
        return isPending() && (createdById.isEmpty() || createdById != staffId);
    }
};

namespace expenses {

Expense expenseFromJson(const QJsonObject& record);

QList<Expense> expensesFrom(const QJsonArray& list);

// First name and surname joined by a blank, "—" when there is neither.
QString staffName(const QJsonValue& staff);

} // namespace expenses

} // namespace zentrova
