// The substitute service's academic families over loopback: sessions and terms with the current period,
// class arms and form masters, subjects with import and assignments, and timetables — each write seen by
// the read the screens make, bad bodies refused without a trace, and keyed writes applied once.
#include "support/service_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using zentrova::test::RequestHeaders;
using zentrova::test::ServiceProcess;
using zentrova::test::ServiceReply;

namespace {

// Text that is not valid JSON, or whose top level is not an object, comes back as an empty object
// without complaint. A typo in a literal would thus be sent as {} and show up as an unexpected
// status from the service.
QJsonObject parse(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// A value that is not an object, a missing member and a member that is not a string all give an
// empty string, so callers can chain lookups without checks and test the final result for
// emptiness.
QString str(const QJsonValue& value, const char* key) {
    return value.toObject().value(QLatin1String(key)).toString();
}

// The records of a grouped answer (/class, /subject-class/get): the groups' `classes` lists in order.
QJsonArray flatten(const QJsonArray& groups) {
    // Group order and the order inside each group are both kept, and a group without a `classes`
    // list adds nothing. The size of the result is therefore a count of records, not of groups.
    QJsonArray out;
    for (const QJsonValue& group : groups) {
        for (const QJsonValue& record : group.toObject().value(QLatin1String("classes")).toArray())
            out.append(record);
    }
    return out;
}

// The comparison is exact, including case and spaces, and the first match wins. A miss gives an
// empty object, which tests use in two ways: isEmpty() proves a record is gone, and str() on it
// gives an empty id.
QJsonObject findBy(const QJsonArray& list, const char* key, const QString& value) {
    for (const QJsonValue& item : list) {
        if (str(item, key) == value)
            return item.toObject();
    }
    return {};
}

// A signed-in client of one service.
class Api {
public:
    // Login happens here, once, and its token goes with each later request of this client. The
    // service is held by reference, so it must be running already and must outlive the client.
    Api(ServiceProcess& service, const QString& role)
        : service_(service)
        , token_(service.login(service.account(role))) {}

    bool signedIn() const { return !token_.isEmpty(); }
    ServiceReply get(const QString& path) { return service_.call("GET", path, {}, token_); }
    // Leaving the body out sends an empty JSON object. To send a request with no body at all the
    // caller passes QJsonValue::Undefined, and the tests use both forms because the service has to
    // accept both.
    ServiceReply send(const QByteArray& method, const QString& path, const QJsonValue& body = QJsonObject(),
                      const QByteArray& key = {}) {
        RequestHeaders headers;
        // Without a key the header is left off altogether rather than sent empty, so ordinary
        // writes are not treated as replays of one another.
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return service_.call(method, path, body, token_, headers);
    }
    // Reads a list that sits under its own name at the top of the answer, such as "sessions" or
    // "terms". An error answer has no such member and gives an empty array, so a test that cares
    // about the status must use get() instead.
    QJsonArray list(const QString& path, const char* member) {
        return get(path).object().value(QLatin1String(member)).toArray();
    }
    // Arms arrive grouped by class code; flattening lets a test look one up by its own id or code
    // without knowing its group.
    QJsonArray arms() { return flatten(get(QStringLiteral("/class?limit=200")).data().toArray()); }
    // The extra query is glued on after limit=200, so it has to begin with an ampersand, as in
    // "&teacher=" followed by an id.
    QJsonArray assignments(const QString& query = {}) {
        return flatten(get(QStringLiteral("/subject-class/get?limit=200") + query).data().toArray());
    }
    // Statuses keep the order in which the service lists the records. The activation test depends
    // on this, because it compares whole lists and tells records apart by position alone.
    QStringList statuses(const QString& path, const char* member) {
        QStringList out;
        for (const QJsonValue& record : list(path, member))
            out.append(str(record, "status"));
        return out;
    }

private:
    // Borrowed, not owned: several clients with different roles can share one running service.
    ServiceProcess& service_;
    QString token_;
};

} // namespace

// The tests share one demo service and the ids looked up in initTestCase, and records written by
// one test stay for the next. Qt Test runs the slots in the order they are declared, and that
// order matters here: keyedWritesApplyOnce creates the section "Evening School", which the refused
// bodies need to be unknown. Counts are therefore mostly compared with a value read just before
// the write.
class TestServiceAcademic : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test and skips the tests if it fails, so they can use
    // m_ids without checking that it was filled.
    void initTestCase();

    void activationSwitchesTheCurrentPeriod();
    // The _data suffix ties this slot to the test of the same name: Qt Test calls it first, then
    // runs the test once for each row it added.
    void badBodiesAreRefusedWithoutATrace_data();
    void badBodiesAreRefusedWithoutATrace();
    void keyedWritesApplyOnce_data();
    void keyedWritesApplyOnce();

    void classArmsAndFormMasters();
    void deletingAnArmTakesItsAssignments();
    void subjectsEditedAndImported();
    void subjectAssignmentsAndTheTeachersOwn();
    void timetableIsSavedWholePerArmAndTerm();

private:
    // Request paths and bodies in the tables are written before any id is known, so they carry
    // names in braces that are resolved when the row runs.
    QString fill(QString text) const;

    ServiceProcess m_demo; // the demo school; tests write only records they create themselves
    // Short name to record id, for example "gold" to the id of the arm JSS 1 Gold. It is filled
    // once and only read afterwards.
    QHash<QString, QString> m_ids;
};

