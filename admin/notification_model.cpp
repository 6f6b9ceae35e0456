#include "admin/notification_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/mutation_queue.h"
#include "core/notice_reads.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/uploads.h"
#include "core/writes/notifications.h"

#include <QJsonArray>

#include <algorithm>

namespace zentrova {

namespace {

using Dialog = NotificationModel::Dialog;

QCoro::Task<kit::Fetched<QList<Notice>>> noticeList(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::notifications());
    const ApiResponse response = co_await call;
    QList<Notice> list = notices::noticesFrom(response.data);
    // The load asks for 100: a full answer may hold only the newest.
    const kit::Coverage coverage{list.size() >= 100, list.size()};
    co_return kit::Fetched<QList<Notice>>{std::move(list), lists::originOf(response), false, coverage};
}

} // namespace

NotificationModel::NotificationModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent)
    , m_reads(NoticeReads::of(services)) {
    m_reads.reload();
    m_state.publish.type = notices::defaultPublishType(role());
    connect(&m_reads, &NoticeReads::changed, this, [this] { commit(); });
    followConnection([this] { return load(true); });
}

notices::Role NotificationModel::role() const {
    return notices::roleOf(services().auth().state().user);
}

bool NotificationModel::isRead(const QString& id) const {
    return m_reads.isRead(id);
}

int NotificationModel::unreadCount() const {
    return int(std::count_if(m_state.notices.items.cbegin(), m_state.notices.items.cend(),
                             [this](const Notice& n) { return !isRead(n.id); }));
}

QList<Notice> NotificationModel::visible() const {
    QList<Notice> kept;
    for (Notice n : m_state.notices.items) {
        n.read = isRead(n.id);
        if (notices::keeps(n, m_state.notices.search, m_state.unreadOnly, n.read, m_state.audience))
            kept.append(n);
    }
    return kept;
}

QList<NotificationModel::ClassChoice> NotificationModel::classes() const {
    QList<ClassChoice> out;
    for (const QJsonValue& v : services().school().state().classes) {
        const QJsonObject c = v.toObject();
        QString id = c.value(QLatin1String("_id")).toString();
        if (id.isEmpty())
            id = c.value(QLatin1String("id")).toString();
        QStringList name{c.value(QLatin1String("code")).toString(),
                         c.value(QLatin1String("subclass")).toString()};
        name.removeAll(QString());
        if (!id.isEmpty())
            out.append({id, name.join(u' ')});
    }
    return out;
}

QCoro::Task<> NotificationModel::load(bool silent) {
    if (!silent)
        m_state.notices.loading = true;
    m_state.notices.error.clear();
    commit();
    return fetch<QList<Notice>>(QStringLiteral("notices"), noticeList(&services().api()),
                                kit::MessagePolicy::load(QStringLiteral("Failed to load notifications.")),
                                [this](kit::Loaded<QList<Notice>> r) {
                                    kit::take(m_state.notices, std::move(r));
                                    shareNotices();
                                });
}

void NotificationModel::shareNotices() {
    QStringList ids;
    for (const Notice& n : std::as_const(m_state.notices.items))
        ids << n.id;
    m_reads.setNotices(ids);
}

void NotificationModel::setSearch(const QString& text) {
    changeIf(m_state.notices.setSearch(text));
}

void NotificationModel::setUnreadOnly(bool on) {
    if (m_state.unreadOnly == on)
        return;
    m_state.unreadOnly = on;
    m_state.notices.pager.page = 1;
    commit();
}

void NotificationModel::setAudience(const QString& type) {
    if (m_state.audience == type)
        return;
    m_state.audience = type;
    m_state.notices.pager.page = 1;
    commit();
}

void NotificationModel::setPage(int page) {
    changeIf(m_state.notices.setPage(page));
}

void NotificationModel::setPageSize(int size) {
    changeIf(m_state.notices.setPageSize(size));
}

void NotificationModel::openNotice(const QString& id) {
    const Notice* n = m_state.notices.find(id);
    if (!n)
        return;
    m_state.open = *n;
    if (!m_reads.markRead(id))
        commit();
}

void NotificationModel::closeNotice() {
    clearState(m_state.open);
}

