// One student's result record as the report sheet lays it out: its columns, cells and the sheet's HTML.
#include "assessment/report_sheet.h"
#include "fuzz/answer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    fuzzing::forEachRecord(fuzzing::answerOf(data, size), [](const QJsonObject& record) {
        (void)reportcards::studentEntries(record);
        const bool third = reportcards::hasThirdAssessment(record);
        (void)reportcards::subjectColumns(record);
        for (const QJsonValue& subject : record.value(QLatin1String("subjects")).toArray())
            (void)reportcards::subjectCells(subject.toObject(), third);
        (void)reportcards::schoolTitle(record, QStringLiteral("School"));
        (void)reportcards::classLabel(record);
        (void)reportcards::studentName(record);
        (void)reportcards::studentFileName(record);
        (void)reportcards::sheetHtml(record, QStringLiteral("School"));
    });
    return 0;
}
