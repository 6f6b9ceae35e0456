/*
 * Computes page counts, item ranges, label texts and the numbered slots from plain integers,
 * without keeping any state. Pages and sizes out of range are clamped rather than rejected, mostly
 * through pageCount and clampPage.
 */
#include "shell/widgets/pagination_rules.h"

#include <QStringList>

#include <algorithm>

namespace zentrova::pager {

QList<int> defaultPageSizes() {
    return {10, 25, 50, 100};
}

int pageCount(int total, int pageSize) {
    const int size = std::max(1, pageSize);
    const int items = std::max(0, total);
    // Division rounded up: 21 items at 10 per page give (21 + 9) / 10 = 3. No items give 0, which
    // is raised to 1.
    return std::max(1, (items + size - 1) / size);
}

int clampPage(int page, int total, int pageSize) {
    return std::clamp(page, 1, pageCount(total, pageSize));
}

int firstItem(int page, int total, int pageSize) {
    if (total <= 0)
        return 0;
    const int size = std::max(1, pageSize);
    // Page 3 at 10 per page starts at (3 - 1) * 10 + 1 = 21.
    return (clampPage(page, total, size) - 1) * size + 1;
}

int lastItem(int page, int total, int pageSize) {
    if (total <= 0)
        return 0;
    const int size = std::max(1, pageSize);
    // The product is taken in 64 bits because a full last page can end beyond the int range. With
    // 21 items, page 3 gives min(21, 30) = 21.
    return std::min<qint64>(total, qint64(clampPage(page, total, size)) * size);
}

QString showingText(int page, int total, int pageSize) {
    return QStringLiteral("Showing %1 to %2 of %3 entries")
        .arg(firstItem(page, total, pageSize))
        .arg(lastItem(page, total, pageSize))
        .arg(std::max(0, total));
}

QString showingRichText(int page, int total, int pageSize) {
    return QStringLiteral("Showing <b>%1</b> to <b>%2</b> of <b>%3</b> entries")
        .arg(firstItem(page, total, pageSize))
        .arg(lastItem(page, total, pageSize))
        .arg(std::max(0, total));
}

QList<PageSlot> pageSlots(int page, int pages) {
    const int n = std::max(1, pages);
    const int p = std::clamp(page, 1, n);
    QList<PageSlot> out;
    if (n <= 5) {
        for (int i = 1; i <= n; ++i)
            out.append(PageSlot{i});
    } else if (p <= 3) {
        // Zero marks the gap. Page 2 of 10 gives 1 2 3 4 ... 10.
        out = {{1}, {2}, {3}, {4}, {0}, {n}};
    } else if (p >= n - 2) {
        // The mirror image at the end: page 9 of 10 gives 1 ... 7 8 9 10.
        out = {{1}, {0}, {n - 3}, {n - 2}, {n - 1}, {n}};
    } else {
        // Reached only with seven or more pages, so both gaps stand for at least one hidden page.
        out = {{1}, {0}, {p - 1}, {p}, {p + 1}, {0}, {n}};
    }
    return out;
}

QString slotsText(const QList<PageSlot>& items) {
    QStringList parts;
    for (const PageSlot& s : items)
        parts << (s.isGap() ? QStringLiteral("...") : QString::number(s.page));
    return parts.join(u' ');
}

} // namespace zentrova::pager
