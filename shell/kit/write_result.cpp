/*
 * Awaits one run of the mutation queue and folds its ending into a WriteResult. A pending run
 * becomes Queued, a finished one Sent, and a std::exception becomes Refused with the policy's
 * wording, so callers look at the outcome instead of catching.
 */
#include "shell/kit/write_result.h"

#include "core/api_error.h"

namespace zentrova::kit {

QString savedText() {
    return QStringLiteral("Saved");
}

QString savedOfflineText() {
    return QStringLiteral("Saved on this computer \u2014 will sync");
}

QString WriteResult::confirmation() const {
    if (sent())
        return savedText();
    if (queued())
        return savedOfflineText();
    return {};
}

// The write, policy and call are taken by value so that they live in the coroutine's frame; policy
// is still needed after the co_await, in the catch.
QCoro::Task<WriteResult> sendWrite(MutationQueue* queue, MutationDescriptor write, MessagePolicy policy,
                                   std::optional<MutationQueue::Call> call) {
    WriteResult result;
    try {
        QCoro::Task<RunResult> run =
            call ? queue->run(std::move(write), std::move(*call)) : queue->run(std::move(write));
        const RunResult r = co_await run;
        result.outcome = r.pending ? WriteResult::Outcome::Queued : WriteResult::Outcome::Sent;
        result.response = r.response;
        // A finished run without a response gives a null QJsonValue, not the Undefined that data
        // starts with.
        result.data = r.pending ? r.data : (r.response ? r.response->data : QJsonValue());
        result.localId = r.localId;
    } catch (const std::exception& e) {
        result.outcome = WriteResult::Outcome::Refused;
        result.error = policy.text(e);
        // A refusal may say more than its message (a bulk write's per-row `errors`).
        if (const auto* api = dynamic_cast<const ApiError*>(&e); api && api->response())
            result.data = api->response()->data;
    }
    co_return result;
}

} // namespace zentrova::kit
