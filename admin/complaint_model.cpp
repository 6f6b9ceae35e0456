#include "admin/complaint_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/complaints.h"

#include <QJsonObject>

namespace zentrova {

namespace {

using Dialog = ComplaintModel::Dialog;

QCoro::Task<kit::Fetched<QList<Complaint>>> complaintList(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::schoolComplaints());
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<Complaint>>{complaints::complaintsFrom(response.data),
                                             lists::originOf(response)};
}

} // namespace

ComplaintModel::ComplaintModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return load(true); });
}

bool ComplaintModel::manages() const {
    return complaints::manages(services().auth().state().user);
}

bool ComplaintModel::mayReply(const Complaint& c) const {
    return complaints::mayReply(services().auth().state().user, c);
}

QString ComplaintModel::statusFilter() const {
    const QString status = m_state.complaints.filter(QStringLiteral("status"));
    return status.isEmpty() ? QStringLiteral("all") : status;
}

QCoro::Task<> ComplaintModel::load(bool silent) {
    if (!silent)
        m_state.complaints.loading = true;
    m_state.complaints.error.clear();
    commit();
    return fetch<QList<Complaint>>(QStringLiteral("complaints"), complaintList(&services().api()),
                                   kit::MessagePolicy::load(QStringLiteral("Failed to load complaints.")),
                                   [this](kit::Loaded<QList<Complaint>> r) {
                                       kit::take(m_state.complaints, std::move(r));
                                       if (m_state.thread) {
                                           if (const Complaint* c =
                                                   m_state.complaints.find(m_state.thread->id))
                                               m_state.thread = *c;
                                       }
                                   });
}

void ComplaintModel::setSearch(const QString& text) {
    changeIf(m_state.complaints.setSearch(text));
}

void ComplaintModel::setStatusFilter(const QString& status) {
    if (m_state.complaints.setFilter(QStringLiteral("status"),
                                     status == QLatin1String("all") ? QString() : status))
        commit();
}

void ComplaintModel::setPage(int page) {
    changeIf(m_state.complaints.setPage(page));
}

void ComplaintModel::setPageSize(int size) {
    changeIf(m_state.complaints.setPageSize(size));
}

void ComplaintModel::openThread(const QString& id) {
    if (const Complaint* c = m_state.complaints.find(id)) {
        m_state.thread = *c;
        commit();
    }
}

void ComplaintModel::closeThread() {
    clearState(m_state.thread);
}

QCoro::Task<bool> ComplaintModel::resolve() {
    if (!m_state.thread || m_state.thread->isResolved() || !manages() || m_state.saving)
        co_return false;
    const QString id = m_state.thread->id;
    QCoro::Task<kit::WriteResult> sending = this->write(
        {writes::resolveTicket(id),
         kit::MessagePolicy::write(QString::fromUtf8("Could not resolve complaint.")), &m_state.saving},
        [this, id](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.alert = r.error;
                return;
            }
            change(id, [](Complaint& c) { c.status = QStringLiteral("resolved"); });
        },
        [this] { return load(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void ComplaintModel::openReply() {
    if (!m_state.thread || !mayReply(*m_state.thread))
        return;
    m_state.dialog.show(Dialog::Reply);
    commit();
}

void ComplaintModel::setReply(const QString& text) {
    if (m_state.reply == text)
        return;
    m_state.reply = text;
    commit();
}

QCoro::Task<bool> ComplaintModel::submitReply() {
    const QString message = m_state.reply.trimmed();
    if (!m_state.thread || !m_state.dialog.isOpen(Dialog::Reply) || message.isEmpty() || m_state.saving)
        co_return false;
    const QString id = m_state.thread->id;
    QCoro::Task<kit::WriteResult> sending =
        this->write({writes::replyToTicket(id, message),
                     kit::MessagePolicy::write(QString::fromUtf8("Could not post reply.")), &m_state.saving},
                    [this, id, message](const kit::WriteResult& r) { afterReply(id, message, r); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void ComplaintModel::afterReply(const QString& id, const QString& message, const kit::WriteResult& r) {
    if (r.refused()) {
        m_state.alert = r.error;
        return;
    }
    if (r.queued()) {
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
        const ComplaintReply local{message, ApiRequest::isoDate(now), {}};
        change(id, [&local](Complaint& c) { c.replies.append(local); });
    } else {
        const QJsonValue updated = r.data.toObject().value(QLatin1String("complaint"));
        if (updated.isObject())
            change(id, [c = complaints::complaintFrom(updated.toObject())](Complaint& was) { was = c; });
    }
    m_state.reply.clear();
    m_state.dialog.close(Dialog::Reply);
}

void ComplaintModel::change(const QString& id, const std::function<void(Complaint&)>& apply) {
    for (Complaint& c : m_state.complaints.items) {
        if (c.id == id)
            apply(c);
    }
    if (m_state.thread && m_state.thread->id == id)
        apply(*m_state.thread);
}

void ComplaintModel::openTicket() {
    m_state.dialog.show(Dialog::Ticket);
    commit();
}

void ComplaintModel::setTicket(const TicketForm& form) {
    m_state.ticket = form;
    commit();
}

QCoro::Task<bool> ComplaintModel::submitTicket() {
    const TicketForm form = m_state.ticket;
    if (!m_state.dialog.isOpen(Dialog::Ticket) || form.subject.trimmed().isEmpty() ||
        form.message.trimmed().isEmpty() || m_state.saving)
        co_return false;
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = this->write(
        {writes::fileTicket({form.channel, form.subject, form.message}),
         kit::MessagePolicy::write(QString::fromUtf8("Could not submit ticket.")), &m_state.saving},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Ticket);
            m_state.ticket.subject.clear();
            m_state.ticket.message.clear();
        },
        [this] { return load(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void ComplaintModel::closeDialog(Dialog dialog) {
    if (m_state.dialog.close(dialog))
        commit();
}

void ComplaintModel::dismissAlert() {
    clearState(m_state.alert);
}

namespace complaintdesk {

QString title() {
    return QStringLiteral("Complaints & Inquiries Desk");
}

QString subtitle() {
    return QStringLiteral("Resolution tracking for staff pastoral issues and administrative requests");
}

QString loadingText() {
    return QStringLiteral("Loading complaints\u2026");
}

QString emptyText() {
    return QStringLiteral("No complaints found");
}

QString openTicketsText(int n) {
    return QStringLiteral("%1 Open Tickets").arg(n);
}

} // namespace complaintdesk

} // namespace zentrova
