#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace zentrova::service {

class Db;

// Lists longer than a page: for each of "payments", "expenses", "students" and "staff", records shaped like
// the school's first one of the kind (the demo seed's; a teacher for staff) are added until the school
// holds that many, each told apart by its number, with later creation times, so the newest come last as
// the service lists them.
// Returns a refusal text, empty when done.
QString fillRecords(Db& db, const QString& schoolId, const QHash<QString, int>& counts);

// "payments=217,students=1200" as counts; none (and `error` set) when it does not read.
std::optional<QHash<QString, int>> parseFill(const QString& text, QString* error);

} // namespace zentrova::service
