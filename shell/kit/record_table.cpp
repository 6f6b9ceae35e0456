#include "shell/kit/record_table.h"

#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/table_style.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <numeric>

namespace zentrova::kit {

namespace {

constexpr int kButtonPadding = 12; // each side of a button's words
constexpr int kButtonGap = 6;
constexpr int kButtonHeight = 28;
constexpr int kChipPadding = 8;

// The cell's background (hover, selection) without its text.
void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                     const QStyledItemDelegate* delegate) {
    // Works on a copy with its text cleared, so the style draws the item panel alone and the
    // delegate can put its own shapes on top. Without a widget there is no style to ask, and
    // nothing is drawn.
    QStyleOptionViewItem plain(option);
    plain.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, w);
    Q_UNUSED(index);
    Q_UNUSED(delegate);
}

} // namespace

// Draws the background first, then a rounded chip at the left of the cell, centred vertically. An
// empty text leaves just the background. The padding counts twice, outside and inside the chip: a
// cell 100 wide allows a chip of 84 and a text of 68, and longer texts are elided. A text 40 wide
// gives a chip of 56.
void ChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    paintBackground(painter, opt, index, this);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const TonePair& tone = Theme::tokens().tone(Tone(index.data(TableModel::ToneRole).toInt()));
    const QFont font = Theme::font(TextRole::Caption);
    const QFontMetrics fm(font);
    const int h = fm.height() + 6;
    const int maxWidth = opt.rect.width() - 2 * kChipPadding;
    const QString shown = fm.elidedText(text, Qt::ElideRight, maxWidth - 2 * kChipPadding);
    const int w = std::min(maxWidth, fm.horizontalAdvance(shown) + 2 * kChipPadding);
    const QRect chip(opt.rect.left() + kChipPadding, opt.rect.center().y() - h / 2, w, h);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tone.background);
    painter->drawRoundedRect(chip, h / 2.0, h / 2.0);
    painter->setPen(tone.text);
    painter->setFont(font);
    painter->drawText(chip, Qt::AlignCenter, shown);
    painter->restore();
}

// Four paddings are the two outside the chip and the two inside it, as paint takes them off again.
// A text 40 wide asks for 72; paint then has 72 - 16 - 16 = 40 left, so nothing is elided at this
// width.
QSize ChipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics fm(Theme::font(TextRole::Caption));
    const int w = fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4 * kChipPadding;
    return {w, HoverRowDelegate::sizeHint(option, index).height()};
}

// Lays the buttons out from the right edge, last text first, and prepends each so that the list
// keeps the order of the texts. QRect::right() is the last pixel inside, hence the + 1: with
// `right` at 287 and a text 36 wide, the button is 60 wide and covers 228 to 287. The next one
// ends at 221, which leaves the gap of 6.
QList<QRect> RowActionsDelegate::buttonRects(const QStyleOptionViewItem& option, const QStringList& texts) {
    const QFontMetrics fm(Theme::font(TextRole::Body));
    QList<QRect> rects;
    int right = option.rect.right() - kButtonPadding;
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        const int w = fm.horizontalAdvance(texts.at(i)) + 2 * kButtonPadding;
        rects.prepend(QRect(right - w + 1, option.rect.center().y() - kButtonHeight / 2, w, kButtonHeight));
        right -= w + kButtonGap;
    }
    return rects;
}

void RowActionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStringList texts = index.data(TableModel::ActionsRole).toStringList();
    if (texts.isEmpty()) {
        HoverRowDelegate::paint(painter, option, index); // the row's own words
        return;
    }
    paintBackground(painter, opt, index, this);
    const auto* model = qobject_cast<const TableModel*>(index.model());
    // The button words come from ActionsRole, the destructive flag from the model's actions
    // matched by position. With a model that is no TableModel the list stays empty, and the bounds
    // check below then draws each button in the normal text colour.
    const QList<RowAction> actions = model ? shownActions(model->actions(index.row())) : QList<RowAction>();
    const ThemeTokens& t = Theme::tokens();
    const QList<QRect> rects = buttonRects(opt, texts);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(Theme::font(TextRole::Body));
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const bool destructive = i < actions.size() && actions.at(i).destructive;
        painter->setPen(t.border);
        painter->setBrush(t.surface);
        // The half pixel inset puts the thin border on pixel centres, so antialiasing does not
        // smear it over two pixels.
        painter->drawRoundedRect(QRectF(rects.at(i)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->setPen(destructive ? t.bad.text : t.text);
        painter->drawText(rects.at(i), Qt::AlignCenter, texts.at(i));
    }
    painter->restore();
}