void NotificationModel::markAllRead() {
    shareNotices();
    m_reads.markAllRead();
}

void NotificationModel::openPublish() {
    if (!notices::mayPublish(role()))
        return;
    if (!notices::publishTypes(role()).contains(m_state.publish.type))
        m_state.publish.type = notices::defaultPublishType(role());
    m_state.dialog.show(Dialog::Publish);
    commit();
}

void NotificationModel::setPublishForm(const PublishForm& form) {
    m_state.publish = form;
    commit();
}

QCoro::Task<bool> NotificationModel::submitPublish() {
    const PublishForm form = m_state.publish;
    if (m_state.saving || !m_state.dialog.isOpen(Dialog::Publish) || form.header.trimmed().isEmpty() ||
        form.message.trimmed().isEmpty())
        co_return false;
    const bool classBroadcast = form.type == QLatin1String(notices::kClassBroadcast);
    if (classBroadcast && form.classId.isEmpty()) {
        m_state.dialog.error = notifications::classRequiredText();
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    QString fileUrl;
    if (!form.filePath.isEmpty()) {
        // An upload is never queued: refused before anything is sent.
        if (services().school().state().isOfflineMode) {
            m_state.dialog.error = notifications::attachmentOfflineText();
            commit();
            co_return false;
        }
        m_state.saving = true;
        commit();
        QPointer<NotificationModel> self(this);
        QCoro::Task<uploads::Result> sending =
            uploads::send(&services().api(), form.filePath, uploads::Rule{});
        const uploads::Result uploaded = co_await sending;
        if (!self)
            co_return false;
        m_state.saving = false;
        if (!uploaded.ok) {
            m_state.dialog.error = uploaded.error.isEmpty()
                                       ? QString::fromUtf8("Could not publish announcement.")
                                       : uploaded.error;
            commit();
            co_return false;
        }
        fileUrl = uploaded.url;
    }
    QCoro::Task<kit::WriteResult> sending = this->write(
        {writes::publishNotice({form.header, form.message, form.type, form.classId, fileUrl}),
         kit::MessagePolicy::write(QString::fromUtf8("Could not publish announcement.")), &m_state.saving},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Publish);
            m_state.publish = {m_state.publish.type, {}, {}, {}, {}};
            showResult(r,
                       "Announcement saved on this computer. It will be published when you are back online.",
                       nullptr);
        },
        [this] { return load(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void NotificationModel::openEdit() {
    if (!m_state.open || !mayManage(*m_state.open))
        return;
    m_state.editingId = m_state.open->id;
    m_state.edit = {m_state.open->header, m_state.open->message};
    m_state.dialog.show(Dialog::Edit);
    commit();
}

void NotificationModel::setEditForm(const EditForm& form) {
    m_state.edit = form;
    commit();
}

QCoro::Task<bool> NotificationModel::submitEdit() {
    const EditForm form = m_state.edit;
    const QString id = m_state.editingId;
    if (m_state.saving || !m_state.dialog.isOpen(Dialog::Edit) || id.isEmpty() ||
        form.header.trimmed().isEmpty() || form.message.trimmed().isEmpty())
        co_return false;
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = this->write(
        {writes::editNotice(id, {form.header, form.message}),
         kit::MessagePolicy::write(QString::fromUtf8("Could not update the notice.")), &m_state.saving},
        [this, id, form](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            apply(id, [&form](Notice& n) {
                n.header = form.header.trimmed();
                n.message = form.message.trimmed();
            });
            m_state.dialog.close(Dialog::Edit);
            m_state.editingId.clear();
            showResult(r,
                       "Edit saved on this computer; it will sync when online. Emails already sent "
                       "are not changed.",
                       "Notice updated. Emails already sent are not changed.");
        });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void NotificationModel::closeDialog(Dialog dialog) {
    if (m_state.dialog.close(dialog))
        commit();
}

QCoro::Task<bool> NotificationModel::switchStatus() {
    if (!m_state.open || !mayManage(*m_state.open))
        co_return false;
    if (m_state.open->isActive()) {
        m_state.turnOff.candidate = *m_state.open;
        commit();
        co_return false;
    }
    QCoro::Task<bool> sending = sendSwitch(*m_state.open);
    co_return co_await sending;
}

QCoro::Task<bool> NotificationModel::confirmTurnOff() {
    if (!m_state.turnOff.candidate || m_state.turnOff.busy)
        co_return false;
    QCoro::Task<bool> sending = sendSwitch(*m_state.turnOff.candidate);
    co_return co_await sending;
}

QCoro::Task<bool> NotificationModel::sendSwitch(Notice notice) {
    const QString status = notice.isActive() ? QString::fromUtf8("inactive") : QString::fromUtf8("active");
    MutationDescriptor queued = writes::setNoticeStatus(notice.id, status);
    // While online the switch carries an empty body; the queued form keeps the status in its path alone.
    MutationQueue::Call call =
        MutationQueue::sendAs(services().api(), writes::noticeStatusSent(queued, status));
    m_state.turnOff.busy = true;
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(queued), kit::MessagePolicy::write(QString::fromUtf8("Could not change the notice.")),
         &m_state.saving, std::move(call)},
        [this, id = notice.id, status](const kit::WriteResult& r) {
            m_state.turnOff = {};
            if (r.refused()) {
                m_state.alert = r.error;
                return;
            }
            apply(id, [&status](Notice& n) { n.status = status; });
            showResult(r, "Change saved on this computer; it will sync when online.", nullptr);
        });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void NotificationModel::askDelete() {
    if (!m_state.open || !mayManage(*m_state.open))
        return;
    m_state.remove.candidate = *m_state.open;
    commit();
}

QCoro::Task<bool> NotificationModel::confirmDelete() {
    if (!m_state.remove.candidate || m_state.remove.busy)
        co_return false;
    const QString id = m_state.remove.candidate->id;
    m_state.remove.busy = true;
    commit();
    QCoro::Task<kit::WriteResult> sending = this->write(
        {writes::deleteNotice(id),
         kit::MessagePolicy::write(QString::fromUtf8("Could not delete the notice.")), &m_state.saving},
        [this, id](const kit::WriteResult& r) {
            m_state.remove = {};
            if (r.refused()) {
                m_state.alert = r.error;
                return;
            }
            drop(id);
            showResult(r, "Deletion saved on this computer; it will sync when online.", "Notice deleted.");
        });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void NotificationModel::cancelQuestion() {
    if (m_state.turnOff.busy || m_state.remove.busy)
        return;
    m_state.turnOff = {};
    m_state.remove = {};
    commit();
}

void NotificationModel::dismissAlert() {
    clearState(m_state.alert);
}

void NotificationModel::dismissResult() {
    m_resultWrite.clear();
    clearState(m_state.result);
}

void NotificationModel::queuedWriteLeft(const QString& localId) {
    if (!m_resultWrite.isEmpty() && localId == m_resultWrite)
        dismissResult();
}

void NotificationModel::apply(const QString& id, const std::function<void(Notice&)>& change) {
    for (Notice& n : m_state.notices.items) {
        if (n.id == id)
            change(n);
    }
    if (m_state.open && m_state.open->id == id)
        change(*m_state.open);
}

void NotificationModel::drop(const QString& id) {
    m_state.notices.items.removeIf([&id](const Notice& n) { return n.id == id; });
    if (m_state.open && m_state.open->id == id)
        m_state.open.reset();
    shareNotices();
}

void NotificationModel::showResult(const kit::WriteResult& r, const char* queuedText, const char* sentText) {
    m_resultWrite = r.queued() ? r.localId : QString();
    const char* text = r.queued() ? queuedText : sentText;
    m_state.result = text ? QString::fromUtf8(text) : QString();
}

namespace notifications {

QString title() {
    return QStringLiteral("Notifications");
}

QString subtitle() {
    return QStringLiteral("Campus notices and circulars for students, staff and classes");
}

QString loadingText() {
    return QStringLiteral("Loading notifications\u2026");
}

QString classRequiredText() {
    return QStringLiteral("A target class is required for class-specific broadcasts.");
}

QString attachmentOfflineText() {
    return QStringLiteral(
        "Attachments need an internet connection. Remove the file or try again when online.");
}

} // namespace notifications

} // namespace zentrova
