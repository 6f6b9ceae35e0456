#pragma once

#include <QJsonObject>

#include <optional>

namespace zentrova::service {

class Call;

// The session and term in force: the active term and its session; else the active session (without a
// term when none of its terms is active); else, in a school that never activated either, the latest term
// and its session.
struct SchoolPeriod {
    std::optional<QJsonObject> session;
    std::optional<QJsonObject> term;
};

SchoolPeriod currentPeriod(const Call& call);

} // namespace zentrova::service
