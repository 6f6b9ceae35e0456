// Class arms and their form masters.
#include "academic_lookups.h"
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace zentrova::service {

namespace {

// A missing key, a null and a non-string value all read as an empty string. The comparisons below
// rely on this, for instance when an arm has no subclass.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Defines when two arms are the same: equal section id, and equal code and subclass in any letter
// case. "JSS1" with "A" matches "jss1" with "a". A missing subclass equals an empty one, so a
// section can't gain a second undivided arm of the same code through the checks that use this.
bool sameArm(const QJsonObject& classDoc, const QString& sectionId, const QString& code,
             const QString& subclass) {
    return str(classDoc, "sectionId") == sectionId &&
           str(classDoc, "code").compare(code, Qt::CaseInsensitive) == 0 &&
           str(classDoc, "subclass").compare(subclass, Qt::CaseInsensitive) == 0;
}

// Resolves the arm's form master through the embeds' map from class id to staff id. Without an
// entry or a staff record, classRecord gets an empty name.
QJsonObject present(const QJsonObject& classDoc, Embeds& embeds) {
    const QString teacherId = embeds.formMasters().value(str(classDoc, "_id"));
    const QJsonObject* teacher = embeds.record(collections::Staff, teacherId);
    return classRecord(classDoc, embeds, teacher ? staffName(*teacher) : QString());
}

// Arms of one class level are answered together: a list of groups, each with its `classes`.
Reply listClasses(Call& call) {
    // One Embeds object serves the whole list, as present needs it for each arm.
    Embeds embeds(call);
    QList<QJsonObject> arms;
    for (const QJsonObject& classDoc : call.all(collections::Classes))
        arms.append(present(classDoc, embeds));
    // Paging counts arms, not groups, and happens before the grouping. With two arms to a page, a
    // level with adjacent arms A, B and C shows A and B on one page and C under a group of the
    // same code on the next.
    const ListPage page = pageOf(arms, call.paging());
    // QHash keeps no useful order, so the codes are also listed in the order they first appear on
    // the page.
    QList<QString> order;
    QHash<QString, QJsonObject> groups;
    for (const QJsonValue& value : page.items) {
        const QJsonObject arm = value.toObject();
        const QString code = str(arm, "code");
        if (!groups.contains(code)) {
            order.append(code);
            // The group's _id is the class code itself, not the id of a stored document, and its
            // section is taken from the first arm met with that code.
            groups.insert(code, QJsonObject{{QStringLiteral("_id"), code},
                                            {QStringLiteral("code"), code},
                                            {QStringLiteral("section"), arm.value(QLatin1String("section"))},
                                            {QStringLiteral("classes"), QJsonArray()}});
        }
        // The group is held by reference but value() returns a copy of the array, so the
        // lengthened array has to be inserted back or the arm would be lost.
        QJsonObject& group = groups[code];
        QJsonArray classes = group.value(QLatin1String("classes")).toArray();
        classes.append(arm);
        group.insert(QStringLiteral("classes"), classes);
    }
    QJsonArray data;
    for (const QString& code : order)
        data.append(groups.value(code));
    return Reply::ok(data).with(QStringLiteral("pagination"), page.pagination);
}

Reply createClass(Call& call) {
    const QJsonObject& body = call.body();
    // sectionId wins when it has text; an empty or missing one falls back to section.
    const QString sectionRef = !text(body, QStringLiteral("sectionId")).isEmpty()
                                   ? text(body, QStringLiteral("sectionId"))
                                   : text(body, QStringLiteral("section"));
    const std::optional<QJsonObject> section = findSection(call, sectionRef);
    // An empty reference and an unknown one are both refused with 400, with messages that tell
    // them apart.
    if (!section)
        return Reply::refuse(400, sectionRef.isEmpty() ? QStringLiteral("sectionId is required.")
                                                       : QStringLiteral("The section was not found."));
    const QString code = text(body, QStringLiteral("code"));
    if (code.isEmpty())
        return Reply::refuse(400, QStringLiteral("The class code is required."));
    const QString subclass = text(body, QStringLiteral("subclass"));
    // The duplicate check covers arms of any status, so an inactive arm still blocks a new one
    // with the same section, code and subclass.
    for (const QJsonObject& other : call.all(collections::Classes)) {
        if (sameArm(other, str(*section, "_id"), code, subclass))
            return Reply::refuse(409, QStringLiteral("The class arm %1 already exists in this section.")
                                          .arg(joinNames({code, subclass})));
    }
    // The code is stored in the letter case it was sent in; case is ignored only when arms are
    // compared.
    QJsonObject fields{{QStringLiteral("code"), code},
                       {QStringLiteral("sectionId"), str(*section, "_id")},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("createdById"), call.staffId()}};
    // An undivided arm gets no subclass key at all, which str reads as empty.
    if (!subclass.isEmpty())
        fields.insert(QStringLiteral("subclass"), subclass);
    Embeds embeds(call);
    return Reply::created(present(call.insert(collections::Classes, fields), embeds),
                          QStringLiteral("Class arm created successfully."));
}

// Makes many arms in one call. Each entry is checked against the stored arms and those made
// earlier in the same call; duplicates are counted and passed over, where createClass would answer
// 409.
Reply createClasses(Call& call) {
    const QJsonValue list = call.body().value(QLatin1String("classes"));
    if (!list.isArray() || list.toArray().isEmpty())
        return Reply::refuse(400, QStringLiteral("classes must be a non-empty list."));
    // The arms are loaded once and the list is then kept up to date in memory, which spares a new
    // read for each entry.
    QList<QJsonObject> existing = call.all(collections::Classes);
    QJsonArray created;
    int skipped = 0;
    const QJsonArray entries = list.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An entry that is not an object becomes an empty object and is refused below for lacking
        // a code.
        const QJsonObject entry = entries.at(i).toObject();
        const std::optional<QJsonObject> section = findSection(call, text(entry, QStringLiteral("section")));
        const QString code = text(entry, QStringLiteral("code"));
        // The message counts from one, so a bad first entry, at index 0, is reported as "Entry 1".
        if (!section || code.isEmpty())
            return Reply::refuse(
                400, QStringLiteral("Entry %1 needs an existing section and a class code.").arg(i + 1));
        const QString subclass = text(entry, QStringLiteral("subclass"));
        const QString sectionId = str(*section, "_id");
        // An arm that exists already (or twice in the list) is made once.
        if (std::any_of(existing.begin(), existing.end(), [&](const QJsonObject& other) {
                return sameArm(other, sectionId, code, subclass);
            })) {
            // With no arms stored and the entries A, a and B of one code and section, A and B are
            // made and "a" is skipped: createdCount is 2 and skippedCount 1.
            ++skipped;
            continue;
        }
        QJsonObject fields{{QStringLiteral("code"), code},
                           {QStringLiteral("sectionId"), sectionId},
                           {QStringLiteral("status"), QStringLiteral("active")},
                           {QStringLiteral("createdById"), call.staffId()}};
        if (!subclass.isEmpty())
            fields.insert(QStringLiteral("subclass"), subclass);
        const QJsonObject doc = call.insert(collections::Classes, fields);
        // Without this append, a repeat later in the same list would not be noticed and would be
        // inserted again.
        existing.append(doc);
        created.append(doc);
    }
    // The new documents are turned into their reply form only after the loop, with one Embeds
    // object for all of them.
    Embeds embeds(call);
    QJsonArray shown;
    for (const QJsonValue& doc : created)
        shown.append(present(doc.toObject(), embeds));
    // If each entry was a duplicate, this is still a created reply, with an empty list and a
    // createdCount of 0.
    return Reply::created(shown, QStringLiteral("%1 class arms created.").arg(created.size()))
        .with(QStringLiteral("createdCount"), created.size())
        .with(QStringLiteral("skippedCount"), skipped);
}

