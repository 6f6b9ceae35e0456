/*
 * Looks up sections and subjects by walking through the collection, with an empty result for an
 * empty or unknown name.
 */
#include "academic_lookups.h"

#include "collections.h"
#include "server.h"

namespace zentrova::service {

namespace {

// A missing or non-string value reads as empty, which is how a subject without sectionId counts as
// general below.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

} // namespace

std::optional<QJsonObject> findSection(const Call& call, const QString& idOrName) {
    if (idOrName.isEmpty())
        return std::nullopt;
    for (const QJsonObject& section : call.all(collections::Sections)) {
        if (str(section, "_id") == idOrName ||
            str(section, "name").compare(idOrName, Qt::CaseInsensitive) == 0)
            return section;
    }
    return std::nullopt;
}

std::optional<QJsonObject> subjectForSection(const Call& call, const QString& name,
                                             const QString& sectionId) {
    if (name.isEmpty())
        return std::nullopt;
    std::optional<QJsonObject> general;
    for (const QJsonObject& subject : call.all(collections::Subjects)) {
        if (str(subject, "subjectName").compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString own = str(subject, "sectionId");
        if (!sectionId.isEmpty() && own == sectionId)
            return subject;
        // A general subject is only remembered, as the section's own may come later in the
        // collection and goes first.
        if (own.isEmpty() && !general)
            general = subject;
    }
    return general;
}

} // namespace zentrova::service
