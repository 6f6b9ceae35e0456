#include "admin/complaint_dialogs.h"

#include "admin/notification_records.h"
#include "shell/kit/choices.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = ComplaintModel::Dialog;
using TicketForm = ComplaintModel::TicketForm;

QLabel* plain(QWidget* parent, const QString& text = {}, const QString& styleClass = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(label, styleClass);
    return label;
}

QPlainTextEdit* fourLines(const char* name, const QString& hint) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setTabChangesFocus(true);
    edit->setPlaceholderText(hint);
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * 4 + 2 * metrics::space3);
    return edit;
}

void setPlainIfChanged(QPlainTextEdit* edit, const QString& text) {
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
}

bool sameReplies(const QList<ComplaintReply>& a, const QList<ComplaintReply>& b) {
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const ComplaintReply& x, const ComplaintReply& y) {
            return x.message == y.message && x.createdAt == y.createdAt && x.senderModel == y.senderModel;
        });
}

} // namespace

ComplaintDialogs::ComplaintDialogs(ComplaintModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    buildThread();
    buildReply();
    buildTicket();
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, &m_model, &ComplaintModel::dismissAlert);
}

ComplaintDialogs::~ComplaintDialogs() = default;

QLabel* ComplaintDialogs::threadText(const char* name) const {
    return m_texts.value(QString::fromLatin1(name));
}

void ComplaintDialogs::buildThread() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    const auto text = [&](const char* name, const QString& styleClass = {}) {
        QLabel* label = plain(body, {}, styleClass);
        label->setObjectName(QStringLiteral("thread_") + QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_texts.insert(QString::fromLatin1(name), label);
        l->addWidget(label);
        return label;
    };
    text("subject", QStringLiteral("card-title"));
    text("from", QStringLiteral("muted"));
    l->addWidget(plain(body, QStringLiteral("Original Description:"), QStringLiteral("label")));
    text("filed", QStringLiteral("muted"));
    text("message");
    l->addWidget(plain(body, QStringLiteral("Investigation Thread & Replies"), QStringLiteral("label")));
    text("empty", QStringLiteral("muted"))->setText(QStringLiteral("No administrative replies posted yet."));
    m_replies = new QWidget(body);
    m_replies->setObjectName(QStringLiteral("threadReplies"));
    m_replyLayout = new QVBoxLayout(m_replies);
    m_replyLayout->setContentsMargins(0, 0, 0, 0);
    m_replyLayout->setSpacing(metrics::space2);
    l->addWidget(m_replies);

    m_thread = new Modal(m_anchor, QStringLiteral("Ticket Thread"));
    m_thread->setObjectName(QStringLiteral("complaintThread"));
    m_thread->setWide(true);
    m_thread->setBody(body);
    m_resolve = new QPushButton(QStringLiteral("Mark Resolved"));
    m_resolve->setObjectName(QStringLiteral("complaintResolve"));
    m_replyButton = new QPushButton(QStringLiteral("Reply"));
    m_replyButton->setObjectName(QStringLiteral("complaintReply"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("complaintThreadClose"));
    Theme::setStyleClass(close, QStringLiteral("primary"));
    for (QPushButton* b : {m_resolve, m_replyButton, close})
        m_thread->addFooterWidget(b);
    m_thread->setDefaultButton(close);
    connect(m_resolve, &QPushButton::clicked, &m_model, [this] { m_model.resolve(); });
    connect(m_replyButton, &QPushButton::clicked, &m_model, &ComplaintModel::openReply);
    connect(close, &QPushButton::clicked, m_thread, &Modal::requestClose);
    connect(m_thread, &Modal::closeRequested, &m_model, &ComplaintModel::closeThread);
}

void ComplaintDialogs::buildReply() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_replyText = fourLines("replyText", QStringLiteral("Type investigation note or resolution update..."));
    connect(m_replyText, &QPlainTextEdit::textChanged, &m_model,
            [this] { m_model.setReply(m_replyText->toPlainText()); });
    l->addWidget(new FormField(QStringLiteral("Your Resolution / Reply *"), m_replyText, body));
    m_reply = new Modal(m_anchor, QStringLiteral("Post Reply to Ticket"));
    m_reply->setObjectName(QStringLiteral("complaintReplyDialog"));
    m_reply->setBody(body);
    kit::addCancelButton(m_reply);
    m_replySubmit =
        kit::addSubmitButton(m_reply, QStringLiteral("Submit Reply"), QStringLiteral("replySubmit"));
    connect(m_replySubmit, &QPushButton::clicked, &m_model, [this] { m_model.submitReply(); });
    connect(m_reply, &Modal::closeRequested, &m_model, [this] { m_model.closeDialog(Dialog::Reply); });
}

