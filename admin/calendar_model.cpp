#include "admin/calendar_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/formatting.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/operations.h"
#include "shell/kit/date_field.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace zentrova {

namespace {

QCoro::Task<kit::Fetched<QList<CalendarEvent>>> eventList(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::calendar());
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<CalendarEvent>>{calendar::eventsFrom(response.data),
                                                 lists::originOf(response)};
}

QString wireDate(const QString& typed) {
    const QDate d = DateField::parse(typed.trimmed());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QCoro::Task<> nothing() {
    co_return;
}

} // namespace

CalendarModel::CalendarModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return load(true); });
}

QCoro::Task<> CalendarModel::load(bool silent) {
    if (!silent)
        m_state.events.loading = true;
    commit();
    return fetch<QList<CalendarEvent>>(
        QStringLiteral("calendar"), eventList(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Could not load the calendar.")),
        [this](kit::Loaded<QList<CalendarEvent>> r) {
            // A failed load keeps the list that was shown.
            if (r.value)
                kit::take(m_state.events, std::move(r));
            else {
                m_state.events.error = r.error;
                m_state.events.loading = false;
            }
        });
}

void CalendarModel::openAdd() {
    m_state.editingId.clear();
    m_state.form = {};
    m_state.editorError.clear();
    m_state.editorOpen = true;
    commit();
}

void CalendarModel::openEdit(const QString& id) {
    for (const CalendarEvent& e : m_state.events.items) {
        if (e.id != id)
            continue;
        m_state.editingId = id;
        m_state.form = {e.title, e.category, e.startDate.toString(Qt::ISODate),
                        e.endDate.isValid() ? e.endDate.toString(Qt::ISODate) : QString(), e.description};
        m_state.editorError.clear();
        m_state.editorOpen = true;
        commit();
        return;
    }
}

void CalendarModel::closeEditor() {
    if (!m_state.editorOpen)
        return;
    m_state.editorOpen = false;
    commit();
}

void CalendarModel::setForm(const Form& form) {
    m_state.form = form;
    commit();
}

QCoro::Task<bool> CalendarModel::save() {
    if (m_state.saving || !m_state.editorOpen)
        co_return false;
    const QString problem = calendar::formProblem(m_state.form);
    if (!problem.isEmpty()) {
        m_state.editorError = problem;
        commit();
        co_return false;
    }
    m_state.editorError.clear();
    auto reloadWhenSent = std::make_shared<bool>(false);
    QCoro::Task<kit::WriteResult> sending = this->write(
        {saveWrite(m_state.editingId, m_state.form),
         kit::MessagePolicy::write(QString::fromLatin1("Could not save the event.")), &m_state.saving},
        [this, reloadWhenSent](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.editorError = r.error;
                return;
            }
            *reloadWhenSent = r.sent();
            m_state.editorOpen = false;
            m_state.result =
                r.queued() ? QStringLiteral("Saved on this computer. It will sync when you are back online.")
                           : QStringLiteral("Event saved.");
        },
        // A queued save leaves the list as it was until the next load.
        [this, reloadWhenSent] { return *reloadWhenSent ? load(true) : nothing(); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void CalendarModel::askDelete(const QString& id) {
    for (const CalendarEvent& e : m_state.events.items) {
        if (e.id == id) {
            m_state.deleting = {e, false, {}};
            m_state.events.error.clear();
            commit();
        }
    }
}

void CalendarModel::cancelDelete() {
    if (!m_state.deleting.candidate || m_state.deleting.busy)
        return;
    m_state.deleting = {};
    commit();
}

QCoro::Task<bool> CalendarModel::confirmDelete() {
    if (!m_state.deleting.candidate || m_state.deleting.busy)
        co_return false;
    const QString id = m_state.deleting.candidate->id;
    auto reloadWhenSent = std::make_shared<bool>(false);
    QCoro::Task<kit::WriteResult> sending = this->write(
        {deleteWrite(id), kit::MessagePolicy::write(QString::fromLatin1("Could not delete the event.")),
         &m_state.deleting.busy},
        [this, reloadWhenSent](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.events.error = r.error; // the question stays open
                return;
            }
            *reloadWhenSent = r.sent();
            m_state.deleting = {};
            m_state.result = r.queued() ? QStringLiteral("Deletion will sync when you are back online.")
                                        : QStringLiteral("Event deleted.");
        },
        [this, reloadWhenSent] { return *reloadWhenSent ? load(true) : nothing(); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

QByteArray CalendarModel::calendarFile() const {
    const std::optional<QJsonObject>& school = services().school().state().school;
    const QString name = school ? school->value(QLatin1String("schoolName")).toString() : QString();
    return icalendar::calendarFile(calendar::exportEvents(m_state.events.items), name,
                                   QDateTime::currentDateTimeUtc());
}

void CalendarModel::noteExported(const QString& result) {
    m_state.result = result;
    commit();
}

MutationDescriptor CalendarModel::saveWrite(const QString& id, const Form& form) {
    const writes::CalendarEventBody body{form.title.trimmed(), form.description.trimmed(), form.category,
                                         wireDate(form.startDate), wireDate(form.endDate)};
    MutationDescriptor d =
        id.isEmpty() ? writes::createCalendarEvent(body) : writes::editCalendarEvent(id, body);
    d.summary = form.title.trimmed();
    return d;
}

MutationDescriptor CalendarModel::deleteWrite(const QString& id) {
    return writes::deleteCalendarEvent(id);
}

namespace calendar {

QString formProblem(const CalendarModel::Form& f) {
    const QDate start = DateField::parse(f.startDate.trimmed());
    if (f.title.trimmed().isEmpty() || !start.isValid())
        return QStringLiteral("Title and start date are required.");
    if (!f.endDate.trimmed().isEmpty()) {
        const QDate end = DateField::parse(f.endDate.trimmed());
        // An end that cannot be read is refused, never sent as "no end".
        if (!end.isValid())
            return DateField::formatHint();
        if (end < start)
            return QStringLiteral("The end date must be on or after the start date.");
    }
    return {};
}

} // namespace calendar

} // namespace zentrova
