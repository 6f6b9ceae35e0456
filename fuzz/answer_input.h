// The bytes of a fuzz run as a service answer, and the lists and records a screen would take from it.
#pragma once

#include "core/answer_shape.h"
#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>

namespace zentrova::fuzzing {

inline QJsonValue answerOf(const uint8_t* data, size_t size) {
    return parseAnswerBody(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

// The body itself, its unwrapped payload and every list either of them holds in a member.
template <typename Fn> void forEachList(const QJsonValue& body, Fn fn) {
    for (const QJsonValue& v : {body, json::unwrap(body)}) {
        if (v.isArray())
            fn(v.toArray());
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isArray())
                fn(it.value().toArray());
        }
    }
}

// The body, its unwrapped payload and every record of the lists above.
template <typename Fn> void forEachRecord(const QJsonValue& body, Fn fn) {
    fn(body.toObject());
    fn(json::unwrap(body).toObject());
    forEachList(body, [&](const QJsonArray& list) {
        for (const QJsonValue& v : list)
            fn(v.toObject());
    });
}

} // namespace zentrova::fuzzing
