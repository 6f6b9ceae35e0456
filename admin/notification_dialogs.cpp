#include "admin/notification_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = NotificationModel::Dialog;
using PublishForm = NotificationModel::PublishForm;
using EditForm = NotificationModel::EditForm;

QLabel* plain(QWidget* parent, const QString& styleClass = {}) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(label, styleClass);
    return label;
}

// Only a web address is handed to the system: a notice's link never opens a local file or program.
bool opensOutside(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

NotificationDialogs::NotificationDialogs(NotificationModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    buildNotice();
    buildPublish();
    buildEditor();
    m_question = new NoticeDialog(anchor);
    connect(m_question, &NoticeDialog::confirmed, this, [this] {
        if (m_model.state().remove.candidate)
            m_model.confirmDelete();
        else
            m_model.confirmTurnOff();
    });
    connect(m_question, &NoticeDialog::dismissed, &m_model, &NotificationModel::cancelQuestion);
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, &m_model, &NotificationModel::dismissAlert);
}

NotificationDialogs::~NotificationDialogs() = default;

QLabel* NotificationDialogs::noticeText(const char* name) const {
    return m_texts.value(QString::fromLatin1(name));
}

void NotificationDialogs::buildNotice() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    const auto text = [&](const char* name, const QString& styleClass = {}) {
        QLabel* label = plain(body, styleClass);
        label->setObjectName(QStringLiteral("notice_") + QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_texts.insert(QString::fromLatin1(name), label);
        return label;
    };
    l->addWidget(text("header", QStringLiteral("card-title")));
    auto* meta = new QHBoxLayout;
    m_badge = new StatusChip(QString(), Tone::Info, body);
    meta->addWidget(m_badge);
    meta->addWidget(text("meta", QStringLiteral("muted")), 1);
    l->addLayout(meta);
    l->addWidget(text("from"));
    l->addWidget(text("class"));
    l->addWidget(text("message"));
    m_attachment = new QWidget(body);
    auto* al = new QHBoxLayout(m_attachment);
    al->setContentsMargins(0, 0, 0, 0);
    auto* heading = plain(m_attachment, QStringLiteral("label"));
    heading->setText(QStringLiteral("Official Attached Document"));
    auto* view = new QPushButton(QStringLiteral("View File"), m_attachment);
    view->setObjectName(QStringLiteral("noticeViewFile"));
    Theme::setStyleClass(view, QStringLiteral("link"));
    connect(view, &QPushButton::clicked, this, [this] {
        const std::optional<Notice>& open = m_model.state().open;
        const QUrl url(open ? open->fileUrl : QString());
        if (opensOutside(url))
            QDesktopServices::openUrl(url);
    });
    al->addWidget(heading, 1);
    al->addWidget(view);
    l->addWidget(m_attachment);

    m_notice = new Modal(m_anchor, QStringLiteral("Notice"));
    m_notice->setObjectName(QStringLiteral("noticeDialog"));
    m_notice->setBody(body);
    m_delete = new QPushButton(QStringLiteral(" Delete"));
    m_delete->setObjectName(QStringLiteral("noticeDelete"));
    Theme::setStyleClass(m_delete, QStringLiteral("destructive"));
    m_switch = new QPushButton;
    m_switch->setObjectName(QStringLiteral("noticeSwitch"));
    m_edit = new QPushButton(QStringLiteral(" Edit"));
    m_edit->setObjectName(QStringLiteral("noticeEdit"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("noticeClose"));
    Theme::setStyleClass(close, QStringLiteral("primary"));
    for (QPushButton* b : {m_delete, m_switch, m_edit, close})
        m_notice->addFooterWidget(b);
    m_notice->setDefaultButton(close);
    connect(m_delete, &QPushButton::clicked, &m_model, &NotificationModel::askDelete);
    connect(m_switch, &QPushButton::clicked, &m_model, [this] { m_model.switchStatus(); });
    connect(m_edit, &QPushButton::clicked, &m_model, &NotificationModel::openEdit);
    connect(close, &QPushButton::clicked, m_notice, &Modal::requestClose);
    connect(m_notice, &Modal::closeRequested, &m_model, &NotificationModel::closeNotice);
}

void NotificationDialogs::buildPublish() {
    QWidget* body = kit::formBody();
    NotificationModel* m = &m_model;
    m_publishFields = std::make_unique<kit::FormFields<PublishForm>>(
        body, [m] { return m->state().publish; }, [m](const PublishForm& f) { m->setPublishForm(f); });
    kit::FormFields<PublishForm>& f = *m_publishFields;
    auto* subtitle = plain(body, QStringLiteral("muted"));
    subtitle->setText(QStringLiteral("Dispatch message to students, teachers or all members"));
    f.addWidget(subtitle);
    m_publishError = new ErrorBanner(body);
    f.addWidget(m_publishError);
    FormField* type =
        f.row(f.choice(&PublishForm::type, "publishAudience", QStringLiteral("Target Audience *")));
    m_type = static_cast<QComboBox*>(type->input());
    m_classField = f.row(f.choice(&PublishForm::classId, "publishClass", QStringLiteral("Target Class *")));
    m_class = static_cast<QComboBox*>(m_classField->input());
    m_header = static_cast<QLineEdit*>(
        f.row(f.text(&PublishForm::header, "publishHeadline", QStringLiteral("Headline / Subject *"),
                     QStringLiteral("e.g. Mid-Term Resumption Notice")))
            ->input());
    m_message = static_cast<QPlainTextEdit*>(
        f.row(f.multiline(&PublishForm::message, "publishMessage", QStringLiteral("Detailed Message *"), 4,
                          QStringLiteral("Write announcement body...")))
            ->input());

    auto* fileRow = new QWidget(body);
    auto* fl = new QHBoxLayout(fileRow);
    fl->setContentsMargins(0, 0, 0, 0);
    auto* choose = new QPushButton(QStringLiteral("Choose file\u2026"), fileRow);
    choose->setObjectName(QStringLiteral("publishChooseFile"));
    m_file = plain(fileRow, QStringLiteral("muted"));
    m_file->setObjectName(QStringLiteral("publishFileName"));
    m_removeFile = new QPushButton(QStringLiteral("Remove"), fileRow);
    m_removeFile->setObjectName(QStringLiteral("publishRemoveFile"));
    connect(choose, &QPushButton::clicked, this, &NotificationDialogs::chooseFile);
    connect(m_removeFile, &QPushButton::clicked, m, [m] {
        PublishForm form = m->state().publish;
        form.filePath.clear();
        m->setPublishForm(form);
    });
    fl->addWidget(choose);
    fl->addWidget(m_file, 1);
    fl->addWidget(m_removeFile);
    f.addWidget(new FormField(QStringLiteral("Attachment (Optional)"), fileRow, body),
                {choose, m_removeFile});
    f.chainTabs();

    m_publish = new Modal(m_anchor, QStringLiteral("Publish Campus Announcement"));
    m_publish->setObjectName(QStringLiteral("publishDialog"));
    m_publish->setBody(body);
    kit::addCancelButton(m_publish);
    m_send = kit::addSubmitButton(m_publish, QStringLiteral("Publish Announcement"),
                                  QStringLiteral("publishSubmit"));
    connect(m_send, &QPushButton::clicked, m, [m] { m->submitPublish(); });
    connect(m_publish, &Modal::closeRequested, m, [m] { m->closeDialog(Dialog::Publish); });
}

void NotificationDialogs::chooseFile() {
    if (m_chooser)
        return;
    // Not the blocking static helper: the event loop keeps running while the chooser is open.
    m_chooser = new QFileDialog(m_anchor->window(), QStringLiteral("Choose an attachment"));
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    connect(m_chooser, &QFileDialog::fileSelected, &m_model, [this](const QString& path) {
        NotificationModel::PublishForm f = m_model.state().publish;
        f.filePath = path;
        m_model.setPublishForm(f);
    });
    m_chooser->open();
}

void NotificationDialogs::buildEditor() {
    QWidget* body = kit::formBody();
    NotificationModel* m = &m_model;
    m_editFields = std::make_unique<kit::FormFields<EditForm>>(
        body, [m] { return m->state().edit; }, [m](const EditForm& f) { m->setEditForm(f); });
    kit::FormFields<EditForm>& f = *m_editFields;
    m_editError = new ErrorBanner(body);
    f.addWidget(m_editError);
    m_editHeader = static_cast<QLineEdit*>(
        f.row(f.text(&EditForm::header, "editHeadline", QStringLiteral("Headline *")))->input());
    m_editMessage = static_cast<QPlainTextEdit*>(
        f.row(f.multiline(&EditForm::message, "editMessage", QStringLiteral("Message *"), 5))->input());
    auto* note = plain(body, QStringLiteral("muted"));
    note->setText(QStringLiteral("Emails already sent are not changed."));
    f.addWidget(note);
    f.chainTabs();

    m_editor = new Modal(m_anchor, QStringLiteral("Edit notice"));
    m_editor->setObjectName(QStringLiteral("noticeEditDialog"));
    m_editor->setBody(body);
    kit::addCancelButton(m_editor);
    m_save = kit::addSubmitButton(m_editor, QStringLiteral("Save changes"), QStringLiteral("noticeSave"));
    connect(m_save, &QPushButton::clicked, m, [m] { m->submitEdit(); });
    connect(m_editor, &Modal::closeRequested, m, [m] { m->closeDialog(Dialog::Edit); });
}

void NotificationDialogs::render() {
    const NotificationModel::State& s = m_model.state();
    if (s.open) {
        const Notice& n = *s.open;
        m_texts.value(QStringLiteral("header"))->setText(n.header);
        m_badge->setText(notices::badge(n.type));
        m_texts.value(QStringLiteral("meta"))->setText(notices::localDateTime(n.createdAt));
        m_texts.value(QStringLiteral("from"))->setText(QStringLiteral("Issued by: ") + notices::sender(n));
        m_texts.value(QStringLiteral("class"))->setText(QStringLiteral("Target Class: ") + n.className);
        m_texts.value(QStringLiteral("class"))->setVisible(!n.className.isEmpty());
        m_texts.value(QStringLiteral("message"))->setText(n.message);
        m_attachment->setVisible(!n.fileUrl.isEmpty());
        const bool manage = m_model.mayManage(n);
        m_delete->setVisible(manage);
        m_switch->setVisible(manage);
        m_switch->setText(n.isActive() ? QStringLiteral(" Turn off") : QStringLiteral(" Turn on"));
        m_edit->setVisible(manage);
        m_switch->setEnabled(!s.saving);
    }
    const bool asking = s.turnOff.asking() || s.remove.asking();
    // The notice lies under the other dialogs: it closes before they open and opens after they closed, so
    // that the focus ends in the dialog on top.
    const bool noticeOpen = s.open && !s.dialog.open && !asking && s.alert.isEmpty();
    if (!noticeOpen)
        m_notice->setOpen(false);

    QList<choices::Entry> types;
    for (const QString& type : notices::publishTypes(m_model.role()))
        types.append({notices::publishLabel(type), type});
    choices::setEntries(m_type, QString(), types);
    QList<choices::Entry> classes;
    for (const NotificationModel::ClassChoice& c : m_model.classes())
        classes.append({c.name, c.id});
    choices::setEntries(m_class, QStringLiteral("Select class"), classes);
    m_publishFields->showForm(s.publish);
    m_classField->setVisible(s.publish.type == QLatin1String(notices::kClassBroadcast));
    m_file->setText(s.publish.filePath.isEmpty() ? QStringLiteral("No file chosen")
                                                 : QFileInfo(s.publish.filePath).fileName());
    m_removeFile->setVisible(!s.publish.filePath.isEmpty());
    const bool publishing = s.dialog.isOpen(Dialog::Publish);
    m_publishError->setMessage(publishing ? s.dialog.error : QString());
    m_send->setBusy(s.saving && publishing, QStringLiteral("Publishing..."));
    m_publish->setOpen(publishing);

    m_editFields->showForm(s.edit);
    const bool editing = s.dialog.isOpen(Dialog::Edit);
    m_editError->setMessage(editing ? s.dialog.error : QString());
    m_save->setBusy(s.saving && editing, QStringLiteral("Saving\u2026"));
    m_save->setEnabled(!s.saving && !s.edit.header.trimmed().isEmpty() &&
                       !s.edit.message.trimmed().isEmpty());
    m_editor->setOpen(editing);

    if (s.turnOff.candidate)
        m_question->showQuestionWhile(s.turnOff.asking(), QStringLiteral("Turn off"),
                                      notices::turnOffQuestion(), QStringLiteral("Turn off"));
    else
        m_question->showQuestionWhile(s.remove.asking(), QStringLiteral("Delete notice"),
                                      s.remove.candidate ? notices::deleteQuestion(*s.remove.candidate)
                                                         : QString(),
                                      QStringLiteral("Delete"));
    m_alert->showAlertWhile(QStringLiteral("Notifications"), s.alert);
    if (noticeOpen)
        m_notice->setOpen(true);
}

} // namespace zentrova
