#pragma once

#include "core/queued_mutation.h"

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace zentrova {

class AppServices;

// What the strip says for the writes of one screen.
struct PendingStripView {
    bool visible = false;
    bool failed = false; // some were rejected: the error tone and "Retry"
    QString text;
    // Each write by what it holds, in queue order ("New expense ₦45,500.75 — Borehole pump"); past
    // kShownItems the rest are counted ("and 3 more").
    QStringList items;
};

namespace pendingstrip {
inline constexpr int kShownItems = 4;
// e.g. "2 changes to sections are waiting to sync", "1 change to sections was rejected".
// checking: the writes in doubt the queue is checking; they are said to be checked rather than waiting.
PendingStripView view(const QList<QueuedMutation>& mutations, const ChangeFilter& filter, const QString& noun,
                      const std::optional<MutationOwner>& owner, bool ownersKnown,
                      const QStringList& checking = {});
} // namespace pendingstrip

// A slim strip under a screen's header while some of its writes wait to be sent: "Show" opens the
// offline-changes panel on these writes, "Retry" sends rejected ones again. Hidden when nothing waits.
class PendingStrip : public QFrame {
    Q_OBJECT
public:
    // noun: what the screen's records are called in the text ("sections", "classes").
    PendingStrip(AppServices& services, ChangeFilter filter, QString noun, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    // The writes named one a line under the count.
    QLabel* itemsLabel() const { return m_items; }
    QPushButton* showButton() const { return m_show; }
    QPushButton* retryButton() const { return m_retry; }

    void render();

private:
    void showChanges();
    void retryFailed();

    AppServices& m_services;
    ChangeFilter m_filter;
    QString m_noun;
    QLabel* m_text;
    QLabel* m_items;
    QPushButton* m_show;
    QPushButton* m_retry;
};

} // namespace zentrova
