#pragma once

#include <QList>
#include <QString>

namespace zentrova::banks {

// A settlement bank and its three-digit bank code, which travels with the account so that a settlement
// reaches the bank the account is at.
struct Bank {
    QString name;
    QString code;
};

// The banks a school can settle to, by name.
const QList<Bank>& all();
// The bank of this name (letter case ignored); null when it is not one of them.
const Bank* byName(const QString& name);
// The bank the form starts with.
const Bank& defaultBank();

} // namespace zentrova::banks
