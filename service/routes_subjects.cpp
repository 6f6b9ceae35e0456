// The curriculum and the subjects taught in each class arm.
#include "academic_lookups.h"
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

// A null value reads as an empty string just like a missing key, so a subject whose code or
// section was cleared with null compares the same as one that never had it.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// The subject is taken by value, so replacing its ids with embedded records changes only the
// answer and not the caller's document. Both ids must be read before they are removed below.
QJsonObject presentSubject(QJsonObject subject, Embeds& embeds) {
    const QJsonValue section = embeds.section(str(subject, "sectionId"));
    // A subject for every section has nothing to embed, and its answer then carries no section key
    // at all.
    if (section.isObject())
        subject.insert(QStringLiteral("section"), section);
    subject.insert(QStringLiteral("createdBy"), embeds.person(str(subject, "createdById")));
    subject.remove(QStringLiteral("sectionId"));
    subject.remove(QStringLiteral("createdById"));
    return subject;
}

// `section` (an id or a name) narrows the list to that section's subjects and those of every section.
Reply listSubjects(Call& call) {
    // Stays empty when the query names no section, which switches the filter in the loop off.
    QString sectionId;
    if (call.hasQuery(QStringLiteral("section"))) {
        const std::optional<QJsonObject> section = findSection(call, call.query(QStringLiteral("section")));
        if (!section)
            return Reply::refuse(404, QStringLiteral("Section not found."));
        sectionId = str(*section, "_id");
    }
    Embeds embeds(call);
    QList<QJsonObject> subjects;
    for (const QJsonObject& subject : call.all(collections::Subjects)) {
        const QString own = str(subject, "sectionId");
        // With section S1 asked for, subjects of S1 and subjects without a section are listed and
        // those of S2 are skipped.
        if (!sectionId.isEmpty() && !own.isEmpty() && own != sectionId)
            continue;
        subjects.append(presentSubject(subject, embeds));
    }
    return listReply(subjects, call);
}

// The editable fields of a subject from a create, edit or import body: the name, the code (none when
// missing or empty) and the section by name or id (none when missing or null). An edit sends the whole
// record, so a code left out there is removed.
struct SubjectFields {
    QString name;
    // Empty stands for no code; sameCode relies on that to leave such subjects out of its check.
    QString code;
    // Empty means the subject belongs to every section.
    QString sectionId;
    // Only for the text of refusals; it is not stored with the subject.
    QString sectionName;

    // Empty values become explicit nulls and not missing keys, so that an edit carries the removal
    // of a code or section into the update. createSubject strips the nulls again.
    QJsonObject stored() const {
        return QJsonObject{
            {QStringLiteral("subjectName"), name},
            {QStringLiteral("subjectCode"), code.isEmpty() ? QJsonValue(QJsonValue::Null) : code},
            {QStringLiteral("sectionId"), sectionId.isEmpty() ? QJsonValue(QJsonValue::Null) : sectionId},
        };
    }
};

// Returns a refusal text, empty when the body is acceptable. On refusal `fields` may be partly
// filled, and callers return without using it.
QString readSubject(const Call& call, const QJsonObject& body, SubjectFields* fields) {
    fields->name = text(body, QStringLiteral("subjectName"));
    if (fields->name.isEmpty())
        return QStringLiteral("The subject name is required.");
    // The raw value is tested before it is read as text, so that a boolean, list or object is
    // refused. A code typed as a number, such as 101, passes.
    const QJsonValue code = body.value(QLatin1String("subjectCode"));
    if (!code.isUndefined() && !code.isNull() && !code.isString() && !code.isDouble())
        return QStringLiteral("subjectCode must be text.");
    fields->code = text(body, QStringLiteral("subjectCode"));
    const QJsonValue section = body.value(QLatin1String("section"));
    // No section is a valid answer, and sectionId and sectionName then stay empty.
    if (section.isUndefined() || section.isNull())
        return {};
    // The section may come as a plain reference or as an object with an _id, the shape in which it
    // is embedded in answers, so {"_id": "S1"} and "S1" name the same one.
    const QString ref = section.isObject() ? text(section.toObject(), QStringLiteral("_id"))
                                           : text(body, QStringLiteral("section"));
    const std::optional<QJsonObject> found = findSection(call, ref);
    // A section that is present must resolve. An empty reference gets its own wording, because
    // there is no name to quote.
    if (!found)
        return ref.isEmpty() ? QStringLiteral("section must name a school section.")
                             : QStringLiteral("The section %1 was not found.").arg(ref);
    fields->sectionId = str(*found, "_id");
    fields->sectionName = str(*found, "name");
    return {};
}

