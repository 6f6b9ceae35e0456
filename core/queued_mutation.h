#pragma once

#include "core/api_request.h"
#include "core/write_probes.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// What a screen gives the queue for one write.
struct MutationDescriptor {
    QString feature =
        QStringLiteral("general"); // students, fees, results, classes, expenses, attendance, general
    QString operation;             // CREATE, UPDATE, DELETE, RECORD
    QByteArray method;             // POST, PUT, PATCH, DELETE
    QString path;                  // under /api/v1, query text allowed
    QJsonValue payload = QJsonValue::Undefined; // undefined: no body
    std::optional<QString> entityId;
    QJsonValue displaySnapshot = QJsonValue::Undefined;
    // What the write holds, in a person's words (e.g. "₦45,500.75 — Borehole pump"); shown after "New
    // expense" wherever queued writes are listed.
    QString summary;
    // Sent once with a fresh idempotency key and never queued: without an answer it raises like a read.
    bool live = false;
    // How a read shows whether the write was applied (its natural key); none: it has none a list shows.
    // Left empty by hand-made descriptors, whose probe the endpoint table then gives.
    std::optional<WriteProbe> probe;
    // A second send leaves the same state as one (it sets or replaces what it names).
    bool resendHarmless = false;
};

enum class MutationStatus { Pending, Syncing, Failed };

// Who made a write: it is sent only while the same person is signed in to the same school.
struct MutationOwner {
    QString staffId;
    QString schoolId;

    friend bool operator==(const MutationOwner&, const MutationOwner&) = default;

    QJsonObject toJson() const;
    // Empty unless the record names a staff id.
    static std::optional<MutationOwner> fromJson(const QJsonValue& value);
    // From a signed-in profile: `_id` (else `id`), and the school's `_id` (or the school as an id text,
    // else `schoolId`). Empty when the profile names no staff id.
    static std::optional<MutationOwner> fromProfile(const QJsonObject& profile);
};

QString mutationStatusText(MutationStatus status); // PENDING, SYNCING, FAILED
std::optional<MutationStatus> mutationStatusFromText(const QString& text);

// One write waiting to be sent.
struct QueuedMutation {
    QString localId;
    QString feature;
    QString operation;
    QByteArray method;
    QString path;
    QJsonValue payload = QJsonValue::Undefined;
    std::optional<QString> entityId;
    QJsonValue displaySnapshot = QJsonValue::Undefined;
    QString summary;
    QString createdAt; // ISO 8601 UTC with milliseconds
    MutationStatus status = MutationStatus::Pending;
    std::optional<QString> errorMessage;
    // Sent as Idempotency-Key on the first attempt and every replay, so a write whose answer was lost is
    // applied once.
    QString idempotencyKey;
    // How a read shows whether this write was applied; none when it has no natural key a list shows.
    std::optional<WriteProbe> probe;
    // Sent, and no answer came back: the service may have applied it. Checked by its probe before it is
    // sent again.
    bool inDoubt = false;
    // When its latest send began, in ms since 1970 by this computer's clock; none before the first. A send
    // can land until the client's time-out after it began, so a write in doubt is checked only after that.
    std::optional<qint64> sendStartedAt;
    // Sent again while in doubt without a probe to check it: a person should look whether it was recorded
    // twice.
    bool sentAgainUnchecked = false;
    // Missing only on records written before owners were kept; those go with whoever replays next.
    std::optional<MutationOwner> owner;

    // Whether the session of `current` may send this mutation.
    bool belongsTo(const std::optional<MutationOwner>& current) const;

    static QueuedMutation fromDescriptor(const MutationDescriptor& descriptor, QString localId,
                                         QString idempotencyKey, const QDateTime& createdAt);

    // The request this mutation is sent as, with its idempotency key.
    ApiRequest request() const;

    // The persisted form: every field, `status` and `errorMessage` included.
    QJsonObject toJson() const;
    // Empty when the record cannot be a mutation (no method or path, wrong types); `problem` says why.
    static std::optional<QueuedMutation> fromJson(const QJsonObject& record, QString* problem = nullptr);
};

// What the offline-changes panel says of a write sent again unchecked.
QString sentAgainText();

// Which queued writes belong to one screen: by feature and/or path prefixes (an empty part matches all).
struct ChangeFilter {
    QString feature;
    QStringList pathPrefixes;

    bool isEmpty() const { return feature.isEmpty() && pathPrefixes.isEmpty(); }
    bool matches(const QueuedMutation& m) const {
        if (!feature.isEmpty() && m.feature != feature)
            return false;
        if (pathPrefixes.isEmpty())
            return true;
        for (const QString& prefix : pathPrefixes) {
            if (m.path.startsWith(prefix))
                return true;
        }
        return false;
    }
    friend bool operator==(const ChangeFilter&, const ChangeFilter&) = default;
};

inline constexpr const char* kIdempotencyHeader = "Idempotency-Key";

// offline-mut-<ms since 1970>-<up to five random lower-case letters and digits>
QString newMutationLocalId(qint64 msSinceEpoch);
// A random (version 4) UUID without braces.
QString newIdempotencyKey();

} // namespace zentrova