// Counts one gap per button, though buttonRects needs gaps just between them, so a little room
// stays free at the left. Texts 36 and 46 wide give 12 + 66 + 76 = 154, where the buttons and the
// right padding take 148.
QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStringList texts = index.data(TableModel::ActionsRole).toStringList();
    const QFontMetrics fm(Theme::font(TextRole::Body));
    int w = kButtonPadding;
    for (const QString& text : texts)
        w += fm.horizontalAdvance(text) + 2 * kButtonPadding + kButtonGap;
    return {std::max(w, HoverRowDelegate::sizeHint(option, index).width()),
            HoverRowDelegate::sizeHint(option, index).height()};
}

bool RowActionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* table = qobject_cast<const TableModel*>(index.model());
    if (!table || event->type() != QEvent::ToolTip)
        return HoverRowDelegate::helpEvent(event, view, option, index);
    const QList<RowAction> actions = shownActions(table->actions(index.row()));
    QStringList texts;
    for (const RowAction& a : actions)
        texts << a.text;
    const QList<QRect> rects = buttonRects(option, texts);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(event->pos())) {
            // Plain text: a title never becomes markup.
            QToolTip::showText(event->globalPos(), actions.at(i).fullTitle().toHtmlEscaped(), view,
                               rects.at(i));
            return true;
        }
    }
    return HoverRowDelegate::helpEvent(event, view, option, index);
}

// Buttons are painted shapes, not widgets, so a click is found by computing their rectangles
// again. The texts are built from the same shownActions order that indexes `actions`, so rectangle
// i belongs to action i. A release outside the buttons, or with another mouse button, goes on to
// the base class.
bool RowActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* table = qobject_cast<TableModel*>(model);
        if (table && mouse->button() == Qt::LeftButton) {
            const QList<RowAction> actions = shownActions(table->actions(index.row()));
            QStringList texts;
            for (const RowAction& a : actions)
                texts << a.text;
            const QList<QRect> rects = buttonRects(option, texts);
            for (qsizetype i = 0; i < rects.size(); ++i) {
                if (!rects.at(i).contains(mouse->position().toPoint()))
                    continue;
                if (actions.at(i).id == QLatin1String(kMoreActionId)) {
                    // The delegate knows its view just through the option's widget, which is const
                    // there. In a view that is no RecordTable no menu opens, but the click still
                    // counts as handled.
                    auto* view = qobject_cast<RecordTable*>(const_cast<QWidget*>(option.widget));
                    if (view)
                        view->openMoreMenu(index.row(), rects.at(i));
                } else {
                    table->trigger(index.row(), actions.at(i).id);
                }
                // Leaves the loop at once, since the triggered action may have changed the model
                // and `index` may no longer fit it.
                return true;
            }
        }
    }
    return HoverRowDelegate::editorEvent(event, model, option, index);
}

RecordTable::RecordTable(TableModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model) {
    setModel(model);
    styleTable(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab leave the table; the arrows move between rows.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    const QList<TableColumn>& columns = model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).kind == TableColumn::Kind::Chip)
            setItemDelegateForColumn(c, new ChipDelegate(this));
        else if (columns.at(c).kind == TableColumn::Kind::Actions)
            setItemDelegateForColumn(c, new RowActionsDelegate(this));
    }
    auto refit = [this] {
        fitColumns();
        updateGeometry();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, refit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refit);
    connect(model, &QAbstractItemModel::modelReset, this, refit);
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { fitColumns(); });
    // Entering the table lands on a row, so Enter has one to act on.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { setCurrentIndex(i); });
}

// Reckons with the default row height, so rows must keep it. With a header of 36, three rows of 40
// and a frame of 1 the height is 36 + 120 + 2 = 158. A visible horizontal bar adds its own height,
// or it would cover part of the last row.
QSize RecordTable::sizeHint() const {
    const int rows = m_model->rowCount();
    int h = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    h += rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    if (horizontalScrollBar()->isVisible())
        h += horizontalScrollBar()->sizeHint().height();
    int w = 0;
    for (const TableColumn& c : m_model->columns())
        w += c.minWidth;
    return {w, h};
}

// Width 0 lets a layout make the table narrower than its columns, which then scroll sideways; the
// height is not given up.
QSize RecordTable::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

int RecordTable::headerWidth(int column) const {
    // The header's own measure holds its padding and the sort mark; a header is never cut.
    return horizontalHeader()->sectionSizeHint(column);
}

