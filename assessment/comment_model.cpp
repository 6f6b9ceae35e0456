#include "assessment/comment_model.h"

#include "core/writes/results.h"

namespace zentrova::reportcards {

namespace {

// A missing key or a value that is not a string gives an empty string, so a numeric resultId would
// count as none.
QString text(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

} // namespace

CommentModel::CommentModel(AppServices& services, QJsonObject record, bool canEditAll, QObject* parent)
    : kit::ScreenModel(services, parent)
    , m_canEditAll(canEditAll) {
    // Both texts are read before the record is moved into the state, as nothing can be relied on
    // in it afterwards.
    m_state.teacherText = clamped(text(record, "teacherFeedback"));
    m_state.headText = clamped(text(record, "headTeacherComment"));
    m_state.record = std::move(record);
}

bool CommentModel::editable() const {
    return !text(m_state.record, "resultId").isEmpty();
}

// The comparison is made on untrimmed text, so one space added to "Good" is already a change. The
// head teacher's text counts only for those who may edit it.
bool CommentModel::canSave() const {
    if (!editable() || m_state.saving)
        return false;
    if (m_state.teacherText != text(m_state.record, "teacherFeedback"))
        return true;
    return m_canEditAll && m_state.headText != text(m_state.record, "headTeacherComment");
}

void CommentModel::setTeacherText(const QString& value) {
    const QString next = clamped(value);
    // An unchanged text causes no commit, so listeners are not called for nothing.
    if (next == m_state.teacherText)
        return;
    m_state.teacherText = next;
    commit();
}

void CommentModel::setHeadText(const QString& value) {
    const QString next = clamped(value);
    if (!m_canEditAll || next == m_state.headText)
        return;
    m_state.headText = next;
    commit();
}

// Refuses with a message when the record has no resultId, and silently while another save is
// running. It does not ask canSave, so a direct call also sends unchanged texts. A write that was
// only queued can still return true.
QCoro::Task<bool> CommentModel::save() {
    if (!editable()) {
        m_state.status = notEditableText();
        m_state.failed = true;
        commit();
        co_return false;
    }
    if (m_state.saving)
        co_return false;
    // These copies are both sent and handed to afterSave, so the record receives exactly what was
    // sent even if the state's text changes in the meantime.
    const QString teacher = m_state.teacherText.trimmed();
    const QString head = m_state.headText.trimmed();
    m_state.status.clear();
    m_state.failed = false;
    QCoro::Task<kit::WriteResult> sending =
        write({commentWrite(text(m_state.record, "resultId"), teacher, head, m_canEditAll),
               kit::MessagePolicy{failedText(), true}, &m_state.saving},
              [this, teacher, head](const kit::WriteResult& result) { afterSave(result, teacher, head); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void CommentModel::afterSave(const kit::WriteResult& result, const QString& teacher, const QString& head) {
    // Only a refusal puts its error in the status line; after other failures the line stays empty.
    // The record and the texts are left alone, so the difference remains and the user can save
    // again.
    if (!result.ok()) {
        m_state.status = result.refused() ? result.error : QString();
        m_state.failed = result.refused();
        return;
    }
    m_state.record.insert(QStringLiteral("teacherFeedback"), teacher);
    if (m_canEditAll)
        m_state.record.insert(QStringLiteral("headTeacherComment"), head);
    m_state.teacherText = teacher;
    if (m_canEditAll)
        m_state.headText = head;
    m_state.status = result.queued() ? queuedText() : savedText();
    m_state.failed = false;
    if (m_onSaved) {
        // The handler may rebuild the editor that owns this model: hand it a copy.
        const auto onSaved = m_onSaved;
        const QJsonObject record = m_state.record;
        // This comes last, with no member used after it, because the handler may have led to the
        // end of this model.
        onSaved(record);
    }
}

// Counts UTF-16 units, as QString does; a text of exactly kMaxChars is kept whole.
QString CommentModel::clamped(const QString& value) {
    return value.size() > kMaxChars ? value.left(kMaxChars) : value;
}

MutationDescriptor CommentModel::commentWrite(const QString& resultId, const QString& teacherText,
                                              const QString& headText, bool canEditAll) {
    writes::ResultComments body{teacherText.trimmed(), std::nullopt};
    if (canEditAll)
        body.headTeacherComment = headText.trimmed();
    return writes::saveResultComments(resultId, body);
}

QString CommentModel::savedText() {
    return QStringLiteral("Comments saved.");
}

QString CommentModel::queuedText() {
    return QStringLiteral("Saved on this computer; will sync when online.");
}

QString CommentModel::failedText() {
    return QStringLiteral("Could not save comments.");
}

QString CommentModel::notEditableText() {
    return QStringLiteral("This result cannot be edited.");
}

} // namespace zentrova::reportcards