void ComplaintDialogs::buildTicket() {
    QWidget* body = kit::formBody();
    ComplaintModel* m = &m_model;
    m_ticketFields = std::make_unique<kit::FormFields<TicketForm>>(
        body, [m] { return m->state().ticket; }, [m](const TicketForm& f) { m->setTicket(f); });
    kit::FormFields<TicketForm>& f = *m_ticketFields;
    m_ticketError = new ErrorBanner(body);
    f.addWidget(m_ticketError);
    m_channel = static_cast<QComboBox*>(
        f.row(f.choice(&TicketForm::channel, "ticketChannel", QStringLiteral("Channel / Direction *")))
            ->input());
    choices::setEntries(
        m_channel, QString(),
        {{QStringLiteral("School to Zentrova Platform Support"), QStringLiteral("school-to-admin")},
         {QStringLiteral("Staff Member to School Administration"), QStringLiteral("staff-to-school")}});
    m_subject = static_cast<QLineEdit*>(
        f.row(f.text(&TicketForm::subject, "ticketSubject", QStringLiteral("Subject / Query Title *"),
                     QStringLiteral("e.g. Science Laboratory Reagents Shortage")))
            ->input());
    m_explanation = static_cast<QPlainTextEdit*>(
        f.row(f.multiline(&TicketForm::message, "ticketExplanation", QStringLiteral("Detailed Explanation *"),
                          4, QStringLiteral("Describe your issue or request in detail...")))
            ->input());
    f.chainTabs();
    m_ticket = new Modal(m_anchor, QStringLiteral("File Support Ticket"));
    m_ticket->setObjectName(QStringLiteral("complaintTicketDialog"));
    m_ticket->setBody(body);
    kit::addCancelButton(m_ticket);
    m_ticketSubmit =
        kit::addSubmitButton(m_ticket, QStringLiteral("Submit Ticket"), QStringLiteral("ticketSubmit"));
    connect(m_ticketSubmit, &QPushButton::clicked, m, [m] { m->submitTicket(); });
    connect(m_ticket, &Modal::closeRequested, m, [m] { m->closeDialog(Dialog::Ticket); });
}

void ComplaintDialogs::showReplies(const Complaint& c) {
    if (sameReplies(m_shownReplies, c.replies))
        return;
    m_shownReplies = c.replies;
    while (QLayoutItem* item = m_replyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ComplaintReply& r : c.replies) {
        auto* card = new QWidget(m_replies);
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(metrics::space3, metrics::space2, metrics::space3, metrics::space2);
        cl->addWidget(plain(card,
                            complaints::replySender(r) + QStringLiteral(" \u00B7 ") +
                                notices::localDateTime(r.createdAt),
                            QStringLiteral("label")));
        cl->addWidget(plain(card, r.message));
        m_replyLayout->addWidget(card);
    }
}

void ComplaintDialogs::render() {
    const ComplaintModel::State& s = m_model.state();
    if (s.thread) {
        const Complaint& c = *s.thread;
        m_texts.value(QStringLiteral("subject"))->setText(c.subject);
        m_texts.value(QStringLiteral("from"))
            ->setText(QStringLiteral("From %1 (%2)").arg(complaints::sender(c), complaints::senderRole(c)));
        m_texts.value(QStringLiteral("filed"))->setText(notices::localDateTime(c.createdAt));
        m_texts.value(QStringLiteral("message"))->setText(c.message);
        m_texts.value(QStringLiteral("empty"))->setVisible(c.replies.isEmpty());
        showReplies(c);
        m_resolve->setVisible(!c.isResolved() && m_model.manages());
        m_resolve->setEnabled(!s.saving);
        m_replyButton->setVisible(m_model.mayReply(c));
    }
    // The thread lies under the reply and the message box: it closes before they open and opens after they
    // closed, so that the focus ends in the dialog on top.
    const bool threadOpen = s.thread && !s.dialog.isOpen(Dialog::Reply) && s.alert.isEmpty();
    if (!threadOpen)
        m_thread->setOpen(false);

    setPlainIfChanged(m_replyText, s.reply);
    m_replySubmit->setBusy(s.saving && s.dialog.isOpen(Dialog::Reply));
    m_reply->setOpen(s.dialog.isOpen(Dialog::Reply) && s.alert.isEmpty());

    m_ticketFields->showForm(s.ticket);
    const bool filing = s.dialog.isOpen(Dialog::Ticket);
    m_ticketError->setMessage(filing ? s.dialog.error : QString());
    m_ticketSubmit->setBusy(s.saving && filing);
    m_ticket->setOpen(filing);
    m_alert->showAlertWhile(QStringLiteral("Complaints"), s.alert);
    if (threadOpen)
        m_thread->setOpen(true);
}

} // namespace zentrova
