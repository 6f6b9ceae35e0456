/*
 * Picks the session and term to treat as current by trying a series of rules on the stored records
 * and stopping at the first that applies. The helpers scan a list for an active status or an id
 * and give nothing when no record fits, so either half of the result can be empty.
 */
#include "school_period.h"

#include "collections.h"
#include "server.h"

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

std::optional<QJsonObject> firstActive(const QList<QJsonObject>& records) {
    for (const QJsonObject& record : records) {
        if (str(record, "status") == QLatin1String("active"))
            return record;
    }
    return std::nullopt;
}

std::optional<QJsonObject> withId(const QList<QJsonObject>& records, const QString& id) {
    for (const QJsonObject& record : records) {
        if (str(record, "_id") == id)
            return record;
    }
    return std::nullopt;
}

} // namespace

SchoolPeriod currentPeriod(const Call& call) {
    const QList<QJsonObject> sessions = call.all(collections::Sessions);
    const QList<QJsonObject> terms = call.all(collections::Terms);
    SchoolPeriod period;
    // An active term decides the session too, even if a different session is marked active.
    if (const std::optional<QJsonObject> term = firstActive(terms)) {
        period.term = term;
        period.session = withId(sessions, str(*term, "sessionId"));
        return period;
    }
    if (const std::optional<QJsonObject> session = firstActive(sessions)) {
        period.session = session;
        return period;
    }
    if (!terms.isEmpty()) {
        period.term = terms.constLast();
        period.session = withId(sessions, str(*period.term, "sessionId"));
    }
    // Covers a school with no terms, and a last term whose session is not found.
    if (!period.session && !sessions.isEmpty())
        period.session = sessions.constLast();
    return period;
}

} // namespace zentrova::service
