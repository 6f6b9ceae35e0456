// Academic sessions, terms and school sections.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QRegularExpression>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

QJsonObject withCreator(QJsonObject doc, Embeds& embeds) {
    // The creator is looked up before the id is removed, as the lookup reads it from this same
    // document.
    doc.insert(QStringLiteral("createdBy"), embeds.person(str(doc, "createdById")));
    doc.remove(QStringLiteral("createdById"));
    return doc;
}

// Shared by the three list paths; member is handed to listReply along with the records and the
// call.
Reply listOf(Call& call, const QString& collection, const QString& member) {
    Embeds embeds(call);
    QList<QJsonObject> records;
    for (const QJsonObject& doc : call.all(collection))
        records.append(withCreator(doc, embeds));
    return listReply(records, call, member);
}

// The status an activation asks for: the query's, else the body's.
QString requestedStatus(const Call& call) {
    // A status in the query wins even when it is empty; the body is read only when the query has
    // no such member.
    const QString status = call.hasQuery(QStringLiteral("status"))
                               ? call.query(QStringLiteral("status"))
                               : text(call.body(), QStringLiteral("status"));
    return status.toLower();
}

bool isActive(const QJsonObject& doc) {
    return str(doc, "status") == QLatin1String("active");
}

void setRecordStatus(Call& call, const QString& collection, const QJsonObject& doc, const char* status) {
    // Records that already have the status are not written again, so the loops below can run over
    // whole collections and touch just those that change.
    if (str(doc, "status") != QLatin1String(status))
        call.update(collection, str(doc, "_id"), {{QStringLiteral("status"), QLatin1String(status)}});
}

// One session and one term are active at a time, and the active term belongs to the active session.
//
// Activating a session deactivates the others and the terms of other sessions; the term of the same
// name in the new session (2nd after 2nd) takes over, so that the school keeps a current term when it
// has one. Deactivating a session deactivates its terms.
void applySessionStatus(Call& call, const QString& id, const QString& status) {
    if (status == QLatin1String("active")) {
        // The session itself is skipped because setStatus has already stored its new status.
        for (const QJsonObject& other : call.all(collections::Sessions)) {
            if (str(other, "_id") != id)
                setRecordStatus(call, collections::Sessions, other, "inactive");
        }
    }
    const bool activating = status == QLatin1String("active");
    QString previousTerm;
    bool hasActiveTerm = false;
    // The one pass covers both directions. When activating, active terms of other sessions are
    // switched off and the name is remembered; when deactivating, this session's active terms are
    // switched off and other sessions are left alone.
    for (const QJsonObject& term : call.all(collections::Terms)) {
        if (!isActive(term))
            continue;
        const bool own = str(term, "sessionId") == id;
        if (own && activating) {
            hasActiveTerm = true;
        } else if (own || activating) {
            previousTerm = str(term, "term");
            setRecordStatus(call, collections::Terms, term, "inactive");
        }
    }
    // There is nothing to take over when the session is being closed, already has an active term,
    // or no other term was active before.
    if (!activating || hasActiveTerm || previousTerm.isEmpty())
        return;
    // Say 2024/2025 had its 2nd term active: activating 2025/2026 switches that term off and
    // activates the 2nd term of 2025/2026. If the new session has no term of that name, the school
    // is left without an active term.
    for (const QJsonObject& term : call.all(collections::Terms)) {
        if (str(term, "sessionId") == id && str(term, "term") == previousTerm) {
            setRecordStatus(call, collections::Terms, term, "active");
            return;
        }
    }
}

// Activating a term deactivates the other terms and makes its session the active one.
void applyTermStatus(Call& call, const QJsonObject& term, const QString& status) {
    // Deactivating a term changes nothing else; its session stays as it is.
    if (status != QLatin1String("active"))
        return;
    for (const QJsonObject& other : call.all(collections::Terms)) {
        if (str(other, "_id") != str(term, "_id"))
            setRecordStatus(call, collections::Terms, other, "inactive");
    }
    const QString sessionId = str(term, "sessionId");
    // The sessions are set directly and not through applySessionStatus, because the terms have
    // been settled by the loop above and the chosen term must stay the active one.
    for (const QJsonObject& session : call.all(collections::Sessions))
        setRecordStatus(call, collections::Sessions, session,
                        str(session, "_id") == sessionId ? "active" : "inactive");
}

