#pragma once

#include "db.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace zentrova::service {

class Accounts;

// What the demo seed has made so far, for the parts that build on it. Random choices come from a fixed
// seed, so every run makes the same school (ids aside).
struct DemoSchool {
    DemoSchool(Db& database, const QString& schoolId)
        : db(database)
        , school(schoolId) {}

    Db& db;
    QString school;
    std::mt19937 rng{20250908};

    QString director, principal, adminOfficer, financeOfficer, demoTeacher, librarian;
    QString session; // 2025/2026, the active one
    QStringList terms, sections, teachers;
    QList<QJsonObject> classes, students;
    QHash<QString, QStringList> assigned; // class id -> codes of the subjects taught there
    QHash<QString, QString> subjectNames; // subject code -> name

    QJsonObject add(const QString& collection, const QJsonObject& doc) {
        return db.insert(collection, school, doc);
    }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    template <typename T> const T& pick(const QList<T>& list) {
        return list.at(uniform(0, int(list.size()) - 1));
    }
};

// Leadership and board members and teachers holding delegated officer roles.
void seedDemoStaff(DemoSchool& demo, Accounts& accounts);

// Weekly timetables of a few arms for the first term.
void seedDemoTimetables(DemoSchool& demo);

// Exam windows, first-term results, fees and payments, expenses, inventory, calendar.
void seedDemoRecords(DemoSchool& demo);
// Notices of every audience, one with an attachment.
void seedDemoNotifications(DemoSchool& demo);
// Tickets on both channels with their threads.
void seedDemoComplaints(DemoSchool& demo);
// Saved scores of a few arms' score sheets for the first term.
void seedDemoScoreSheets(DemoSchool& demo);

// Registers of the last three school weeks for a few arms, the demo teacher's among them.
void seedDemoAttendance(DemoSchool& demo);
// Expenses of the later terms in every state.
void seedDemoExpenses(DemoSchool& demo);
// Admission cycles of each status with their applicants.
void seedDemoAdmissions(DemoSchool& demo);

// Pending online payments to verify and the scripted outcome of every Paystack reference.
void seedDemoFees(DemoSchool& demo);

// Campuses (more than a page of them), events in the weeks ahead, and an audit trail of the last fortnight.
void seedDemoBranches(DemoSchool& demo);
void seedDemoCalendar(DemoSchool& demo);
void seedDemoActivities(DemoSchool& demo);

} // namespace zentrova::service
