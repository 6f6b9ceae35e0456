#include "shell/dashboard/upcoming_events.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

namespace {

QCoro::Task<kit::Fetched<QList<CalendarEvent>>> eventList(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::calendar());
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<CalendarEvent>>{calendar::eventsFrom(response.data),
                                                 lists::originOf(response)};
}

QLabel* label(const QString& text, const char* styleClass, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (styleClass)
        Theme::setStyleClass(l, QString::fromLatin1(styleClass));
    return l;
}

} // namespace

UpcomingEventsModel::UpcomingEventsModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return load(); });
}

QCoro::Task<> UpcomingEventsModel::load() {
    // Quiet: the card says nothing of a failed load beyond showing no events.
    return fetch<QList<CalendarEvent>>(QStringLiteral("calendar"), eventList(&services().api()),
                                       kit::MessagePolicy(), [this](kit::Loaded<QList<CalendarEvent>> r) {
                                           if (r.value)
                                               kit::take(m_events, std::move(r));
                                           m_events.loading = false;
                                       });
}

UpcomingEventsCard::UpcomingEventsCard(AppServices& services, QWidget* parent)
    : Card(QStringLiteral("Upcoming events"), parent)
    , m_model(new UpcomingEventsModel(services, this))
    , m_rows(new QVBoxLayout)
    , m_empty(label(QStringLiteral("No upcoming events on the school calendar."), "muted", this)) {
    setObjectName(QStringLiteral("zentrovaDashboardEvents"));
    setAccessibleName(QStringLiteral("Upcoming events"));
    m_rows->setSpacing(metrics::space2);
    body()->addLayout(m_rows);
    body()->addWidget(m_empty);
    connect(m_model, &UpcomingEventsModel::changed, this, &UpcomingEventsCard::render);
    render();
    m_model->load();
}

void UpcomingEventsCard::render() {
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<CalendarEvent> next = m_model->next(QDate::currentDate());
    for (const CalendarEvent& e : next) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("dashboardEvent"));
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(metrics::space3);
        QLabel* when = label(calendar::whenText(e), "muted", row);
        when->setMinimumWidth(220);
        l->addWidget(when, 0, Qt::AlignTop);
        l->addWidget(label(e.title, nullptr, row), 1, Qt::AlignTop);
        l->addWidget(label(calendar::categoryLabel(e.category), "muted", row), 0, Qt::AlignTop);
        row->setAccessibleName(calendar::whenText(e) + QStringLiteral(": ") + e.title);
        m_rows->addWidget(row);
    }
    m_empty->setVisible(next.isEmpty() && !m_model->events().loading);
}

} // namespace zentrova
