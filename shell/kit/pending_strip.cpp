#include "shell/kit/pending_strip.h"

#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/change_names.h"
#include "core/mutation_queue.h"
#include "shell/kit/changes_panel.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The failed rules carry an extra attribute selector, which makes them outrank the plain waiting
// colours.
const StyleRules kStyle(QStringLiteral(
    "#zentrovaPendingStrip { background: @waiting-bg@; border: 1px solid @waiting-border@; border-radius:"
    " 8px; }"
    "#zentrovaPendingStrip QLabel { color: @waiting@; font-size: @fs-label@px; }"
    "#zentrovaPendingStrip[failed=\"true\"] { background: @bad-bg@; border-color: @bad-border@; }"
    "#zentrovaPendingStrip[failed=\"true\"] QLabel { color: @bad@; }"
    "#zentrovaPendingStrip QPushButton { min-height: 24px; padding: 0 10px; font-size: @fs-label@px; }"));

QString changes(qsizetype n) {
    return n == 1 ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(n);
}

} // namespace

namespace pendingstrip {

PendingStripView view(const QList<QueuedMutation>& mutations, const ChangeFilter& filter, const QString& noun,
                      const std::optional<MutationOwner>& owner, bool ownersKnown,
                      const QStringList& checking) {
    qsizetype waiting = 0;
    qsizetype failed = 0;
    qsizetype checked = 0;
    QStringList items;
    for (const QueuedMutation& m : mutations) {
        if (!filter.matches(m) || (ownersKnown && !m.belongsTo(owner)))
            continue;
        items.append(describeChange(m));
        if (m.status == MutationStatus::Failed)
            ++failed;
        else if (checking.contains(m.localId))
            ++checked;
        else
            ++waiting;
    }
    PendingStripView v;
    v.visible = waiting + failed + checked > 0;
    v.failed = failed > 0;
    if (items.size() > kShownItems) {
        const qsizetype rest = items.size() - (kShownItems - 1);
        items.resize(kShownItems - 1);
        items.append(QStringLiteral("and %1 more").arg(rest));
    }
    v.items = std::move(items);
    if (checked > 0 && failed == 0) {
        v.text = MutationQueue::checkingText(checked);
        return v;
    }
    waiting += checked;
    const QString to = noun.isEmpty() ? QString() : QStringLiteral(" to ") + noun;
    if (failed > 0) {
        v.text = changes(failed) + to +
                 (failed == 1 ? QStringLiteral(" was rejected") : QStringLiteral(" were rejected"));
        if (waiting > 0)
            v.text += QStringLiteral("; ") + changes(waiting) +
                      (waiting == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                      QStringLiteral(" waiting to sync");
    } else if (waiting > 0) {
        v.text =
            changes(waiting) + to +
            (waiting == 1 ? QStringLiteral(" is waiting to sync") : QStringLiteral(" are waiting to sync"));
    }
    return v;
}

} // namespace pendingstrip

PendingStrip::PendingStrip(AppServices& services, ChangeFilter filter, QString noun, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_filter(std::move(filter))
    , m_noun(std::move(noun))
    , m_text(new QLabel(this))
    , m_items(new QLabel(this))
    , m_show(new QPushButton(QStringLiteral("Show"), this))
    , m_retry(new QPushButton(QStringLiteral("Retry"), this)) {
    setObjectName(QStringLiteral("zentrovaPendingStrip"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_items->setObjectName(QStringLiteral("pendingItems"));
    m_items->setTextFormat(Qt::PlainText);
    m_items->setWordWrap(true);
    Theme::setStyleClass(m_show, QStringLiteral("ghost"));
    Theme::setStyleClass(m_retry, QStringLiteral("ghost"));
    for (QPushButton* b : {m_show, m_retry})
        b->setCursor(Qt::PointingHandCursor);
    connect(m_show, &QPushButton::clicked, this, &PendingStrip::showChanges);
    connect(m_retry, &QPushButton::clicked, this, &PendingStrip::retryFailed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::space3, metrics::space1, metrics::space2, metrics::space1);
    layout->setSpacing(metrics::space2);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_text);
    texts->addWidget(m_items);
    layout->addLayout(texts, 1);
    layout->addWidget(m_retry);
    layout->addWidget(m_show);

    connect(&services.queue(), &MutationQueue::changed, this, &PendingStrip::render);
    connect(&services.auth(), &AuthStore::changed, this, &PendingStrip::render);
    render();
}

void PendingStrip::render() {
    const PendingStripView v =
        pendingstrip::view(m_services.queue().state().mutations, m_filter, m_noun, m_services.auth().owner(),
                           m_services.auth().state().isAuthenticated, m_services.queue().state().checking);
    m_text->setText(v.text);
    const QString items = v.items.join(u'\n');
    m_items->setText(items);
    m_items->setVisible(!items.isEmpty());
    setAccessibleName(v.text);
    setAccessibleDescription(v.items.join(QStringLiteral("; ")));
    m_retry->setVisible(v.failed);
    m_retry->setAccessibleName(QStringLiteral("Retry: ") + v.text);
    m_show->setAccessibleName(QStringLiteral("Show: ") + v.text);
    if (property("failed").toBool() != v.failed || !property("failed").isValid())
        Theme::setStyleProperty(this, "failed", v.failed);
    setVisible(v.visible);
}

// The panel belongs to the window (its footer); the strip finds it there.
void PendingStrip::showChanges() {
    if (ChangesPanel* panel = changesPanelOf(window()))
        panel->showChanges(m_filter);
}

void PendingStrip::retryFailed() {
    const std::optional<MutationOwner> owner = m_services.auth().owner();
    const bool known = m_services.auth().state().isAuthenticated;
    // The ids are gathered first, so the loop does not run over the queue's list while
    // retryMutation may be changing it.
    QStringList ids;
    for (const QueuedMutation& m : m_services.queue().state().mutations) {
        if (m.status == MutationStatus::Failed && m_filter.matches(m) && (!known || m.belongsTo(owner)))
            ids.append(m.localId);
    }
    for (const QString& id : std::as_const(ids))
        m_services.queue().retryMutation(id);
    // One push serves all the retried changes, and none is started when nothing matched.
    if (!ids.isEmpty())
        m_services.sync().pushQueue();
}

} // namespace zentrova
