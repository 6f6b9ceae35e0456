#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zentrova::service {

class Call;

// How the academic writes find the records their bodies name.

// A section given by id or by name (any case).
std::optional<QJsonObject> findSection(const Call& call, const QString& idOrName);

// The subject of this name (any case) that a class arm of `sectionId` is taught: the section's own
// subject, else one that belongs to no section.
std::optional<QJsonObject> subjectForSection(const Call& call, const QString& name, const QString& sectionId);

} // namespace zentrova::service