// A partial edit: only the keys in the body change. Two sets of values are built side by side:
// fields holds what will be written, while sectionId, code and subclass hold what the arm will be
// afterwards, for the duplicate check.
Reply updateClass(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Classes, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Class arm not found."));
    const QJsonObject& body = call.body();
    QJsonObject fields;
    QString sectionId = str(*existing, "sectionId");
    if (body.contains(QLatin1String("section")) || body.contains(QLatin1String("sectionId"))) {
        // Here the mere presence of sectionId decides, unlike in createClass. A body with an empty
        // sectionId and a filled section looks up the empty one.
        const QString ref = body.contains(QLatin1String("sectionId"))
                                ? text(body, QStringLiteral("sectionId"))
                                : text(body, QStringLiteral("section"));
        const std::optional<QJsonObject> section = findSection(call, ref);
        if (!section)
            return Reply::refuse(400, QStringLiteral("The section was not found."));
        sectionId = str(*section, "_id");
        fields.insert(QStringLiteral("sectionId"), sectionId);
    }
    QString code = str(*existing, "code");
    if (body.contains(QLatin1String("code"))) {
        code = text(body, QStringLiteral("code"));
        // The code may be left out of an edit, but it can't be blanked.
        if (code.isEmpty())
            return Reply::refuse(400, QStringLiteral("The class code is required."));
        fields.insert(QStringLiteral("code"), code);
    }
    QString subclass = str(*existing, "subclass");
    if (body.contains(QLatin1String("subclass"))) {
        subclass = text(body, QStringLiteral("subclass"));
        // An emptied subclass is written as null, because leaving the key out of fields would mean
        // no change. str reads the null as empty, so sameArm still treats the arm as undivided.
        fields.insert(QStringLiteral("subclass"),
                      subclass.isEmpty() ? QJsonValue(QJsonValue::Null) : subclass);
    }
    if (body.contains(QLatin1String("status"))) {
        // The status is lowercased before the check, so "Active" is accepted and stored as
        // "active".
        const QString status = text(body, QStringLiteral("status")).toLower();
        if (status != QLatin1String("active") && status != QLatin1String("inactive"))
            return Reply::refuse(400, QStringLiteral("status must be active or inactive."));
        fields.insert(QStringLiteral("status"), status);
    }
    // The arm is compared as it will be after the edit, and its own id is left out so that it
    // can't clash with itself. Sending only subclass "B" for JSS1 A looks for another JSS1 B in
    // the same section.
    for (const QJsonObject& other : call.all(collections::Classes)) {
        if (str(other, "_id") != id && sameArm(other, sectionId, code, subclass))
            return Reply::refuse(409, QStringLiteral("The class arm %1 already exists in this section.")
                                          .arg(joinNames({code, subclass})));
    }
    Embeds embeds(call);
    return Reply::ok(present(*call.update(collections::Classes, id, fields), embeds),
                     QStringLiteral("Class arm updated successfully."));
}

