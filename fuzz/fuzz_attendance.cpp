// Attendance answers: the class lists, a register, the offline roster built from the students list and the
// summary, with the texts the screen shows over them.
#include "fuzz/answer_input.h"
#include "people/attendance_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    const QJsonValue body = fuzzing::answerOf(data, size);
    for (const ClassArm& arm : attendance::managerClassesFrom(body))
        (void)attendance::classLabel(arm);
    for (const ClassArm& arm : attendance::assignedClassesFrom(body))
        (void)attendance::classLabel(arm);
    const RegisterSheet sheet = attendance::registerFrom(body);
    (void)attendance::isRegisterOf(body, QStringLiteral("c1"), QDate(2026, 11, 2));
    const QList<RosterStudent> roster = attendance::offlineRoster(body, QStringLiteral("c1"));
    (void)attendance::statusLine(true, roster, {});
    for (const SummaryRow& row : attendance::summaryFrom(body))
        (void)attendance::rateText(row);
    (void)sheet;
    return 0;
}
