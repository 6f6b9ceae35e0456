#include "academic/timetable_clashes.h"

#include "core/api_client.h"
#include "core/json_util.h"
#include "core/records/classes.h"
#include "core/records/fields.h"
#include "core/records/lists.h"
#include "core/requests.h"

#include <QJsonArray>

namespace zentrova::timetable {

namespace {

using records::textOf;

QString lowered(const QString& text) {
    return text.trimmed().toLower();
}

QString idKey(const QString& classId, const QString& subjectId) {
    return QStringLiteral("i:") + classId + u'|' + subjectId;
}

QString nameKey(const QString& classId, const QString& subjectName) {
    return QStringLiteral("n:") + classId + u'|' + lowered(subjectName);
}

QString labelKey(const QString& classLabel, const QString& subjectName) {
    return QStringLiteral("l:") + lowered(classLabel) + u'|' + lowered(subjectName);
}

QString dayKey(const QString& teacher, const QString& day) {
    return teacher + u'|' + day;
}

bool samePeriod(const Teaching& t, const Choice& choice, const QString& sessionTitle,
                const QString& termValue) {
    // By identifier where the assignment names one, else by title; an assignment naming none counts.
    const bool session = !t.sessionId.isEmpty() ? t.sessionId == choice.session
                                                : t.session.isEmpty() || t.session == sessionTitle;
    const bool term = !t.termId.isEmpty() ? t.termId == choice.term : t.term.isEmpty() || t.term == termValue;
    return session && term;
}

} // namespace

Teaching teachingFromJson(const QJsonObject& assignment) {
    const QJsonObject arm = assignment.value(QLatin1String("class")).toObject();
    const QJsonObject subject = assignment.value(QLatin1String("subject")).toObject();
    const QJsonValue teacher = assignment.value(QLatin1String("teacher"));
    const QJsonObject session = assignment.value(QLatin1String("session")).toObject();
    const QJsonObject term = assignment.value(QLatin1String("term")).toObject();
    Teaching t;
    t.classId = textOf(arm, "_id");
    const QString code = textOf(arm, "code");
    const QString subclass = textOf(arm, "subclass");
    t.classLabel = subclass.isEmpty() ? code : code + u' ' + subclass;
    t.subjectId = textOf(subject, "_id");
    t.subjectName = textOf(subject, "subjectName");
    if (teacher.isObject()) {
        const QString name = records::joinedName(teacher.toObject());
        const QString id = textOf(teacher.toObject(), "_id");
        t.teacherName = name;
        t.teacherKey = !id.isEmpty() ? id : lowered(name);
    }
    t.sessionId = textOf(session, "_id");
    t.session = textOf(session, "session");
    t.termId = textOf(term, "_id");
    t.term = textOf(term, "term");
    return t;
}

QCoro::Task<kit::Fetched<QList<Teaching>>> teachingsOf(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::subjectClasses());
    const ApiResponse response = co_await call;
    const QJsonArray list = records::flattenClassGroups(json::unwrap(response.data));
    co_return kit::Fetched<QList<Teaching>>{records::recordsFrom<Teaching>(list, teachingFromJson),
                                            lists::originOf(response)};
}

