#pragma once

#include "core/mutation_queue.h"
#include "core/queued_mutation.h"
#include "shell/kit/message_policy.h"

#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova::kit {

// How one write ended, with what the service answered.
struct WriteResult {
    enum class Outcome { Sent, Queued, Refused, Skipped };
    Outcome outcome = Outcome::Skipped;
    std::optional<ApiResponse> response;     // sent: the whole answer
    QJsonValue data = QJsonValue::Undefined; // sent: the answer's body; queued: the display snapshot;
                                             // refused: the refusal's body, when the service sent one
    QString localId;                         // queued
    QString error;                           // refused: the text to show

    bool sent() const { return outcome == Outcome::Sent; }
    bool queued() const { return outcome == Outcome::Queued; }
    // Sent or queued: the screen goes on as after a success.
    bool ok() const { return sent() || queued(); }
    bool refused() const { return outcome == Outcome::Refused; }
    // "Saved", or "Saved on this computer — will sync" for a queued write; empty otherwise.
    QString confirmation() const;
};

QString savedText();
QString savedOfflineText();

// Sends the write through the queue (queued when nothing answered, unless it is live) and words a
// refusal by `policy`. `call` replaces the request built from the descriptor.
QCoro::Task<WriteResult> sendWrite(MutationQueue* queue, MutationDescriptor write, MessagePolicy policy,
                                   std::optional<MutationQueue::Call> call = std::nullopt);

} // namespace zentrova::kit
