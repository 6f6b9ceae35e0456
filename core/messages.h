#pragma once

#include "core/api_error.h"

#include <QString>

namespace zentrova {

// Shown when an operation that needs the service got no answer at all.
QString offlineMessageText();

// The text a screen shows for a failed load or save: the service's `message` when it answered (else
// `fallback`), or the offline text when there was no answer.
QString offlineAwareMessage(const ApiError& error, const QString& fallback);

} // namespace zentrova
