#pragma once

#include "core/queued_mutation.h"
#include "shell/kit/screen_model.h"

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zentrova::reportcards {

// The comments under one report sheet: the class teacher's and, for those who may edit all comments, the
// head teacher's. Saved through the offline queue, so a save without a connection is kept and sent later.
class CommentModel : public kit::ScreenModel {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 500;

    struct State {
        QJsonObject record;
        QString teacherText;
        QString headText;
        bool saving = false;
        QString status;      // after a save: queued or saved, or the refusal
        bool failed = false; // the status is a refusal
    };

    CommentModel(AppServices& services, QJsonObject record, bool canEditAll, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    bool canEditAll() const { return m_canEditAll; }
    // Only records with a `resultId` take comments.
    bool editable() const;
    // A text differs from the record and no save runs.
    bool canSave() const;

    void setTeacherText(const QString& text);
    void setHeadText(const QString& text);
    // Gets the record with its new comments after a save that was sent or queued.
    void setOnSaved(std::function<void(const QJsonObject&)> onSaved) { m_onSaved = std::move(onSaved); }

    QCoro::Task<bool> save();

    // At most kMaxChars characters: the box takes no more.
    static QString clamped(const QString& text);
    // A teacher sends only `teacherFeedback`; the head teacher's comment stays as it is.
    static MutationDescriptor commentWrite(const QString& resultId, const QString& teacherText,
                                           const QString& headText, bool canEditAll);
    static QString savedText();       // "Comments saved."
    static QString queuedText();      // "Saved on this computer; will sync when online."
    static QString failedText();      // "Could not save comments."
    static QString notEditableText(); // "This result cannot be edited."

private:
    void afterSave(const kit::WriteResult& result, const QString& teacher, const QString& head);

    State m_state;
    bool m_canEditAll = false;
    std::function<void(const QJsonObject&)> m_onSaved;
};

} // namespace zentrova::reportcards
