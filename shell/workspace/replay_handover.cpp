#include "shell/workspace/replay_handover.h"

#include "core/mutation_queue.h"
#include "core/writes/staff.h"
#include "core/writes/students.h"
#include "shell/widgets/credential_handover_dialog.h"

namespace zentrova {

ReplayHandover::ReplayHandover(MutationQueue& queue, QWidget* anchor)
    : QObject(anchor)
    , m_dialog(new CredentialHandoverDialog(anchor)) {
    m_dialog->setObjectName(QStringLiteral("replayHandover"));
    connect(&queue, &MutationQueue::replayAnswered, this, &ReplayHandover::take);
    connect(m_dialog, &Modal::closeRequested, this, [this] { m_dialog->showRows({}); });
    connect(m_dialog, &Modal::closed, this, &ReplayHandover::showNext);
}

QString ReplayHandover::title() {
    return QStringLiteral("Sign-in details of accounts created while offline");
}

QString ReplayHandover::loginLabelFor(const QString& path) {
    if (writes::isStaffPath(path))
        return QStringLiteral("Email / staff ID");
    if (writes::isStudentPath(path))
        return QStringLiteral("Reg. number");
    return CredentialHandoverDialog::defaultLoginLabel();
}

void ReplayHandover::take(const QueuedMutation& mutation, const QJsonValue& answer) {
    const QList<HandoverRow> rows = extractCredentials(answer);
    if (rows.isEmpty())
        return;
    const QString label = loginLabelFor(mutation.path);
    // Shown now when nothing is, else added to what waits (or is open) under the same login column.
    if (m_dialog->isOpen() && m_dialog->loginLabel() == label && m_waiting.isEmpty()) {
        m_dialog->showRows(m_dialog->rows() + rows, title(), label);
        return;
    }
    for (Batch& b : m_waiting) {
        if (b.loginLabel == label) {
            b.rows += rows;
            return;
        }
    }
    m_waiting.append({label, rows});
    if (!m_dialog->isOpen())
        showNext();
}

void ReplayHandover::showNext() {
    if (m_waiting.isEmpty() || m_dialog->isOpen())
        return;
    const Batch next = m_waiting.takeFirst();
    m_dialog->showRows(next.rows, title(), next.loginLabel);
}

} // namespace zentrova