// Ids are looked up through the same reads the tests exercise, by title, code or e-mail, so no id
// is written into the tests themselves.
void TestServiceAcademic::initTestCase() {
    QVERIFY(m_demo.start({QStringLiteral("--seed"), QStringLiteral("demo")}));
    Api api(m_demo, QStringLiteral("director"));
    QVERIFY(api.signedIn());
    const QJsonArray sessions = api.list(QStringLiteral("/session?limit=100"), "sessions");
    m_ids.insert(QStringLiteral("cur"), str(findBy(sessions, "session", QStringLiteral("2025/2026")), "_id"));
    m_ids.insert(QStringLiteral("old"), str(findBy(sessions, "session", QStringLiteral("2024/2025")), "_id"));
    // The first term with each name is taken, whatever its session. The tests pair these two with
    // "cur" and expect them to be accepted there, while the refused bodies pair "term1" with "old"
    // and expect 400.
    const QJsonArray terms = api.list(QStringLiteral("/term?limit=100"), "terms");
    m_ids.insert(QStringLiteral("term1"), str(findBy(terms, "term", QStringLiteral("1st")), "_id"));
    m_ids.insert(QStringLiteral("term2"), str(findBy(terms, "term", QStringLiteral("2nd")), "_id"));
    const QJsonArray sections = api.list(QStringLiteral("/section?limit=100"), "sections");
    m_ids.insert(QStringLiteral("jss"),
                 str(findBy(sections, "name", QStringLiteral("Junior Secondary School")), "_id"));
    m_ids.insert(QStringLiteral("sss"),
                 str(findBy(sections, "name", QStringLiteral("Senior Secondary School")), "_id"));
    // An arm's label is its class code and arm name joined by a space: "JSS 1" and "Gold" give
    // "JSS 1 Gold". An arm without an arm name ends in a bare space and matches neither label.
    for (const QJsonValue& arm : api.arms()) {
        const QString label = str(arm, "code") + QLatin1Char(' ') + str(arm, "subclass");
        if (label == QLatin1String("JSS 1 Gold"))
            m_ids.insert(QStringLiteral("gold"), str(arm, "_id"));
        if (label == QLatin1String("JSS 1 Diamond"))
            m_ids.insert(QStringLiteral("diamond"), str(arm, "_id"));
    }
    // The staff record is matched by the e-mail of the login account, which makes this id the one
    // the signed-in teacher's own assignments are filed under.
    const QJsonObject teacher =
        findBy(api.list(QStringLiteral("/staff?staffType=teacher&limit=200"), "staffMembers"), "email",
               m_demo.account(QStringLiteral("teacher")).email);
    m_ids.insert(QStringLiteral("teacher"), str(teacher, "_id"));
    m_ids.insert(QStringLiteral("jmath"),
                 str(findBy(api.get(QStringLiteral("/subject?limit=200")).data().toArray(), "subjectCode",
                            QStringLiteral("JMTH")),
                     "_id"));
    // A failed lookup leaves an empty string in the map. Stopping here points at the demo data,
    // where otherwise a later request with a blank id would fail for a reason hard to trace.
    for (const QString& id : std::as_const(m_ids))
        QVERIFY(!id.isEmpty());
}

// Replaces {name} by the demo record id of that name.
QString TestServiceAcademic::fill(QString text) const {
    // The key is replaced together with its braces, so the braces of the JSON itself survive: in
    // {"classId":"{gold}"} only the inner {gold} changes. A name that is not in the map stays in
    // the text as it is.
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

void TestServiceAcademic::activationSwitchesTheCurrentPeriod() {
    // This test gets its own service, started without the demo seed. It moves the current period
    // back and forth, which would disturb the other tests, and its position-based comparisons need
    // lists holding nothing but its own records.
    ServiceProcess service;
    QVERIFY(service.start());
    Api api(service, QStringLiteral("director"));
    // Joins session and term with a bar so that one comparison covers both. A missing term leaves
    // the part after the bar empty, as in "2026/2027|".
    auto period = [&] {
        const QJsonObject data = api.get(QStringLiteral("/staff/last-term-session")).data().toObject();
        return str(data, "session") + QLatin1Char('|') + str(data, "term");
    };
    QHash<QString, QString> ids;
    // All three sessions get the same dates, so nothing below can depend on dates to tell them
    // apart. They are created in title order, and that is the order the status lists are read in
    // later.
    for (const char* title : {"2024/2025", "2025/2026", "2026/2027"}) {
        const ServiceReply reply = api.send("POST", QStringLiteral("/session/create"),
                                            parse(QByteArray(R"({"session":")") + title +
                                                  R"(","openDate":"2025-09-08T00:00:00.000Z",)"
                                                  R"("closeDate":"2026-07-24T00:00:00.000Z"})"));
        QCOMPARE(reply.status, 201);
        ids.insert(QLatin1String(title), str(reply.data(), "_id"));
    }
    // Sessions without terms: the term list is "not found", the period has no term.
    QCOMPARE(api.get(QStringLiteral("/term?limit=100")).status, 404);
    // No status has been sent so far, yet a period is already reported: the last of the three
    // sessions.
    QCOMPARE(period(), QStringLiteral("2026/2027|"));
    // The third session is left without terms on purpose of the later step that activates it. The
    // term list then reads 2024/2025 1st, 2024/2025 2nd, 2025/2026 1st, 2025/2026 2nd, which is
    // the order of the four statuses compared below.
    for (const char* title : {"2024/2025", "2025/2026"}) {
        for (const char* term : {"1st", "2nd"}) {
            const ServiceReply reply =
                api.send("POST", QStringLiteral("/term"),
                         parse(QByteArray(R"({"term":")") + term + R"(","session":")" + title +
                               R"(","openDate":"2025-09-08","closeDate":"2025-12-12"})"));
            QCOMPARE(reply.status, 201);
            // Terms are keyed by session and name together, such as "2024/2025 2nd", because the
            // name alone occurs in both sessions.
            ids.insert(QLatin1String(title) + QLatin1Char(' ') + QLatin1String(term),
                       str(reply.data(), "_id"));
        }
    }
    const QString sessions = QStringLiteral("/session?limit=100");
    const QString terms = QStringLiteral("/term?limit=100");
    const QString active = QStringLiteral("active");
    const QString inactive = QStringLiteral("inactive");

    // A term made active (body only) brings its session with it.
    QCOMPARE(api.send("PATCH", QStringLiteral("/term/%1").arg(ids.value("2024/2025 2nd")),
                      parse(R"({"status":"active"})"))
                 .status,
             200);
    // The request named only the term, so the active first entry here shows that the service found
    // the session from the term.
    QCOMPARE(api.statuses(sessions, "sessions"), QStringList({active, inactive, inactive}));
    QCOMPARE(api.statuses(terms, "terms"), QStringList({inactive, active, inactive, inactive}));
    QCOMPARE(period(), QStringLiteral("2024/2025|2nd"));

    // A session made active as the queue replays it (status in the query, no body): the term of the same
    // name in it takes over.
    QCOMPARE(api.send("PATCH",
                      QStringLiteral("/session/deactivate/%1?status=active").arg(ids.value("2025/2026")),
                      QJsonValue::Undefined)
                 .status,
             200);
    QCOMPARE(api.statuses(sessions, "sessions"), QStringList({inactive, active, inactive}));
    // The active place moves from the second entry to the fourth, that is from 2nd of 2024/2025 to
    // 2nd of 2025/2026. Had the service picked the first term of the new session, the third entry
    // would be active.
    QCOMPARE(api.statuses(terms, "terms"), QStringList({inactive, inactive, inactive, active}));
    QCOMPARE(period(), QStringLiteral("2025/2026|2nd"));

    // A session without terms: no term stays active.
    QCOMPARE(
        api.send("PATCH", QStringLiteral("/session/deactivate/%1?status=active").arg(ids.value("2026/2027")))
            .status,
        200);
    QCOMPARE(api.statuses(sessions, "sessions"), QStringList({inactive, inactive, active}));
    QCOMPARE(api.statuses(terms, "terms"), QStringList({inactive, inactive, inactive, inactive}));
    QCOMPARE(period(), QStringLiteral("2026/2027|"));

    // Status comes in both the query and the body this time, and they agree. No term is active
    // beforehand, so there is no term name to carry over and the result rests on the term named in
    // the path.
    QCOMPARE(api.send("PATCH", QStringLiteral("/term/%1?status=active").arg(ids.value("2025/2026 1st")),
                      parse(R"({"status":"active"})"))
                 .status,
             200);
    // Activating the term also takes the active status away from 2026/2027, so at no point in
    // these checks are two sessions active together.
    QCOMPARE(api.statuses(sessions, "sessions"), QStringList({inactive, active, inactive}));
    QCOMPARE(api.statuses(terms, "terms"), QStringList({inactive, inactive, active, inactive}));
    QCOMPARE(period(), QStringLiteral("2025/2026|1st"));

    // Deactivating a session that is not in force leaves the active term alone; deactivating the one in
    // force takes its term with it.
    QCOMPARE(api.send("PATCH",
                      QStringLiteral("/session/deactivate/%1?status=inactive").arg(ids.value("2024/2025")))
                 .status,
             200);
    // 2024/2025 was inactive already, so the request succeeds and changes nothing: the third term,
    // 1st of 2025/2026, is still active.
    QCOMPARE(api.statuses(terms, "terms"), QStringList({inactive, inactive, active, inactive}));
    QCOMPARE(api.send("PATCH",
                      QStringLiteral("/session/deactivate/%1?status=inactive").arg(ids.value("2025/2026")))
                 .status,
             200);
    // With the session in force switched off nothing is promoted in its place, and both lists end
    // with no active entry.
    QCOMPARE(api.statuses(sessions, "sessions"), QStringList({inactive, inactive, inactive}));
    QCOMPARE(api.statuses(terms, "terms"), QStringList({inactive, inactive, inactive, inactive}));
}

