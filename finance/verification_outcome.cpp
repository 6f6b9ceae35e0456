// The outcome of a verification from its answer, apart from the request so the reading builds on its own.
#include "finance/payment_verification.h"

#include "core/api_client.h"
#include "shell/kit/message_policy.h"

#include <QJsonObject>

namespace zentrova {

QString VerifyOutcome::title() const {
    return verified ? QStringLiteral("Payment Verified Successfully") : QStringLiteral("Verification Failed");
}

namespace verification {

QString failedFallback() {
    return QStringLiteral("Transaction reference not found or unverified");
}

VerifyOutcome outcomeOf(const ApiResponse& response) {
    if (response.isFromOfflineCache())
        return {false, kit::offlineText(), false};
    const QJsonObject body = response.data.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    const QString message = body.value(QLatin1String("message")).toString();
    return {success.isBool() && success.toBool(), message, true}; // only an explicit true verifies
}

VerifyOutcome outcomeOf(const ApiError& error) {
    if (error.isNoAnswer())
        return {false, kit::offlineText(), false};
    return {false, kit::MessagePolicy::write(failedFallback()).text(error), false};
}

} // namespace verification

} // namespace zentrova