void RecordTable::fitColumns() {
    const QList<TableColumn>& columns = m_model->columns();
    if (columns.isEmpty())
        return;
    // Every column first gets its header's width and its minimum (the chip and action columns what their
    // cells need). The room left goes to the text columns whose cells want more, up to their widest
    // cell, and what remains after that is shared by all text columns. Past that, cells elide.
    QList<int> widths;
    QList<int> wants;
    int total = 0;
    qsizetype shared = 0;
    for (int c = 0; c < columns.size(); ++c) {
        const TableColumn::Kind k = columns.at(c).kind;
        int w = std::max(columns.at(c).minWidth, headerWidth(c));
        int want = 0;
        if (k == TableColumn::Kind::Actions || k == TableColumn::Kind::Chip) {
            w = std::max(w, sizeHintForColumn(c));
        } else {
            ++shared;
            want = std::max(0, sizeHintForColumn(c) - w);
        }
        widths << w;
        wants << want;
        total += w;
    }
    int room = viewport()->width() - total;
    const int wanted = std::accumulate(wants.cbegin(), wants.cend(), 0);
    if (room > 0 && wanted > 0) {
        const bool all = room >= wanted;
        int given = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const int extra = all ? wants.at(c) : int(qint64(room) * wants.at(c) / wanted);
            widths[c] += extra;
            given += extra;
        }
        room -= given;
    }
    if (room > 0 && shared > 0) {
        int left = room;
        for (int c = 0, n = 0; c < columns.size(); ++c) {
            const TableColumn::Kind k = columns.at(c).kind;
            if (k == TableColumn::Kind::Actions || k == TableColumn::Kind::Chip)
                continue;
            const int extra = ++n == shared ? left : room / int(shared);
            widths[c] += extra;
            left -= extra;
        }
    }
    for (int c = 0; c < columns.size(); ++c) {
        if (columnWidth(c) != widths.at(c))
            setColumnWidth(c, widths.at(c));
    }
}

bool RecordTable::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString own = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        if (own.isEmpty() && !text.isEmpty() && cellElided(index)) {
            // The cell's whole text, shown as text even when it looks like markup.
            QToolTip::showText(help->globalPos(), text.toHtmlEscaped(), viewport(), visualRect(index));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

bool RecordTable::cellElided(const QModelIndex& index) const {
    const TableColumn::Kind k = m_model->columns().value(index.column()).kind;
    if (k == TableColumn::Kind::Actions)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const QSize wanted = itemDelegateForIndex(index)->sizeHint(option, index);
    return wanted.width() > columnWidth(index.column());
}

void RecordTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

// Each entry remembers the row's key, not its number, because rows may move while the menu is
// open; the key is turned back into a row when the entry is chosen. The menu is a child of
// `parent`, or of the table without one, and is deleted with it at the latest.
QMenu* RecordTable::actionMenu(int row, QWidget* parent, bool onlyUnderMore) {
    auto* menu = new QMenu(parent ? parent : this);
    for (const RowAction& a : m_model->actions(row)) {
        if (onlyUnderMore && !a.underMore)
            continue;
        QAction* action = menu->addAction(m_model->actionName(row, a));
        const QString id = a.id;
        const QString key = m_model->keyAt(row);
        connect(action, &QAction::triggered, this,
                [this, id, key] { m_model->trigger(m_model->rowOf(key), id); });
    }
    return menu;
}

// Row -1, as an invalid index gives it, and a row without actions open nothing.
void RecordTable::openMenu(int row, const QPoint& globalPos) {
    if (row < 0 || m_model->actions(row).isEmpty())
        return;
    QMenu* menu = actionMenu(row);
    // popup returns at once, so the menu has to outlive this call. Deleting it on close keeps
    // closed menus from piling up as children of the table.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void RecordTable::openMoreMenu(int row, const QRect& button) {
    if (row < 0)
        return;
    // Makes the button's row current, so the keyboard acts on the same row once the menu is
    // closed.
    setCurrentIndex(m_model->index(row, 0));
    QMenu* menu = actionMenu(row, nullptr, true);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(viewport()->mapToGlobal(button.bottomLeft()));
}

void RecordTable::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().row();
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && row >= 0) {
        openMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row >= 0) {
        // A single action runs directly, several open the menu, and with none the key goes on to
        // the base class.
        const QList<RowAction> actions = m_model->actions(row);
        if (actions.size() == 1) {
            m_model->trigger(row, actions.first().id);
            return;
        }
        if (actions.size() > 1) {
            openMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// From the keyboard the menu belongs to the current row and opens at its cell. A right click takes
// the row under the pointer, looked up in viewport coordinates as indexAt expects; below the last
// row that is -1, and openMenu then does nothing.
void RecordTable::contextMenuEvent(QContextMenuEvent* event) {
    int row = currentIndex().row();
    QPoint at = viewport()->mapToGlobal(visualRect(currentIndex()).center());
    if (event->reason() == QContextMenuEvent::Mouse) {
        row = indexAt(viewport()->mapFromGlobal(event->globalPos())).row();
        at = event->globalPos();
        if (row >= 0)
            setCurrentIndex(m_model->index(row, 0));
    }
    openMenu(row, at);
}

} // namespace zentrova::kit
