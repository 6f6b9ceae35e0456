// Student records as the directory reads them, then its texts, its filter and the roster it exports.
#include "fuzz/answer_input.h"
#include "people/student_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    fuzzing::forEachList(fuzzing::answerOf(data, size), [](const QJsonArray& list) {
        const QList<StudentRecord> records = students::studentsFrom(list);
        for (const StudentRecord& s : records) {
            (void)students::directoryName(s);
            (void)students::initials(s);
            (void)students::classText(s);
        }
        (void)students::filtered(records, QStringLiteral("a"), QString(), QString());
        (void)students::rosterTable(records);
    });
    return 0;
}
