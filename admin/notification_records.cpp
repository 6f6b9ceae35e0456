#include "admin/notification_records.h"

#include "core/navigation.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

namespace zentrova::notices {

namespace {

struct Audience {
    const char* key;
    const char* badge;
    const char* filter;
    const char* publish;
};
const Audience kAudiences[] = {
    {"school-to-both", "Whole School", "Whole School", "Whole School (Students & Staff)"},
    {"school-to-students", "Students", "Students Only", "Students Only"},
    {"school-to-teachers", "Teachers", "Teachers Only", "Teachers & Staff Only"},
    {"teacher-to-students", "Class Broadcast", "Class Broadcast", "Class Specific Broadcast"},
    {"school-to-all", "Whole School", nullptr, nullptr},
};

const Audience* audience(const QString& type) {
    for (const Audience& a : kAudiences) {
        if (type == QLatin1String(a.key))
            return &a;
    }
    return nullptr;
}

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

} // namespace

Role roleOf(const std::optional<QJsonObject>& user) {
    if (!user)
        return Role::Reader;
    if (nav::isUniversalDirector(*user))
        return Role::Leader;
    const QString type = str(*user, "staffType").toLower();
    if (roles::leadership().contains(type))
        return Role::Leader;
    return type == QLatin1String("teacher") ? Role::Teacher : Role::Reader;
}

bool mayPublish(Role role) {
    return role != Role::Reader;
}

bool mayManage(Role role, const Notice& notice) {
    if (role == Role::Leader)
        return notice.type != QLatin1String("admin-to-schools");
    return role == Role::Teacher && notice.type == QLatin1String(kClassBroadcast);
}

QStringList publishTypes(Role role) {
    if (role == Role::Teacher)
        return {QString::fromLatin1(kClassBroadcast)};
    if (role == Role::Reader)
        return {};
    return filterTypes();
}

QString defaultPublishType(Role role) {
    return role == Role::Leader ? QStringLiteral("school-to-both") : QString::fromLatin1(kClassBroadcast);
}

QString badge(const QString& type) {
    const Audience* a = audience(type);
    return a ? QString::fromUtf8(a->badge) : QStringLiteral("General");
}

QString filterLabel(const QString& type) {
    const Audience* a = audience(type);
    return a && a->filter ? QString::fromUtf8(a->filter) : QString();
}

QString publishLabel(const QString& type) {
    const Audience* a = audience(type);
    return a && a->publish ? QString::fromUtf8(a->publish) : QString();
}

QStringList filterTypes() {
    QStringList keys;
    for (const Audience& a : kAudiences) {
        if (a.filter)
            keys << QString::fromLatin1(a.key);
    }
    return keys;
}

QList<Notice> noticesFrom(const QJsonValue& body) {
    const QJsonObject o = body.toObject();
    QJsonValue list = o.value(QLatin1String("data"));
    if (list.isObject())
        list = list.toObject().value(QLatin1String("notifications"));
    if (!list.isArray())
        list = o.value(QLatin1String("notifications"));
    if (!list.isArray() && body.isArray())
        list = body;
    QList<Notice> out;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject n = v.toObject();
        Notice notice{str(n, "_id"),  str(n, "header"),  str(n, "message"), str(n, "notificationType"), {},
                      str(n, "from"), str(n, "fileUrl"), str(n, "status"),  str(n, "createdAt")};
        const QJsonValue target = n.value(QLatin1String("targetClass"));
        if (target.isObject())
            notice.className = str(target.toObject(), "className");
        if (!notice.id.isEmpty())
            out.append(notice);
    }
    return out;
}

bool keeps(const Notice& n, const QString& search, bool unreadOnly, bool isRead, const QString& audience) {
    if (unreadOnly && isRead)
        return false;
    if (!audience.isEmpty() && audience != QLatin1String(kAllAudiences) && n.type != audience)
        return false;
    const QString needle = search.toLower();
    return needle.isEmpty() || n.header.toLower().contains(needle) || n.message.toLower().contains(needle);
}

QString sender(const Notice& n) {
    return n.from.isEmpty() ? QStringLiteral("School Admin") : n.from;
}

QString localDate(const QString& iso) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return t.isValid() ? QLocale().toString(t.toLocalTime().date(), QLocale::ShortFormat) : QString();
}

QString localDateTime(const QString& iso) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return t.isValid() ? QLocale().toString(t.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm")) : QString();
}

QString deleteQuestion(const Notice& n) {
    return QStringLiteral("Delete \"%1\" permanently?").arg(n.header);
}

QString turnOffQuestion() {
    return QStringLiteral("Turn this notice off? Nobody will see it until it is turned back on.");
}

} // namespace zentrova::notices
