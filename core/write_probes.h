#pragma once

#include "core/api_request.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova {

// How to tell, by reading, whether a write whose answer never arrived was applied: a list read and the
// records the write makes, each given by the fields of its natural key. Stored with the queued write.
struct WriteProbe {
    QString path;       // the list read, without query text
    QueryParams params; // its query, in order
    QString member;     // the body member holding the list; empty: the unwrapped payload
    QString nested;     // elements holding a list under this member stand for that list's elements
    // Each record the write makes; a field name may walk embedded records with dots ("subject.subjectName").
    QList<QJsonObject> records;

    ApiRequest request() const;
    // Probes with the same key share one read.
    QString readKey() const { return request().cacheKey(); }

    QJsonObject toJson() const;
    static std::optional<WriteProbe> fromJson(const QJsonValue& value);

    bool operator==(const WriteProbe&) const = default;
};

enum class ProbeFinding {
    Applied,    // every record is there
    NotApplied, // none is
    Partly,     // some are: sending again could make the others twice
};

// What the list read shows about the write.
ProbeFinding findWrite(const WriteProbe& probe, const QJsonValue& answerBody);

// A list whose read the service answers 404 when it is empty.
bool probeReadsEmptyOn404(const WriteProbe& probe);

// The probe for a write, when the write makes records with a natural key a list read shows.
std::optional<WriteProbe> probeForWrite(const QByteArray& method, const QString& path,
                                        const QJsonValue& payload);

// True when sending the write a second time leaves the same state as sending it once (it sets or replaces
// what it names rather than adding a record).
bool resendIsHarmless(const QByteArray& method, const QString& path);

} // namespace zentrova
