#pragma once

#include "admin/notification_records.h"
#include "core/queued_mutation.h"
#include "shell/kit/list_view.h"
#include "shell/kit/screen_model.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class NoticeReads;

// The notice board: the notices with search, the all/unread view, the audience filter and pager; the
// signed-in user's read set; the notice, publish and edit dialogs; switching on and off and deleting.
class NotificationModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Publish, Edit };
    struct PublishForm {
        QString type;
        QString classId;
        QString header;
        QString message;
        QString filePath; // the attachment chosen, empty for none
    };
    struct EditForm {
        QString header;
        QString message;
    };
    struct ClassChoice {
        QString id;
        QString name;
    };

    struct State {
        kit::ListView<Notice> notices{[](const Notice& n) { return n.id; }, {}, 10};
        bool unreadOnly = false;
        QString audience = QString::fromLatin1(notices::kAllAudiences);
        std::optional<Notice> open; // the notice dialog
        kit::DialogState<Dialog> dialog;
        PublishForm publish;
        EditForm edit;
        QString editingId;
        bool saving = false;               // publishing (with its upload) and editing
        kit::ConfirmState<Notice> turnOff; // the question before switching off
        kit::ConfirmState<Notice> remove;
        QString alert;  // a refused switch or delete
        QString result; // the dismissable result line
    };

    explicit NotificationModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    notices::Role role() const;
    bool mayManage(const Notice& n) const { return notices::mayManage(role(), n); }
    bool isRead(const QString& id) const;
    int unreadCount() const;
    QList<Notice> visible() const;
    QList<ClassChoice> classes() const;

    QCoro::Task<> load(bool silent = false);
    void setSearch(const QString& text);
    void setUnreadOnly(bool on);
    void setAudience(const QString& type);
    void setPage(int page);
    void setPageSize(int size);

    // Opening a notice marks it read.
    void openNotice(const QString& id);
    void closeNotice();
    void markAllRead();

    void openPublish();
    void setPublishForm(const PublishForm& form);
    QCoro::Task<bool> submitPublish();
    void openEdit();
    void setEditForm(const EditForm& form);
    QCoro::Task<bool> submitEdit();
    void closeDialog(Dialog dialog);

    // Off asks first; on does not.
    QCoro::Task<bool> switchStatus();
    QCoro::Task<bool> confirmTurnOff();
    void askDelete();
    QCoro::Task<bool> confirmDelete();
    void cancelQuestion();
    void dismissAlert();
    void dismissResult();

protected:
    void queuedWriteLeft(const QString& localId) override;

private:
    QCoro::Task<bool> sendSwitch(Notice notice);
    void apply(const QString& id, const std::function<void(Notice&)>& change);
    void drop(const QString& id);
    void showResult(const kit::WriteResult& r, const char* queuedText, const char* sentText);
    void shareNotices();

    State m_state;
    NoticeReads& m_reads;
    QString m_resultWrite; // the queued write the result line speaks of
};

namespace notifications {
QString title();
QString subtitle();
QString loadingText();
QString classRequiredText();
QString attachmentOfflineText();
} // namespace notifications

} // namespace zentrova
