#pragma once

#include "core/queued_mutation.h"

#include <QString>

namespace zentrova {

// The record and the action a write is about, e.g. New subject “Biology”, Edit class “TC 1 Gold”: how the
// footer's panel and a screen's pending strip name a queued write.
QString describeChange(const QueuedMutation& mutation);

} // namespace zentrova
