// The payment verification answer as the fees screen reads it, from the service and from the cache.
#include "core/api_client.h"
#include "finance/payment_verification.h"
#include "fuzz/answer_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    ApiResponse response;
    response.data = fuzzing::answerOf(data, size);
    response.status = 200;
    const VerifyOutcome outcome = verification::outcomeOf(response);
    if (!outcome.answered)
        std::abort();
    (void)outcome.title();
    return 0;
}
