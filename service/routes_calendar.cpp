// The school calendar: a plain collection of dated events.
#include "collection_routes.h"
#include "collections.h"
#include "json_util.h"
#include "routes.h"

#include <QStringList>

namespace zentrova::service {

namespace {

// Returns an empty string to accept the event, or the refusal message. existing is null on a
// create, so the checks then see only the body. The output fields are written after the last
// check, which leaves them untouched on a refusal.
QString checkEvent(const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields, Call&) {
    // An edit may send only what changed; the rest keeps its stored value.
    QJsonObject event = existing ? *existing : QJsonObject();
    // Sent keys win over stored ones, and the checks below run on the merged event. An edit that
    // sends only endDate is thus still compared with the stored startDate.
    for (auto it = body.begin(); it != body.end(); ++it)
        event.insert(it.key(), it.value());

    const QString title = text(event, QStringLiteral("title"));
    if (title.isEmpty())
        return QStringLiteral("title is required.");
    if (title.size() > 120)
        return QStringLiteral("title must be at most 120 characters.");
    const QString description = text(event, QStringLiteral("description"));
    if (description.size() > 500)
        return QStringLiteral("description must be at most 500 characters.");
    static const QStringList categories{QStringLiteral("holiday"), QStringLiteral("exam"),
                                        QStringLiteral("meeting"), QStringLiteral("event"),
                                        QStringLiteral("other")};
    QString category = text(event, QStringLiteral("category"));
    // The default is filled in before the list check, so an omitted category is stored as "event"
    // and not refused.
    if (category.isEmpty())
        category = QStringLiteral("event");
    if (!categories.contains(category))
        return QStringLiteral("category must be one of %1.").arg(categories.join(QStringLiteral(", ")));
    const QString start = text(event, QStringLiteral("startDate"));
    if (!isDate(start))
        return QStringLiteral("startDate must be a date (YYYY-MM-DD).");
    const QString end = text(event, QStringLiteral("endDate"));
    if (!end.isEmpty() && !isDate(end))
        return QStringLiteral("endDate must be a date (YYYY-MM-DD) or empty.");
    // Plain string order equals date order for YYYY-MM-DD: "2024-09-30" sorts before "2024-10-01".
    // An end equal to the start is allowed, for an event of one day.
    if (!end.isEmpty() && end < start)
        return QStringLiteral("endDate must not be before startDate.");

    // Only these five keys are handed on; other keys in the body are ignored here.
    fields->insert(QStringLiteral("title"), title);
    fields->insert(QStringLiteral("description"), description);
    fields->insert(QStringLiteral("category"), category);
    fields->insert(QStringLiteral("startDate"), start);
    // An event without an end stores null, so an edit that sends endDate as "" clears the earlier
    // date.
    fields->insert(QStringLiteral("endDate"), end.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(end));
    return {};
}

} // namespace

// The shared collection code is given checkEvent as its validator; the empty listMember and
// present leave those two options unset.
void registerCalendarRoutes(Server& server) {
    registerCollection(server, CollectionFamily{
                                   .path = QStringLiteral("/calendar"),
                                   .collection = collections::Calendar,
                                   .noun = QStringLiteral("Calendar event"),
                                   .listMember = {},
                                   .validate = checkEvent,
                                   .present = {},
                               });
}

} // namespace zentrova::service
