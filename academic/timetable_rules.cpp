#include "academic/timetable_rules.h"

#include "core/api_client.h"
#include "core/formatting.h"
#include "core/json_util.h"
#include "core/records/fields.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/timetable.h"

#include <QJsonArray>

#include <algorithm>

namespace zentrova::timetable {

namespace {

using records::textOf;

// Compares titles, because the current period is known by its text while the choice needs a record
// id. With sessions A and B and a current "B" the result is B's id; with a current "C", or none,
// it is A's.
template <typename Record, typename Title>
QString startingChoice(const QList<Record>& records, Title title, const std::optional<QString>& current) {
    if (records.isEmpty())
        return {};
    if (current && !current->isEmpty()) {
        for (const Record& r : records) {
            if (title(r) == *current)
                return r.id;
        }
    }
    return records.first().id;
}

QCoro::Task<kit::Fetched<QList<TimeSlot>>> fetchSlots(ApiClient* api, ApiRequest request) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    // Found offline by path alone it is another arm's timetable: as if there had been no answer.
    if (response.data.toObject().value(QLatin1String("_offlineApproximate")).toBool())
        throw ApiError(QString::fromLatin1("Network Error"), QString::fromLatin1("ERR_NETWORK"));
    co_return kit::Fetched<QList<TimeSlot>>{slotsOf(response.data), lists::originOf(response)};
}

// An incomplete choice has no timetable; asking for it still supersedes a load on its way.
QCoro::Task<kit::Fetched<QList<TimeSlot>>> noSlots() {
    co_return kit::Fetched<QList<TimeSlot>>{};
}

QCoro::Task<kit::Fetched<QList<SubjectRecord>>> fetchSubjects(ApiClient* api, ApiRequest request) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<SubjectRecord>>{records::subjectsFrom(json::unwrap(response.data).toArray()),
                                                 lists::originOf(response)};
}

} // namespace

// These names are also the keys that daySlots matches exactly against a slot's day. A slot with
// any other spelling stays in the list and is saved, but falls under no weekday column.
const QStringList& days() {
    static const QStringList list{QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                                  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                  QStringLiteral("Friday")};
    return list;
}

bool Choice::complete() const {
    return !session.isEmpty() && !term.isEmpty() && !section.isEmpty() && !classArm.isEmpty();
}

QString startingSession(const QList<SessionRecord>& sessions, const std::optional<QString>& currentSession) {
    return startingChoice(
        sessions, [](const SessionRecord& r) { return r.session; }, currentSession);
}

QString startingTerm(const QList<TermRecord>& terms, const std::optional<QString>& currentTerm) {
    // The current term is held as its label; a term record names it by its value (1st).
    const std::optional<QString> label = currentTerm && !currentTerm->isEmpty()
                                             ? std::optional<QString>(termLabel(*currentTerm))
                                             : std::nullopt;
    // Both sides have been through termLabel, so the comparison is between two labels and not a
    // label and a raw value.
    return startingChoice(
        terms, [](const TermRecord& r) { return termLabel(r.term); }, label);
}

QList<ClassArm> offeredArms(const QList<ClassArm>& classes, const QString& sectionId) {
    if (sectionId.isEmpty())
        return classes;
    QList<ClassArm> out;
    for (const ClassArm& arm : classes) {
        // The section must be embedded as an object. An arm that holds it in any other form is
        // left out once a section is chosen.
        if (arm.section.isObject() && textOf(arm.section.toObject(), "_id") == sectionId)
            out.append(arm);
    }
    return out;
}

// With nothing offered, the current choice comes back unchanged; otherwise the result is the id of
// an arm in the list.
QString armChoice(const QList<ClassArm>& offered, const QString& current) {
    if (offered.isEmpty())
        return current;
    for (const ClassArm& arm : offered) {
        if (!current.isEmpty() && arm.id == current)
            return current;
    }
    return offered.first().id;
}

QString armLabel(const ClassArm& arm) {
    return arm.subclass.isEmpty() ? arm.code : arm.code + u' ' + arm.subclass;
}

ApiRequest sectionSubjectsRequest(const QString& sectionId) {
    return requests::sectionSubjects(sectionId);
}

