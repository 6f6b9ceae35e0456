// The dashboard's answer on its way to the screen: checked as the object it must be, then turned into the
// summary cards and class rows.
#include "core/answer_shape.h"
#include "core/json_util.h"
#ifdef ZENTROVA_FUZZ_SHELL
#include "shell/dashboard/dashboard_model.h"
#endif

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonValue parsed = zentrova::parseAnswerBody(body);
    if (zentrova::answerShapeProblem(parsed, zentrova::AnswerShape::Object))
        return 0;
    const QJsonObject overview = zentrova::json::unwrap(parsed).toObject();
    // The members the dashboard reads, as the school context keeps them.
    const QJsonObject summaryRecord = overview.value(QStringLiteral("summary")).toObject();
    for (const QString& field : {QStringLiteral("totalStudents"), QStringLiteral("totalFeesGenerated")})
        (void)summaryRecord.value(field).toDouble();
    (void)zentrova::json::extractList(
        overview.value(QStringLiteral("analytics")).toObject().value(QStringLiteral("classDistribution")));
#ifdef ZENTROVA_FUZZ_SHELL
    const auto summary = zentrova::dashboard::summaryOf(overview);
    (void)zentrova::dashboard::summaryCards(
        summary, QJsonObject{{QStringLiteral("staffType"), QStringLiteral("director")}});
    (void)zentrova::dashboard::classRows(overview);
#endif
    return 0;
}
