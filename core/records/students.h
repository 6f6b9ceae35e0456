#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zentrova {

// A student as the directory lists it.
struct StudentRecord {
    QString id;
    QString firstName;
    QString middleName;
    QString lastName;
    QString gender;
    QString registrationNumber;
    QString email;
    QString classId;
    QString classCode;
    QString classSubclass;
    QString sectionName;
    QString status;
    QString guardianName;
    QString guardianPhone;
    QString guardianRelationship;
    // Read once with the record: the directory shows and searches them on every keystroke.
    QString name;      // the full name
    QString searchKey; // the full name in lower case
    QString regKey;    // the registration number in lower case

    bool isActive() const { return status == QLatin1String("active"); }
};

namespace students {

StudentRecord studentFromJson(const QJsonObject& record);

QList<StudentRecord> studentsFrom(const QJsonArray& list);

// First, middle and last names without the empty ones, joined by single spaces.
QString fullName(const StudentRecord& s);

} // namespace students

} // namespace zentrova