// Another subject with the same name in the same section (or both in none).
const QJsonObject* sameSubject(const QList<QJsonObject>& subjects, const SubjectFields& fields,
                               const QString& ownId) {
    // The result points into `subjects` itself, so it holds only while that list lives and is not
    // changed.
    for (const QJsonObject& other : subjects) {
        // A new subject passes an empty ownId and is compared with all of them. An edit passes its
        // own id, or saving it without a change of name would clash with itself.
        if (str(other, "_id") != ownId &&
            str(other, "subjectName").compare(fields.name, Qt::CaseInsensitive) == 0 &&
            str(other, "sectionId") == fields.sectionId)
            return &other;
    }
    return nullptr;
}

// Another subject with the same code; codes are unique in the school.
const QJsonObject* sameCode(const QList<QJsonObject>& subjects, const SubjectFields& fields,
                            const QString& ownId) {
    // Subjects without a code read as an empty string here, so without this test any two of them
    // would count as sharing one.
    if (fields.code.isEmpty())
        return nullptr;
    // The section plays no part, unlike in sameSubject: "MTH" in one section clashes with "mth" in
    // another.
    for (const QJsonObject& other : subjects) {
        if (str(other, "_id") != ownId &&
            str(other, "subjectCode").compare(fields.code, Qt::CaseInsensitive) == 0)
            return &other;
    }
    return nullptr;
}

// Names the section only when the subject has one, since the clash is confined to that section.
QString duplicateText(const SubjectFields& fields) {
    return fields.sectionName.isEmpty()
               ? QStringLiteral("The subject %1 already exists.").arg(fields.name)
               : QStringLiteral("The subject %1 already exists in %2.").arg(fields.name, fields.sectionName);
}

QString codeText(const SubjectFields& fields, const QJsonObject& holder) {
    return QStringLiteral("The subject code %1 is already used by %2.")
        .arg(fields.code, str(holder, "subjectName"));
}

