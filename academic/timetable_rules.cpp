#include "academic/timetable_rules.h"

#include "core/formatting.h"
#include "core/json_util.h"

#include <QJsonArray>

#include <algorithm>

namespace zentrova::timetable {

namespace {

QString textOf(const QJsonObject& record, const char* field) {
    return record.value(QLatin1String(field)).toString();
}

QString startingChoice(const QList<QJsonObject>& records, const char* field,
                       const std::optional<QString>& title) {
    if (records.isEmpty())
        return {};
    if (title && !title->isEmpty()) {
        for (const QJsonObject& r : records) {
            if (textOf(r, field) == *title)
                return textOf(r, "_id");
        }
    }
    return textOf(records.first(), "_id");
}

} // namespace

const QStringList& days() {
    static const QStringList list{QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                                  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                  QStringLiteral("Friday")};
    return list;
}

bool Choice::complete() const {
    return !session.isEmpty() && !term.isEmpty() && !section.isEmpty() && !classArm.isEmpty();
}

QString startingSession(const QList<QJsonObject>& sessions, const std::optional<QString>& currentSession) {
    return startingChoice(sessions, "session", currentSession);
}

QString startingTerm(const QList<QJsonObject>& terms, const std::optional<QString>& currentTerm) {
    // The current term is held as its label; a term record names it by its value (1st).
    if (currentTerm && !currentTerm->isEmpty()) {
        for (const QJsonObject& t : terms) {
            if (termLabel(textOf(t, "term")) == termLabel(*currentTerm))
                return textOf(t, "_id");
        }
    }
    return startingChoice(terms, "term", std::nullopt);
}

QList<QJsonObject> offeredArms(const QList<QJsonObject>& classes, const QString& sectionId) {
    if (sectionId.isEmpty())
        return classes;
    QList<QJsonObject> out;
    for (const QJsonObject& arm : classes) {
        const QJsonValue section = arm.value(QLatin1String("section"));
        if (section.isObject() && textOf(section.toObject(), "_id") == sectionId)
            out.append(arm);
    }
    return out;
}

QString armChoice(const QList<QJsonObject>& offered, const QString& current) {
    if (offered.isEmpty())
        return current;
    for (const QJsonObject& arm : offered) {
        if (!current.isEmpty() && textOf(arm, "_id") == current)
            return current;
    }
    return textOf(offered.first(), "_id");
}

QString armLabel(const QJsonObject& arm) {
    const QString code = textOf(arm, "code");
    const QString subclass = textOf(arm, "subclass");
    return subclass.isEmpty() ? code : code + u' ' + subclass;
}

ApiRequest sectionSubjectsRequest(const QString& sectionId) {
    return ApiRequest::get(QStringLiteral("/subject"),
                           {{QStringLiteral("section"), sectionId}, {QStringLiteral("limit"), 200}});
}

ApiRequest timetableRequest(const Choice& choice) {
    return ApiRequest::get(QStringLiteral("/timetable/get"), {{QStringLiteral("session"), choice.session},
                                                              {QStringLiteral("term"), choice.term},
                                                              {QStringLiteral("class"), choice.classArm},
                                                              {QStringLiteral("section"), choice.section}});
}

QList<QJsonObject> slotsOf(const QJsonValue& body) {
    const QJsonArray timetables = json::unwrap(body).toArray();
    QList<QJsonObject> out;
    if (timetables.isEmpty())
        return out;
    for (const QJsonValue& v : timetables.first().toObject().value(QLatin1String("timeSlots")).toArray()) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

QList<int> daySlots(const QList<QJsonObject>& timeSlots, const QString& day) {
    QList<int> out;
    for (int i = 0; i < int(timeSlots.size()); ++i) {
        if (textOf(timeSlots[i], "dayOfWeek") == day)
            out.append(i);
    }
    // HH:MM sorts as text in time order.
    std::stable_sort(out.begin(), out.end(), [&timeSlots](int a, int b) {
        return textOf(timeSlots[a], "startTime") < textOf(timeSlots[b], "startTime");
    });
    return out;
}

QString subjectOf(const QJsonObject& slot) {
    return textOf(slot.value(QLatin1String("subject")).toObject(), "subjectName");
}

QString slotTimes(const QJsonObject& slot) {
    return QStringLiteral("%1 - %2").arg(textOf(slot, "startTime"), textOf(slot, "endTime"));
}

QString periodsText(int count) {
    return QStringLiteral("%1 Periods").arg(count);
}

QString emptyDayText(const QString& day) {
    return QStringLiteral("No periods allocated for %1").arg(day);
}

QJsonObject newSlot(const QString& day, const QString& start, const QString& end,
                    const QString& subjectName) {
    return QJsonObject{
        {QStringLiteral("dayOfWeek"), day},
        {QStringLiteral("startTime"), start},
        {QStringLiteral("endTime"), end},
        {QStringLiteral("subject"), QJsonObject{{QStringLiteral("subjectName"), subjectName}}}};
}

QJsonObject writeBody(const Choice& choice, const QList<QJsonObject>& timeSlots) {
    QJsonArray list;
    for (const QJsonObject& slot : timeSlots)
        list.append(slot);
    return QJsonObject{{QStringLiteral("session"), choice.session},
                       {QStringLiteral("term"), choice.term},
                       {QStringLiteral("class"), choice.classArm},
                       {QStringLiteral("section"), choice.section},
                       {QStringLiteral("timeSlots"), list}};
}

MutationDescriptor saveWrite(const Choice& choice, const QList<QJsonObject>& timeSlots) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QStringLiteral("UPDATE");
    d.method = "POST";
    d.path = QStringLiteral("/timetable/manage");
    d.payload = writeBody(choice, timeSlots);
    d.entityId = choice.classArm;
    return d;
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
