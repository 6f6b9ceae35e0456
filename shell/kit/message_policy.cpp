/*
 * Picks the text that reports a failed operation, trying the sources in order and stopping at the
 * first that applies. The fixed fallback comes last and is returned unchecked, so an empty one
 * gives an empty text.
 */
#include "shell/kit/message_policy.h"

#include "core/api_error.h"
#include "core/messages.h"

namespace zentrova::kit {

QString MessagePolicy::text(const ApiError& error) const {
    if (error.isNoAnswer())
        return offlineText();
    const QString service = error.serviceMessage();
    if (!service.isEmpty())
        return service;
    if (useFailureMessage && !error.message().isEmpty())
        return error.message();
    return fallback;
}

QString MessagePolicy::text(const std::exception& error) const {
    if (const auto* api = dynamic_cast<const ApiError*>(&error))
        return text(*api);
    return fallback;
}

QString offlineText() {
    return offlineMessageText();
}

} // namespace zentrova::kit
