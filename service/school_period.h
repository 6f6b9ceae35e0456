#pragma once

#include <QJsonObject>

#include <optional>

namespace zentrova::service {

class Call;

// The session and term in force: the ones marked active, else the latest created.
struct SchoolPeriod {
    std::optional<QJsonObject> session;
    std::optional<QJsonObject> term;
};

SchoolPeriod currentPeriod(const Call& call);

} // namespace zentrova::service
