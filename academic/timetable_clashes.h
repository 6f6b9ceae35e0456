#pragma once

#include "academic/timetable_rules.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace zentrova {
class ApiClient;
}

namespace zentrova::timetable {

// Who teaches a subject in a class arm, read from a subject-class assignment.
struct Teaching {
    QString classId;    // the embedded class's `_id`, when sent
    QString classLabel; // "{code} {subclass}"
    QString subjectId;
    QString subjectName;
    QString teacherKey; // the teacher's `_id`, else the name lower-cased
    QString teacherName;
    QString sessionId, session; // empty when the assignment names none
    QString termId, term;
};
Teaching teachingFromJson(const QJsonObject& assignment);
// Every subject-class assignment, through the request the sync-down keeps for offline use.
QCoro::Task<kit::Fetched<QList<Teaching>>> teachingsOf(ApiClient* api);
inline constexpr int kAssignmentLimit = 200; // a list this long may have more on the service

// One arm's saved timetable, as the clash check reads it.
struct ArmTimetable {
    QString classId;
    QString label;
    QList<TimeSlot> periods;
};

// Why one slot of the checked timetable clashes.
struct Clash {
    enum class Kind { Teacher, SameClass };
    int slot = -1; // index into the checked timetable's slots
    Kind kind = Kind::Teacher;
    QString reason;
    bool operator==(const Clash&) const = default;
};

// HH:MM as minutes after midnight; -1 for anything else.
int minutesOf(const QString& time);
// Half-open periods: one ending at 09:00 and another starting at 09:00 do not overlap. A slot whose end
// is not after its start overlaps nothing.
bool overlaps(const TimeSlot& a, const TimeSlot& b);

QString teacherClashText(const QString& teacher, const QString& otherClass, const TimeSlot& other);
QString sameClassClashText(const QString& ownClass, const TimeSlot& other);
QString clashQuestionTitle();
// The "save anyway" question: every clash under its period, then the question.
QString clashQuestion(const QList<Clash>& clashes, const QList<TimeSlot>& periods);
QString saveAnywayText();
// What the check could read: "Clashes checked against {n} other class timetables" and what it could not.
QString checkedText(int checked, int unread, bool teachersRead, bool teachersMayBeIncomplete);

// The other arms' saved periods indexed by teacher and day, for the session and term chosen.
class ClashIndex {
public:
    ClashIndex() = default;
    ClashIndex(const QList<ArmTimetable>& others, const QList<Teaching>& teachings, const Choice& choice,
               const QString& sessionTitle, const QString& termValue);

    // The clashes of `own` (the timetable of `choice`'s arm): its teachers' periods in other arms, and its
    // own periods that overlap each other. In slot order, then the other periods' order.
    QList<Clash> check(const ArmTimetable& own) const;

private:
    struct Entry {
        TimeSlot slot;
        QString classLabel;
        QString teacherName;
    };
    const Teaching* teacherOf(const QString& classId, const QString& classLabel, const TimeSlot& slot) const;

    QHash<QString, Teaching> m_teaching; // "{class}|{subject}" keys, by id and by label and name
    QHash<QString, QList<Entry>> m_byTeacherDay;
};

} // namespace zentrova::timetable
