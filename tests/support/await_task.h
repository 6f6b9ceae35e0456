#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace zentrova::test {

// QCoro 0.8's waitFor() never returns when the task throws (its helper coroutine stops at the exception and
// never quits the loop). These wait for a task in a nested loop and rethrow what it threw.
namespace detail {
template <typename T> struct Caught {
    std::optional<T> value;
    std::exception_ptr error;
};
template <typename T> QCoro::Task<Caught<T>> catching(QCoro::Task<T> task) {
    try {
        T value = co_await std::move(task);
        co_return Caught<T>{std::move(value), nullptr};
    } catch (...) {
        co_return Caught<T>{std::nullopt, std::current_exception()};
    }
}
struct Thrown { // a Task cannot hold an exception_ptr itself
    std::exception_ptr error;
};
inline QCoro::Task<Thrown> catchingVoid(QCoro::Task<> task) {
    try {
        co_await std::move(task);
        co_return Thrown{};
    } catch (...) {
        co_return Thrown{std::current_exception()};
    }
}
} // namespace detail

template <typename T> T awaitTask(QCoro::Task<T> task) {
    auto caught = QCoro::waitFor(detail::catching(std::move(task)));
    if (caught.error)
        std::rethrow_exception(caught.error);
    return std::move(*caught.value);
}

inline void awaitTask(QCoro::Task<> task) {
    if (auto thrown = QCoro::waitFor(detail::catchingVoid(std::move(task))); thrown.error)
        std::rethrow_exception(thrown.error);
}

} // namespace zentrova::test