ApiRequest timetableRequest(const Choice& choice) {
    return requests::timetable(choice.session, choice.term, choice.classArm, choice.section);
}

// The values are positional and must follow the field order of TimeSlot. The subject is kept as
// raw JSON, so saving sends back all of its fields and not just the name shown.
TimeSlot slotFromJson(const QJsonObject& slot) {
    return {textOf(slot, "_id"), textOf(slot, "dayOfWeek"), textOf(slot, "startTime"),
            textOf(slot, "endTime"), slot.value(QLatin1String("subject"))};
}

namespace {

writes::TimetableSlot sentSlot(const TimeSlot& slot) {
    return {slot.id, slot.day, slot.start, slot.end, slot.subject};
}

} // namespace

QJsonObject slotJson(const TimeSlot& slot) {
    return writes::slotJson(sentSlot(slot));
}

// Reads the first timetable only. A missing or wrongly typed level turns into an empty array or
// object on the way down, so it gives no slots instead of an error.
QList<TimeSlot> slotsOf(const QJsonValue& body) {
    const QJsonArray timetables = json::unwrap(body).toArray();
    if (timetables.isEmpty())
        return {};
    return records::recordsFrom<TimeSlot>(
        timetables.first().toObject().value(QLatin1String("timeSlots")).toArray(), slotFromJson);
}

// Not a coroutine itself: the choice is read into the request before this returns, so the caller
// may change its choices while the load is running.
QCoro::Task<kit::Fetched<QList<TimeSlot>>> timetableOf(ApiClient* api, const Choice& choice) {
    return choice.complete() ? fetchSlots(api, timetableRequest(choice)) : noSlots();
}

QCoro::Task<kit::Fetched<QList<SubjectRecord>>> subjectsOf(ApiClient* api, const QString& sectionId) {
    return fetchSubjects(api, sectionSubjectsRequest(sectionId));
}

// Returns positions in the full list, not copies, so that a row can name the slot it removes.
// Monday slots starting 09:00 at index 0 and 08:00 at index 2 give 2, 0.
QList<int> daySlots(const QList<TimeSlot>& timeSlots, const QString& day) {
    QList<int> out;
    for (int i = 0; i < int(timeSlots.size()); ++i) {
        if (timeSlots[i].day == day)
            out.append(i);
    }
    // HH:MM sorts as text in time order.
    std::stable_sort(out.begin(), out.end(),
                     [&timeSlots](int a, int b) { return timeSlots[a].start < timeSlots[b].start; });
    return out;
}

QString subjectOf(const TimeSlot& slot) {
    return textOf(slot.subject.toObject(), "subjectName");
}

QString slotTimes(const TimeSlot& slot) {
    return QStringLiteral("%1 - %2").arg(slot.start, slot.end);
}

QString periodsText(int count) {
    return QStringLiteral("%1 Periods").arg(count);
}

QString emptyDayText(const QString& day) {
    return QStringLiteral("No periods allocated for %1").arg(day);
}

// The empty id marks the slot as new for slotJson. The subject has just the name, which is the
// field subjectOf reads.
TimeSlot newSlot(const QString& day, const QString& start, const QString& end, const QString& subjectName) {
    return {QString(), day, start, end, QJsonObject{{QStringLiteral("subjectName"), subjectName}}};
}

MutationDescriptor saveWrite(const Choice& choice, const QList<TimeSlot>& timeSlots) {
    writes::Timetable body{choice.session, choice.term, choice.classArm, choice.section, {}};
    for (const TimeSlot& slot : timeSlots)
        body.timeSlots.append(sentSlot(slot));
    return writes::saveTimetable(body);
}

QString screenTitle() {
    return QStringLiteral("Class Timetable & Daily Schedule");
}

QString screenSubtitle() {
    return QStringLiteral("Weekly class routines and period breakdown");
}

QString loadingText() {
    return QStringLiteral("Loading timetable\u2026");
}

QString loadFailedText() {
    return QStringLiteral("Failed to load timetable.");
}

QString saveFailedText() {
    return QStringLiteral("Could not save timetable.");
}

QString saveText(bool saved) {
    return saved ? QStringLiteral("Saved!") : QStringLiteral("Save Timetable");
}

} // namespace zentrova::timetable
