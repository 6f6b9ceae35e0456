#pragma once

#include "admin/complaint_records.h"
#include "core/queued_mutation.h"
#include "shell/kit/list_view.h"
#include "shell/kit/screen_model.h"

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

// The complaints desk: the tickets with search, status filter and pager; the thread with its replies and
// resolution; filing a ticket on either channel.
class ComplaintModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Ticket, Reply };
    struct TicketForm {
        QString channel = QStringLiteral("school-to-admin");
        QString subject;
        QString message;
    };
    struct State {
        kit::ListView<Complaint> complaints{[](const Complaint& c) { return c.id; },
                                            [](const Complaint& c, const kit::ListView<Complaint>& v) {
                                                return complaints::keeps(c, v.search,
                                                                         v.filter(QStringLiteral("status")));
                                            },
                                            10};
        std::optional<Complaint> thread;
        kit::DialogState<Dialog> dialog;
        TicketForm ticket;
        QString reply;
        bool saving = false; // replying and filing
        QString alert;       // a refused reply or resolution
    };

    explicit ComplaintModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    bool manages() const;
    bool mayReply(const Complaint& c) const;
    QString statusFilter() const;
    // Replaces the clock of offline replies (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QCoro::Task<> load(bool silent = false);
    void setSearch(const QString& text);
    void setStatusFilter(const QString& status);
    void setPage(int page);
    void setPageSize(int size);

    void openThread(const QString& id);
    void closeThread();
    QCoro::Task<bool> resolve();
    void openReply();
    void setReply(const QString& text);
    QCoro::Task<bool> submitReply();
    void openTicket();
    void setTicket(const TicketForm& form);
    QCoro::Task<bool> submitTicket();
    void closeDialog(Dialog dialog);
    void dismissAlert();

private:
    // The ticket in the list and in the open thread.
    void change(const QString& id, const std::function<void(Complaint&)>& apply);
    void afterReply(const QString& id, const QString& message, const kit::WriteResult& r);

    State m_state;
    std::function<QDateTime()> m_clock;
};

namespace complaintdesk {
QString title();
QString subtitle();
QString loadingText();
QString emptyText();
QString openTicketsText(int n); // "3 Open Tickets"
} // namespace complaintdesk

} // namespace zentrova
