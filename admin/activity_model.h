#pragma once

#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace zentrova {

struct Activity {
    QString id;
    QString module;
    QString action;
    QString details;
    QString status;
    QDateTime createdAt;
    QString firstName, surname, staffType; // empty when the user is only an id

    static Activity fromJson(const QJsonObject& o);
};

// The activity log: one page of the school's audit trail as the service filters and pages it, searched
// on the page and grouped by local day. Writes nothing.
class ActivityModel : public kit::ScreenModel {
    Q_OBJECT
public:
    struct State {
        kit::ListState<Activity> activities;
        qint64 total = 0;
        QString search;
        QString module = QStringLiteral("all");
        QString status = QStringLiteral("all");
        int page = 1;
        int pageSize = 10;
    };

    explicit ActivityModel(AppServices& services, QObject* parent = nullptr);
    const State& state() const { return m_state; }

    QCoro::Task<> load();
    void setSearch(const QString& text);
    // A change of either filter or of the page size returns to page 1.
    void setModule(const QString& module);
    void setStatus(const QString& status);
    void setPage(int page);
    void setPageSize(int size);

    QList<Activity> shown() const;

private:
    State m_state;
};

namespace activity {

struct Group {
    QString title; // "Today", "Yesterday", "Mon Jan 05 2026"
    QList<Activity> entries;
};

const QStringList& modules();            // the filter's eleven, in order
QString moduleLabel(const QString& key); // "school settings"
struct Badge {
    QString label;
    QString colour; // indigo, green, blue, purple, grey
};
Badge badgeOf(const QString& module);
QString userText(const Activity& a); // "Ada Obi (director)", "Staff"
QList<Activity> searched(const QList<Activity>& page, const QString& search);
QList<Group> byDay(const QList<Activity>& activities, const QDate& today);
QString countText(qint64 total); // "{total} Recorded Activities"

} // namespace activity

} // namespace zentrova