// Each row is one request, the status it must get and the list that would show a trace if part of
// it had been stored. The columns are fetched by name in the test, so the names here and there
// must match.
void TestServiceAcademic::badBodiesAreRefusedWithoutATrace_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("read"); // a list that must not change

    const QString sessions = QStringLiteral("/session?limit=100");
    const QString terms = QStringLiteral("/term?limit=100");
    const QString sections = QStringLiteral("/section?limit=100");
    const QString classes = QStringLiteral("/class?limit=200");
    const QString history = QStringLiteral("/teacherClass/history");
    const QString subjects = QStringLiteral("/subject?limit=200");
    const QString assignments = QStringLiteral("/subject-class/get?limit=200");
    // This read holds placeholders too, so the test fills it in like the request path. It points
    // at the arm and term that the refused timetables aim at, which have a seeded week that must
    // survive.
    const QString timetable =
        QStringLiteral("/timetable/get?session={cur}&term={term1}&class={gold}&section={jss}");
    // A slot that is valid by itself. It is put in front of the Saturday slot, so a service that
    // saved slots one by one before checking them all would change the timetable and fail the
    // test.
    const QByteArray slot = R"({"dayOfWeek":"Monday","startTime":"08:00","endTime":"08:40",)"
                            R"("subject":{"subjectName":"Mathematics"}})";
    // These are members without the enclosing braces. Each row that uses them adds the opening
    // brace, its own timeSlots and the closing brace.
    const QByteArray saveTo = R"("session":"{cur}","term":"{term1}","class":"{gold}","section":"{jss}")";
    // A plain aggregate, so rows can be written as brace lists in member order. An empty body
    // means no body is sent, which differs from the text {} that sends an empty object.
    struct Row {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
        QString read;
    };
    // The statuses follow a pattern: 400 for a malformed or inconsistent body, including an
    // unknown name inside it, 404 for an unknown id in the path, and 409 for a clash with an
    // existing record. Clashes ignore case, as "jmth" against JMTH shows. Rows with a good entry
    // before a bad one check that a list is taken whole or not at all. "Evening School" must still
    // be unknown when these rows run.
    const Row rows[] = {
        {"session title with a dash", "POST", "/session/create",
         R"({"session":"2027-2028","openDate":"2027-09-06","closeDate":"2028-07-21"})", 400, sessions},
        {"session title too short", "POST", "/session/create",
         R"({"session":"27/28","openDate":"2027-09-06","closeDate":"2028-07-21"})", 400, sessions},
        {"session without dates", "POST", "/session/create", R"({"session":"2027/2028"})", 400, sessions},
        {"session that exists", "POST", "/session/create",
         R"({"session":"2025/2026","openDate":"2025-09-08","closeDate":"2026-07-24"})", 409, sessions},
        {"session made paused", "PATCH", "/session/deactivate/{old}?status=paused", "{}", 400, sessions},
        {"unknown session made active", "PATCH", "/session/deactivate/nothere?status=active", "{}", 404,
         sessions},
        {"term that exists", "POST", "/term",
         R"({"term":"1st","session":"2025/2026","openDate":"2025-09-08","closeDate":"2025-12-12"})", 409,
         terms},
        {"term made active without status", "PATCH", "/term/{term2}", "{}", 400, terms},
        {"section without name", "POST", "/section/create", R"({"name":"  "})", 400, sections},
        {"section that exists in other case", "POST", "/section/create", R"({"name":"primary school"})", 409,
         sections},
        {"arm without code", "POST", "/class", R"({"sectionId":"{jss}","code":" "})", 400, classes},
        {"bulk arms not a list", "POST", "/class/bulk", R"({"classes":"Gold, Diamond"})", 400, classes},
        {"bulk arm of an unknown section, after a good one", "POST", "/class/bulk",
         R"({"classes":[{"section":"Junior Secondary School","code":"JSS 7","subclass":"Gold"},)"
         R"({"section":"Evening School","code":"JSS 7","subclass":"Ruby"}]})",
         400, classes},
        {"arm edited to an empty code", "PUT", "/class/{gold}",
         R"({"section":"Junior Secondary School","code":"","subclass":"Gold"})", 400, classes},
        {"form master without teacher", "POST", "/teacherClass/assign",
         R"({"classId":"{gold}","termId":"{term1}","sessionId":"{cur}"})", 400, history},
        {"form master for a term of another session", "POST", "/teacherClass/assign",
         R"({"classId":"{gold}","teacherId":"{teacher}","termId":"{term1}","sessionId":"{old}"})", 400,
         history},
        {"subject without name", "POST", "/subject", R"({"subjectCode":"XX","section":"Primary School"})",
         400, subjects},
        {"subject of an unknown section", "POST", "/subject",
         R"({"subjectName":"Latin","section":"Evening School"})", 400, subjects},
        {"subject that exists in its section", "POST", "/subject",
         R"({"subjectName":"mathematics","section":"Junior Secondary School"})", 409, subjects},
        {"subject with a code in use", "POST", "/subject",
         R"({"subjectName":"Latin","subjectCode":"jmth","section":"Junior Secondary School"})", 409,
         subjects},
        {"subject edited to a code in use", "PUT", "/subject/update/{jmath}",
         R"({"subjectName":"Mathematics","subjectCode":"PHY","section":"Junior Secondary School"})", 409,
         subjects},
        {"unknown subject edited", "PUT", "/subject/update/nothere", R"({"subjectName":"Latin"})", 404,
         subjects},
        {"subject status retired", "PATCH", "/subject/{jmath}/deactivate?status=retired", "{}", 400,
         subjects},
        {"import without rows", "POST", "/subject/bulk", R"({"subjects":[]})", 400, subjects},
        {"import with a nameless row after a good one", "POST", "/subject/bulk",
         R"({"subjects":[{"subjectName":"Latin","section":"Senior Secondary School"},)"
         R"({"subjectName":" ","section":"Senior Secondary School"}]})",
         400, subjects},
        {"assignment to an unknown class code", "POST", "/subject-class/create",
         R"({"classCode":"JSS 9","subjectName":"Mathematics","teacherEmail":"teacher@zentrova-academy.test",)"
         R"("session":"{cur}","term":"{term1}"})",
         400, assignments},
        {"assignment to an unknown e-mail", "POST", "/subject-class/create",
         R"({"classCode":"JSS 1","subjectName":"Mathematics","teacherEmail":"nobody@zentrova-academy.test",)"
         R"("session":"{cur}","term":"{term1}"})",
         400, assignments},
        {"assignment of another section's subject", "POST", "/subject-class/create",
         R"({"classCode":"JSS 1","subjectName":"Physics","teacherEmail":"teacher@zentrova-academy.test",)"
         R"("session":"{cur}","term":"{term1}"})",
         400, assignments},
        {"assignment for a term of another session", "POST", "/subject-class/create",
         R"({"classCode":"JSS 1","subjectName":"Mathematics","teacherEmail":"teacher@zentrova-academy.test",)"
         R"("session":"{old}","term":"{term1}"})",
         400, assignments},
        {"assignment without term", "POST", "/subject-class/create",
         R"({"classCode":"JSS 1","subjectName":"Mathematics","teacherEmail":"teacher@zentrova-academy.test",)"
         R"("session":"{cur}"})",
         400, assignments},
        {"timetable without class", "POST", "/timetable/manage",
         R"({"session":"{cur}","term":"{term1}","section":"{jss}","timeSlots":[]})", 400, timetable},
        {"timetable of an arm outside the section", "POST", "/timetable/manage",
         R"({"session":"{cur}","term":"{term1}","class":"{gold}","section":"{sss}","timeSlots":[]})", 400,
         timetable},
        {"timetable slots not a list", "POST", "/timetable/manage", "{" + saveTo + R"(,"timeSlots":{}})", 400,
         timetable},
        {"timetable slot on a Saturday", "POST", "/timetable/manage",
         "{" + saveTo + R"(,"timeSlots":[)" + slot +
             R"(,{"dayOfWeek":"Saturday","startTime":"08:00",)"
             R"("endTime":"08:40","subject":{"subjectName":"Mathematics"}}]})",
         400, timetable},
        {"timetable slot at 8:00", "POST", "/timetable/manage",
         "{" + saveTo +
             R"(,"timeSlots":[{"dayOfWeek":"Monday","startTime":"8:00","endTime":"08:40",)"
             R"("subject":{"subjectName":"Mathematics"}}]})",
         400, timetable},
        {"timetable slot ending at 24:00", "POST", "/timetable/manage",
         "{" + saveTo +
             R"(,"timeSlots":[{"dayOfWeek":"Monday","startTime":"23:00","endTime":"24:00",)"
             R"("subject":{"subjectName":"Mathematics"}}]})",
         400, timetable},
        {"timetable slot of another section's subject", "POST", "/timetable/manage",
         "{" + saveTo +
             R"(,"timeSlots":[{"dayOfWeek":"Monday","startTime":"08:00","endTime":"08:40",)"
             R"("subject":{"subjectName":"Physics"}}]})",
         400, timetable},
        {"timetable of a term of another session",
         "GET",
         "/timetable/get?session={old}&term={term1}&class={gold}&section={jss}",
         {},
         400,
         timetable},
    };
    // Values are streamed in the order the columns were added, and each type has to match its
    // column exactly. That is why the struct holds QString and QByteArray rather than plain
    // literals.
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.method << row.path << row.body << row.status << row.read;
}

