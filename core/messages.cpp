/*
 * Picks the text for a failed request: the unreadable-answer code is tested first, then a missing
 * answer, then the service's message, and the caller's fallback comes last.
 */
#include "core/messages.h"

#include "core/answer_shape.h"

namespace zentrova {

QString offlineMessageText() {
    return QStringLiteral("You appear to be offline. This needs an internet connection.");
}

QString offlineAwareMessage(const ApiError& error, const QString& fallback) {
    if (error.code() == QLatin1String(kUnreadableAnswerCode))
        return unreadableAnswerText();
    if (error.isNoAnswer())
        return offlineMessageText();
    const QString message = error.serviceMessage();
    return message.isEmpty() ? fallback : message;
}

} // namespace zentrova
