#include "core/notice_reads.h"

#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/local_settings.h"
#include "core/offline_cache.h"
#include "core/requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zentrova {

namespace noticereads {

QString key(const QString& userId) {
    return QStringLiteral("zentrova-read-notifications-") +
           (userId.isEmpty() ? QStringLiteral("anon") : userId);
}

QStringList parse(const std::optional<QString>& stored) {
    QStringList ids;
    if (!stored)
        return ids;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray())
        return ids;
    for (const QJsonValue& v : doc.array()) {
        if (v.isString())
            ids << v.toString();
    }
    return ids;
}

QString serialise(const QStringList& ids) {
    QStringList unique;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique << id;
        }
    }
    QJsonArray kept;
    for (qsizetype i = std::max<qsizetype>(0, unique.size() - kKept); i < unique.size(); ++i)
        kept.append(unique.at(i));
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

QStringList load(const LocalSettings& settings, const QString& userId) {
    return parse(settings.get(key(userId)));
}

void store(LocalSettings& settings, const QString& userId, const QStringList& ids) {
    settings.set(key(userId), serialise(ids));
}

QStringList idsInAnswer(const QJsonValue& body) {
    const QJsonObject o = body.toObject();
    QJsonValue list = o.value(QLatin1String("notifications"));
    if (!list.isArray())
        list = o.value(QLatin1String("data"));
    if (list.isObject())
        list = list.toObject().value(QLatin1String("notifications"));
    QStringList ids;
    for (const QJsonValue& v : list.toArray()) {
        const QString id = v.toObject().value(QLatin1String("_id")).toString();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

} // namespace noticereads

NoticeReads& NoticeReads::of(AppServices& services) {
    if (auto* found = services.findChild<NoticeReads*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new NoticeReads(services);
}

NoticeReads::NoticeReads(AppServices& services)
    : QObject(&services)
    , m_services(services) {
    connect(&services.auth(), &AuthStore::changed, this, &NoticeReads::followUser);
    connect(&services.sync(), &SyncService::syncedDown, this, &NoticeReads::takeCachedNotices);
    m_user = userId();
    m_order = noticereads::load(m_services.settings(), m_user);
    m_read = QSet<QString>(m_order.cbegin(), m_order.cend());
    takeCachedNotices();
}

QString NoticeReads::userId() const {
    const std::optional<QJsonObject>& user = m_services.auth().state().user;
    return user ? user->value(QLatin1String("_id")).toString() : QString();
}

void NoticeReads::followUser() {
    if (userId() == m_user)
        return;
    m_notices.clear();
    reload();
    takeCachedNotices();
}

void NoticeReads::reload() {
    m_user = userId();
    m_order = noticereads::load(m_services.settings(), m_user);
    m_read = QSet<QString>(m_order.cbegin(), m_order.cend());
    emit changed();
}

void NoticeReads::takeCachedNotices() {
    if (!m_services.auth().state().user)
        return;
    const std::optional<CacheEntry> entry =
        m_services.offlineCache().getCached(requests::notifications().cacheKey());
    if (entry)
        setNotices(noticereads::idsInAnswer(entry->data));
}

void NoticeReads::setNotices(const QStringList& ids) {
    if (m_notices == ids)
        return;
    m_notices = ids;
    emit changed();
}

bool NoticeReads::markRead(const QString& id) {
    if (id.isEmpty() || m_read.contains(id))
        return false;
    m_read.insert(id);
    m_order << id;
    persist();
    emit changed();
    return true;
}

void NoticeReads::markAllRead() {
    bool added = false;
    for (const QString& id : std::as_const(m_notices)) {
        if (!m_read.contains(id)) {
            m_read.insert(id);
            m_order << id;
            added = true;
        }
    }
    if (!added)
        return;
    persist();
    emit changed();
}

int NoticeReads::unreadCount() const {
    int n = 0;
    for (const QString& id : m_notices)
        n += m_read.contains(id) ? 0 : 1;
    return n;
}

void NoticeReads::persist() {
    noticereads::store(m_services.settings(), m_user, m_order);
}

} // namespace zentrova