void TestServiceAcademic::badBodiesAreRefusedWithoutATrace() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, read);
    Api api(m_demo, QStringLiteral("admin-officer"));
    // The raw bytes are kept rather than parsed records, so a changed field, an extra record or a
    // new order would all count as a trace.
    const QByteArray before = api.get(fill(read)).raw;
    // Undefined stands for no body and stays that way for the row without one, the GET.
    QJsonValue sent = QJsonValue::Undefined;
    if (!body.isEmpty()) {
        QJsonParseError error{};
        // Placeholders are filled in before parsing. The parse error is checked because a broken
        // literal would otherwise turn into an empty object, and the service could refuse that
        // with the expected 400 for the wrong reason.
        const QJsonDocument doc = QJsonDocument::fromJson(fill(QString::fromUtf8(body)).toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        sent = doc.object();
    }
    const ServiceReply reply = api.send(method, fill(path), sent);
    QCOMPARE(reply.status, status);
    // A refusal has to say why and must not carry a `data` member, so a client cannot take it for
    // an answer with records.
    QVERIFY(!reply.message().isEmpty());
    QVERIFY(!reply.object().contains(QLatin1String("data")));
    QCOMPARE(api.get(fill(read)).raw, before);
}

// The last column names the top-level list to count in the answer. It is empty for arms, whose
// records are nested in groups and need flattening first.
void TestServiceAcademic::keyedWritesApplyOnce_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("member");

    QTest::newRow("session") << "/session/create"
                             << QByteArray(R"({"session":"2031/2032","openDate":"2031-09-08",)"
                                           R"("closeDate":"2032-07-23"})")
                             << "/session?limit=100"
                             << "sessions";
    // From here on "Evening School" exists in the demo service. The refused bodies use that name
    // as an unknown section, so this table has to run after them.
    QTest::newRow("section") << "/section/create" << QByteArray(R"({"name":"Evening School"})")
                             << "/section?limit=100"
                             << "sections";
    // Two arms in one request, both under the code "Primary 8". They form a single group in the
    // answer, so counting groups would show one new entry where two arms were added.
    QTest::newRow("bulk arms") << "/class/bulk"
                               << QByteArray(R"({"classes":[{"section":"Primary School","code":"Primary 8",)"
                                             R"("subclass":"Blue"},{"section":"Primary School",)"
                                             R"("code":"Primary 8","subclass":"Green"}]})")
                               << "/class?limit=200"
                               << "";
    // A form master given twice would add a second history entry, so the history is the list that
    // reveals a replay applied again. The Diamond arm and second term are used here.
    QTest::newRow("form master") << "/teacherClass/assign"
                                 << QByteArray(R"({"classId":"{diamond}","teacherId":"{teacher}",)"
                                               R"("termId":"{term2}","sessionId":"{cur}"})")
                                 << "/teacherClass/history"
                                 << "data";
    QTest::newRow("subject") << "/subject"
                             << QByteArray(R"({"subjectName":"Yoruba","subjectCode":"JYOR",)"
                                           R"("section":"Junior Secondary School"})")
                             << "/subject?limit=200"
                             << "data";
    // A repeated import would find both subjects present and skip them, giving a different answer
    // though the list stays the same. The comparison of the raw answers catches what the count
    // cannot.
    QTest::newRow("subject import") << "/subject/bulk"
                                    << QByteArray(
                                           R"({"subjects":[{"subjectName":"Hausa",)"
                                           R"("section":"Junior Secondary School"},)"
                                           R"({"subjectName":"Igbo","section":"Junior Secondary School"}]})")
                                    << "/subject?limit=200"
                                    << "data";
}

