/*
 * Works out what can be learned about a write whose answer never arrived. probeForWrite picks, by
 * endpoint, a list read and one key for each record the write makes; the probe can be kept as JSON
 * and read back, and request() gives the read to send. findWrite unwraps the answer with listIn
 * and looks for each key among the elements. Keys and records are both reduced to text by textOf,
 * so one rule of equality holds throughout. resendIsHarmless is a separate question, answered from
 * the method and path alone. Nothing here sends a request or keeps state between calls.
 */
#include "core/write_probes.h"

#include "core/requests.h"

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

QString field(const QJsonObject& body, const char* name) {
    return textOf(body.value(QLatin1String(name)));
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

// Takes path and query from the request builder, so the list is not described a second time here.
// The records stay empty until probeForWrite fills them in.
WriteProbe listProbe(const ApiRequest& read, QString member, QString nested = {}) {
    WriteProbe p;
    p.path = read.path;
    p.params = read.params;
    p.member = std::move(member);
    p.nested = std::move(nested);
    return p;
}

// One key per element of a bulk write's list; none when an element lacks its key.
template <typename KeyOf> std::optional<QList<QJsonObject>> keysOfList(const QJsonValue& list, KeyOf keyOf) {
    // An empty list gives no keys at all rather than zero keys: findWrite would find 0 of 0 and
    // report NotApplied.
    if (!list.isArray() || list.toArray().isEmpty())
        return std::nullopt;
    QList<QJsonObject> keys;
    for (const QJsonValue& v : list.toArray()) {
        std::optional<QJsonObject> key = keyOf(v.toObject());
        // One element without a key gives up the whole list. A probe for the others could report
        // Applied while saying nothing about this one.
        if (!key)
            return std::nullopt;
        keys.append(*key);
    }
    return keys;
}

std::optional<QJsonObject> sectionKey(const QJsonObject& b) {
    const QString name = field(b, "name");
    if (name.isEmpty())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("name"), name}};
}

// The section is optional and joins the key only when given. Without it, a subject of the same
// name in any section counts as a match.
std::optional<QJsonObject> subjectKey(const QJsonObject& b) {
    const QString name = field(b, "subjectName");
    if (name.isEmpty())
        return std::nullopt;
    QJsonObject key{{QStringLiteral("subjectName"), name}};
    if (const QString section = field(b, "section"); !section.isEmpty())
        key.insert(QStringLiteral("section"), section);
    return key;
}

// The caller names the field that holds the section, because a single class sends "sectionId" and
// a bulk write "section". Both end up under "section" in the key, where sameValue accepts an
// embedded section's id or name.
std::optional<QJsonObject> armKey(const QJsonObject& b, const char* sectionField) {
    const QString section = field(b, sectionField);
    const QString code = field(b, "code");
    if (section.isEmpty() || code.isEmpty())
        return std::nullopt;
    // The subclass goes in even when empty, unlike the optional section in subjectKey, so that a
    // class without an arm is not taken for one of its arms.
    return QJsonObject{{QStringLiteral("section"), section},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("subclass"), field(b, "subclass")}};
}

// Besides its key, the names the record shows: a record that only shares the key with the write (a taken
// e-mail address or registration number, which the service refuses) must not pass for it.
void addNames(QJsonObject& key, const QJsonObject& b, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // A name the write left out is not compared, rather than required to be empty.
        if (const QString value = field(b, name); !value.isEmpty())
            key.insert(QLatin1String(name), value);
    }
}

// A staff member is known by e-mail address, else by staff id.
std::optional<QJsonObject> staffKey(const QJsonObject& b) {
    // When both are given, only the e-mail address enters the key; the staff id is then not
    // compared.
    QJsonObject key;
    if (const QString email = field(b, "email"); !email.isEmpty())
        key.insert(QStringLiteral("email"), email);
    else if (const QString staffId = field(b, "staffId"); !staffId.isEmpty())
        key.insert(QStringLiteral("staffId"), staffId);
    else
        return std::nullopt;
    addNames(key, b, {"firstName", "surname"});
    return key;
}

// Without a registration number there is no key, since names alone could belong to another
// student.
std::optional<QJsonObject> studentKey(const QJsonObject& b) {
    const QString number = field(b, "registrationNumber");
    if (number.isEmpty())
        return std::nullopt;
    QJsonObject key{{QStringLiteral("registrationNumber"), number}};
    addNames(key, b, {"firstName", "lastName"});
    return key;
}

