#pragma once

#include <QString>

namespace zentrova::service {

class Accounts;
class Db;

// Fills the school with the demonstration data: two sessions, three terms, four sections, twenty class
// arms, about three hundred students, subjects and their teachers, staff of every kind of role, and a
// little of fees, payments, expenses, inventory, calendar, notices, complaints and results. The data is
// the same on every run (a fixed random seed); ids differ. Does nothing when the school was seeded before.
void seedDemo(Db& db, Accounts& accounts, const QString& schoolId, const QString& demoPassword);

} // namespace zentrova::service
