#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// One notice of the school's board.
struct Notice {
    QString id;
    QString header;
    QString message;
    QString type;      // notificationType: the audience key
    QString className; // when targetClass is a class object
    QString from;
    QString fileUrl;
    QString status; // active or inactive
    QString createdAt;
    bool read = false; // in the signed-in user's read set, as the board lists it

    bool isActive() const { return status == QLatin1String("active"); }
};

namespace notices {

inline constexpr const char* kClassBroadcast = "teacher-to-students";
inline constexpr const char* kAllAudiences = "ALL";

// Who the signed-in person is on the board.
enum class Role { Reader, Teacher, Leader };
Role roleOf(const std::optional<QJsonObject>& user);
bool mayPublish(Role role);
bool mayManage(Role role, const Notice& notice);
// The audiences the person may publish to, in the order the picker shows them.
QStringList publishTypes(Role role);
QString defaultPublishType(Role role);

QString badge(const QString& type);       // "Whole School", "Class Broadcast", "General" ...
QString filterLabel(const QString& type); // "Students Only" ...
QString publishLabel(const QString& type);
QStringList filterTypes(); // the audience filter's keys after "All Audiences"

// `data.notifications` (else `notifications`, else a list payload) of the load's answer.
QList<Notice> noticesFrom(const QJsonValue& body);

// Search in header and message, the unread view, and the audience filter (an exact key: "Whole School"
// selects `school-to-both` only, though `school-to-all` carries the same badge).
bool keeps(const Notice& n, const QString& search, bool unreadOnly, bool isRead, const QString& audience);

QString sender(const Notice& n); // `from`, else "School Admin"
QString localDate(const QString& iso);
QString localDateTime(const QString& iso);

QString deleteQuestion(const Notice& n);
QString turnOffQuestion();

} // namespace notices

} // namespace zentrova
