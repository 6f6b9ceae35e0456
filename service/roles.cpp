#include "roles.h"

#include <QJsonArray>

namespace zentrova::service::roles {

const QStringList& leadership() {
    static const QStringList list{QStringLiteral("director"), QStringLiteral("principal"),
                                  QStringLiteral("head-master"), QStringLiteral("head-mistress")};
    return list;
}

const QStringList& administration() {
    static const QStringList list = leadership() + QStringList{QStringLiteral("admin-officer")};
    return list;
}

const QStringList& finance() {
    static const QStringList list = leadership() + QStringList{QStringLiteral("finance-officer")};
    return list;
}

const QStringList& students() {
    static const QStringList list = administration() + QStringList{QStringLiteral("exam-officer")};
    return list;
}

bool isDirector(const QJsonObject& staff) {
    return staff.value(QLatin1String("isUniversalDirector")).toBool() ||
           staff.value(QLatin1String("staffType")).toString().toLower() == QLatin1String("director");
}

QString of(const QJsonObject& staff) {
    if (staff.value(QLatin1String("isUniversalDirector")).toBool())
        return QStringLiteral("director");
    return staff.value(QLatin1String("staffType")).toString().toLower();
}

bool holds(const QJsonObject& staff, const QStringList& roles) {
    if (staff.value(QLatin1String("isUniversalDirector")).toBool() || roles.contains(of(staff)))
        return true;
    for (const QJsonValue& p : staff.value(QLatin1String("permissions")).toArray()) {
        if (roles.contains(p.toString().toLower()))
            return true;
    }
    return false;
}

std::optional<Reply> refuseUnless(const Call& call, const QStringList& roles, const QString& message) {
    if (holds(call.staff(), roles))
        return std::nullopt;
    return Reply::refuse(403, message);
}

Handler only(QStringList roles, QString message, Handler handler) {
    return
        [roles = std::move(roles), message = std::move(message), handler = std::move(handler)](Call& call) {
            if (const auto refused = refuseUnless(call, roles, message))
                return *refused;
            return handler(call);
        };
}

int rank(const QString& role) {
    if (role == QLatin1String("director"))
        return 2;
    return leadership().contains(role) ? 1 : 0;
}

} // namespace zentrova::service::roles
