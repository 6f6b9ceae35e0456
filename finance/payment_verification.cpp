#include "finance/payment_verification.h"

#include "core/api_client.h"
#include "core/requests.h"

namespace zentrova {

namespace verification {

QCoro::Task<VerifyOutcome> verify(ApiClient* api, QString reference) {
    try {
        QCoro::Task<ApiResponse> call = api->request(requests::paymentVerification(reference));
        const ApiResponse response = co_await call;
        VerifyOutcome outcome = outcomeOf(response);
        outcome.reference = reference;
        co_return outcome;
    } catch (const ApiError& e) {
        VerifyOutcome outcome = outcomeOf(e);
        outcome.reference = reference;
        co_return outcome;
    } catch (const std::exception&) {
        co_return VerifyOutcome{false, failedFallback(), false, reference};
    }
}

} // namespace verification

} // namespace zentrova