void TestServiceAcademic::keyedWritesApplyOnce() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, read);
    QFETCH(QString, member);
    Api api(m_demo, QStringLiteral("director"));
    // Reads the list anew on each call, so the same lambda gives the count before the write, after
    // it and after the replay.
    auto count = [&] {
        const ServiceReply reply = api.get(read);
        return member.isEmpty() ? flatten(reply.data().toArray()).size()
                                : reply.object().value(member).toArray().size();
    };
    const qsizetype before = count();
    const QJsonObject sent = parse(fill(QString::fromUtf8(body)).toUtf8());
    // The row's tag makes the key distinct, for example "academic-section". All rows talk to one
    // service, and a shared key would make a later row look like a replay of an earlier one.
    const QByteArray key = "academic-" + QByteArray(QTest::currentDataTag());
    const ServiceReply first = api.send("POST", path, sent, key);
    QCOMPARE(first.status, 201);
    const qsizetype after = count();
    // Greater than, not one more, because the bulk rows add two records with a single request.
    QVERIFY(after > before);
    // The replay answers as the first time (not "already exists", nor an import of nothing) and adds nothing.
    const ServiceReply again = api.send("POST", path, sent, key);
    QCOMPARE(again.status, first.status);
    QCOMPARE(again.raw, first.raw);
    // Compared with the count after the first write, not with the one before it, so a record added
    // by the replay would show.
    QCOMPARE(count(), after);
}

void TestServiceAcademic::classArmsAndFormMasters() {
    Api api(m_demo, QStringLiteral("admin-officer"));
    // The name is sent with spaces around it, and the exact lookup that follows succeeds only if
    // the service stored it trimmed.
    QCOMPARE(api.send("POST", QStringLiteral("/section/create"), parse(R"({"name":"  Vocational School "})"))
                 .status,
             201);
    const QJsonObject section = findBy(api.list(QStringLiteral("/section?limit=100"), "sections"), "name",
                                       QStringLiteral("Vocational School"));
    QCOMPARE(str(section, "status"), QStringLiteral("active"));
    const QString sectionId = str(section, "_id");

    // One arm without an arm name, then the bulk arms of one level.
    QCOMPARE(
        api.send("POST", QStringLiteral("/class"), QJsonObject{{"sectionId", sectionId}, {"code", "VOC 1"}})
            .status,
        201);
    // Bulk arms name their section by title, whereas the single arm above gives its id. Both forms
    // have to lead to the same section.
    QJsonArray bulk;
    for (const char* arm : {"Welding", "Catering"})
        bulk.append(QJsonObject{{"section", "Vocational School"}, {"code", "VOC 2"}, {"subclass", arm}});
    QCOMPARE(api.send("POST", QStringLiteral("/class/bulk"), QJsonObject{{"classes", bulk}}).status, 201);

    // The groups are read unflattened here because the grouping itself is under test: both arms of
    // VOC 2 must share one group, in the order they were sent.
    const QJsonArray groups = api.get(QStringLiteral("/class?limit=200")).data().toArray();
    const QJsonObject group = findBy(groups, "code", QStringLiteral("VOC 2"));
    const QJsonArray arms = group.value(QLatin1String("classes")).toArray();
    QCOMPARE(arms.size(), 2);
    QCOMPARE(str(arms.at(0), "subclass"), QStringLiteral("Welding"));
    QCOMPARE(str(arms.at(1), "subclass"), QStringLiteral("Catering"));
    QCOMPARE(arms.at(1)[QLatin1String("section")][QLatin1String("name")].toString(),
             QStringLiteral("Vocational School"));
    QCOMPARE(str(arms.at(1), "status"), QStringLiteral("active"));
    const QJsonObject single = findBy(api.arms(), "code", QStringLiteral("VOC 1"));
    // An absent arm name and form master are left out of the record rather than sent as empty
    // strings, so the test looks for the member and not for its value.
    QVERIFY(!single.contains(QLatin1String("subclass")));
    QVERIFY(!single.contains(QLatin1String("formMaster")));

    // An edit sends the section by name and an empty arm name, which removes it.
    const QString welding = str(arms.at(0), "_id");
    const ServiceReply edited =
        api.send("PUT", QStringLiteral("/class/%1").arg(welding),
                 parse(R"({"section":"Vocational School","code":"VOC 3","subclass":""})"));
    QCOMPARE(edited.status, 200);
    // The arm is looked up by id because its code has just changed from VOC 2 to VOC 3. Finding it
    // under the old id also shows that the edit kept the record instead of making a new one.
    const QJsonObject renamed = findBy(api.arms(), "_id", welding);
    QCOMPARE(str(renamed, "code"), QStringLiteral("VOC 3"));
    QVERIFY(!renamed.contains(QLatin1String("subclass")));

    // Two form masters in turn: the history keeps both, only the later is current and shown on the arm.
    const QJsonArray teachers =
        api.list(QStringLiteral("/staff?staffType=teacher&limit=200"), "staffMembers");
    // Two different teachers are needed below, and the list is indexed at 0 and 1 without further
    // checks.
    QVERIFY(teachers.size() >= 2);
    for (int i = 0; i < 2; ++i) {
        // Both requests name the same arm, term and session, and only the teacher differs. The
        // second must be accepted as a handover, not refused as a clash.
        const ServiceReply assigned =
            api.send("POST", QStringLiteral("/teacherClass/assign"),
                     QJsonObject{{"classId", welding},
                                 {"teacherId", str(teachers.at(i), "_id")},
                                 {"termId", m_ids.value(QStringLiteral("term1"))},
                                 {"sessionId", m_ids.value(QStringLiteral("cur"))}});
        QCOMPARE(assigned.status, 201);
    }
    // The history covers all arms, including the entry made by the keyed write test, so it is
    // narrowed to this arm before counting.
    QList<QJsonObject> entries;
    for (const QJsonValue& entry : api.get(QStringLiteral("/teacherClass/history")).data().toArray()) {
        if (entry[QLatin1String("class")][QLatin1String("_id")].toString() == welding)
            entries.append(entry.toObject());
    }
    QCOMPARE(entries.size(), 2);
    // Entries come in the order of assignment, so the first teacher is at 0 and has lost the
    // current flag, while the second is at 1 and holds it.
    QCOMPARE(entries.at(0).value(QLatin1String("isCurrent")).toBool(), false);
    QCOMPARE(entries.at(1).value(QLatin1String("isCurrent")).toBool(), true);
    QCOMPARE(entries.at(1)[QLatin1String("teacher")][QLatin1String("surname")].toString(),
             str(teachers.at(1), "surname"));
    // On the arm the form master is one string, first name and surname with a space between. The
    // history has a teacher object instead, hence the two ways of checking.
    QCOMPARE(str(findBy(api.arms(), "_id", welding), "formMaster"),
             str(teachers.at(1), "firstName") + QLatin1Char(' ') + str(teachers.at(1), "surname"));
}

