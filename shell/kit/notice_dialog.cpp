#include "shell/kit/notice_dialog.h"

#include "shell/theme.h"
#include "shell/widgets/modal.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

NoticeDialog::NoticeDialog(QWidget* anchor)
    : QObject(anchor)
    , m_modal(new Modal(anchor)) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    m_text = new QLabel(body);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text);
    m_modal->setBody(body);
    m_cancel = m_modal->addButton(QStringLiteral("Cancel"));
    // Created without a text, because show() words and styles this button anew for each message.
    m_confirm = m_modal->addButton(QString(), QStringLiteral("primary"));
    m_modal->setDefaultButton(m_confirm);

    connect(m_cancel, &QPushButton::clicked, m_modal, &Modal::requestClose);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // OK of an alert takes the same way out as Cancel and so ends in dismissed, not in
        // confirmed.
        if (m_alert) {
            m_modal->requestClose();
            return;
        }
        // Set before closing, because the closed handler reads it; otherwise a confirmed question
        // would also be reported as dismissed.
        m_answered = true;
        m_modal->setOpen(false);
        emit confirmed();
    });
    connect(m_modal, &Modal::closed, this, [this] {
        // Copied and reset before the signal goes out, so a slot that opens the dialog again
        // starts with a fresh flag.
        const bool answered = m_answered;
        m_answered = false;
        if (!answered)
            emit dismissed();
    });
}

void NoticeDialog::showAlert(const QString& title, const QString& text) {
    // Must precede show(), which reads it to hide Cancel and choose the default button.
    m_alert = true;
    show(title, text, QStringLiteral("OK"), QStringLiteral("primary"));
}

void NoticeDialog::ask(const QString& title, const QString& text, const QString& confirmText) {
    m_alert = false;
    show(title, text, confirmText, QStringLiteral("danger"));
}

void NoticeDialog::askToGoOn(const QString& title, const QString& text, const QString& confirmText) {
    m_alert = false;
    show(title, text, confirmText, QStringLiteral("primary"));
    m_modal->setDefaultButton(m_confirm);
}

void NoticeDialog::show(const QString& title, const QString& text, const QString& button,
                        const QString& styleClass) {
    m_modal->setTitle(title);
    m_text->setText(wrappableText(text));
    m_text->setAccessibleName(text);
    m_cancel->setVisible(!m_alert);
    // An irreversible action is never one key away: Enter (and the first focus) go to Cancel.
    m_modal->setDefaultButton(m_alert ? m_confirm : m_cancel);
    m_confirm->setText(button);
    Theme::setStyleClass(m_confirm, styleClass);
    m_answered = false;
    m_modal->setOpen(true);
}

void NoticeDialog::close() {
    if (!m_modal->isOpen())
        return;
    m_answered = true; // closed by its owner: nothing to report
    m_modal->setOpen(false);
}

void NoticeDialog::showQuestionWhile(bool asking, const QString& title, const QString& text,
                                     const QString& confirmText) {
    // Acts only when the state and the dialog disagree, so repeated calls are harmless, but a new
    // title or text is not applied while the question is open.
    if (asking && !isOpen())
        ask(title, text, confirmText);
    else if (!asking && isOpen())
        close();
}

// isOpen() does not tell an alert from a question, and an empty text here would close an open
// question. One dialog should follow either this method or showQuestionWhile, not both.
void NoticeDialog::showAlertWhile(const QString& title, const QString& text) {
    if (!text.isEmpty() && !isOpen())
        showAlert(title, text);
    else if (text.isEmpty() && isOpen())
        close();
}

bool NoticeDialog::isOpen() const {
    return m_modal->isOpen();
}

} // namespace zentrova