int minutesOf(const QString& time) {
    if (time.size() != 5 || time[2] != u':')
        return -1;
    bool hoursOk = false, minutesOk = false;
    const int hours = time.left(2).toInt(&hoursOk);
    const int minutes = time.right(2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

bool overlaps(const TimeSlot& a, const TimeSlot& b) {
    if (a.day != b.day)
        return false;
    const int aStart = minutesOf(a.start), aEnd = minutesOf(a.end);
    const int bStart = minutesOf(b.start), bEnd = minutesOf(b.end);
    if (aStart < 0 || bStart < 0 || aEnd <= aStart || bEnd <= bStart)
        return false;
    return aStart < bEnd && bStart < aEnd;
}

QString teacherClashText(const QString& teacher, const QString& otherClass, const TimeSlot& other) {
    return QStringLiteral("%1 also teaches %2 on %3 %4\u2013%5")
        .arg(teacher, otherClass, other.day, other.start, other.end);
}

QString sameClassClashText(const QString& ownClass, const TimeSlot& other) {
    return QStringLiteral("%1 also has %2 on %3 %4\u2013%5")
        .arg(ownClass, subjectOf(other), other.day, other.start, other.end);
}

QString clashQuestionTitle() {
    return QStringLiteral("Timetable clashes");
}

QString clashQuestion(const QList<Clash>& clashes, const QList<TimeSlot>& periods) {
    QStringList lines;
    int last = -1;
    for (const Clash& c : clashes) {
        if (c.slot < 0 || c.slot >= periods.size())
            continue;
        if (c.slot != last) {
            const TimeSlot& s = periods[c.slot];
            lines << QStringLiteral("%1, %2 %3\u2013%4:").arg(subjectOf(s), s.day, s.start, s.end);
            last = c.slot;
        }
        lines << QStringLiteral("  \u2022 ") + c.reason;
    }
    lines << QString() << QStringLiteral("Save the timetable anyway?");
    return lines.join(u'\n');
}

QString saveAnywayText() {
    return QStringLiteral("Save anyway");
}

QString checkedText(int checked, int unread, bool teachersRead, bool teachersMayBeIncomplete) {
    QString text = QStringLiteral("Clashes checked against %1 other class timetable%2")
                       .arg(checked)
                       .arg(checked == 1 ? QString() : QStringLiteral("s"));
    if (unread > 0)
        text += QStringLiteral("; %1 could not be read").arg(unread);
    if (!teachersRead)
        text += QStringLiteral("; teachers unknown, only this class's own periods are compared");
    else if (teachersMayBeIncomplete)
        text += QStringLiteral("; the teacher list may be incomplete");
    return text + u'.';
}

ClashIndex::ClashIndex(const QList<ArmTimetable>& others, const QList<Teaching>& teachings,
                       const Choice& choice, const QString& sessionTitle, const QString& termValue) {
    for (const Teaching& t : teachings) {
        if (t.teacherKey.isEmpty() || !samePeriod(t, choice, sessionTitle, termValue))
            continue;
        // Later assignments of the same subject and arm replace earlier ones, as the service does.
        if (!t.classId.isEmpty()) {
            if (!t.subjectId.isEmpty())
                m_teaching.insert(idKey(t.classId, t.subjectId), t);
            if (!t.subjectName.isEmpty())
                m_teaching.insert(nameKey(t.classId, t.subjectName), t);
        }
        if (!t.classLabel.isEmpty() && !t.subjectName.isEmpty())
            m_teaching.insert(labelKey(t.classLabel, t.subjectName), t);
    }
    for (const ArmTimetable& arm : others) {
        if (arm.classId == choice.classArm)
            continue; // the checked arm's saved copy is what is being replaced
        for (const TimeSlot& slot : arm.periods) {
            const Teaching* t = teacherOf(arm.classId, arm.label, slot);
            if (!t)
                continue;
            m_byTeacherDay[dayKey(t->teacherKey, slot.day)].append({slot, arm.label, t->teacherName});
        }
    }
}

const Teaching* ClashIndex::teacherOf(const QString& classId, const QString& classLabel,
                                      const TimeSlot& slot) const {
    const QJsonObject subject = slot.subject.toObject();
    const QString subjectId = textOf(subject, "_id");
    const QString name = textOf(subject, "subjectName");
    if (!classId.isEmpty() && !subjectId.isEmpty()) {
        if (auto it = m_teaching.constFind(idKey(classId, subjectId)); it != m_teaching.constEnd())
            return &*it;
    }
    if (name.isEmpty())
        return nullptr;
    if (!classId.isEmpty()) {
        if (auto it = m_teaching.constFind(nameKey(classId, name)); it != m_teaching.constEnd())
            return &*it;
    }
    if (auto it = m_teaching.constFind(labelKey(classLabel, name)); it != m_teaching.constEnd())
        return &*it;
    return nullptr;
}

QList<Clash> ClashIndex::check(const ArmTimetable& own) const {
    QList<Clash> out;
    for (int i = 0; i < int(own.periods.size()); ++i) {
        const TimeSlot& slot = own.periods[i];
        for (int j = 0; j < int(own.periods.size()); ++j) {
            if (j != i && overlaps(slot, own.periods[j]))
                out.append({i, Clash::Kind::SameClass, sameClassClashText(own.label, own.periods[j])});
        }
        const Teaching* t = teacherOf(own.classId, own.label, slot);
        if (!t)
            continue;
        const auto it = m_byTeacherDay.constFind(dayKey(t->teacherKey, slot.day));
        if (it == m_byTeacherDay.constEnd())
            continue;
        for (const Entry& e : *it) {
            if (overlaps(slot, e.slot))
                out.append({i, Clash::Kind::Teacher, teacherClashText(e.teacherName, e.classLabel, e.slot)});
        }
    }
    return out;
}

} // namespace zentrova::timetable