void TestServiceAcademic::deletingAnArmTakesItsAssignments() {
    Api api(m_demo, QStringLiteral("director"));
    const QString jss = m_ids.value(QStringLiteral("jss"));
    // A new arm is made for this test, since deleting one of the demo arms would take records that
    // other tests count.
    const ServiceReply arm =
        api.send("POST", QStringLiteral("/class"),
                 QJsonObject{{"sectionId", jss}, {"code", "JSS 8"}, {"subclass", "Onyx"}});
    QCOMPARE(arm.status, 201);
    const QString armId = str(arm.data(), "_id");
    // The principal takes the subject, so the demo teacher's own list keeps the six assignments a
    // later test expects. The code JSS 8 has this one arm, so the request makes one assignment.
    QCOMPARE(api.send("POST", QStringLiteral("/subject-class/create"),
                      QJsonObject{{"classCode", "JSS 8"},
                                  {"subjectName", "Mathematics"},
                                  {"teacherEmail", m_demo.account(QStringLiteral("principal")).email},
                                  {"session", m_ids.value(QStringLiteral("cur"))},
                                  {"term", m_ids.value(QStringLiteral("term1"))}})
                 .status,
             201);
    QJsonObject save{{"session", m_ids.value(QStringLiteral("cur"))},
                     {"term", m_ids.value(QStringLiteral("term1"))},
                     {"class", armId},
                     {"section", jss}};
    // With a saved timetable as well as an assignment, the arm has two kinds of dependent records
    // when it is deleted.
    save.insert(QStringLiteral("timeSlots"),
                QJsonArray{parse(R"({"dayOfWeek":"Friday","startTime":"09:00","endTime":"09:40",)"
                                 R"("subject":{"subjectName":"Mathematics"}})")});
    QCOMPARE(api.send("POST", QStringLiteral("/timetable/manage"), save).status, 201);
    // Counted after the assignment was made, so the deletion must lower it by exactly one: fewer
    // would mean other arms lost theirs, and the same number that the assignment was left behind.
    const qsizetype assignments = api.assignments().size();

    // A term with assignments and timetables is kept; the arm goes with its own.
    QCOMPARE(
        api.send("DELETE", QStringLiteral("/term/%1").arg(m_ids.value(QStringLiteral("term1"))), {}).status,
        409);
    QCOMPARE(api.send("DELETE", QStringLiteral("/class/%1").arg(armId), {}).status, 200);
    QVERIFY(findBy(api.arms(), "_id", armId).isEmpty());
    QCOMPARE(api.assignments().size(), assignments - 1);
}

void TestServiceAcademic::subjectsEditedAndImported() {
    Api api(m_demo, QStringLiteral("admin-officer"));
    // Fetches the list again on each call, so every check looks at what the service stored and not
    // at what a write answered.
    auto subjects = [&] {
        return api.get(QStringLiteral("/subject?limit=200")).data().toArray();
    };
    // The subject name has a space at each end, and the comparison below expects it without them.
    // Created in the senior section, the subject can be moved to the junior one by the later edit.
    const ServiceReply created = api.send(
        "POST", QStringLiteral("/subject"),
        parse(
            R"({"subjectName":" Technical Drawing ","subjectCode":"STD","section":"Senior Secondary School"})"));
    QCOMPARE(created.status, 201);
    const QString id = str(created.data(), "_id");
    QJsonObject subject = findBy(subjects(), "_id", id);
    QCOMPARE(str(subject, "subjectName"), QStringLiteral("Technical Drawing"));
    QCOMPARE(str(subject, "subjectCode"), QStringLiteral("STD"));
    QCOMPARE(subject[QLatin1String("section")][QLatin1String("_id")].toString(),
             m_ids.value(QStringLiteral("sss")));
    QCOMPARE(subject[QLatin1String("section")][QLatin1String("name")].toString(),
             QStringLiteral("Senior Secondary School"));
    QCOMPARE(str(subject, "status"), QStringLiteral("active"));
    QVERIFY(!subject[QLatin1String("createdBy")][QLatin1String("firstName")].toString().isEmpty());

    // An edit sends the whole record: a code left out is removed, the section follows the name sent.
    QCOMPARE(api.send("PUT", QStringLiteral("/subject/update/%1").arg(id),
                      parse(R"({"subjectName":"Technical Drawing","section":"Junior Secondary School"})"))
                 .status,
             200);
    subject = findBy(subjects(), "_id", id);
    // The edit body had no code, and the member must be gone altogether rather than be empty.
    QVERIFY(!subject.contains(QLatin1String("subjectCode")));
    QCOMPARE(subject[QLatin1String("section")][QLatin1String("_id")].toString(),
             m_ids.value(QStringLiteral("jss")));

    // Deactivated and activated again as the queue replays it: status in the query, an empty body.
    for (const char* status : {"inactive", "active"}) {
        // The path says deactivate in both rounds, and the status in the query decides the
        // direction. The subject starts active, so going inactive first makes both rounds a real
        // change and leaves it active.
        QCOMPARE(api.send("PATCH",
                          QStringLiteral("/subject/%1/deactivate?status=%2").arg(id, QLatin1String(status)))
                     .status,
                 200);
        QCOMPARE(str(findBy(subjects(), "_id", id), "status"), QLatin1String(status));
    }

    // A subject of no section belongs to every section's list; one of another section to none but its own.
    const QString jssList =
        QStringLiteral("/subject?section=%1&limit=200").arg(m_ids.value(QStringLiteral("jss")));
    const QJsonArray ofJss = api.get(jssList).data().toArray();
    // The edited subject is found here because its section was changed to the junior one above, so
    // the filter follows the edit and not the section it was created in.
    QVERIFY(!findBy(ofJss, "_id", id).isEmpty());
    QVERIFY(!findBy(ofJss, "subjectName", QStringLiteral("Physical and Health Education")).isEmpty());
    QVERIFY(findBy(ofJss, "subjectName", QStringLiteral("Physics")).isEmpty());
    // A subject of no section has no `section` member at all, which is why the check is for
    // undefined and not for an empty name.
    QVERIFY(findBy(subjects(), "subjectName", QStringLiteral("Physical and Health Education"))
                .value(QLatin1String("section"))
                .isUndefined());

    // An import: rows as the screen sends them (code left out when empty); existing and repeated rows are
    // skipped, the rest made once.
    const QJsonObject rows = parse(R"({"subjects":[
        {"subjectName":"Visual Arts","subjectCode":"JVA","section":"Junior Secondary School"},
        {"subjectName":"Mathematics","subjectCode":"JMTH","section":"Junior Secondary School"},
        {"subjectName":"Music","section":"Junior Secondary School"},
        {"subjectName":"visual arts","subjectCode":"JVA","section":"Junior Secondary School"}]})");
    // Traced through the four rows: Visual Arts is created, Mathematics exists already, Music is
    // created, and "visual arts" repeats the first row in another case. That gives two created and
    // two skipped, and the request still answers 201.
    const ServiceReply imported = api.send("POST", QStringLiteral("/subject/bulk"), rows);
    QCOMPARE(imported.status, 201);
    QCOMPARE(imported.object().value(QLatin1String("createdCount")).toInt(), 2);
    QCOMPARE(imported.object().value(QLatin1String("skippedCount")).toInt(), 2);
    const QJsonArray after = subjects();
    int visualArts = 0;
    // Compared without regard to case, so a duplicate stored as "visual arts" would be counted as
    // well and make the total 2. Each match adds one because the comparison result converts to 1.
    for (const QJsonValue& value : after)
        visualArts +=
            str(value, "subjectName").compare(QLatin1String("Visual Arts"), Qt::CaseInsensitive) == 0;
    QCOMPARE(visualArts, 1);
    const QJsonObject music = findBy(after, "subjectName", QStringLiteral("Music"));
    // Music came without a code, and the import must leave it without one rather than store an
    // empty one.
    QVERIFY(!music.contains(QLatin1String("subjectCode")));
    QCOMPARE(music[QLatin1String("section")][QLatin1String("name")].toString(),
             QStringLiteral("Junior Secondary School"));
}

