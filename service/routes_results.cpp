// Generated results.
#include "collections.h"
#include "embeds.h"
#include "records.h"
#include "result_generation.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>
#include <QStringList>

namespace zentrova::service {

namespace {

// An absent or non-text field reads as an empty string, which the lookups and filters below rely
// on.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Renames the school's fields for the result sheet and gives an empty object when the school is
// not found. Callers build it once and hand it to each resultRecord() call.
QJsonObject schoolInfo(Embeds& embeds, const QString& schoolId) {
    const QJsonObject* school = embeds.record(collections::Schools, schoolId);
    if (!school)
        return {};
    return QJsonObject{
        {QStringLiteral("schoolLogo"), school->value(QLatin1String("logo"))},
        {QStringLiteral("schoolName"), school->value(QLatin1String("schoolName"))},
        {QStringLiteral("schoolMotto"), school->value(QLatin1String("motto"))},
        {QStringLiteral("schoolAddress"), school->value(QLatin1String("address"))},
        {QStringLiteral("schoolPhone"), school->value(QLatin1String("phoneNumber"))},
        {QStringLiteral("schoolEmail"), school->value(QLatin1String("email"))},
    };
}

// When each class's score sheets of a session and term were last saved: a result generated before that
// no longer matches its sheets.
class SheetSaves {
public:
    explicit SheetSaves(const Call& call) {
        QHash<QString, QString> classTermOf; // sheet -> class|session|term
        for (const QJsonObject& sheet : call.all(collections::SubjectClasses))
            classTermOf.insert(str(sheet, "_id"),
                               key(str(sheet, "classId"), str(sheet, "sessionId"), str(sheet, "termId")));
        for (const QJsonObject& score : call.all(kScoreCollection)) {
            const QString at = str(score, "updatedAt");
            QString& newest = m_newest[classTermOf.value(str(score, "subjectClassId"))];
            if (at > newest) // one ISO 8601 format throughout
                newest = at;
        }
    }
    QString of(const QJsonObject& result) const {
        return m_newest.value(key(str(result, "classId"), str(result, "sessionId"), str(result, "termId")));
    }

private:
    static QString key(const QString& classId, const QString& session, const QString& term) {
        return classId + QLatin1Char('|') + session + QLatin1Char('|') + term;
    }
    QHash<QString, QString> m_newest;
};

QJsonObject resultRecord(const QJsonObject& result, Embeds& embeds, int classSize, const QJsonObject& school,
                         const SheetSaves& saves) {
    const QJsonObject* student = embeds.record(collections::Students, str(result, "studentId"));
    const QJsonObject* classDoc = embeds.record(collections::Classes, str(result, "classId"));
    QJsonObject out{
        {QStringLiteral("_id"), str(result, "_id")},
        {QStringLiteral("resultId"), str(result, "_id")},
        {QStringLiteral("resultReference"), result.value(QLatin1String("resultReference"))},
        {QStringLiteral("studentInfo"),
         QJsonObject{{QStringLiteral("studentId"), str(result, "studentId")},
                     {QStringLiteral("name"), student ? studentName(*student) : QString()},
                     {QStringLiteral("registrationNumber"),
                      student ? str(*student, "registrationNumber") : QString()}}},
        {QStringLiteral("classInfo"),
         QJsonObject{{QStringLiteral("_id"), str(result, "classId")},
                     {QStringLiteral("code"), classDoc ? str(*classDoc, "code") : QString()},
                     {QStringLiteral("subclass"), classDoc ? str(*classDoc, "subclass") : QString()},
                     {QStringLiteral("totalStudents"), classSize}}},
        {QStringLiteral("session"), embeds.session(str(result, "sessionId"))},
        {QStringLiteral("term"), embeds.term(str(result, "termId"))},
        {QStringLiteral("academicInfo"), result.value(QLatin1String("academicInfo"))},
        {QStringLiteral("subjects"), result.value(QLatin1String("subjects"))},
        {QStringLiteral("schoolInfo"), school},
        {QStringLiteral("teacherFeedback"), result.value(QLatin1String("teacherFeedback"))},
        {QStringLiteral("headTeacherComment"), result.value(QLatin1String("headTeacherComment"))},
        {QStringLiteral("createdAt"), result.value(QLatin1String("createdAt"))},
        {QStringLiteral("generatedAt"), result.value(QLatin1String("generatedAt"))},
    };
    if (const QString saved = saves.of(result); !saved.isEmpty())
        out.insert(QStringLiteral("scoresUpdatedAt"), saved);
    return out;
}

// Results come grouped by section, then by class arm: [{ section, classes: [{ class, results }] }].
Reply listResults(Call& call) {
    const QString session = call.query(QStringLiteral("session"));
    const QString term = call.query(QStringLiteral("term"));
    const QString classId = call.hasQuery(QStringLiteral("classId")) ? call.query(QStringLiteral("classId"))
                                                                     : call.query(QStringLiteral("class"));
    QList<QJsonObject> results;
    QHash<QString, int> enrolment; // students per class
    for (const QJsonObject& student : call.all(collections::Students)) {
        if (str(student, "status") != QLatin1String("inactive"))
            ++enrolment[str(student, "classId")];
    }
    for (const QJsonObject& result : call.all(collections::Results)) {
        if ((!session.isEmpty() && str(result, "sessionId") != session) ||
            (!term.isEmpty() && str(result, "termId") != term) ||
            (!classId.isEmpty() && str(result, "classId") != classId))
            continue;
        results.append(result);
    }
    const ListPage page = pageOf(results, call.paging());
    Embeds embeds(call);
    const QJsonObject school = schoolInfo(embeds, call.schoolId());
    const SheetSaves saves(call);

    QList<QString> sectionOrder;
    QHash<QString, QList<QString>> classOrder;
    QHash<QString, QJsonArray> byClass;
    for (const QJsonValue& value : page.items) {
        const QJsonObject result = value.toObject();
        const QString resultClass = str(result, "classId");
        const QJsonObject* classDoc = embeds.record(collections::Classes, resultClass);
        const QString section = embeds.section(classDoc ? str(*classDoc, "sectionId") : QString())
                                    .toObject()
                                    .value(QLatin1String("name"))
                                    .toString();
        if (!classOrder.contains(section))
            sectionOrder.append(section);
        if (!classOrder[section].contains(resultClass))
            classOrder[section].append(resultClass);
        const int size = enrolment.value(resultClass);
        byClass[resultClass].append(resultRecord(result, embeds, size, school, saves));
    }
    QJsonArray groups;
    for (const QString& section : sectionOrder) {
        QJsonArray classes;
        for (const QString& id : classOrder.value(section))
            classes.append(QJsonObject{{QStringLiteral("class"), embeds.classArm(id)},
                                       {QStringLiteral("results"), byClass.value(id)}});
        groups.append(
            QJsonObject{{QStringLiteral("section"), section}, {QStringLiteral("classes"), classes}});
    }
    return Reply::ok(groups).with(QStringLiteral("pagination"), page.pagination);
}

// Compared with QString::size(), which counts UTF-16 units, so an emoji outside the basic plane
// takes two. The refusal text in primaryDetails() spells out the number and has to change with it.
constexpr int kCommentChars = 500;

// The director flag outranks the staff type. The type is lowercased, so the role names it is
// compared with must be lower case.
QString role(const Call& call) {
    if (call.staff().value(QLatin1String("isUniversalDirector")).toBool())
        return QStringLiteral("director");
    return call.staff().value(QLatin1String("staffType")).toString().toLower();
}

// Those who generate results and edit every comment.
bool mayManageResults(const Call& call) {
    // "director" is matched both by the flag and by a staff type of that name, since role()
    // returns the same text for either.
    static const QStringList roles{QStringLiteral("director"), QStringLiteral("principal"),
                                   QStringLiteral("head-master"), QStringLiteral("head-mistress"),
                                   QStringLiteral("exam-officer")};
    return roles.contains(role(call));
}

// The class teacher's comment is the arm's form master's; the leadership and exam officers edit every one.
std::optional<Reply> refusedCommenter(Call& call, const QJsonObject& result) {
    if (mayManageResults(call) || Embeds(call).formMasters().value(str(result, "classId")) == call.staffId())
        return std::nullopt;
    return Reply::refuse(403, QStringLiteral("Only the form master of this class, school leaders and exam "
                                             "officers may edit its comments."));
}

// The class size is the class's enrolment (its students not withdrawn), not the number of results.
int classSizeOf(Call& call, const QJsonObject& result) {
    int size = 0;
    for (const QJsonObject& student : call.all(collections::Students)) {
        if (str(student, "classId") == str(result, "classId") &&
            str(student, "status") != QLatin1String("inactive"))
            ++size;
    }
    return size;
}

Reply generateResult(Call& call) {
    if (!mayManageResults(call))
        return Reply::refuse(403,
                             QStringLiteral("Only school leaders and exam officers may generate results."));
    const QJsonObject& body = call.body();
    const QString session = body.value(QLatin1String("session")).toString();
    const QString term = body.value(QLatin1String("term")).toString();
    const QString classId = body.value(QLatin1String("classId")).toString();
    if (session.isEmpty() || term.isEmpty() || classId.isEmpty())
        return Reply::refuse(400, QStringLiteral("Session, term and class are required."));
    const Generated generated = generateClassResults(call.db(), call.schoolId(), classId, session, term);
    if (!generated.error.isEmpty())
        return Reply::refuse(generated.status, generated.error);
    if (generated.results.isEmpty())
        return Reply::refuse(422, QStringLiteral("No scores have been saved for this class and term yet."));
    Embeds embeds(call);
    const QJsonObject school = schoolInfo(embeds, call.schoolId());
    const SheetSaves saves(call);
    QJsonArray records;
    for (const QJsonObject& result : generated.results)
        records.append(resultRecord(result, embeds, int(generated.results.size()), school, saves));
    return Reply::ok(records, QStringLiteral("Results generated successfully."));
}

// The two comments of a result. Each is at most 500 characters, kept trimmed; only those who may edit
// every comment write the head teacher's.
Reply primaryDetails(Call& call) {
    const std::optional<QJsonObject> result =
        call.find(collections::Results, call.param(QStringLiteral("id")));
    if (!result)
        return Reply::refuse(404, QStringLiteral("Result not found."));
    if (const auto refused = refusedCommenter(call, *result))
        return *refused;
    QJsonObject changes;
    for (const char* key : {"teacherFeedback", "headTeacherComment"}) {
        const QJsonValue value = call.body().value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        if (!value.isString() && !value.isNull())
            return Reply::refuse(400, QStringLiteral("Comments must be text."));
        const QString comment = value.toString().trimmed();
        if (comment.size() > kCommentChars)
            return Reply::refuse(400, QStringLiteral("A comment holds at most 500 characters."));
        changes.insert(QLatin1String(key), comment);
    }
    if (changes.isEmpty())
        return Reply::refuse(400, QStringLiteral("Nothing to change."));
    if (changes.contains(QLatin1String("headTeacherComment")) && !mayManageResults(call))
        return Reply::refuse(403, QStringLiteral("Only school leaders and exam officers may write the head "
                                                 "teacher's comment."));
    const std::optional<QJsonObject> updated =
        call.update(collections::Results, str(*result, "_id"), changes);
    Embeds embeds(call);
    return Reply::ok(resultRecord(*updated, embeds, classSizeOf(call, *updated),
                                  schoolInfo(embeds, call.schoolId()), SheetSaves(call)),
                     QStringLiteral("Comments saved."));
}

} // namespace

void registerResultRoutes(Server& server) {
    server.get(QStringLiteral("/result/results"), listResults);
    server.post(QStringLiteral("/result/generate-result"), generateResult);
    server.patch(QStringLiteral("/result/:id/primary-details"), primaryDetails);
}

} // namespace zentrova::service