// An arm goes with its form masters, subject assignments and timetables, but not while students are in
// it or results were filed under it.
Reply deleteClass(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    if (!call.find(collections::Classes, id))
        return Reply::refuse(404, QStringLiteral("Class arm not found."));
    // Both refusals come before the first removal, so an arm that must stay keeps its form
    // masters, subjects and timetables too.
    for (const QJsonObject& student : call.all(collections::Students)) {
        if (str(student, "classId") == id)
            return Reply::refuse(
                409, QStringLiteral("This class arm still has students. Move them to another arm first."));
    }
    // Results block the deletion even after the students have moved on, since they still refer to
    // this arm by its id.
    for (const QJsonObject& result : call.all(collections::Results)) {
        if (str(result, "classId") == id)
            return Reply::refuse(409, QStringLiteral("Results were filed under this class arm; it is kept."));
    }
    // The dependent entries are found by their classId and removed before the arm itself. A new
    // collection that refers to arms through classId has to be added here, or its entries would
    // outlive the arm.
    for (const QString* collection :
         {&collections::FormMasters, &collections::SubjectClasses, &collections::Timetables}) {
        for (const QJsonObject& entry : call.all(*collection)) {
            if (str(entry, "classId") == id)
                call.remove(*collection, str(entry, "_id"));
        }
    }
    call.remove(collections::Classes, id);
    return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                     QStringLiteral("Class arm deleted successfully."));
}

// Replaces the stored ids of an assignment with embedded records for display. It serves both the
// history list and the reply to a new assignment, so the two have the same shape.
QJsonObject historyEntry(const QJsonObject& entry, Embeds& embeds) {
    return QJsonObject{
        {QStringLiteral("_id"), str(entry, "_id")},
        {QStringLiteral("class"), embeds.classArm(str(entry, "classId"))},
        {QStringLiteral("teacher"), embeds.person(str(entry, "teacherId"))},
        {QStringLiteral("session"), embeds.session(str(entry, "sessionId"))},
        {QStringLiteral("term"), embeds.term(str(entry, "termId"))},
        {QStringLiteral("isCurrent"), entry.value(QLatin1String("isCurrent")).toBool()},
        {QStringLiteral("createdAt"), entry.value(QLatin1String("createdAt"))},
    };
}

