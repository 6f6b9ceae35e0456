#pragma once

#include "server.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

namespace zentrova::service {

class Accounts;

enum class FaultMode {
    Status, // answer the status with { message } without applying the request
    Delay,  // apply, then wait before answering (the client's time-out loses the answer)
    Drop,   // apply, then close the connection without an answer
    Slow,   // wait, then apply and answer: a client that gave up meanwhile may see it applied later
};

struct Fault {
    QString method; // empty: any
    QString path;   // below /api/v1 (the prefix may be given); a trailing * matches a prefix
    FaultMode mode = FaultMode::Status;
    int status = 503;
    int delayMs = 0;
    int remaining = 1; // requests still to affect; negative: until cleared
};

// The hooks that tests reach under /__test/ when the service runs with --test-hooks: the log of every
// request received, forced token expiry, faults injected into matching requests, and ignoring
// Idempotency-Key headers.
class TestHooks {
public:
    explicit TestHooks(Accounts& accounts);

    void record(const httplib::Request& request);
    // The first fault matching the request, counted as used.
    std::optional<Fault> takeFault(const QString& method, const QString& path);
    // Answers a /__test/ request.
    Reply handle(const httplib::Request& request);

    // Behaving like a service that does not know the Idempotency-Key header.
    bool ignoresIdempotencyKeys() const { return ignoreKeys_.load(); }

    // Closes the request's connection at once, so that the client gets no answer at all.
    static void dropConnection(const httplib::Request& request);

private:
    Reply addFault(const QJsonObject& spec);

    Accounts& accounts_;
    std::mutex mutex_;
    QJsonArray log_;
    QList<Fault> faults_;
    std::atomic<bool> ignoreKeys_{false};
};

} // namespace zentrova::service