// PATCH with `status` active or inactive, in the query (as the offline queue replays it) or the body.
Reply setStatus(Call& call, const QString& collection, const QString& noun) {
    const QString id = call.param(QStringLiteral("id"));
    const QString status = requestedStatus(call);
    // The text is already in lower case, so "Active" passes; an absent status arrives as an empty
    // string and is refused.
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("status must be active or inactive."));
    const std::optional<QJsonObject> existing = call.find(collection, id);
    if (!existing)
        return Reply::refuse(404, noun + QStringLiteral(" not found."));
    // The record's own status is stored first, and the follow-up changes to other sessions and
    // terms come after it. Dereferencing relies on the find above having met the record.
    const QJsonObject doc = *call.update(collection, id, {{QStringLiteral("status"), status}});
    // Anything other than the sessions collection is handled as a term, so a further collection
    // needs its own branch here.
    if (collection == collections::Sessions)
        applySessionStatus(call, id, status);
    else
        applyTermStatus(call, doc, status);
    Embeds embeds(call);
    return Reply::ok(withCreator(doc, embeds), noun + QStringLiteral(" is now %1.").arg(status));
}

// A record that others still refer to (by `<key>`) is not deleted.
std::optional<Reply> refuseIfReferenced(Call& call, const QString& id, const char* key,
                                        std::initializer_list<const QString*> referrers,
                                        const QString& message) {
    // The first record found ends the search. An id that does not exist has no referrers and
    // passes, and the remove that follows then answers 404.
    for (const QString* collection : referrers) {
        for (const QJsonObject& doc : call.all(*collection)) {
            if (str(doc, key) == id)
                return Reply::refuse(409, message);
        }
    }
    return std::nullopt;
}

Reply remove(Call& call, const QString& collection, const QString& noun) {
    const QString id = call.param(QStringLiteral("id"));
    // This does not look for referrers; the delete handlers check those before they call it.
    if (!call.remove(collection, id))
        return Reply::refuse(404, noun + QStringLiteral(" not found."));
    return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                     noun + QStringLiteral(" deleted successfully."));
}

// --- sessions

std::optional<Reply> checkSession(const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields,
                                  Call& call) {
    // The pattern is compiled once and kept. It checks the shape alone: 2025/2026 passes, 2025/26
    // does not.
    static const QRegularExpression title(QStringLiteral("^\\d{4}/\\d{4}$"));
    // A null existing means a new record, for which title and both dates are required. In an
    // update, members missing from the body are neither checked nor written.
    const bool creating = existing == nullptr;
    if (creating || body.contains(QLatin1String("session"))) {
        const QString session = text(body, QStringLiteral("session"));
        if (!title.match(session).hasMatch())
            return Reply::refuse(400, QStringLiteral("The session title must be written like 2025/2026."));
        for (const QJsonObject& other : call.all(collections::Sessions)) {
            // The record's own id is left out of the comparison, so an update may send the
            // unchanged title again.
            if (str(other, "session") == session && (creating || str(other, "_id") != str(*existing, "_id")))
                return Reply::refuse(409, QStringLiteral("The session %1 already exists.").arg(session));
        }
        fields->insert(QStringLiteral("session"), session);
    }
    for (const char* key : {"openDate", "closeDate"}) {
        // An update that leaves a date out keeps the stored one, because the key never reaches
        // fields.
        if (!creating && !body.contains(QLatin1String(key)))
            continue;
        const QString date = text(body, QLatin1String(key));
        if (!isDateOrTimestamp(date))
            return Reply::refuse(400, QStringLiteral("%1 must be a date.").arg(QLatin1String(key)));
        fields->insert(QLatin1String(key), date);
    }
    return std::nullopt;
}