void TestServiceAcademic::subjectAssignmentsAndTheTeachersOwn() {
    Api director(m_demo, QStringLiteral("director"));
    Api teacher(m_demo, QStringLiteral("teacher"));
    const QString teacherId = m_ids.value(QStringLiteral("teacher"));
    // Starts with an ampersand because it is appended to a query that already has a limit.
    const QString own = QStringLiteral("&teacher=") + teacherId;

    // The demo teacher takes mathematics in the six JSS arms.
    const QJsonArray mine = teacher.assignments(own);
    // An exact count, which holds because earlier tests gave this teacher no assignment that was
    // accepted.
    QCOMPARE(mine.size(), 6);
    for (const QJsonValue& assignment : mine) {
        QCOMPARE(assignment[QLatin1String("teacher")][QLatin1String("_id")].toString(), teacherId);
        QCOMPARE(assignment[QLatin1String("subject")][QLatin1String("subjectCode")].toString(),
                 QStringLiteral("JMTH"));
        QVERIFY(assignment[QLatin1String("class")][QLatin1String("code")].toString().startsWith(
            QLatin1String("JSS")));
        QCOMPARE(assignment[QLatin1String("session")][QLatin1String("session")].toString(),
                 QStringLiteral("2025/2026"));
        QCOMPARE(assignment[QLatin1String("term")][QLatin1String("term")].toString(), QStringLiteral("1st"));
        QCOMPARE(str(assignment, "status"), QStringLiteral("active"));
    }
    // The groups are per arm.
    for (const QJsonValue& group :
         teacher.get(QStringLiteral("/subject-class/get?limit=200") + own).data().toArray()) {
        // Each record is compared with the arm named on its own group, so a record filed under the
        // wrong arm fails even if the totals are right.
        for (const QJsonValue& assignment : group[QLatin1String("classes")].toArray())
            QCOMPARE(assignment[QLatin1String("class")][QLatin1String("_id")],
                     group[QLatin1String("class")][QLatin1String("_id")]);
    }

    // A subject given to a class code goes to every arm of it, by the teacher's e-mail in any case.
    const qsizetype all = director.assignments().size();
    // Subject and e-mail are both written in another case than the stored one. The answer must
    // still resolve them to the subject with code JBTE and to the demo teacher.
    QJsonObject request{{"classCode", "JSS 3"},
                        {"subjectName", "basic technology"},
                        {"teacherEmail", m_demo.account(QStringLiteral("teacher")).email.toUpper()},
                        {"session", m_ids.value(QStringLiteral("cur"))},
                        {"term", m_ids.value(QStringLiteral("term2"))}};
    const ServiceReply assigned = director.send("POST", QStringLiteral("/subject-class/create"), request);
    QCOMPARE(assigned.status, 201);
    // JSS 3 has two arms, so one request makes two assignments and the teacher's own list grows
    // from 6 to 8.
    QCOMPARE(assigned.data().toArray().size(), 2);
    QCOMPARE(teacher.assignments(own).size(), 8);
    for (const QJsonValue& assignment : assigned.data().toArray()) {
        QCOMPARE(assignment[QLatin1String("subject")][QLatin1String("subjectCode")].toString(),
                 QStringLiteral("JBTE"));
        QCOMPARE(assignment[QLatin1String("term")][QLatin1String("term")].toString(), QStringLiteral("2nd"));
    }

    // Given again to another teacher, the arms change hands rather than gaining a second assignment.
    const QJsonArray teachers =
        director.list(QStringLiteral("/staff?staffType=teacher&limit=200"), "staffMembers");
    // There is no early exit, so the last active teacher other than the demo one is taken. Active
    // matters, because an inactive account is refused, as the end of this test shows.
    QString other;
    for (const QJsonValue& member : teachers) {
        if (str(member, "_id") != teacherId && str(member, "status") == QLatin1String("active"))
            other = str(member, "email");
    }
    // Inserting under an existing key replaces the value, so class, subject, session and term stay
    // as they were and only the teacher changes.
    request.insert(QStringLiteral("teacherEmail"), other);
    QCOMPARE(director.send("POST", QStringLiteral("/subject-class/create"), request).status, 201);
    // Still two more than at the start, not four: the new teacher took over the two arms, and the
    // demo teacher drops from 8 back to 6.
    QCOMPARE(director.assignments().size(), all + 2);
    QCOMPARE(teacher.assignments(own).size(), 6);

    // A subject of no section can be given to any arm; an inactive account cannot take one.
    request = QJsonObject{{"classCode", "Primary 1"},
                          {"subjectName", "Physical and Health Education"},
                          {"teacherEmail", other},
                          {"session", m_ids.value(QStringLiteral("cur"))},
                          {"term", m_ids.value(QStringLiteral("term1"))}};
    QCOMPARE(director.send("POST", QStringLiteral("/subject-class/create"), request).status, 201);
    // Primary 1 adds a single assignment, which brings the total to three above the start.
    QCOMPARE(director.assignments().size(), all + 3);
    // All the rest of the request was accepted a moment ago, so the 400 can only come from the
    // account behind this e-mail.
    request.insert(QStringLiteral("teacherEmail"), QStringLiteral("samuel.adeniran@zentrova-academy.test"));
    QCOMPARE(director.send("POST", QStringLiteral("/subject-class/create"), request).status, 400);
}

