#pragma once

#include <QString>
#include <QStringList>

namespace zentrova::service {

class Call;
struct Reply;

// Files one entry of the school's audit trail for a write the service has applied: the module named by
// the path, the action, the reply's message as details, the caller and the time. Runs inside the write's
// own transaction, so a replayed Idempotency-Key (which applies nothing) records nothing either.
void recordActivity(const Call& call, const QStringList& pattern, const Reply& reply);

// The audit module of a path below /api/v1 ("/schoolfees/..." is `fees`, "/staff/update-password" is
// `auth`, an unknown family is its first segment with dashes as underscores).
QString activityModule(const QString& path);

} // namespace zentrova::service
