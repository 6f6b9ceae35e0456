#include "shell/kit/tick_list.h"

namespace zentrova::kit {

TickList::TickList(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QListWidget(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMinimumHeight(180);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        emit tickChanged(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
}

void TickList::show(const QStringList& ids, const QStringList& texts,
                    const std::function<bool(const QString&)>& ticked) {
    const QSignalBlocker quiet(this);
    if (ids != m_ids) {
        m_ids = ids;
        clear();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            auto* item = new QListWidgetItem(texts.value(i), this);
            item->setData(Qt::UserRole, ids.at(i));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(ticked(item(i)->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
}

} // namespace zentrova::kit
