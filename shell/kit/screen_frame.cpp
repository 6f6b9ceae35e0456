#include "shell/kit/screen_frame.h"

#include "shell/kit/choices.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/icon_spin.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova::kit {

namespace {
// The minimum height of both the loading and the empty state, so the list area does not collapse
// while it has no rows.
constexpr int kStateHeight = 240;
// The content area of the default 1280 px window is about 1040 px wide, of the smallest about 780.
constexpr int kActionRowFrom = 960;
} // namespace

ScreenFrame::ScreenFrame(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* page = new QWidget;
    m_column = pageColumn(page);
    m_header = new PageHeader(icon, title, page);
    m_column->addWidget(m_header);
    m_offline = new OfflineNotice(page);
    m_offline->setNotice(false);
    m_column->addWidget(m_offline);
    m_notice = new Banner(Tone::Good, QStringLiteral("check"), QString(), page);
    m_notice->setObjectName(QStringLiteral("screenNotice"));
    m_notice->hide();
    m_column->addWidget(m_notice);
    m_partial = new PartialNotice(page);
    m_column->addWidget(m_partial);
    m_error = new ErrorBanner(page);
    m_column->addWidget(m_error);
    m_progress = new PageProgressBar(page);
    m_column->addWidget(m_progress);

    m_states = new PageStack(page);
    m_loading = new LoadingState(LoadingState::defaultLabel());
    m_loading->setMinimumHeight(kStateHeight);
    m_empty = new EmptyState(QString());
    m_empty->setMinimumHeight(kStateHeight);
    auto* emptyCard = new Card;
    emptyCard->addWidget(m_empty);
    m_emptyCard = emptyCard;
    m_unavailable =
        new EmptyState(QStringLiteral("Not available offline"), QString(), QStringLiteral("wifi-off"));
    m_unavailable->setObjectName(QStringLiteral("unavailableOffline"));
    m_unavailable->setMinimumHeight(kStateHeight);
    auto* unavailableCard = new Card;
    unavailableCard->addWidget(m_unavailable);
    m_unavailableCard = unavailableCard;
    m_states->addWidget(m_loading);
    m_states->addWidget(m_emptyCard);
    m_states->addWidget(m_unavailableCard);
    m_column->addWidget(m_states);
    m_column->addStretch(1);
    scrollPage(this, page);
}

void ScreenFrame::setSubtitle(const QString& subtitle) {
    m_header->setSubtitle(subtitle);
}

void ScreenFrame::setCount(const QString& text, Tone tone) {
    if (m_header->badge() != text)
        m_header->setBadge(text, tone);
}

QPushButton* ScreenFrame::addAction(const QString& text, const QString& icon, const QString& objectName,
                                    bool primary) {
    QPushButton* b = actionButton(text, icon, objectName, primary);
    m_actions.append(b);
    m_header->addAction(b);
    return b;
}

void ScreenFrame::addAction(QPushButton* button) {
    m_actions.append(button);
    m_header->addAction(button);
}

// The refresh button stays out of m_actions: it has no words to drop, so fitActions only subtracts
// its width from the room of the others.
QPushButton* ScreenFrame::addRefresh(const QString& name, const QString& objectName) {
    m_refresh = kit::refreshButton(objectName, name, &m_refreshSpin);
    connect(m_refresh, &QPushButton::clicked, this, &ScreenFrame::refreshRequested);
    m_header->addAction(m_refresh);
    return m_refresh;
}

void ScreenFrame::setRefreshing(bool refreshing) {
    // addRefresh sets the button and its spinner together, so this one check covers both. A screen
    // without a refresh button can call this with no effect.
    if (!m_refresh)
        return;
    m_refresh->setEnabled(!refreshing);
    m_refreshSpin->setSpinning(refreshing);
}

bool ScreenFrame::refreshSpinning() const {
    return m_refreshSpin && m_refreshSpin->isSpinning();
}

void ScreenFrame::setPendingStrip(QWidget* strip) {
    // Passing the same strip again must stop here, or the strip would be scheduled for deletion
    // and then put back into the column.
    if (m_pending == strip)
        return;
    // Deleted later, since the old strip may still be handling an event of its own. A null strip
    // just removes the old one.
    if (m_pending)
        m_pending->deleteLater();
    m_pending = strip;
    if (strip)
        m_column->insertWidget(m_column->indexOf(m_header) + 1, strip);
}

void ScreenFrame::setCoverage(const Coverage& coverage) {
    m_partial->setCoverage(coverage);
}

