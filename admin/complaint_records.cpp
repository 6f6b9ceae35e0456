#include "admin/complaint_records.h"

#include "core/navigation.h"

#include <QJsonArray>

namespace zentrova::complaints {

namespace {

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

} // namespace

Complaint complaintFrom(const QJsonObject& o) {
    Complaint c{str(o, "_id"),
                str(o, "subject"),
                str(o, "message"),
                str(o, "complainType"),
                str(o, "status"),
                {},
                {},
                {},
                str(o, "createdAt"),
                {}};
    const QJsonValue sender = o.value(QLatin1String("senderId"));
    if (sender.isObject()) {
        const QJsonObject s = sender.toObject();
        c.senderId = str(s, "_id");
        QStringList parts{str(s, "firstName").trimmed(), str(s, "surname").trimmed()};
        parts.removeAll(QString());
        c.senderName = parts.join(u' ');
        c.senderRole = str(s, "staffType");
    } else {
        c.senderId = sender.toString();
    }
    for (const QJsonValue& v : o.value(QLatin1String("replies")).toArray()) {
        const QJsonObject r = v.toObject();
        c.replies.append({str(r, "message"), str(r, "createdAt"), str(r, "senderModel")});
    }
    return c;
}

QList<Complaint> complaintsFrom(const QJsonValue& body) {
    QJsonValue list = body.toObject().value(QLatin1String("data"));
    if (!list.isArray() && body.isArray())
        list = body;
    QList<Complaint> out;
    for (const QJsonValue& v : list.toArray()) {
        if (v.isObject())
            out.append(complaintFrom(v.toObject()));
    }
    return out;
}

QString sender(const Complaint& c) {
    return c.senderName.isEmpty() ? QStringLiteral("Staff Member") : c.senderName;
}

QString senderRole(const Complaint& c) {
    return c.senderRole.isEmpty() ? QStringLiteral("Staff") : c.senderRole;
}

QString category(const QString& type) {
    return type == QLatin1String("school-to-admin") ? QStringLiteral("Platform Support")
                                                    : QStringLiteral("Internal School");
}

QString statusWord(const QString& status) {
    return status.isEmpty() ? status : status.left(1).toUpper() + status.mid(1);
}

QString replySender(const ComplaintReply& r) {
    return r.senderModel.isEmpty() ? QStringLiteral("Staff") : r.senderModel;
}

int openCount(const QList<Complaint>& list) {
    return int(std::count_if(list.cbegin(), list.cend(),
                             [](const Complaint& c) { return c.status == QLatin1String("pending"); }));
}

bool keeps(const Complaint& c, const QString& search, const QString& status) {
    if (!status.isEmpty() && status != QLatin1String("all") && c.status != status)
        return false;
    const QString needle = search.toLower();
    return needle.isEmpty() || c.subject.toLower().contains(needle) || sender(c).toLower().contains(needle);
}

bool manages(const std::optional<QJsonObject>& user) {
    if (!user)
        return false;
    if (nav::isUniversalDirector(*user))
        return true;
    const QStringList managers = roles::administration();
    const QStringList held = nav::userRoles(*user);
    return std::any_of(held.cbegin(), held.cend(),
                       [&managers](const QString& r) { return managers.contains(r); });
}

bool mayReply(const std::optional<QJsonObject>& user, const Complaint& c) {
    if (manages(user))
        return true;
    return user && !c.senderId.isEmpty() && c.senderId == user->value(QLatin1String("_id")).toString();
}

} // namespace zentrova::complaints
