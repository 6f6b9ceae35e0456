#pragma once

#include "shell/kit/list_view.h"
#include "shell/kit/page_stack.h"

class QLabel;

namespace zentrova {

class EmptyState;
class Pagination;

namespace kit {

// One list of a screen with sub-views, in its own states: the table over its pager, an empty state, the
// loading state, and "Not available offline" with what is missing. A screen with a single list uses the
// frame's states instead.
class ListPanel : public PageStack {
    Q_OBJECT
public:
    ListPanel(QWidget* table, EmptyState* empty, const QString& loadingText, QWidget* parent = nullptr);

    Pagination* pager() const { return m_pager; }
    EmptyState* emptyState() const { return m_empty; }
    EmptyState* unavailableState() const { return m_unavailable; }

    // The state the list is in, and the pager over the records kept.
    template <typename T> void show(const ListView<T>& view) {
        show(view.loading, view.unavailableOffline ? view.error : QString(), view.pager.page,
             int(view.visibleCount()), view.pager.pageSize);
    }
    void show(bool loading, const QString& unavailableText, int page, int total, int pageSize);

private:
    Pagination* m_pager;
    EmptyState* m_empty;
    EmptyState* m_unavailable;
    QWidget* m_list;
    QWidget* m_loading;
};

} // namespace kit

} // namespace zentrova