Reply createSession(Call& call) {
    QJsonObject fields;
    // The check may have filled part of fields before refusing, so the handler has to return here
    // without storing anything.
    if (const std::optional<Reply> refusal = checkSession(call.body(), nullptr, &fields, call))
        return *refusal;
    // A new session starts inactive whatever the body says, which keeps creation from producing a
    // second active session. Activation goes through setStatus, which adjusts the other records.
    fields.insert(QStringLiteral("status"), QStringLiteral("inactive"));
    fields.insert(QStringLiteral("createdById"), call.staffId());
    Embeds embeds(call);
    return Reply::created(withCreator(call.insert(collections::Sessions, fields), embeds),
                          QStringLiteral("Session created successfully."));
}

Reply updateSession(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Sessions, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Session not found."));
    // Collects the changed members alone. checkSession does not read a status, so an update cannot
    // switch a session on or off.
    QJsonObject fields;
    if (const std::optional<Reply> refusal = checkSession(call.body(), &*existing, &fields, call))
        return *refusal;
    // The old title is kept for the comparison after the update, which decides whether the terms
    // must be rewritten.
    const QString oldTitle = str(*existing, "session");
    const QJsonObject doc = *call.update(collections::Sessions, id, fields);
    // Terms name their session by title; a renamed session keeps its terms.
    if (str(doc, "session") != oldTitle) {
        for (const QJsonObject& term : call.all(collections::Terms)) {
            // Terms are picked by session id, which a rename does not change; the title stored
            // beside it is what goes stale.
            if (str(term, "sessionId") == id)
                call.update(collections::Terms, str(term, "_id"),
                            {{QStringLiteral("session"), str(doc, "session")}});
        }
    }
    Embeds embeds(call);
    return Reply::ok(withCreator(doc, embeds), QStringLiteral("Session updated successfully."));
}

Reply deleteSession(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    // Terms hold the session's id, so deleting it first would leave them pointing at nothing.
    for (const QJsonObject& term : call.all(collections::Terms)) {
        if (str(term, "sessionId") == id)
            return Reply::refuse(409,
                                 QStringLiteral("This session still has terms. Delete its terms first."));
    }
    return remove(call, collections::Sessions, QStringLiteral("Session"));
}

// --- terms

std::optional<Reply> checkTerm(const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields,
                               Call& call) {
    const bool creating = existing == nullptr;
    // For an update both values start from the stored term, so the duplicate check at the end sees
    // the pair as it will be after the change, even when the body sends just one of them.
    QString term = creating ? QString() : str(*existing, "term");
    QString sessionId = creating ? QString() : str(*existing, "sessionId");
    if (creating || body.contains(QLatin1String("term"))) {
        term = text(body, QStringLiteral("term"));
        // The comparison is exact: "1st" passes, "1ST" and "first" are refused.
        if (term != QLatin1String("1st") && term != QLatin1String("2nd") && term != QLatin1String("3rd"))
            return Reply::refuse(400, QStringLiteral("term must be 1st, 2nd or 3rd."));
        fields->insert(QStringLiteral("term"), term);
    }
    if (creating || body.contains(QLatin1String("session"))) {
        // The session is named by its title; an id is accepted too.
        const QString session = text(body, QStringLiteral("session"));
        std::optional<QJsonObject> found;
        for (const QJsonObject& candidate : call.all(collections::Sessions)) {
            // An empty text is kept from matching, so a session stored without a title cannot be
            // picked by mistake.
            if (!session.isEmpty() &&
                (str(candidate, "session") == session || str(candidate, "_id") == session))
                found = candidate;
        }
        // Both cases answer 400, since the fault lies in the body and not in the path; the message
        // tells a missing session from an unknown one.
        if (!found)
            return Reply::refuse(400, session.isEmpty()
                                          ? QStringLiteral("session is required.")
                                          : QStringLiteral("The session %1 was not found.").arg(session));
        sessionId = str(*found, "_id");
        // Title and id are stored together. The title comes from the session found, so a request
        // that named the session by id still stores its title.
        fields->insert(QStringLiteral("session"), str(*found, "session"));
        fields->insert(QStringLiteral("sessionId"), sessionId);
    }
    for (const char* key : {"openDate", "closeDate"}) {
        if (!creating && !body.contains(QLatin1String(key)))
            continue;
        const QString date = text(body, QLatin1String(key));
        if (!isDateOrTimestamp(date))
            return Reply::refuse(400,
                                 QStringLiteral("%1 must be a date (YYYY-MM-DD).").arg(QLatin1String(key)));
        fields->insert(QLatin1String(key), date);
    }
    // A term name may occur once per session: 1st of 2024/2025 does not stand in the way of 1st of
    // 2025/2026. The term being updated is not compared with itself.
    for (const QJsonObject& other : call.all(collections::Terms)) {
        if (str(other, "term") == term && str(other, "sessionId") == sessionId &&
            (creating || str(other, "_id") != str(*existing, "_id")))
            return Reply::refuse(409,
                                 QStringLiteral("The %1 term of this session already exists.").arg(term));
    }
    return std::nullopt;
}

