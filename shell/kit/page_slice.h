#pragma once

#include "shell/widgets/pagination_rules.h"

#include <QList>

namespace zentrova::kit {

// The items of one page of a list paged on the client, in the list's order. A page past the end shows the
// last page, as the pager does.
template <typename T> QList<T> pageSlice(const QList<T>& items, int page, int pageSize) {
    const int total = int(items.size());
    const int size = pageSize < 1 ? 1 : pageSize;
    const int shown = pager::clampPage(page, total, size);
    const qsizetype first = qsizetype(shown - 1) * size;
    return first >= items.size() ? QList<T>() : items.mid(first, size);
}

} // namespace zentrova::kit
