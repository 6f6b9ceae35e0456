#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova {

struct ComplaintReply {
    QString message;
    QString createdAt;
    QString senderModel;
};

// One ticket of the complaints desk with its thread.
struct Complaint {
    QString id;
    QString subject;
    QString message;
    QString type;   // complainType: school-to-admin or staff-to-school
    QString status; // pending or resolved
    QString senderId;
    QString senderName; // empty when the sender came as an identifier only
    QString senderRole;
    QString createdAt;
    QList<ComplaintReply> replies;

    bool isResolved() const { return status == QLatin1String("resolved"); }
};

namespace complaints {

Complaint complaintFrom(const QJsonObject& o);
// The load's list (`data`, else the payload itself); none otherwise.
QList<Complaint> complaintsFrom(const QJsonValue& body);

QString sender(const Complaint& c);     // the name, else "Staff Member"
QString senderRole(const Complaint& c); // staffType, else "Staff"
QString category(const QString& type);  // "Platform Support" or "Internal School"
QString statusWord(const QString& status);
QString replySender(const ComplaintReply& r); // senderModel, else "Staff"
// Every pending ticket loaded, whatever the search and filter.
int openCount(const QList<Complaint>& list);
bool keeps(const Complaint& c, const QString& search, const QString& status);

// The school's managers (the administration roles, by delegation too) answer every ticket and resolve;
// anyone else answers only the tickets they filed.
bool manages(const std::optional<QJsonObject>& user);
bool mayReply(const std::optional<QJsonObject>& user, const Complaint& c);

} // namespace complaints

} // namespace zentrova
