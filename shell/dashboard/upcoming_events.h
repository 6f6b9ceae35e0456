#pragma once

#include "core/records/calendar.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"
#include "shell/widgets/card.h"

#include <QDate>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace zentrova {

// The school calendar as every role reads it on the dashboard: the sync-down keeps `/calendar` in the
// offline cache for everyone, so the next events show offline too.
class UpcomingEventsModel : public kit::ScreenModel {
    Q_OBJECT
public:
    explicit UpcomingEventsModel(AppServices& services, QObject* parent = nullptr);
    QCoro::Task<> load();
    const kit::ListState<CalendarEvent>& events() const { return m_events; }
    QList<CalendarEvent> next(const QDate& today) const {
        return calendar::upcoming(m_events.items, today, 5);
    }

private:
    kit::ListState<CalendarEvent> m_events;
};

// "Upcoming events": read only; the next five from today, each with its dates and type.
class UpcomingEventsCard : public Card {
    Q_OBJECT
public:
    UpcomingEventsCard(AppServices& services, QWidget* parent = nullptr);
    UpcomingEventsModel& model() const { return *m_model; }

private:
    void render();

    UpcomingEventsModel* m_model;
    QVBoxLayout* m_rows;
    QLabel* m_empty;
};

} // namespace zentrova
