/*
 * Holds the current page, total and page size, and derives the label, rows choice and buttons from
 * them. The owner pushes state in through setState; clicks and the rows choice go through goTo,
 * which clamps the page, redraws and then emits pageChanged. The numbered buttons and gaps are
 * created once in the constructor, and refresh only relabels, shows or hides them. The page
 * arithmetic and the choice of numbers come from the pager functions.
 */
#include "shell/widgets/pagination.h"

#include "shell/theme.h"
#include "shell/widgets/pagination_rules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace zentrova {

namespace {
// The longest list pageSlots returns: page 5 of 10 gives 1 ... 4 5 6 ... 10, which is seven
// entries. A longer list would be cut off in refresh, which reads no further than this.
constexpr int kMaxSlots = 7; // 1, ..., p-1, p, p+1, ..., N
}

Pagination::Pagination(QWidget* parent)
    : QWidget(parent)
    , m_options(pager::defaultPageSizes())
    , m_showing(new QLabel(this))
    , m_rowsLabel(new QLabel(QStringLiteral("Rows:"), this))
    , m_rows(new QComboBox(this))
    , m_first(new QPushButton(this))
    , m_previous(new QPushButton(this))
    , m_next(new QPushButton(this))
    , m_last(new QPushButton(this)) {
    m_showing->setTextFormat(Qt::RichText);
    Theme::setStyleClass(m_showing, QStringLiteral("muted"));
    Theme::setStyleClass(m_rowsLabel, QStringLiteral("muted"));
    m_rowsLabel->setBuddy(m_rows);
    m_rows->setAccessibleName(QStringLiteral("Rows per page"));
    m_rowsLabel->hide();
    m_rows->hide();
    // QComboBox emits activated only for a user's choice, so the setCurrentIndex in refresh does
    // not come back here. The new size is stored before goTo, which clamps and redraws with it,
    // and is announced before the page so that a listener knows the size when pageChanged(1)
    // arrives.
    connect(m_rows, &QComboBox::activated, this, [this](int index) {
        const int size = m_rows->itemData(index).toInt();
        if (size < 1)
            return;
        m_pageSize = size;
        emit pageSizeChanged(size);
        goTo(1);
    });

    const struct {
        QPushButton* button;
        const char* tip;
    } arrows[] = {
        {m_first, "First Page"}, {m_previous, "Previous Page"}, {m_next, "Next Page"}, {m_last, "Last Page"}};
    for (const auto& a : arrows) {
        Theme::setStyleClass(a.button, QStringLiteral("icon"));
        a.button->setToolTip(QLatin1String(a.tip));
        a.button->setAccessibleName(QLatin1String(a.tip));
        a.button->setIconSize(QSize(metrics::iconSmall, metrics::iconSmall));
    }
    connect(m_first, &QPushButton::clicked, this, [this] { goTo(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { goTo(std::max(1, m_page - 1)); });
    // The page count is worked out at click time, since total and page size may have changed after
    // the connection was made.
    connect(m_next, &QPushButton::clicked, this,
            [this] { goTo(std::min(pager::pageCount(m_total, m_pageSize), m_page + 1)); });
    connect(m_last, &QPushButton::clicked, this, [this] { goTo(pager::pageCount(m_total, m_pageSize)); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space1);
    buttons->addWidget(m_first);
    buttons->addWidget(m_previous);
    for (int i = 0; i < kMaxSlots; ++i) {
        auto* b = new QPushButton(this);
        Theme::setStyleClass(b, QStringLiteral("page"));
        // The same button stands for different pages over time, so the handler reads the number
        // that refresh last stored in its property.
        connect(b, &QPushButton::clicked, this, [this, b] { goTo(b->property("page").toInt()); });
        // Each slot is a button and a gap side by side, of which at most one is visible.
        auto* gap = new QLabel(QStringLiteral("..."), this);
        gap->setAlignment(Qt::AlignCenter);
        gap->setMinimumWidth(24);
        Theme::setStyleClass(gap, QStringLiteral("muted"));
        m_pageButtons << b;
        m_gaps << gap;
        buttons->addWidget(b);
        buttons->addWidget(gap);
    }
    buttons->addWidget(m_next);
    buttons->addWidget(m_last);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, metrics::space2, 0, metrics::space2);
    layout->setSpacing(metrics::space2);
    layout->addWidget(m_showing);
    layout->addStretch(1);
    layout->addWidget(m_rowsLabel);
    layout->addWidget(m_rows);
    layout->addSpacing(metrics::space4);
    layout->addLayout(buttons);

    // The icons are drawn in the theme's text colour, so a theme change needs new ones.
    connect(Theme::instance(), &Theme::changed, this, &Pagination::refreshIcons);
    refreshIcons();
    refresh();
}

void Pagination::setState(int page, int total, int pageSize) {
    total = std::max(0, total);
    pageSize = std::max(1, pageSize);
    // With 12 items at 10 per page, a request for page 5 becomes page 2, and pageChanged(2) tells
    // the owner. The comparison below uses the clamped page, so asking for 5 again skips the
    // redraw but still emits.
    const int clamped = pager::clampPage(page, total, pageSize);
    // Screens hand the pager their state on every render (a keystroke in a search): only a change costs.
    const bool same = m_refreshed && total == m_total && pageSize == m_pageSize && clamped == m_page;
    m_total = total;
    m_pageSize = pageSize;
    m_page = clamped;
    if (!same)
        refresh();
    // A list that shrank under its page (a filter, a delete) moves to the last page that exists.
    if (m_page != page)
        emit pageChanged(m_page);
}

// An empty list keeps the options already in use rather than clearing them.
void Pagination::setPageSizeChoice(bool offered, const QList<int>& options) {
    if (!options.isEmpty())
        m_options = options;
    m_rowsLabel->setVisible(offered);
    m_rows->setVisible(offered);
    refresh();
}

// Emits even when the page stays the same: a click on the current number, or a new page size
// chosen on page 1, still reaches the owner.
void Pagination::goTo(int page) {
    m_page = pager::clampPage(page, m_total, m_pageSize);
    refresh();
    emit pageChanged(m_page);
}

void Pagination::refresh() {
    m_refreshed = true;
    const int pages = pager::pageCount(m_total, m_pageSize);
    const QString showing = pager::showingRichText(m_page, m_total, m_pageSize);
    if (m_showing->text() != showing)
        m_showing->setText(showing);
    // The visible label contains bold tags, so assistive tools get the plain wording instead.
    m_showing->setAccessibleName(pager::showingText(m_page, m_total, m_pageSize));

    {
        // Keeps clear, addItem and setCurrentIndex from emitting index changes while the list is
        // rebuilt.
        const QSignalBlocker block(m_rows);
        QList<int> options = m_options;
        // A size outside the options is added to the local copy so that findData can select it: 20
        // with the defaults gives 10, 20, 25, 50, 100. m_options is untouched, so 20 disappears
        // again once another size is set.
        if (!options.contains(m_pageSize))
            options.append(m_pageSize);
        std::sort(options.begin(), options.end());
        // The combo box is refilled only when its content differs; otherwise only the selection
        // moves.
        if (options != m_shownOptions) {
            m_rows->clear();
            for (int o : options)
                m_rows->addItem(QString::number(o), o);
            m_shownOptions = options;
        }
        m_rows->setCurrentIndex(m_rows->findData(m_pageSize));
    }

    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pages);
    m_last->setEnabled(m_page < pages);

    const QList<pager::PageSlot> items = pager::pageSlots(m_page, pages);
    for (int i = 0; i < kMaxSlots; ++i) {
        QPushButton* b = m_pageButtons[i];
        QLabel* gap = m_gaps[i];
        // Slots past the end of the list hide both their button and their gap. With three pages,
        // indices 3 to 6 stay empty.
        const bool used = i < items.size();
        const bool isGap = used && items[i].isGap();
        gap->setVisible(isGap);
        b->setVisible(used && !isGap);
        if (!used || isGap)
            continue;
        const int page = items[i].page;
        if (b->text() != QString::number(page))
            b->setText(QString::number(page));
        b->setProperty("page", page);
        b->setAccessibleName(QStringLiteral("Page %1").arg(page));
        b->setAccessibleDescription(page == m_page ? QStringLiteral("Current page") : QString());
        Theme::setStyleProperty(b, "current", page == m_page);
    }
}

void Pagination::refreshIcons() {
    const QColor c = Theme::tokens().text;
    m_first->setIcon(Theme::icon(QStringLiteral("chevrons-left"), c));
    m_previous->setIcon(Theme::icon(QStringLiteral("chevron-left"), c));
    m_next->setIcon(Theme::icon(QStringLiteral("chevron-right"), c));
    m_last->setIcon(Theme::icon(QStringLiteral("chevrons-right"), c));
}

} // namespace zentrova
