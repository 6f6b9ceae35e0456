#pragma once

#include "core/mutation_queue.h"
#include "core/queued_mutation.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova::academic {

// Sends the write, or queues it when there is no answer. The text to show when the service refused it:
// its message (the offline text without an answer that could not be queued), else `failureText`; none
// when it was sent or queued.
QCoro::Task<std::optional<QString>> runWrite(MutationQueue* queue, MutationDescriptor write,
                                             QString failureText);
// The same, sent online through `call` rather than from the write's method, path and payload.
QCoro::Task<std::optional<QString>> runWrite(MutationQueue* queue, MutationDescriptor write,
                                             MutationQueue::Call call, QString failureText);

} // namespace zentrova::academic
