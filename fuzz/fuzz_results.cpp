// The results list as the results screen reads it: its rows, the report-card sets built from them and
// their button texts.
#include "assessment/results_rules.h"
#include "fuzz/answer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    const QJsonValue body = fuzzing::answerOf(data, size);
    for (const QJsonValue& groups : {body, json::unwrap(body)}) {
        const QList<results::ResultRow> rows = results::rowsFrom(groups);
        for (const results::ResultRow& row : rows) {
            (void)results::setKey(row);
            (void)results::periodText(row);
        }
        const QList<results::CardSet> sets = results::cardSets(rows);
        for (const results::CardSet& set : sets) {
            (void)results::setButtonClass(set);
            (void)results::setButtonPeriod(set);
            (void)results::setButtonCount(set);
            (void)results::setTitle(set);
        }
        if (!rows.isEmpty())
            (void)results::setFor(sets, rows.first());
    }
    return 0;
}
