#pragma once

#include "shell/widgets/hover_row_delegate.h"

#include <QHash>
#include <QList>
#include <QTableView>

class QMenu;

namespace zentrova::kit {

class TableModel;

// Paints a cell as a status chip in the colours of its ToneRole.
class ChipDelegate : public HoverRowDelegate {
    Q_OBJECT
public:
    using HoverRowDelegate::HoverRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Paints a row's actions as buttons at the right end of their cell; a click on one triggers it.
class RowActionsDelegate : public HoverRowDelegate {
    Q_OBJECT
public:
    using HoverRowDelegate::HoverRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The button rectangles of a cell, in action order.
    static QList<QRect> buttonRects(const QStyleOptionViewItem& option, const QStringList& texts);

    // The hovered button's title as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// A table of one screen: whole rows selected, no editors, columns that keep their minimum width and
// share the rest, Tab moving on to the next widget. A row's actions are its buttons, Enter on the
// current row (its only action, else the menu), and the context menu (Shift+F10, the menu key or a
// right click) whose entries carry the action's full name.
class RecordTable : public QTableView {
    Q_OBJECT
public:
    explicit RecordTable(TableModel* model, QWidget* parent = nullptr);

    TableModel* tableModel() const { return m_model; }
    // The menu of a row's actions (shown by the context menu), or of those under its "More" button; the
    // caller owns it.
    QMenu* actionMenu(int row, QWidget* parent = nullptr, bool onlyUnderMore = false);
    // The menu of the row's "More" button, under that button (a rectangle of the viewport).
    void openMoreMenu(int row, const QRect& button);
    // Rows that fit without a scroll bar: the table is as tall as its rows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the cell's text is wider than its column, so the painted text is cut short.
    bool cellElided(const QModelIndex& index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A cell cut short shows its whole text as a plain tooltip (its accessible text is whole anyway).
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitColumns();
    // The widest cell of a column, as its delegate measures it. Each distinct text is measured once
    // (until the font or style changes), so re-filtering a long list does not lay out every cell again.
    int widestCell(int column) const;
    int headerWidth(int column) const;
    void openMenu(int row, const QPoint& globalPos);

    TableModel* m_model;
    mutable QList<QHash<QString, int>> m_cellWidths; // per column: shown text -> measured width
};

} // namespace zentrova::kit
