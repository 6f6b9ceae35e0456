#pragma once

#include "shell/kit/list_state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

namespace zentrova::kit {

// A loaded list as a screen shows it: the records (a ListState, so `kit::take` fills it), the search text,
// the chosen filters and the client pager. A change of search or filter goes back to page 1. What the
// filters keep is the screen's own rule, given once: `keep(record, view)` reads `view.search` and
// `view.filter(name)`.
template <typename T> struct ListView : ListState<T> {
    using Keep = std::function<bool(const T&, const ListView&)>;
    using Key = std::function<QString(const T&)>;

    ListView(Key keyOf, Keep keeps, int pageSize = 10)
        : pager{1, pageSize}
        , m_key(std::move(keyOf))
        , m_keep(std::move(keeps)) {}

    QString search;
    ClientPager pager;

    // Each returns false when nothing changed (the model then emits nothing).
    bool setSearch(const QString& text) {
        if (search == text)
            return false;
        search = text;
        pager.page = 1;
        return true;
    }
    // An empty value clears the filter.
    bool setFilter(const QString& name, const QString& value) {
        if (filter(name) == value)
            return false;
        if (value.isEmpty())
            m_filters.remove(name);
        else
            m_filters.insert(name, value);
        pager.page = 1;
        return true;
    }
    QString filter(const QString& name) const { return m_filters.value(name); }
    bool setPage(int page) { return pager.setPage(page); }
    bool setPageSize(int size) { return pager.setPageSize(size); }

    // Every record the search and filters keep, all pages, in the list's order.
    QList<T> visible() const {
        if (!m_keep)
            return this->items;
        QList<T> kept;
        for (const T& item : this->items) {
            if (m_keep(item, *this))
                kept.append(item);
        }
        return kept;
    }
    // The records of the current page.
    QList<T> page() const { return pager.slice(visible()); }
    qsizetype visibleCount() const {
        return m_keep ? std::count_if(this->items.cbegin(), this->items.cend(),
                                      [this](const T& item) { return m_keep(item, *this); })
                      : this->items.size();
    }

    // The loaded record with this key, or null.
    const T* find(const QString& key) const {
        const auto it = std::find_if(this->items.cbegin(), this->items.cend(),
                                     [this, &key](const T& item) { return m_key(item) == key; });
        return it == this->items.cend() ? nullptr : &*it;
    }
    QString keyOf(const T& item) const { return m_key(item); }

private:
    QHash<QString, QString> m_filters;
    Key m_key;
    Keep m_keep;
};

// Case-blind search of a record's texts: true when the trimmed search is empty or one of the texts holds it.
inline bool matchesSearch(const QString& search, std::initializer_list<QString> texts) {
    const QString needle = search.trimmed();
    if (needle.isEmpty())
        return true;
    return std::any_of(texts.begin(), texts.end(),
                       [&needle](const QString& t) { return t.contains(needle, Qt::CaseInsensitive); });
}

} // namespace zentrova::kit
