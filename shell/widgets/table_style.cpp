#include "shell/widgets/table_style.h"

#include "shell/theme.h"
#include "shell/widgets/hover_row_delegate.h"

#include <QHeaderView>
#include <QTableView>

namespace zentrova {

void styleTable(QAbstractItemView* view) {
    view->setMouseTracking(true);
    view->setAlternatingRowColors(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setTextElideMode(Qt::ElideRight);
    if (!qobject_cast<HoverRowDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new HoverRowDelegate(view));
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->verticalHeader()->hide();
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(metrics::rowHeight);
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->horizontalHeader()->setMinimumHeight(metrics::rowHeight);
    }
}

} // namespace zentrova
