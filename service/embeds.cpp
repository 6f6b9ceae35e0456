/*
 * Builds the short forms of referenced records that go into answers. An id leads through record()
 * to table(), which loads the whole collection of the school on first use, and pick() then copies
 * the chosen members. Loaded tables are never refreshed, so an Embeds should be created after the
 * writes it has to show and dropped with the answer.
 */
#include "embeds.h"

#include "collections.h"
#include "db.h"
#include "server.h"

namespace zentrova::service {

namespace {

// An unknown reference becomes JSON null. Members the record lacks are left out: a class with a
// `code` but no `subclass` gives only `_id` and `code`.
QJsonValue pick(const QJsonObject* record, std::initializer_list<const char*> keys) {
    if (!record)
        return QJsonValue::Null;
    QJsonObject out{{QStringLiteral("_id"), record->value(QLatin1String("_id"))}};
    for (const char* key : keys) {
        const QJsonValue value = record->value(QLatin1String(key));
        if (!value.isUndefined())
            out.insert(QLatin1String(key), value);
    }
    return out;
}

} // namespace

Embeds::Embeds(Db& db, const QString& school)
    : db_(db)
    , school_(school) {}

Embeds::Embeds(const Call& call)
    : Embeds(call.db(), call.schoolId()) {}

// An empty collection is cached too, so it is not read again. Don't hold the returned reference
// while another collection loads, as the outer hash may move its values when it grows.
const QHash<QString, QJsonObject>& Embeds::table(const QString& collection) {
    auto it = tables_.find(collection);
    if (it == tables_.end()) {
        QHash<QString, QJsonObject> byId;
        for (const QJsonObject& doc : db_.all(collection, school_))
            byId.insert(doc.value(QLatin1String("_id")).toString(), doc);
        it = tables_.insert(collection, byId);
    }
    return *it;
}

// The pointer leads into the cached table and must not outlive this Embeds.
const QJsonObject* Embeds::record(const QString& collection, const QString& id) {
    if (id.isEmpty())
        return nullptr;
    const QHash<QString, QJsonObject>& byId = table(collection);
    const auto it = byId.constFind(id);
    return it == byId.constEnd() ? nullptr : &*it;
}

QJsonValue Embeds::session(const QString& id) {
    return pick(record(collections::Sessions, id), {"session"});
}

// `session` is copied as the term record holds it, without a lookup.
QJsonValue Embeds::term(const QString& id) {
    return pick(record(collections::Terms, id), {"term", "session"});
}

QJsonValue Embeds::section(const QString& id) {
    return pick(record(collections::Sections, id), {"name"});
}

QJsonValue Embeds::classArm(const QString& id) {
    return pick(record(collections::Classes, id), {"code", "subclass"});
}

QJsonValue Embeds::subject(const QString& id) {
    return pick(record(collections::Subjects, id), {"subjectName", "subjectCode"});
}

QJsonValue Embeds::person(const QString& id) {
    return pick(record(collections::Staff, id), {"firstName", "otherName", "surname", "email", "staffType"});
}

QHash<QString, QString> Embeds::formMasters() {
    // The optional tells "not read yet" from "read, but no form masters".
    if (formMasters_)
        return *formMasters_;
    QHash<QString, QString> out;
    // Later assignments replace earlier ones, as on the service's history.
    for (const QJsonObject& entry : db_.all(collections::FormMasters, school_)) {
        // all() goes in insertion order: current entries t1, then t2 for one class give t2, while
        // a non-current t2 leaves t1 in place.
        if (entry.value(QLatin1String("isCurrent")).toBool())
            out.insert(entry.value(QLatin1String("classId")).toString(),
                       entry.value(QLatin1String("teacherId")).toString());
    }
    formMasters_ = out;
    return out;
}

} // namespace zentrova::service
