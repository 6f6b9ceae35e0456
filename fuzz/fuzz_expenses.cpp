// Expense records as the expenses screen reads them, then their figures and the texts of every row.
#include "finance/expense_records.h"
#include "fuzz/answer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    fuzzing::forEachList(fuzzing::answerOf(data, size), [](const QJsonArray& list) {
        const QList<Expense> rows = expenses::expensesFrom(list);
        for (const Expense& e : rows) {
            (void)expenses::amountText(e.amount);
            (void)expenses::decidedBy(e);
            (void)expenses::sectionAndTerm(e);
            (void)expenses::statusWord(e.status);
        }
        (void)expenses::figuresOf(rows);
    });
    return 0;
}