// For writes whose fields have the same names in the list's records. All of the names are
// required: the first empty one gives up the key.
std::optional<QJsonObject> allOf(const QJsonObject& b, std::initializer_list<const char*> names) {
    QJsonObject key;
    for (const char* name : names) {
        const QString value = field(b, name);
        if (value.isEmpty())
            return std::nullopt;
        key.insert(QLatin1String(name), value);
    }
    return key;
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
    // Only creating writes with an object as payload get a probe; the method may come in any
    // letter case.
    if (method.toUpper() != "POST" || !payload.isObject())
        return std::nullopt;
    const QJsonObject body = payload.toObject();
    const QString endpoint = endpointOf(path);

    std::optional<WriteProbe> probe;
    std::optional<QList<QJsonObject>> keys;
    // Leaves keys unset when the body lacks its natural key, and the check at the end then returns
    // no probe.
    auto one = [&keys](std::optional<QJsonObject> key) {
        if (key)
            keys = QList<QJsonObject>{*key};
    };
    if (endpoint == QLatin1String("/session/create")) {
        probe = listProbe(requests::sessions(), QStringLiteral("sessions"));
        one(allOf(body, {"session"}));
    } else if (endpoint == QLatin1String("/term")) {
        probe = listProbe(requests::terms(), QStringLiteral("terms"));
        one(allOf(body, {"term", "session"}));
    } else if (endpoint == QLatin1String("/section/create")) {
        probe = listProbe(requests::sections(), QStringLiteral("sections"));
        one(sectionKey(body));
    } else if (endpoint == QLatin1String("/class")) {
        probe = listProbe(requests::classes(), QString(), QStringLiteral("classes"));
        one(armKey(body, "sectionId"));
    } else if (endpoint == QLatin1String("/class/bulk")) {
        probe = listProbe(requests::classes(), QString(), QStringLiteral("classes"));
        keys = keysOfList(body.value(QLatin1String("classes")),
                          [](const QJsonObject& b) { return armKey(b, "section"); });
    } else if (endpoint == QLatin1String("/subject")) {
        probe = listProbe(requests::subjects(), QString());
        one(subjectKey(body));
    } else if (endpoint == QLatin1String("/subject/bulk")) {
        probe = listProbe(requests::subjects(), QString());
        keys = keysOfList(body.value(QLatin1String("subjects")), subjectKey);
    } else if (endpoint == QLatin1String("/subject-class/create")) {
        probe = listProbe(requests::subjectClasses(), QString(), QStringLiteral("classes"));
        // The list embeds the subject and the class, so their fields get dotted names for walk to
        // follow. All four values are needed; without one of them there is no probe.
        if (auto key = allOf(body, {"session", "term"})) {
            const QString subject = field(body, "subjectName");
            const QString classCode = field(body, "classCode");
            if (!subject.isEmpty() && !classCode.isEmpty()) {
                key->insert(QStringLiteral("subject.subjectName"), subject);
                key->insert(QStringLiteral("class.code"), classCode);
                one(key);
            }
        }
    } else if (endpoint == QLatin1String("/student/create")) {
        probe = listProbe(requests::students(), QStringLiteral("students"));
        one(studentKey(body));
    } else if (endpoint == QLatin1String("/staff/create")) {
        probe = listProbe(requests::staff(), QStringLiteral("staffMembers"));
        one(staffKey(body));
    } else if (endpoint == QLatin1String("/staff/bulk-create")) {
        probe = listProbe(requests::staff(), QStringLiteral("staffMembers"));
        keys = keysOfList(body.value(QLatin1String("staffArray")), staffKey);
    } else if (endpoint == QLatin1String("/schoolfees/create")) {
        probe = listProbe(requests::schoolFees(), QStringLiteral("schoolFeess"));
        one(allOf(body, {"section", "term", "session"}));
    }
    // Covers both an endpoint not named above and a known one whose body gave no key.
    if (!probe || !keys)
        return std::nullopt;
    probe->records = *keys;
    return probe;
}

bool probeReadsEmptyOn404(const WriteProbe& probe) {
    return probe.path == QLatin1String("/term") || probe.path == QLatin1String("/subject-class/get");
}

bool resendIsHarmless(const QByteArray& method, const QString& path) {
    const QByteArray m = method.toUpper();
    // The endpoint has lost its query text, which is why the test for "status=" below reads the
    // full path.
    const QString endpoint = endpointOf(path);
    // PUT and DELETE name the record and set or remove it. Among them the attendance register: PUT
    // /attendance/register replaces the whole register of a class and date, so a second send writes the
    // same marks again.
    if (m == "PUT" || m == "DELETE")
        return true;
    // A PATCH that sets a status; others (a restock adds to a quantity) are not.
    if (m == "PATCH")
        return path.contains(QLatin1String("status=")) || endpoint.endsWith(QLatin1String("/close")) ||
               endpoint.endsWith(QLatin1String("/reopen")) || endpoint.endsWith(QLatin1String("/status"));
    // A class's timetable for a session and term is replaced as a whole; assigning a form master makes
    // the teacher the current one and retires the previous assignment.
    return m == "POST" && (endpoint == QLatin1String("/timetable/manage") ||
                           endpoint == QLatin1String("/teacherClass/assign"));
}

} // namespace zentrova
