// The weekly timetable of a class arm for a session and term, read and saved whole.
#include "academic_lookups.h"
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "secrets.h"
#include "server.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace zentrova::service {

namespace {

// A missing key or a value that is not a string reads as an empty string, so the comparisons below
// need no separate test for absence.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Serves both the check in readSlot and the wording of its refusal, so the two cannot drift apart.
// The match is exact, letter case included: "monday" is refused.
const QStringList& weekDays() {
    static const QStringList days = {QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                                     QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                     QStringLiteral("Friday")};
    return days;
}

// Both parts need two digits and must fall within a 24-hour day: "08:05" and "23:59" pass, "8:05"
// and "24:00" do not. The pattern is built once, on the first call.
bool isClockTime(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return form.match(value).hasMatch();
}

// The session, term, class arm and section a timetable belongs to, checked against each other.
struct TimetableKey {
    QString sessionId, termId, classId, sectionId;
};

// Reads the four identifiers from `source` (the query or the body). Returns a refusal text, empty when
// they name records that belong together.
QString readKey(const Call& call, const std::function<QString(const QString&)>& source, TimetableKey* key) {
    key->sessionId = source(QStringLiteral("session"));
    key->termId = source(QStringLiteral("term"));
    key->classId = source(QStringLiteral("class"));
    key->sectionId = source(QStringLiteral("section"));
    // Reports the first empty identifier in this order, under the name the client uses: with term
    // and class both missing, the refusal is "term is required." It runs before the lookups so
    // that a blank id is not reported as a record that was not found.
    for (const auto& [value, name] :
         {std::pair{&key->sessionId, "session"}, std::pair{&key->termId, "term"},
          std::pair{&key->classId, "class"}, std::pair{&key->sectionId, "section"}}) {
        if (value->isEmpty())
            return QStringLiteral("%1 is required.").arg(QLatin1String(name));
    }
    if (!call.find(collections::Sessions, key->sessionId))
        return QStringLiteral("The session was not found.");
    const std::optional<QJsonObject> term = call.find(collections::Terms, key->termId);
    if (!term)
        return QStringLiteral("The term was not found.");
    // Both records exist by now, but a term of another session would still file the timetable
    // under a pair that does not match.
    if (str(*term, "sessionId") != key->sessionId)
        return QStringLiteral("The term does not belong to the chosen session.");
    const std::optional<QJsonObject> arm = call.find(collections::Classes, key->classId);
    if (!arm)
        return QStringLiteral("The class arm was not found.");
    const std::optional<QJsonObject> section = findSection(call, key->sectionId);
    if (!section)
        return QStringLiteral("The section was not found.");
    // From here on the key carries the found record's own id instead of the value sent. The
    // comparison with the arm below and the sectionId that saveTimetable stores both depend on
    // this replacement coming first.
    key->sectionId = str(*section, "_id");
    if (str(*arm, "sectionId") != key->sectionId)
        return QStringLiteral("The class arm is not in the chosen section.");
    // Only an empty return means that the key is fully checked. After a refusal it may be partly
    // filled, which is why both handlers return before using it.
    return {};
}

// Goes through the stored timetables and returns the first that matches class arm, session and
// term. The section is not compared, because readKey has already tied it to the arm. saveTimetable
// chooses between update and insert by this result, so widening or narrowing the match changes
// which saves overwrite an earlier timetable.
std::optional<QJsonObject> findTimetable(const Call& call, const TimetableKey& key) {
    for (const QJsonObject& doc : call.all(collections::Timetables)) {
        if (str(doc, "classId") == key.classId && str(doc, "sessionId") == key.sessionId &&
            str(doc, "termId") == key.termId)
            return doc;
    }
    return std::nullopt;
}

// Turns a stored timetable into the reply both handlers send: the ids of session, term, class,
// section and subjects are replaced by what `embeds` gives for them, and the slots keep their
// stored order. createdById is stored but not sent.
QJsonObject present(const QJsonObject& doc, Embeds& embeds) {
    QJsonArray timeSlots;
    for (const QJsonValue& value : doc.value(QLatin1String("timeSlots")).toArray()) {
        const QJsonObject slot = value.toObject();
        QJsonValue subject = embeds.subject(str(slot, "subjectId"));
        if (!subject.isObject()) // the subject was removed since; its name stays
            subject = QJsonObject{{QStringLiteral("subjectName"), slot.value(QLatin1String("subjectName"))}};
        timeSlots.append(QJsonObject{{QStringLiteral("_id"), slot.value(QLatin1String("_id"))},
                                     {QStringLiteral("dayOfWeek"), slot.value(QLatin1String("dayOfWeek"))},
                                     {QStringLiteral("startTime"), slot.value(QLatin1String("startTime"))},
                                     {QStringLiteral("endTime"), slot.value(QLatin1String("endTime"))},
                                     {QStringLiteral("subject"), subject}});
    }
    return QJsonObject{{QStringLiteral("_id"), doc.value(QLatin1String("_id"))},
                       {QStringLiteral("session"), embeds.session(str(doc, "sessionId"))},
                       {QStringLiteral("term"), embeds.term(str(doc, "termId"))},
                       {QStringLiteral("class"), embeds.classArm(str(doc, "classId"))},
                       {QStringLiteral("section"), embeds.section(str(doc, "sectionId"))},
                       {QStringLiteral("timeSlots"), timeSlots},
                       {QStringLiteral("createdAt"), doc.value(QLatin1String("createdAt"))},
                       {QStringLiteral("updatedAt"), doc.value(QLatin1String("updatedAt"))}};
}

// `data` is a list holding the arm's timetable; 404 when it has none for that session and term.
Reply getTimetable(Call& call) {
    TimetableKey key;
    // The identifiers come from the query here and from the body in saveTimetable; passing the
    // reader as a function lets both go through the same checks.
    const QString refusal = readKey(
        call, [&call](const QString& name) { return call.query(name); }, &key);
    if (!refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const std::optional<QJsonObject> doc = findTimetable(call, key);
    if (!doc)
        return Reply::refuse(404, QStringLiteral("No timetable has been saved for this class arm and term."));
    Embeds embeds(call);
    return Reply::ok(QJsonArray{present(*doc, embeds)});
}

// Checks one slot and gives it as stored: the day, the two times as entered (an end before the start
// is kept), the subject's id and name. The subject is named by `_id` or by `subjectName`, looked up
// among the section's subjects.
QString readSlot(const Call& call, const QJsonValue& value, const QString& sectionId, QJsonObject* stored) {
    // The refusals in this function are fragments, since saveTimetable puts the slot's position in
    // front: "Slot 3: is not a time slot." `stored` is written only once every check has passed.
    if (!value.isObject())
        return QStringLiteral("is not a time slot.");
    const QJsonObject slot = value.toObject();
    const QString day = text(slot, QStringLiteral("dayOfWeek"));
    if (!weekDays().contains(day))
        return QStringLiteral("dayOfWeek must be one of %1.").arg(weekDays().join(QStringLiteral(", ")));
    const QString start = text(slot, QStringLiteral("startTime"));
    const QString end = text(slot, QStringLiteral("endTime"));
    if (!isClockTime(start) || !isClockTime(end))
        return QStringLiteral("startTime and endTime must be times written HH:MM.");
    // A missing subject, or one that is not an object, becomes an empty object here. Id and name
    // are then both empty, and the slot ends at the refusal below unless the lookup by name finds
    // a subject.
    const QJsonObject subject = slot.value(QLatin1String("subject")).toObject();
    const QString subjectId = text(subject, QStringLiteral("_id"));
    const QString name = text(subject, QStringLiteral("subjectName"));
    std::optional<QJsonObject> found;
    if (!subjectId.isEmpty())
        found = call.find(collections::Subjects, subjectId);
    // Reached with no id sent, or with an id that matches no record, so a slot whose subject
    // record has gone can still be resolved through its name.
    if (!found)
        found = subjectForSection(call, name, sectionId);
    // The wording depends on the name alone: an unknown id sent without a name also gives "the
    // subject is required."
    if (!found)
        return name.isEmpty() ? QStringLiteral("the subject is required.")
                              : QStringLiteral("the subject %1 is not taught in this section.").arg(name);
    *stored = QJsonObject{{QStringLiteral("_id"), text(slot, QStringLiteral("_id"))},
                          {QStringLiteral("dayOfWeek"), day},
                          {QStringLiteral("startTime"), start},
                          {QStringLiteral("endTime"), end},
                          {QStringLiteral("subjectId"), str(*found, "_id")},
                          {QStringLiteral("subjectName"), str(*found, "subjectName")}};
    return {};
}

// Replaces the arm's timetable for the session and term with the slots sent, in their order. Slots
// keep the ids they came back with; new ones get an id.
Reply saveTimetable(Call& call) {
    const QJsonObject& body = call.body();
    TimetableKey key;
    const QString refusal = readKey(
        call, [&body](const QString& name) { return text(body, name); }, &key);
    if (!refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const QJsonValue list = body.value(QLatin1String("timeSlots"));
    if (!list.isArray())
        return Reply::refuse(400, QStringLiteral("timeSlots must be a list."));
    // Looked up with the checked key, before the slots are read; the result decides between update
    // and insert at the end.
    const std::optional<QJsonObject> existing = findTimetable(call, key);
    QJsonArray timeSlots;
    QSet<QString> ids;
    const QJsonArray sent = list.toArray();
    // One bad slot refuses the whole save, and nothing has been written by then, so the earlier
    // timetable stays as it was. Positions are reported from 1: a fault at index 0 is "Slot 1".
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QJsonObject slot;
        if (const QString problem = readSlot(call, sent.at(i), key.sectionId, &slot); !problem.isEmpty())
            return Reply::refuse(400, QStringLiteral("Slot %1: %2").arg(i + 1).arg(problem));
        QString id = str(slot, "_id");
        // Ids must differ within a timetable. If two slots arrive with the id "a", the first keeps
        // it and the second gets a new one.
        if (id.isEmpty() || ids.contains(id))
            id = newId();
        ids.insert(id);
        slot.insert(QStringLiteral("_id"), id);
        timeSlots.append(slot);
    }
    // These fields are shared by update and insert. The slot list is the complete new one, so a
    // slot the client leaves out is not carried over from the existing timetable.
    const QJsonObject fields{{QStringLiteral("classId"), key.classId},
                             {QStringLiteral("sessionId"), key.sessionId},
                             {QStringLiteral("termId"), key.termId},
                             {QStringLiteral("sectionId"), key.sectionId},
                             {QStringLiteral("timeSlots"), timeSlots}};
    Embeds embeds(call);
    if (existing) {
        return Reply::ok(
            present(*call.update(collections::Timetables, str(*existing, "_id"), fields), embeds),
            QStringLiteral("Timetable saved."));
    }
    // The creator is recorded only on the first save; a later save by someone else does not pass
    // createdById to the update.
    QJsonObject doc = fields;
    doc.insert(QStringLiteral("createdById"), call.staffId());
    return Reply::created(present(call.insert(collections::Timetables, doc), embeds),
                          QStringLiteral("Timetable saved."));
}

} // namespace

void registerTimetableRoutes(Server& server) {
    const QString refusal = QStringLiteral("You do not have permission to manage timetables.");
    server.get(QStringLiteral("/timetable/get"), getTimetable);
    server.post(QStringLiteral("/timetable/manage"),
                roles::only(roles::administration() + QStringList{QStringLiteral("teacher")}, refusal,
                            saveTimetable));
}

} // namespace zentrova::service
