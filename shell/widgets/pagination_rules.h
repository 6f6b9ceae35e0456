#pragma once

#include <QList>
#include <QString>

namespace zentrova::pager {

// Page sizes offered when the pager lets the user choose.
QList<int> defaultPageSizes();

// At least one page, even for no items. A page size below 1 counts as 1.
int pageCount(int total, int pageSize);

// The page actually shown: `page` kept within 1 … pageCount, so a list that shrank never shows
// "Showing 21 to 5".
int clampPage(int page, int total, int pageSize);

// 1-based number of the first and last item on the page; 0 and 0 when there are none.
int firstItem(int page, int total, int pageSize);
int lastItem(int page, int total, int pageSize);

// "Showing {first} to {last} of {total} entries"; the rich form has the numbers in bold.
QString showingText(int page, int total, int pageSize);
QString showingRichText(int page, int total, int pageSize);

// One entry of the numbered buttons: a page number, or 0 for the "..." gap.
struct PageSlot {
    int page = 0;
    bool isGap() const { return page == 0; }
    friend bool operator==(const PageSlot&, const PageSlot&) = default;
};

// All pages up to five; else the first, the last and the neighbourhood of the current page with gaps.
QList<PageSlot> pageSlots(int page, int pageCount);

// The same as text: "1 ... 4 5 6 ... 10".
QString slotsText(const QList<PageSlot>& items);

} // namespace zentrova::pager
