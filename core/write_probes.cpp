#include "core/write_probes.h"

#include "core/requests.h"
#include "core/writes/endpoints.h"

#include <QJsonArray>

namespace zentrova {

namespace {

// Brings values of different JSON types to one comparable text: strings are trimmed, numbers and
// booleans take their JSON form. Null, undefined, arrays and objects all give an empty string,
// which the key builders below treat as a missing field.
QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble() || value.isBool())
        return QString::fromUtf8(compactJson(value));
    return {};
}

// An embedded record stands for its identifier and its title.
bool sameValue(const QJsonValue& recorded, const QString& expected) {
    // The write may name a session by id while the list embeds the whole session, so one equal
    // field out of the four is enough. For example, {"_id": "a1", "term": "First"} matches both
    // "A1" and "first".
    if (recorded.isObject()) {
        const QJsonObject o = recorded.toObject();
        for (const char* key : {"_id", "name", "session", "term"}) {
            if (textOf(o.value(QLatin1String(key))).compare(expected, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    return textOf(recorded).compare(expected, Qt::CaseInsensitive) == 0;
}

// Follows a dotted name one object at a time: "subject.subjectName" reads the member "subject",
// then "subjectName" inside it. A path that breaks off gives Undefined, which textOf turns into an
// empty text.
QJsonValue walk(const QJsonObject& record, const QString& dotted) {
    QJsonValue at = record;
    for (const QString& part : dotted.split(QLatin1Char('.'))) {
        if (!at.isObject())
            return QJsonValue::Undefined;
        at = at.toObject().value(part);
    }
    return at;
}

// Only the fields of the key are compared, so whatever else the record holds is ignored. A key
// without fields would therefore match every record; fromJson refuses such keys.
bool matches(const QJsonObject& record, const QJsonObject& key) {
    for (auto it = key.begin(); it != key.end(); ++it) {
        // A field the write left empty must be empty in the record too ("JSS 1" is not "JSS 1 Gold").
        if (!sameValue(walk(record, it.key()), textOf(it.value())))
            return false;
    }
    return true;
}

QJsonArray listIn(const WriteProbe& probe, const QJsonValue& body) {
    const QJsonObject top = body.toObject();
    // With no "data" member the whole body is the payload, so a bare array works as well as an
    // object.
    const QJsonValue payload =
        top.contains(QLatin1String("data")) ? top.value(QLatin1String("data")) : body; // envelope rule
    QJsonValue list = payload;
    // The list may stand beside "data" or inside it. The top level is tried first, and the payload
    // only when no array is found there.
    if (!probe.member.isEmpty()) {
        list = top.value(probe.member);
        if (!list.isArray())
            list = payload.toObject().value(probe.member);
    }
    // toArray() gives an empty array for anything that is not one, so a body without the expected
    // list counts as a list with no records.
    if (probe.nested.isEmpty())
        return list.toArray();
    // Replaces each group by its members: with nested "classes", [{"classes": [A, B]}, C] becomes
    // [A, B, C]. The group's own fields are dropped, so a key can only use fields that the inner
    // records carry themselves.
    QJsonArray flat;
    for (const QJsonValue& element : list.toArray()) {
        const QJsonValue inner = element.toObject().value(probe.nested);
        if (!inner.isArray()) {
            flat.append(element);
            continue;
        }
        for (const QJsonValue& v : inner.toArray())
            flat.append(v);
    }
    return flat;
}

// Cuts the query and trailing slashes, so "/term/?x=1" becomes "/term" and can be compared
// exactly. The size check keeps a lone "/" from becoming empty.
QString endpointOf(const QString& path) {
    QString p = path.section(QLatin1Char('?'), 0, 0);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace

// Member, nested and records stay out of the request, so probes looking for different records in
// one list have the same readKey.
ApiRequest WriteProbe::request() const {
    return ApiRequest::get(path, params);
}

QJsonObject WriteProbe::toJson() const {
    // Pairs in an array keep the order of the query and any repeated name; a JSON object would
    // keep neither.
    QJsonArray query;
    for (const auto& [name, value] : params)
        query.append(QJsonArray{name, value});
    QJsonArray keys;
    for (const QJsonObject& r : records)
        keys.append(r);
    QJsonObject o{
        {QStringLiteral("path"), path}, {QStringLiteral("query"), query}, {QStringLiteral("records"), keys}};
    // Empty members are left out; fromJson reads a missing one back as an empty string, so the
    // round trip gives an equal probe.
    if (!member.isEmpty())
        o.insert(QStringLiteral("member"), member);
    if (!nested.isEmpty())
        o.insert(QStringLiteral("nested"), nested);
    return o;
}

// All or nothing: a probe read only in part could search the wrong list or look for too few
// records. A value that is not an object has no path and is refused at the first check.
std::optional<WriteProbe> WriteProbe::fromJson(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    WriteProbe p;
    p.path = o.value(QLatin1String("path")).toString();
    if (p.path.isEmpty())
        return std::nullopt;
    for (const QJsonValue& pair : o.value(QLatin1String("query")).toArray()) {
        const QJsonArray a = pair.toArray();
        // Only the name must be a string; the value keeps whatever JSON type it was stored with.
        if (a.size() != 2 || !a.at(0).isString())
            return std::nullopt;
        p.params.append({a.at(0).toString(), a.at(1)});
    }
    p.member = o.value(QLatin1String("member")).toString();
    p.nested = o.value(QLatin1String("nested")).toString();
    for (const QJsonValue& r : o.value(QLatin1String("records")).toArray()) {
        if (!r.isObject() || r.toObject().isEmpty())
            return std::nullopt;
        p.records.append(r.toObject());
    }
    if (p.records.isEmpty())
        return std::nullopt;
    return p;
}

ProbeFinding findWrite(const WriteProbe& probe, const QJsonValue& answerBody) {
    const QJsonArray list = listIn(probe, answerBody);
    int found = 0;
    // Counts keys, not list elements. The break stops a key with several matching records from
    // counting twice, so found never exceeds the number of keys.
    for (const QJsonObject& key : probe.records) {
        for (const QJsonValue& v : list) {
            if (v.isObject() && matches(v.toObject(), key)) {
                ++found;
                break;
            }
        }
    }
    // With 3 keys, 0 found gives NotApplied, 2 give Partly and 3 give Applied. An empty list thus
    // always means NotApplied.
    if (found == 0)
        return ProbeFinding::NotApplied;
    return found == probe.records.size() ? ProbeFinding::Applied : ProbeFinding::Partly;
}

std::optional<WriteProbe> probeForWrite(const QByteArray& method, const QString& path,
                                        const QJsonValue& payload) {
    const writes::Endpoint* e = writes::endpointFor(method, path);
    if (!e || !e->probe || !payload.isObject())
        return std::nullopt;
    return e->probe(payload.toObject());
}

bool probeReadsEmptyOn404(const WriteProbe& probe) {
    return probe.path == requests::terms().path || probe.path == requests::subjectClasses().path;
}

bool resendIsHarmless(const QByteArray& method, const QString& path) {
    if (const writes::Endpoint* e = writes::endpointFor(method, path))
        return e->resendHarmless;
    // A write of no known endpoint: PUT and DELETE name the record and set or remove it, and a PATCH that
    // sets a status sets it again.
    const QByteArray m = method.trimmed().toUpper();
    if (m == "PUT" || m == "DELETE")
        return true;
    const QString endpoint = endpointOf(path);
    return m == "PATCH" &&
           (path.contains(QLatin1String("status=")) || endpoint.endsWith(QLatin1String("/close")) ||
            endpoint.endsWith(QLatin1String("/reopen")) || endpoint.endsWith(QLatin1String("/status")));
}

} // namespace zentrova
