#include "shell/widgets/hover_row_delegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>

namespace zentrova {

HoverRowDelegate::HoverRowDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view) {
    view->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

void HoverRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() == m_row)
        option->state |= QStyle::State_MouseOver;
    else
        option->state &= ~QStyle::State_MouseOver;
}

bool HoverRowDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (m_view && watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            setHoveredRow(m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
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
    if (row == m_row || !m_view)
        return;
    m_row = row;
    m_view->viewport()->update();
}

} // namespace zentrova
