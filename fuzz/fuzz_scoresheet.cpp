// A score sheet as the score-sheet screen reads it, then its totals, figures, search and save body.
#include "assessment/scoresheet_rules.h"
#include "fuzz/answer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    const QJsonValue body = fuzzing::answerOf(data, size);
    for (const QJsonValue& payload : {body, json::unwrap(body)}) {
        const scoresheet::Sheet sheet = scoresheet::sheetFrom(payload);
        for (int noOfCa : {2, 3}) {
            for (const scoresheet::Row& row : sheet.rows)
                (void)scoresheet::total(row, noOfCa);
            (void)scoresheet::figures(sheet.rows, noOfCa);
            (void)scoresheet::saveBody(sheet.rows, noOfCa, std::nullopt, QStringLiteral("2026/2027"));
        }
        (void)scoresheet::filtered(sheet.rows, QStringLiteral("a"));
    }
    return 0;
}
