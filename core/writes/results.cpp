#include "core/writes/results.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>

namespace zentrova::writes {

namespace {

QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject scoreSheetJson(const ScoreSheet& body) {
    QJsonArray entries;
    for (const ScoreRow& row : body.rows) {
        QJsonObject entry{{QStringLiteral("registrationNumber"), row.registrationNumber},
                          {QStringLiteral("term"), orNull(body.term)},
                          {QStringLiteral("session"), orNull(body.session)},
                          {QStringLiteral("firstCA"), row.firstCA},
                          {QStringLiteral("secondCA"), row.secondCA},
                          {QStringLiteral("exam"), row.exam}};
        if (body.noOfCa == 3)
            entry.insert(QStringLiteral("thirdCA"), row.thirdCA);
        entries.append(entry);
    }
    return QJsonObject{{QStringLiteral("assignments"), entries}};
}

MutationDescriptor saveScores(const QString& subjectClassId, const ScoreSheet& body) {
    MutationDescriptor d = describe(Write::SaveScores, scoreSheetJson(body), {subjectClassId});
    d.entityId = subjectClassId;
    return d;
}

MutationDescriptor generateResults(const ResultRun& body) {
    MutationDescriptor d =
        describe(Write::GenerateResults, QJsonObject{{QStringLiteral("session"), body.session},
                                                     {QStringLiteral("term"), body.term},
                                                     {QStringLiteral("classId"), body.classId}});
    d.live = true;
    return d;
}

MutationDescriptor saveResultComments(const QString& resultId, const ResultComments& body) {
    QJsonObject payload{{QStringLiteral("teacherFeedback"), body.teacherFeedback}};
    if (body.headTeacherComment)
        payload.insert(QStringLiteral("headTeacherComment"), *body.headTeacherComment);
    return describe(Write::SaveResultComments, payload, {resultId});
}

ChangeFilter scoreChanges() {
    return ChangeFilter{QStringLiteral("results"), {QStringLiteral("/result/add-assignment")}};
}

} // namespace zentrova::writes
