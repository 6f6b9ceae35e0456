#include "shell/kit/list_panel.h"

#include "shell/theme.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/pagination.h"

#include <QVBoxLayout>

namespace zentrova::kit {

namespace {
constexpr int kStateHeight = 220;
} // namespace

ListPanel::ListPanel(QWidget* table, EmptyState* empty, const QString& loadingText, QWidget* parent)
    : PageStack(parent)
    , m_pager(new Pagination)
    , m_empty(empty)
    , m_unavailable(
          new EmptyState(QStringLiteral("Not available offline"), QString(), QStringLiteral("wifi-off")))
    , m_list(new QWidget) {
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(metrics::space3);
    column->addWidget(table);
    column->addWidget(m_pager);
    m_pager->setPageSizeChoice(true);
    auto* loading = new LoadingState(loadingText);
    m_loading = loading;
    for (QWidget* state : {static_cast<QWidget*>(m_empty), m_loading, static_cast<QWidget*>(m_unavailable)})
        state->setMinimumHeight(kStateHeight);
    addWidget(m_list);
    addWidget(m_empty);
    addWidget(m_loading);
    addWidget(m_unavailable);
}

void ListPanel::show(bool loading, const QString& unavailableText, int page, int total, int pageSize) {
    m_pager->setState(page, total, pageSize);
    m_unavailable->setDescription(unavailableText);
    setCurrentWidget(loading                      ? m_loading
                     : !unavailableText.isEmpty() ? static_cast<QWidget*>(m_unavailable)
                     : total == 0                 ? static_cast<QWidget*>(m_empty)
                                                  : m_list);
}

} // namespace zentrova::kit
