#include "core/messages.h"

namespace zentrova {

QString offlineMessageText() {
    return QStringLiteral("You appear to be offline. This needs an internet connection.");
}

QString offlineAwareMessage(const ApiError& error, const QString& fallback) {
    if (error.isNoAnswer())
        return offlineMessageText();
    const QString message = error.serviceMessage();
    return message.isEmpty() ? fallback : message;
}

} // namespace zentrova
