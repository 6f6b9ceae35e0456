#pragma once

#include <QList>
#include <QString>

namespace zentrova::service {

class Accounts;
class Db;

struct DemoAccount {
    QString role;
    QString email;
    QString password; // empty when the user has changed it since
    bool mustChangePassword = false;
};

// On a fresh data file: the school, its settings and its director (who signs in with the demo password).
// Returns the school's id.
QString ensureSchool(Db& db, Accounts& accounts, const QString& demoPassword);

// The sign-in accounts made with the demo password, in the order they were made.
QList<DemoAccount> demoAccounts(Db& db, const QString& demoPassword);

} // namespace zentrova::service
