#pragma once

#include "shell/kit/accounts_model.h"
#include "shell/kit/notice_dialog.h"
#include "shell/widgets/credential_handover_dialog.h"

#include <QString>

#include <functional>

namespace zentrova::kit {

// The dialogs of an AccountsModel: the reset question, the alert and the hand-over of new sign-in details
// under `loginLabel` ("Reg. number"). Owned by the anchor; render() follows the model's accounts().
template <typename T> class AccountDialogs {
public:
    using Question = std::function<QString(const T&)>;

    AccountDialogs(AccountsModel<T>& model, QWidget* anchor, Question question, QString loginLabel)
        : m_model(model)
        , m_question(std::move(question))
        , m_loginLabel(std::move(loginLabel))
        , m_reset(new NoticeDialog(anchor))
        , m_alert(new NoticeDialog(anchor))
        , m_handover(new CredentialHandoverDialog(anchor)) {
        AccountsModel<T>* m = &model;
        QObject::connect(m_reset, &NoticeDialog::confirmed, m_reset, [m] { m->confirmReset(); });
        QObject::connect(m_reset, &NoticeDialog::dismissed, m_reset, [m] { m->cancelReset(); });
        QObject::connect(m_alert, &NoticeDialog::dismissed, m_alert, [m] { m->dismissAlert(); });
        QObject::connect(m_handover, &Modal::closed, m_handover, [m] { m->closeHandover(); });
    }

    void render() {
        const auto& a = m_model.accounts();
        const QString title = QStringLiteral("Reset Password");
        m_reset->showQuestionWhile(a.reset.asking(), title,
                                   a.reset.candidate ? m_question(*a.reset.candidate) : QString(), title);
        m_alert->showAlertWhile(a.alertTitle, a.alert);
        if (!a.handover.isEmpty() && !m_handover->isOpen())
            m_handover->showRows(a.handover, CredentialHandoverDialog::defaultTitle(), m_loginLabel);
        else if (a.handover.isEmpty() && m_handover->isOpen())
            m_handover->showRows({});
    }

    NoticeDialog* resetQuestion() const { return m_reset; }
    NoticeDialog* alert() const { return m_alert; }
    CredentialHandoverDialog* handover() const { return m_handover; }

private:
    AccountsModel<T>& m_model;
    Question m_question;
    QString m_loginLabel;
    NoticeDialog* m_reset;
    NoticeDialog* m_alert;
    CredentialHandoverDialog* m_handover;
};

} // namespace zentrova::kit
