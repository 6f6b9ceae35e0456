// Staff records as the staff screen reads them, then every text it shows and the directory it exports.
#include "fuzz/answer_input.h"
#include "people/staff_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    fuzzing::forEachList(fuzzing::answerOf(data, size), [](const QJsonArray& list) {
        const QList<StaffMember> members = staff::membersFrom(list);
        for (const StaffMember& m : members) {
            (void)staff::fullName(m);
            (void)staff::avatarText(m);
            (void)staff::mayManage(true, m);
        }
        (void)staff::filtered(members, QStringLiteral("a"), QString());
        (void)staff::directoryTable(members);
    });
    return 0;
}
