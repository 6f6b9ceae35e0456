/*
 * Turns mouse events on a view's viewport into one hovered row and repaints when it changes;
 * initStyleOption then applies that row to each cell as it is drawn.
 */
#include "shell/widgets/hover_row_delegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>

namespace zentrova {

HoverRowDelegate::HoverRowDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_viewport(view->viewport()) {
    // Without tracking, moves would arrive only while a mouse button is held.
    view->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

void HoverRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The view itself marks just the cell under the mouse. With row 2 hovered, each cell of row 2
    // gets the flag and cells of other rows lose it.
    if (index.row() == m_row)
        option->state |= QStyle::State_MouseOver;
    else
        option->state &= ~QStyle::State_MouseOver;
}

bool HoverRowDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (m_viewport && watched == m_viewport) {
        switch (event->type()) {
        case QEvent::MouseMove:
            // Over empty space indexAt returns an invalid index, whose row is -1: no hovered row.
            if (auto* view = qobject_cast<QAbstractItemView*>(m_viewport->parentWidget()))
                setHoveredRow(view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            setHoveredRow(-1);
            break;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void HoverRowDelegate::setHoveredRow(int row) {
    if (row == m_row)
        return;
    m_row = row;
    if (m_viewport)
        m_viewport->update();
}

} // namespace zentrova
