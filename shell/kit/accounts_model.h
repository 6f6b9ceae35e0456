#pragma once

#include "core/credentials.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova::kit {

// How one person's password is reset: the write (live: sent once, never queued), how its refusal is
// worded, and the name and login shown beside the new password when the answer does not carry them.
struct ResetCall {
    MutationDescriptor write;
    MessagePolicy messages;
    CredentialFallback fallback;
};

// The base of a model of people who sign in (staff, students): the one alert, new sign-in details handed
// over once (a new account, an import, a reset) and the password reset that asks first. `T` is the
// person's record; the model says how a reset of one is sent (resetCall).
template <typename T> class AccountsModel : public ScreenModel {
public:
    struct Accounts {
        ConfirmState<T> reset;       // the person asked about, the reset running
        QList<HandoverRow> handover; // new sign-in details, until their dialog closes; never kept
        QString alertTitle;
        QString alert;

        // A question, an alert or new details are on screen: a profile behind them stays closed.
        bool covering() const { return reset.candidate || !handover.isEmpty() || !alert.isEmpty(); }
    };

    using ScreenModel::ScreenModel;

    const Accounts& accounts() const { return m_accounts; }

    void cancelReset() { changeIf(m_accounts.reset.cancel()); }
    // True when the service answered; the new password is then handed over.
    QCoro::Task<bool> confirmReset();
    void closeHandover() { clearState(m_accounts.handover); }
    void dismissAlert() { clearState(m_accounts.alert); }

protected:
    virtual ResetCall resetCall(const T& who) const = 0;

    // Asks about `who`; while the program knows it is offline there is nothing to ask: says so at once.
    void askResetFor(const T& who, const QString& offlineText) {
        if (m_accounts.reset.busy)
            return;
        if (knownOffline())
            showAlert(QStringLiteral("Offline"), offlineText);
        else
            m_accounts.reset.ask(who);
        commit();
    }
    void handOver(QList<HandoverRow> rows) { m_accounts.handover = std::move(rows); }
    void showAlert(const QString& title, const QString& text) {
        m_accounts.alertTitle = title;
        m_accounts.alert = text;
    }

private:
    Accounts m_accounts;
};

template <typename T> QCoro::Task<bool> AccountsModel<T>::confirmReset() {
    if (!m_accounts.reset.candidate || m_accounts.reset.busy)
        co_return false;
    ResetCall call = resetCall(*m_accounts.reset.candidate);
    const CredentialFallback fallback = call.fallback;
    QCoro::Task<WriteResult> sending =
        this->write({std::move(call.write), std::move(call.messages), &m_accounts.reset.busy},
                    [this, fallback](const WriteResult& r) {
                        m_accounts.reset.candidate.reset();
                        if (r.refused()) {
                            showAlert(QString::fromLatin1("Password not reset"), r.error);
                            return;
                        }
                        ResetHandover given = resetHandover(r.data, fallback);
                        m_accounts.handover = std::move(given.rows);
                        if (!given.notice.isEmpty())
                            setNotice(given.notice);
                    });
    const WriteResult result = co_await sending;
    co_return result.sent();
}

} // namespace zentrova::kit