void ScreenFrame::setProgress(const PageProgress& progress) {
    m_progress->setProgress(progress);
}

void ScreenFrame::addBar(QWidget* bar) {
    // The index is looked up on each call, which keeps bars in the order added. With the header,
    // offline notice, success notice and error banner at 0 to 3, the first bar takes 3 and pushes
    // the banner to 4, where the second bar then goes.
    m_column->insertWidget(m_column->indexOf(m_error), bar);
}

void ScreenFrame::setOrigin(const Origin& origin) {
    m_offline->setNotice(origin.fromCache, QDateTime::fromString(origin.cachedAt, Qt::ISODateWithMs));
}

void ScreenFrame::setNotice(const QString& text) {
    if (m_notice->text() != text)
        m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void ScreenFrame::setError(const QString& text) {
    m_errorText = text;
    m_error->setMessage(!m_unavailableText.isEmpty() && text == m_unavailableText ? QString() : text);
}

void ScreenFrame::setUnavailable(const QString& text) {
    if (text == m_unavailableText)
        return;
    m_unavailableText = text;
    m_unavailable->setDescription(text);
    setError(m_errorText);
    showState(m_shown);
}

bool ScreenFrame::showsUnavailable() const {
    return m_states->currentWidget() == m_unavailableCard;
}

void ScreenFrame::setLoadingText(const QString& text) {
    m_loading->setLabel(text);
}

void ScreenFrame::setEmpty(const QString& title, const QString& text, const QString& icon) {
    m_empty->setTitle(title);
    m_empty->setDescription(text);
    m_empty->setIcon(icon);
}

// Adds the content to the stack without switching to it, so call this before
// showState(Shown::Content).
void ScreenFrame::setContent(QWidget* content) {
    m_content = content;
    m_states->addWidget(content);
}

void ScreenFrame::showState(Shown shown) {
    m_shown = shown;
    QWidget* w = shown == Shown::Loading        ? static_cast<QWidget*>(m_loading)
                 : !m_unavailableText.isEmpty() ? m_unavailableCard
                 : shown == Shown::Empty        ? m_emptyCard
                                                : m_content;
    if (w && m_states->currentWidget() != w)
        m_states->setCurrentWidget(w);
}

QWidget* ScreenFrame::shownArea() const {
    return m_states->currentWidget();
}

Pagination* ScreenFrame::addPager(bool sizeChoice) {
    m_pager = new Pagination;
    m_pager->setPageSizeChoice(sizeChoice);
    m_column->insertWidget(m_column->indexOf(m_states) + 1, m_pager);
    return m_pager;
}

void ScreenFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitActions();
}

void ScreenFrame::fitActions() {
    if (m_actions.isEmpty())
        return;
    const int refresh = m_refresh ? m_refresh->sizeHint().width() + metrics::space2 : 0;
    // headerButtonRoom subtracts the width of the button it is given. Here that is the last
    // action, which is one of the buttons being fitted, so its width is added back and the real
    // refresh button's width is taken off instead.
    const int beside = headerButtonRoom(width(), m_header, m_actions.constLast()) +
                       m_actions.constLast()->sizeHint().width() - refresh;
    // Beside the title while they fit with their words; else, from the default window's width up, on
    // their own row under it with their words; on a narrower window beside it as icons.
    const bool below = choices::fullWidth(m_actions) > beside && width() >= kActionRowFrom;
    m_header->setActionsBelow(below);
    // The row under the title does not share its width with the title, so neither the title nor
    // the second gap is subtracted. For example, actions needing 420 px with 300 px beside the
    // title move to this row on a 1040 px wide screen, but on a 780 px one they stay beside the
    // title and are fitted into 300.
    const int row =
        width() - 2 * metrics::pageMargin - 2 * metrics::cardPadding - 44 - metrics::space4 - refresh;
    choices::fitButtons(m_actions, below ? row : beside);
}

bool ScreenFrame::showList(bool loading, bool unavailable, const QString& error, const Coverage& coverage,
                           const PageProgress& progress, const ClientPager& pager, qsizetype kept) {
    setUnavailable(unavailable ? error : QString());
    setError(error);
    setCoverage(coverage);
    setProgress(progress);
    if (m_pager)
        m_pager->setState(pager.page, int(kept), pager.pageSize);
    showState(loading ? Shown::Loading : kept == 0 ? Shown::Empty : Shown::Content);
    return !loading && kept > 0;
}

} // namespace zentrova::kit
