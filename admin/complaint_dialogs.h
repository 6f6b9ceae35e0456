#pragma once

#include "admin/complaint_model.h"

#include <QObject>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zentrova {

namespace kit {
template <typename Form> class FormFields;
} // namespace kit

class BusyButton;
class ErrorBanner;
class Modal;
class NoticeDialog;

// The complaints desk's dialogs: the thread, the reply, filing a ticket and the message box of a refusal.
class ComplaintDialogs : public QObject {
    Q_OBJECT
public:
    ComplaintDialogs(ComplaintModel& model, QWidget* anchor);
    ~ComplaintDialogs() override;

    void render();

    Modal* thread() const { return m_thread; }
    QLabel* threadText(const char* name) const; // "subject", "from", "filed", "message", "empty"
    QWidget* replyList() const { return m_replies; }
    QPushButton* resolveButton() const { return m_resolve; }
    QPushButton* replyButton() const { return m_replyButton; }
    Modal* reply() const { return m_reply; }
    QPlainTextEdit* replyText() const { return m_replyText; }
    BusyButton* replySubmit() const { return m_replySubmit; }
    Modal* ticket() const { return m_ticket; }
    QComboBox* channel() const { return m_channel; }
    QLineEdit* subject() const { return m_subject; }
    QPlainTextEdit* explanation() const { return m_explanation; }
    ErrorBanner* ticketError() const { return m_ticketError; }
    BusyButton* ticketSubmit() const { return m_ticketSubmit; }
    NoticeDialog* alert() const { return m_alert; }

private:
    void buildThread();
    void buildReply();
    void buildTicket();
    void showReplies(const Complaint& c);

    ComplaintModel& m_model;
    QWidget* m_anchor;
    Modal* m_thread = nullptr;
    QHash<QString, QLabel*> m_texts;
    QWidget* m_replies = nullptr;
    QVBoxLayout* m_replyLayout = nullptr;
    QPushButton* m_resolve = nullptr;
    QPushButton* m_replyButton = nullptr;
    Modal* m_reply = nullptr;
    QPlainTextEdit* m_replyText = nullptr;
    BusyButton* m_replySubmit = nullptr;
    std::unique_ptr<kit::FormFields<ComplaintModel::TicketForm>> m_ticketFields;
    Modal* m_ticket = nullptr;
    ErrorBanner* m_ticketError = nullptr;
    QComboBox* m_channel = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_explanation = nullptr;
    BusyButton* m_ticketSubmit = nullptr;
    NoticeDialog* m_alert = nullptr;
    QList<ComplaintReply> m_shownReplies;
};

} // namespace zentrova
