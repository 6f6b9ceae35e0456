#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace zentrova {

// A member of staff as the pickers need them.
struct StaffRecord {
    QString id;
    QString firstName;
    QString surname;
    QString email;
    QString staffType;
};

// A staff member as the directory lists it.
struct StaffMember {
    QString id;
    QString firstName;
    QString surname;
    QString otherName;
    QString staffId;
    QString email;
    QString phoneNumber;
    QString gender;
    QString staffType; // lower case
    QString status;
    QStringList permissions; // delegated officer roles
    QStringList subjects;    // assigned subject names
    QStringList classes;     // assigned class arms, "JSS 1 Gold"
    // Read once with the record: the directory searches them on every keystroke.
    QString name;      // the full name
    QString searchKey; // full name, e-mail, staff ID and subject names in lower case, one per line

    bool isActive() const { return status == QLatin1String("active"); }
    friend bool operator==(const StaffMember&, const StaffMember&) = default;
};

namespace records {

StaffRecord staffFromJson(const QJsonObject& record);

QList<StaffRecord> staffFrom(const QJsonArray& list);

} // namespace records

namespace staff {

StaffMember memberFromJson(const QJsonObject& record);

QList<StaffMember> membersFrom(const QJsonArray& list);

// First, other and surname without the empty ones, joined by single spaces.
QString fullName(const StaffMember& m);

} // namespace staff

} // namespace zentrova
