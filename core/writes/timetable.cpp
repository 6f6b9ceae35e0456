#include "core/writes/timetable.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>

namespace zentrova::writes {

QJsonObject slotJson(const TimetableSlot& slot) {
    QJsonObject out{{QStringLiteral("dayOfWeek"), slot.day},
                    {QStringLiteral("startTime"), slot.start},
                    {QStringLiteral("endTime"), slot.end},
                    {QStringLiteral("subject"), slot.subject}};
    if (!slot.id.isEmpty())
        out.insert(QStringLiteral("_id"), slot.id);
    return out;
}

MutationDescriptor saveTimetable(const Timetable& body) {
    QJsonArray list;
    for (const TimetableSlot& slot : body.timeSlots)
        list.append(slotJson(slot));
    MutationDescriptor d =
        describe(Write::SaveTimetable, QJsonObject{{QStringLiteral("session"), body.session},
                                                   {QStringLiteral("term"), body.term},
                                                   {QStringLiteral("class"), body.classArm},
                                                   {QStringLiteral("section"), body.section},
                                                   {QStringLiteral("timeSlots"), list}});
    d.entityId = body.classArm;
    return d;
}

ChangeFilter timetableChanges() {
    return ChangeFilter{{}, {QStringLiteral("/timetable")}};
}

} // namespace zentrova::writes
