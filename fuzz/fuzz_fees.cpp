// Fee answers: schedules and transactions as the fees screen reads them, and a receipt completed from a
// transaction and the receipt answer, with every line the receipt prints.
#include "finance/fees_records.h"
#include "fuzz/answer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    const QJsonValue body = fuzzing::answerOf(data, size);
    fuzzing::forEachList(body, [](const QJsonArray& list) {
        (void)fees::schedulesFrom(list);
        const QList<FeeTransaction> rows = fees::transactionsFrom(list);
        (void)fees::revenueText(rows);
    });
    fuzzing::forEachRecord(body, [&](const QJsonObject& record) {
        const ReceiptView row = fees::receiptFromRow(fees::transactionFromJson(record), record);
        for (const QJsonValue& payload : {body, json::unwrap(body)}) {
            const ReceiptView receipt = fees::completeReceipt(row, payload);
            (void)fees::receiptLines(receipt);
            (void)fees::contactLine(receipt.school);
            (void)fees::schoolNameText(receipt.school);
            (void)fees::receiptDate(receipt.date);
            (void)fees::statusLine(receipt.status);
        }
    });
    return 0;
}
