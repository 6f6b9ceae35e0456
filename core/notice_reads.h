#pragma once

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

class AppServices;
class LocalSettings;

// Which notices a user has read, kept per user and per computer in the local settings store.
namespace noticereads {

constexpr int kKept = 1000;

// "zentrova-read-notifications-{userId}", "anon" without an id.
QString key(const QString& userId);
// The stored identifiers in order; a missing or damaged entry gives none.
QStringList parse(const std::optional<QString>& stored);
// The JSON array that is stored: each identifier once (its first place), only the last kKept.
QString serialise(const QStringList& ids);

QStringList load(const LocalSettings& settings, const QString& userId);
// A failed write is ignored: the set in memory goes on.
void store(LocalSettings& settings, const QString& userId, const QStringList& ids);

// The identifiers of the notices in a `/notification` answer's body (`notifications`, else `data`).
QStringList idsInAnswer(const QJsonValue& body);

} // namespace noticereads

// The signed-in user's read set and the notices last loaded, shared by the notice board and the header's
// bell. One per AppServices (`of`); it follows the signed-in user, and takes the notices from the offline
// cache after each sync-down so that the bell counts before the board was opened.
class NoticeReads : public QObject {
    Q_OBJECT
public:
    static NoticeReads& of(AppServices& services);

    // Reads the stored set again (the board does when it opens).
    void reload();
    void setNotices(const QStringList& ids);
    bool isRead(const QString& id) const { return m_read.contains(id); }
    // True when it was unread.
    bool markRead(const QString& id);
    void markAllRead();
    int unreadCount() const;
    const QStringList& readIds() const { return m_order; }

signals:
    void changed();

private:
    explicit NoticeReads(AppServices& services);
    QString userId() const;
    void followUser();
    void takeCachedNotices();
    void persist();

    AppServices& m_services;
    QString m_user;
    QStringList m_order;
    QSet<QString> m_read;
    QStringList m_notices;
};

} // namespace zentrova
