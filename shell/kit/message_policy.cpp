#include "shell/kit/message_policy.h"

#include "core/api_error.h"
#include "core/messages.h"

namespace zentrova::kit {

QString MessagePolicy::text(const ApiError& error) const {
    if (error.isNoAnswer() && !ownTextWithoutAnswer)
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

QString MessagePolicy::unavailableText() const {
    QString what = missing;
    const QLatin1String prefix("Failed to load ");
    if (what.isEmpty() && fallback.startsWith(prefix) && fallback.endsWith(u'.'))
        what = fallback.mid(prefix.size(), fallback.size() - prefix.size() - 1);
    if (what.isEmpty())
        what = QStringLiteral("This");
    else
        what[0] = what[0].toUpper();
    return QStringLiteral("%1: not available offline. It will load when the connection is back.").arg(what);
}

QString offlineText() {
    return offlineMessageText();
}

} // namespace zentrova::kit