void TestServiceAcademic::timetableIsSavedWholePerArmAndTerm() {
    Api api(m_demo, QStringLiteral("admin-officer"));
    // The arguments go in the order session, term, arm, section, and all four are given in each
    // read. Every arg() call leaves this template unchanged, so it can be filled again for another
    // term or arm.
    const QString read = QStringLiteral("/timetable/get?session=%1&term=%2&class=%3&section=%4");
    const QString cur = m_ids.value(QStringLiteral("cur"));
    const QString jss = m_ids.value(QStringLiteral("jss"));
    const QString gold = m_ids.value(QStringLiteral("gold"));
    const QString term1 = m_ids.value(QStringLiteral("term1"));
    const QString term2 = m_ids.value(QStringLiteral("term2"));

    // The demo arm has a first-term week of five days; nothing for the second term yet.
    const ServiceReply seeded = api.get(read.arg(cur, term1, gold, jss));
    QCOMPARE(seeded.status, 200);
    // The answer's data is a list even for a single timetable, so the slots are taken from its
    // first entry.
    const QJsonArray week = seeded.data()[0][QLatin1String("timeSlots")].toArray();
    QVERIFY(week.size() >= 20);
    QSet<QString> days;
    for (const QJsonValue& slot : week) {
        days.insert(str(slot, "dayOfWeek"));
        QVERIFY(!str(slot, "_id").isEmpty());
        QVERIFY(!slot[QLatin1String("subject")][QLatin1String("subjectName")].toString().isEmpty());
    }
    QCOMPARE(days.size(), 5);
    const ServiceReply none = api.get(read.arg(cur, term2, gold, jss));
    // A timetable that was never saved is not found. One saved without slots is a different case
    // and answers 200 with an empty list, as the end of this test checks.
    QCOMPARE(none.status, 404);
    QVERIFY(!none.message().isEmpty());

    // Saved slots come back in the order sent and as entered (an end before the start too), the subject
    // named by title found among the section's subjects.
    QJsonObject save{{"session", cur}, {"term", term2}, {"class", gold}, {"section", jss}};
    // parse() accepts only an object at the top, so the slot array is wrapped in a member called
    // "list" and taken out again.
    save.insert(QStringLiteral("timeSlots"), parse(R"({"list":[
        {"dayOfWeek":"Tuesday","startTime":"10:00","endTime":"10:40","subject":{"subjectName":"mathematics"}},
        {"dayOfWeek":"Tuesday","startTime":"08:30","endTime":"09:10","subject":{"subjectName":"Basic Science"}},
        {"dayOfWeek":"Friday","startTime":"12:00","endTime":"11:20","subject":{"subjectName":"Physical and Health Education"}}]})")
                                                 .value(QLatin1String("list")));
    // The first save for this arm and term answers 201, and the later saves, which replace it,
    // answer 200.
    QCOMPARE(api.send("POST", QStringLiteral("/timetable/manage"), save).status, 201);
    ServiceReply saved = api.get(read.arg(cur, term2, gold, jss));
    QCOMPARE(saved.status, 200);
    QJsonArray periods = saved.data()[0][QLatin1String("timeSlots")].toArray();
    QCOMPARE(periods.size(), 3);
    // The slot at 10:00 was sent before the one at 08:30 on the same day, so finding it first
    // shows that the service does not sort by time.
    QCOMPARE(str(periods.at(0), "startTime"), QStringLiteral("10:00"));
    // The slot was sent with the name "mathematics" and no code. Getting back JMTH and the
    // capitalised title means it was linked to the subject record and not stored as typed.
    QCOMPARE(periods.at(0)[QLatin1String("subject")][QLatin1String("subjectCode")].toString(),
             QStringLiteral("JMTH"));
    QCOMPARE(periods.at(0)[QLatin1String("subject")][QLatin1String("subjectName")].toString(),
             QStringLiteral("Mathematics"));
    QCOMPARE(str(periods.at(2), "startTime"), QStringLiteral("12:00"));
    QCOMPARE(str(periods.at(2), "endTime"), QStringLiteral("11:20"));
    QCOMPARE(saved.data()[0][QLatin1String("class")][QLatin1String("_id")].toString(), gold);
    // The first term and the other arm are untouched.
    QCOMPARE(api.get(read.arg(cur, term1, gold, jss)).raw, seeded.raw);
    QCOMPARE(api.get(read.arg(cur, term2, m_ids.value(QStringLiteral("diamond")), jss)).status, 404);

    // Saving what was loaded, less one slot, replaces the whole list; the slots sent back keep their ids.
    periods.removeAt(1);
    save.insert(QStringLiteral("timeSlots"), periods);
    // A copy is kept because `save` is emptied further down, while the replay has to send this
    // same body under the same key.
    const QJsonObject replacing = save;
    const ServiceReply replaced =
        api.send("POST", QStringLiteral("/timetable/manage"), replacing, "timetable-replace");
    QCOMPARE(replaced.status, 200);
    saved = api.get(read.arg(cur, term2, gold, jss));
    // Whole arrays are compared, so ids, order and subject details must all match what was sent. A
    // save that merged instead of replacing would still show three slots.
    QCOMPARE(saved.data()[0][QLatin1String("timeSlots")].toArray(), periods);

    // Emptied, then that keyed save replayed: the stored answer comes back and the timetable stays empty.
    save.insert(QStringLiteral("timeSlots"), QJsonArray());
    // Sent without a key, so it is applied as a new write even though a keyed save for the same
    // timetable came before it.
    QCOMPARE(api.send("POST", QStringLiteral("/timetable/manage"), save).status, 200);
    QCOMPARE(api.send("POST", QStringLiteral("/timetable/manage"), replacing, "timetable-replace").raw,
             replaced.raw);
    // Read again after the replay: had the keyed save been applied a second time, its two slots
    // would be back.
    saved = api.get(read.arg(cur, term2, gold, jss));
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.data()[0][QLatin1String("timeSlots")], QJsonValue(QJsonArray()));
}

// Gives the program a main() with a QCoreApplication, so it runs without a display but still has
// what the event loop needs. The .moc include below is required because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestServiceAcademic)
#include "test_service_academic.moc"
