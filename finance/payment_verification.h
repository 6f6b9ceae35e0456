#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova {

class ApiClient;
class ApiError;
struct ApiResponse;

// What the verification dialog shows after asking the service about a Paystack reference.
struct VerifyOutcome {
    bool verified = false;
    QString message;
    // The service answered (so the transactions may have changed and are loaded again).
    bool answered = false;
    QString reference; // the trimmed reference it answers

    QString title() const;
};

namespace verification {

// The service's answer as the outcome: only `success` true verifies; false, a missing `success` or any
// other value is a failure (a payment is never shown as confirmed on a guess). An answer that came from
// the offline cache is never taken as this reference's outcome (without a
// connection the cache can hand back the outcome of another reference): it says a connection is needed.
VerifyOutcome outcomeOf(const ApiResponse& response);
VerifyOutcome outcomeOf(const ApiError& error);
QString failedFallback(); // "Transaction reference not found or unverified"

// Asks the service to verify the trimmed reference; never raises.
QCoro::Task<VerifyOutcome> verify(ApiClient* api, QString reference);

} // namespace verification

} // namespace zentrova