// Every assignment in the order made; `class` narrows it to one arm.
Reply formMasterHistory(Call& call) {
    // Without the query value, classId is empty and the filter below lets each entry through.
    const QString classId = call.query(QStringLiteral("class"));
    Embeds embeds(call);
    QList<QJsonObject> entries;
    for (const QJsonObject& entry : call.all(collections::FormMasters)) {
        if (classId.isEmpty() || str(entry, "classId") == classId)
            entries.append(historyEntry(entry, embeds));
    }
    return listReply(entries, call);
}

// A new current form master for the arm; the arm's earlier entries stay in the history, no longer current.
Reply assignFormMaster(Call& call) {
    const QJsonObject& body = call.body();
    // One row for each required reference: the body key, the collection it must exist in and the
    // word used in the refusal.
    struct Ref {
        const char* key;
        const QString* collection;
        const char* noun;
    };
    // The order of the rows decides which problem is reported first: with both classId and termId
    // missing, the reply names classId.
    const Ref refs[] = {{"classId", &collections::Classes, "class arm"},
                        {"teacherId", &collections::Staff, "teacher"},
                        {"termId", &collections::Terms, "term"},
                        {"sessionId", &collections::Sessions, "session"}};
    QJsonObject fields;
    QHash<QString, QJsonObject> found;
    // After this loop fields holds the four ids ready to store, and found holds the documents
    // behind them for the checks that follow.
    for (const Ref& ref : refs) {
        const QString id = text(body, QLatin1String(ref.key));
        if (id.isEmpty())
            return Reply::refuse(400, QStringLiteral("%1 is required.").arg(QLatin1String(ref.key)));
        const std::optional<QJsonObject> doc = call.find(*ref.collection, id);
        if (!doc)
            return Reply::refuse(400, QStringLiteral("The %1 was not found.").arg(QLatin1String(ref.noun)));
        found.insert(QLatin1String(ref.key), *doc);
        fields.insert(QLatin1String(ref.key), id);
    }
    if (str(found.value(QStringLiteral("teacherId")), "status") == QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("This staff member's account is deactivated."));
    // Each id may exist and the pair still be wrong: a term of one session sent with the id of
    // another is refused here.
    if (str(found.value(QStringLiteral("termId")), "sessionId") != text(body, QStringLiteral("sessionId")))
        return Reply::refuse(400, QStringLiteral("The term does not belong to the chosen session."));
    const QString classId = fields.value(QLatin1String("classId")).toString();
    // The arm's current entries are switched off before the new one goes in, so that the new one
    // is the arm's only current entry. This is the first write, so it has to stay below all the
    // refusals.
    for (const QJsonObject& entry : call.all(collections::FormMasters)) {
        if (str(entry, "classId") == classId && entry.value(QLatin1String("isCurrent")).toBool())
            call.update(collections::FormMasters, str(entry, "_id"), {{QStringLiteral("isCurrent"), false}});
    }
    // The current flag and the creator are set here, not taken from the body.
    fields.insert(QStringLiteral("isCurrent"), true);
    fields.insert(QStringLiteral("createdById"), call.staffId());
    const QJsonObject doc = call.insert(collections::FormMasters, fields);
    Embeds embeds(call);
    return Reply::created(historyEntry(doc, embeds), QStringLiteral("Form master assigned successfully."));
}

} // namespace

void registerClassRoutes(Server& server) {
    const QString refusal =
        QStringLiteral("You do not have permission to manage class arms and form masters.");
    server.get(QStringLiteral("/class"), listClasses);
    server.post(QStringLiteral("/class"), roles::only(roles::administration(), refusal, createClass));
    server.post(QStringLiteral("/class/bulk"), roles::only(roles::administration(), refusal, createClasses));
    server.put(QStringLiteral("/class/:id"), roles::only(roles::administration(), refusal, updateClass));
    server.del(QStringLiteral("/class/:id"), roles::only(roles::administration(), refusal, deleteClass));
    server.get(QStringLiteral("/teacherClass/history"), formMasterHistory);
    server.post(QStringLiteral("/teacherClass/assign"),
                roles::only(roles::administration(), refusal, assignFormMaster));
}

} // namespace zentrova::service
