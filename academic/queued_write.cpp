/*
 * Runs a write through the mutation queue and turns its outcome into an optional text; both
 * overloads pass the queue's task to one shared coroutine, which awaits it and maps any exception
 * to words.
 */
#include "academic/queued_write.h"

#include "core/api_error.h"
#include "core/messages.h"

namespace zentrova::academic {

namespace {

// Takes both arguments by value, since the coroutine frame must own them while it is suspended.
QCoro::Task<std::optional<QString>> refusalOf(QCoro::Task<RunResult> run, QString failureText) {
    try {
        co_await run;
    } catch (const ApiError& e) {
        co_return offlineAwareMessage(e, failureText);
    } catch (const std::exception&) {
        co_return failureText;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> runWrite(MutationQueue* queue, MutationDescriptor write,
                                             QString failureText) {
    return refusalOf(queue->run(std::move(write)), std::move(failureText));
}

QCoro::Task<std::optional<QString>> runWrite(MutationQueue* queue, MutationDescriptor write,
                                             MutationQueue::Call call, QString failureText) {
    return refusalOf(queue->run(std::move(write), std::move(call)), std::move(failureText));
}

} // namespace zentrova::academic
