// A service answer on its way to a list screen: parsed, checked against the shape the request expects, and
// only then unwrapped into the list the screen reads.
#include "core/answer_shape.h"
#include "core/json_util.h"

#include <QJsonArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonValue parsed = zentrova::parseAnswerBody(body);
    for (const auto shape :
         {zentrova::AnswerShape::Json, zentrova::AnswerShape::Object, zentrova::AnswerShape::List}) {
        if (zentrova::answerShapeProblem(parsed, shape))
            continue;
        const QJsonValue payload = zentrova::json::unwrap(parsed);
        const QJsonArray rows =
            zentrova::json::extractList(payload, {QStringLiteral("classes"), QStringLiteral("sections")});
        for (const QJsonValue& row : rows)
            (void)zentrova::json::text(row, QStringLiteral("name"));
    }
    return 0;
}