Reply listTerms(Call& call) {
    // Having no terms is answered with 404, while the session and section lists go straight to
    // listOf.
    if (call.all(collections::Terms).isEmpty())
        return Reply::refuse(404, QStringLiteral("No terms found for this school."));
    return listOf(call, collections::Terms, QStringLiteral("terms"));
}

Reply createTerm(Call& call) {
    QJsonObject fields;
    if (const std::optional<Reply> refusal = checkTerm(call.body(), nullptr, &fields, call))
        return *refusal;
    // As with sessions, a new term is inactive until it is activated through PATCH, so that
    // creating it does not disturb the current term.
    fields.insert(QStringLiteral("status"), QStringLiteral("inactive"));
    fields.insert(QStringLiteral("createdById"), call.staffId());
    Embeds embeds(call);
    return Reply::created(withCreator(call.insert(collections::Terms, fields), embeds),
                          QStringLiteral("Term created successfully."));
}

Reply updateTerm(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    // Looking the term up first gives 404 for an unknown id, and supplies the stored term name and
    // session that checkTerm needs for a partial change.
    const std::optional<QJsonObject> existing = call.find(collections::Terms, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Term not found."));
    QJsonObject fields;
    if (const std::optional<Reply> refusal = checkTerm(call.body(), &*existing, &fields, call))
        return *refusal;
    Embeds embeds(call);
    return Reply::ok(withCreator(*call.update(collections::Terms, id, fields), embeds),
                     QStringLiteral("Term updated successfully."));
}

Reply deleteTerm(Call& call) {
    // Seven collections are searched by termId before anything is removed; a new collection that
    // stores a termId has to be added to this list to be protected too.
    if (const std::optional<Reply> refusal = refuseIfReferenced(
            call, call.param(QStringLiteral("id")), "termId",
            {&collections::SubjectClasses, &collections::FormMasters, &collections::Timetables,
             &collections::Results, &collections::SchoolFees, &collections::ExamSettings,
             &collections::Expenses},
            QStringLiteral("Records of this term still exist (assignments, timetables, results, fees or "
                           "expenses).")))
        return *refusal;
    return remove(call, collections::Terms, QStringLiteral("Term"));
}

// --- sections

std::optional<Reply> checkSection(const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields,
                                  Call& call) {
    const bool creating = existing == nullptr;
    if (creating || body.contains(QLatin1String("name"))) {
        const QString name = text(body, QStringLiteral("name"));
        if (name.isEmpty())
            return Reply::refuse(400, QStringLiteral("The section name is required."));
        for (const QJsonObject& other : call.all(collections::Sections)) {
            // Names are compared without regard to case, so "primary" is refused when "Primary"
            // exists; the stored name keeps the case it was sent in.
            if (str(other, "name").compare(name, Qt::CaseInsensitive) == 0 &&
                (creating || str(other, "_id") != str(*existing, "_id")))
                return Reply::refuse(409, QStringLiteral("The section %1 already exists.").arg(name));
        }
        fields->insert(QStringLiteral("name"), name);
    }
    // The status is optional here for new and existing sections alike. Sections have no rule of
    // one active record, so it is stored directly, without follow-up changes.
    if (body.contains(QLatin1String("status"))) {
        const QString status = text(body, QStringLiteral("status")).toLower();
        if (status != QLatin1String("active") && status != QLatin1String("inactive"))
            return Reply::refuse(400, QStringLiteral("status must be active or inactive."));
        fields->insert(QStringLiteral("status"), status);
    }
    return std::nullopt;
}

Reply createSection(Call& call) {
    // The default goes in before the check, so that a status in the body can replace it.
    QJsonObject fields{{QStringLiteral("status"), QStringLiteral("active")}};
    if (const std::optional<Reply> refusal = checkSection(call.body(), nullptr, &fields, call))
        return *refusal;
    fields.insert(QStringLiteral("createdById"), call.staffId());
    Embeds embeds(call);
    return Reply::created(withCreator(call.insert(collections::Sections, fields), embeds),
                          QStringLiteral("Section created successfully."));
}

Reply updateSection(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Sections, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Section not found."));
    // Starts empty, without the active default that createSection uses; otherwise a plain rename
    // would switch an inactive section back on.
    QJsonObject fields;
    if (const std::optional<Reply> refusal = checkSection(call.body(), &*existing, &fields, call))
        return *refusal;
    Embeds embeds(call);
    return Reply::ok(withCreator(*call.update(collections::Sections, id, fields), embeds),
                     QStringLiteral("Section updated successfully."));
}

Reply deleteSection(Call& call) {
    // Class arms and subjects point at their section by id, so both must be gone or moved before
    // it can be deleted.
    if (const std::optional<Reply> refusal = refuseIfReferenced(
            call, call.param(QStringLiteral("id")), "sectionId",
            {&collections::Classes, &collections::Subjects},
            QStringLiteral("This section still has class arms or subjects. Move or delete them first.")))
        return *refusal;
    return remove(call, collections::Sections, QStringLiteral("Section"));
}

} // namespace

