// Admission cycles and applications as the admissions screen reads them, then every cell it shows.
#include "fuzz/answer_input.h"
#include "people/admission_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    fuzzing::forEachList(fuzzing::answerOf(data, size), [](const QJsonArray& list) {
        for (const AdmissionCycle& c : admissions::cyclesFrom(list)) {
            (void)admissions::sessionText(c);
            (void)admissions::feeText(c);
            (void)admissions::periodText(c);
            (void)admissions::applicationsText(c);
            (void)admissions::portalStatusText(c);
            (void)admissions::cycleActions(c);
        }
        for (const AdmissionApplication& a : admissions::applicationsFrom(list)) {
            (void)admissions::paymentText(a);
            (void)admissions::genderText(a);
            (void)admissions::dossierButtons(a);
        }
    });
    return 0;
}
