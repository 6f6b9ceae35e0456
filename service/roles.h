#pragma once

#include "server.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::service::roles {

// Role groups, lower-case as staffType holds them.
const QStringList& leadership();     // director, principal, head-master, head-mistress
const QStringList& administration(); // leadership and admin-officer
const QStringList& finance();        // leadership and finance-officer
const QStringList& students();       // administration and exam-officer: those who write student records

// The caller's staffType, lower-cased; "director" for a universal director.
QString of(const QJsonObject& staff);
bool isDirector(const QJsonObject& staff);
// The caller holds one of `roles` as its staffType or as a delegated permission (a universal director
// holds every role).
bool holds(const QJsonObject& staff, const QStringList& roles);

// A 403 refusal with `message` unless the caller holds one of `roles`.
std::optional<Reply> refuseUnless(const Call& call, const QStringList& roles, const QString& message);

// `handler` behind the rule above, for routes whose whole handler is one role's.
Handler only(QStringList roles, QString message, Handler handler);

// Rank of a role for password resets among staff: director above the rest of the leadership, the
// leadership above everyone else. A leader resets only a member of a lower rank.
int rank(const QString& role);

} // namespace zentrova::service::roles