void registerAcademicRoutes(Server& server) {
    const QString refusal =
        QStringLiteral("You do not have permission to manage sessions, terms and sections.");
    server.get(QStringLiteral("/session"),
               [](Call& call) { return listOf(call, collections::Sessions, QStringLiteral("sessions")); });
    server.post(QStringLiteral("/session/create"),
                roles::only(roles::administration(), refusal, createSession));
    server.post(QStringLiteral("/session"), roles::only(roles::administration(), refusal, createSession));
    server.patch(QStringLiteral("/session/deactivate/:id"),
                 roles::only(roles::administration(), refusal, [](Call& call) {
                     return setStatus(call, collections::Sessions, QStringLiteral("Session"));
                 }));
    server.put(QStringLiteral("/session/:id"), roles::only(roles::administration(), refusal, updateSession));
    server.del(QStringLiteral("/session/:id"), roles::only(roles::administration(), refusal, deleteSession));

    server.get(QStringLiteral("/term"), listTerms);
    server.post(QStringLiteral("/term"), roles::only(roles::administration(), refusal, createTerm));
    server.patch(QStringLiteral("/term/:id"), roles::only(roles::administration(), refusal, [](Call& call) {
                     return setStatus(call, collections::Terms, QStringLiteral("Term"));
                 }));
    server.put(QStringLiteral("/term/:id"), roles::only(roles::administration(), refusal, updateTerm));
    server.del(QStringLiteral("/term/:id"), roles::only(roles::administration(), refusal, deleteTerm));

    server.get(QStringLiteral("/section"),
               [](Call& call) { return listOf(call, collections::Sections, QStringLiteral("sections")); });
    server.post(QStringLiteral("/section/create"),
                roles::only(roles::administration(), refusal, createSection));
    server.post(QStringLiteral("/section"), roles::only(roles::administration(), refusal, createSection));
    server.put(QStringLiteral("/section/:id"), roles::only(roles::administration(), refusal, updateSection));
    server.del(QStringLiteral("/section/:id"), roles::only(roles::administration(), refusal, deleteSection));
}

} // namespace zentrova::service