Reply createSubject(Call& call) {
    SubjectFields fields;
    if (const QString refusal = readSubject(call, call.body(), &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const QList<QJsonObject> subjects = call.all(collections::Subjects);
    // The name is checked before the code, so a body that repeats an existing subject entirely is
    // answered as a duplicate and not as a code clash.
    if (sameSubject(subjects, fields, {}))
        return Reply::refuse(409, duplicateText(fields));
    if (const QJsonObject* holder = sameCode(subjects, fields, {}))
        return Reply::refuse(409, codeText(fields, *holder));
    QJsonObject doc = fields.stored();
    // keys() returns a separate list, so removing entries from `doc` during the loop is safe for
    // the iteration. A new subject simply lacks the keys it has no value for.
    for (const QString& key : doc.keys()) {
        if (doc.value(key).isNull())
            doc.remove(key);
    }
    doc.insert(QStringLiteral("status"), QStringLiteral("active"));
    doc.insert(QStringLiteral("createdById"), call.staffId());
    Embeds embeds(call);
    return Reply::created(presentSubject(call.insert(collections::Subjects, doc), embeds),
                          QStringLiteral("Subject created successfully."));
}

Reply updateSubject(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    // Looked up first so that an unknown id answers 404 before the body is judged, and so that the
    // result of the update below can be dereferenced.
    if (!call.find(collections::Subjects, id))
        return Reply::refuse(404, QStringLiteral("Subject not found."));
    SubjectFields fields;
    if (const QString refusal = readSubject(call, call.body(), &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const QList<QJsonObject> subjects = call.all(collections::Subjects);
    // The subject's own id is passed here and to sameCode so that it does not count as its own
    // duplicate.
    if (sameSubject(subjects, fields, id))
        return Reply::refuse(409, duplicateText(fields));
    if (const QJsonObject* holder = sameCode(subjects, fields, id))
        return Reply::refuse(409, codeText(fields, *holder));
    Embeds embeds(call);
    // stored() holds only name, code and section; status and creator are not part of an edit.
    return Reply::ok(presentSubject(*call.update(collections::Subjects, id, fields.stored()), embeds),
                     QStringLiteral("Subject updated successfully."));
}

// PATCH with the new `status` in the query (as the offline queue replays it) or the body.
Reply setSubjectStatus(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    // The query value wins and the body is read only when the query has no status.
    const QString status =
        (call.hasQuery(QStringLiteral("status")) ? call.query(QStringLiteral("status"))
                                                 : text(call.body(), QStringLiteral("status")))
            .toLower();
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("status must be active or inactive."));
    // The update itself reports an unknown id by returning nothing, so no lookup is made
    // beforehand.
    const std::optional<QJsonObject> doc =
        call.update(collections::Subjects, id, {{QStringLiteral("status"), status}});
    if (!doc)
        return Reply::refuse(404, QStringLiteral("Subject not found."));
    Embeds embeds(call);
    return Reply::ok(presentSubject(*doc, embeds), QStringLiteral("Subject is now %1.").arg(status));
}

// All rows or none: a row that fails validation or takes another subject's code refuses the import. A row
// naming a subject that exists already (or an earlier row again) is skipped, so a file can be imported
// twice.
Reply importSubjects(Call& call) {
    const QJsonValue list = call.body().value(QLatin1String("subjects"));
    if (!list.isArray() || list.toArray().isEmpty())
        return Reply::refuse(400, QStringLiteral("subjects must be a non-empty list."));
    // A local copy that grows with every inserted row, so later rows are compared with earlier
    // ones as well as with the stored subjects.
    QList<QJsonObject> subjects = call.all(collections::Subjects);
    const QJsonArray rows = list.toArray();
    QJsonArray created;
    int skipped = 0;
    Embeds embeds(call);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Row numbers in refusals are counted from 1, so index 0 is reported as row 1.
        if (!rows.at(i).isObject())
            return Reply::refuse(400, QStringLiteral("Row %1 is not a subject.").arg(i + 1));
        SubjectFields fields;
        if (const QString refusal = readSubject(call, rows.at(i).toObject(), &fields); !refusal.isEmpty())
            return Reply::refuse(400, QStringLiteral("Row %1: %2").arg(i + 1).arg(refusal));
        // This must come before the code check. In a repeated import each row finds its own
        // subject and is skipped; tested by code first, it would be refused because that subject
        // already holds the code.
        if (sameSubject(subjects, fields, {})) {
            ++skipped;
            continue;
        }
        // Reached only by a row with a new name or section, so a code found here belongs to a
        // different subject.
        if (const QJsonObject* holder = sameCode(subjects, fields, {}))
            return Reply::refuse(409, QStringLiteral("Row %1: %2").arg(i + 1).arg(codeText(fields, *holder)));
        QJsonObject doc{{QStringLiteral("subjectName"), fields.name},
                        {QStringLiteral("status"), QStringLiteral("active")},
                        {QStringLiteral("createdById"), call.staffId()}};
        if (!fields.code.isEmpty())
            doc.insert(QStringLiteral("subjectCode"), fields.code);
        if (!fields.sectionId.isEmpty())
            doc.insert(QStringLiteral("sectionId"), fields.sectionId);
        doc = call.insert(collections::Subjects, doc);
        // The inserted document is appended, with its _id, so that the next rows see its name and
        // code.
        subjects.append(doc);
        created.append(presentSubject(doc, embeds));
    }
    // Rows that were skipped are counted but not listed; the data holds only the subjects created
    // now.
    return Reply::created(created, QStringLiteral("%1 subjects imported.").arg(created.size()))
        .with(QStringLiteral("createdCount"), created.size())
        .with(QStringLiteral("skippedCount"), skipped);
}

// Assignments are answered in groups per class arm, each with its `classes` list of assignments.
Reply listAssignments(Call& call) {
    const QString teacher = call.query(QStringLiteral("teacher"));
    Embeds embeds(call);
    QList<QJsonObject> assignments;
    for (const QJsonObject& assignment : call.all(collections::SubjectClasses)) {
        if (!teacher.isEmpty() && str(assignment, "teacherId") != teacher)
            continue;
        assignments.append(assignment);
    }
    // Paging is applied to the assignments before they are grouped, so the assignments of one arm
    // can fall on two pages and its group then appears on both.
    const ListPage page = pageOf(assignments, call.paging());
    // QHash iterates in no defined order, so the order in which arms first appear is kept
    // separately. Assignments of arms A, B, A give group A with two entries, then group B with
    // one.
    QList<QString> order;
    QHash<QString, QJsonArray> byClass;
    for (const QJsonValue& value : page.items) {
        const QJsonObject assignment = value.toObject();
        const QString classId = str(assignment, "classId");
        // Has to be asked before the append below, because operator[] creates the entry.
        if (!byClass.contains(classId))
            order.append(classId);
        byClass[classId].append(subjectClassRecord(assignment, embeds));
    }
    QJsonArray groups;
    for (const QString& classId : order) {
        groups.append(QJsonObject{{QStringLiteral("_id"), classId},
                                  {QStringLiteral("class"), embeds.classArm(classId)},
                                  {QStringLiteral("classes"), byClass.value(classId)}});
    }
    return Reply::ok(groups).with(QStringLiteral("pagination"), page.pagination);
}

// The subject goes to every arm of the class code, taught by the staff member with that e-mail address.
// An arm that already has the subject for the session and term gets the new teacher.
Reply assignSubject(Call& call) {
    const QJsonObject& body = call.body();
    const QString code = text(body, QStringLiteral("classCode"));
    const QString subjectName = text(body, QStringLiteral("subjectName"));
    const QString email = text(body, QStringLiteral("teacherEmail"));
    const QString sessionId = text(body, QStringLiteral("session"));
    const QString termId = text(body, QStringLiteral("term"));
    // Each value is paired with its name in the body, so the refusal can say which one is missing.
    // The pairs are tried in this order and the first empty one is reported.
    for (const auto& [value, name] :
         {std::pair{&code, "classCode"}, std::pair{&subjectName, "subjectName"},
          std::pair{&email, "teacherEmail"}, std::pair{&sessionId, "session"}, std::pair{&termId, "term"}}) {
        if (value->isEmpty())
            return Reply::refuse(400, QStringLiteral("%1 is required.").arg(QLatin1String(name)));
    }
    // Several arms may share a code, and all of them are collected.
    QList<QJsonObject> arms;
    for (const QJsonObject& arm : call.all(collections::Classes)) {
        if (str(arm, "code").compare(code, Qt::CaseInsensitive) == 0)
            arms.append(arm);
    }
    if (arms.isEmpty())
        return Reply::refuse(400, QStringLiteral("No class arm has the code %1.").arg(code));
    std::optional<QJsonObject> teacher;
    for (const QJsonObject& member : call.all(collections::Staff)) {
        if (str(member, "email").compare(email, Qt::CaseInsensitive) == 0)
            teacher = member;
    }
    if (!teacher)
        return Reply::refuse(400, QStringLiteral("No staff member has the e-mail address %1.").arg(email));
    // A deactivated staff member is found by address like anyone else, so the status needs its own
    // test.
    if (str(*teacher, "status") == QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("This staff member's account is deactivated."));
    if (!call.find(collections::Sessions, sessionId))
        return Reply::refuse(400, QStringLiteral("The session was not found."));
    const std::optional<QJsonObject> term = call.find(collections::Terms, termId);
    if (!term)
        return Reply::refuse(400, QStringLiteral("The term was not found."));
    // Both ids can exist and still not fit together, so the term must name the chosen session as
    // its own.
    if (str(*term, "sessionId") != sessionId)
        return Reply::refuse(400, QStringLiteral("The term does not belong to the chosen session."));

    Embeds embeds(call);
    const QList<QJsonObject> existing = call.all(collections::SubjectClasses);
    QJsonArray assigned;
    for (const QJsonObject& arm : arms) {
        const QString sectionId = str(arm, "sectionId");
        // Looked up anew for each arm, because arms with the same code can lie in different
        // sections and the same name can then stand for different subjects.
        const std::optional<QJsonObject> subject = subjectForSection(call, subjectName, sectionId);
        if (!subject) {
            // Fetched only to word the refusal: it names the section when the arm has one that can
            // be resolved, and otherwise just the subject.
            const QJsonValue section = embeds.section(sectionId);
            return Reply::refuse(
                400, section.isObject()
                         ? QStringLiteral("%1 is not a subject of %2.")
                               .arg(subjectName, section.toObject().value(QLatin1String("name")).toString())
                         : QStringLiteral("No subject is named %1.").arg(subjectName));
        }
        const QJsonObject fields{{QStringLiteral("subjectId"), str(*subject, "_id")},
                                 {QStringLiteral("classId"), str(arm, "_id")},
                                 {QStringLiteral("teacherId"), str(*teacher, "_id")},
                                 {QStringLiteral("sessionId"), sessionId},
                                 {QStringLiteral("termId"), termId},
                                 {QStringLiteral("status"), QStringLiteral("active")}};
        std::optional<QJsonObject> doc;
        for (const QJsonObject& other : existing) {
            // Subject, arm, session and term together identify an assignment. The teacher is left
            // out of the comparison, which is how a second request for the same four replaces the
            // teacher instead of adding an entry.
            if (str(other, "subjectId") == str(fields, "subjectId") &&
                str(other, "classId") == str(arm, "_id") && str(other, "sessionId") == sessionId &&
                str(other, "termId") == termId)
                doc = call.update(collections::SubjectClasses, str(other, "_id"), fields);
        }
        // Nothing matched, so the assignment is new. The creator is added only here, which keeps
        // the creator of an existing assignment when its teacher changes.
        if (!doc) {
            QJsonObject fresh = fields;
            fresh.insert(QStringLiteral("createdById"), call.staffId());
            doc = call.insert(collections::SubjectClasses, fresh);
        }
        // New and updated assignments go into the same list, so the number in the message below
        // counts both.
        assigned.append(subjectClassRecord(*doc, embeds));
    }
    return Reply::created(assigned,
                          assigned.size() == 1
                              ? QStringLiteral("Subject assigned to the class arm.")
                              : QStringLiteral("Subject assigned to %1 class arms.").arg(assigned.size()));
}

} // namespace

void registerSubjectRoutes(Server& server) {
    const QString refusal = QStringLiteral("You do not have permission to manage subjects.");
    server.get(QStringLiteral("/subject"), listSubjects);
    server.post(QStringLiteral("/subject"), roles::only(roles::administration(), refusal, createSubject));
    server.post(QStringLiteral("/subject/bulk"),
                roles::only(roles::administration(), refusal, importSubjects));
    server.put(QStringLiteral("/subject/update/:id"),
               roles::only(roles::administration(), refusal, updateSubject));
    server.patch(QStringLiteral("/subject/:id/deactivate"),
                 roles::only(roles::administration(), refusal, setSubjectStatus));
    server.get(QStringLiteral("/subject-class/get"), listAssignments);
    server.post(QStringLiteral("/subject-class/create"),
                roles::only(roles::administration(), refusal, assignSubject));
}

} // namespace zentrova::service
