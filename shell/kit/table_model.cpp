#include "shell/kit/table_model.h"

namespace zentrova::kit {

TableModel::TableModel(QList<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns)) {}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole && m_columns.at(section).kind == TableColumn::Kind::Number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString TableModel::actionName(int row, const RowAction& action) const {
    const QString name = rowName(row);
    return name.isEmpty() ? action.text : action.text + QLatin1Char(' ') + name;
}

int TableModel::rowOf(const QString& key) const {
    for (int r = 0; r < rowCount(); ++r) {
        if (keyAt(r) == key)
            return r;
    }
    return -1;
}

void TableModel::trigger(int row, const QString& actionId) {
    if (row < 0 || row >= rowCount())
        return;
    for (const RowAction& a : actions(row)) {
        if (a.id == actionId) {
            emit actionTriggered(actionId, keyAt(row));
            return;
        }
    }
}

QVariant TableModel::actionsData(int row, int role) const {
    const QList<RowAction> list = actions(row);
    if (list.isEmpty())
        return {}; // the row's own cell text, if any
    QStringList texts;
    QStringList names;
    for (const RowAction& a : list) {
        texts << a.text;
        names << actionName(row, a);
    }
    switch (role) {
    case ActionsRole:
        return texts;
    case ActionNamesRole:
        return names;
    case Qt::AccessibleTextRole:
        return names.join(QStringLiteral(", "));
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
        return list.size() == 1 ? QStringLiteral("Press Enter to %1, or Shift+F10 for the menu")
                                      .arg(texts.first().toLower())
                                : QStringLiteral("Press Enter or Shift+F10 for the row's actions");
    default:
        return {};
    }
}

} // namespace zentrova::kit
