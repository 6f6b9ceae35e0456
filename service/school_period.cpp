#include "school_period.h"

#include "collections.h"
#include "server.h"

namespace zentrova::service {

namespace {

std::optional<QJsonObject> activeOrLatest(const QList<QJsonObject>& records) {
    for (const QJsonObject& record : records) {
        if (record.value(QLatin1String("status")).toString() == QLatin1String("active"))
            return record;
    }
    if (records.isEmpty())
        return std::nullopt;
    return records.constLast();
}

} // namespace

SchoolPeriod currentPeriod(const Call& call) {
    SchoolPeriod period;
    period.session = activeOrLatest(call.all(collections::Sessions));
    period.term = activeOrLatest(call.all(collections::Terms));
    return period;
}

} // namespace zentrova::service
