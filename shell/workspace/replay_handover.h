#pragma once

#include "core/credentials.h"

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace zentrova {

class CredentialHandoverDialog;
class MutationQueue;
struct QueuedMutation;

// Accounts created offline get their sign-in details only when the queue replays them, after the
// screen that made them may be long gone: this shows them then, to the person signed in (a replay runs
// only under the write's owner), in the same hand-over dialog as online. The passwords live only in
// memory, here and in the dialog, and are dropped when the dialog is dismissed.
class ReplayHandover : public QObject {
    Q_OBJECT
public:
    ReplayHandover(MutationQueue& queue, QWidget* anchor);

    static QString title();
    // The login column of a write's accounts: a student's registration number, a staff member's
    // e-mail address or staff ID.
    static QString loginLabelFor(const QString& path);

    CredentialHandoverDialog* dialog() const { return m_dialog; }

private:
    struct Batch {
        QString loginLabel;
        QList<HandoverRow> rows;
    };
    void take(const QueuedMutation& mutation, const QJsonValue& answer);
    void showNext();

    CredentialHandoverDialog* m_dialog;
    QList<Batch> m_waiting; // shown one after the other; rows of the same kind join the one waiting
};

} // namespace zentrova
