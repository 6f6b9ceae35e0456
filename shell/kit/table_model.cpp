#include "shell/kit/table_model.h"

#include "shell/kit/text_safety.h"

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
    // Matches the alignment of the number cells below the header.
    if (role == Qt::TextAlignmentRole && m_columns.at(section).kind == TableColumn::Kind::Number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString TableModel::actionName(int row, const RowAction& action) const {
    const QString name = rowName(row);
    return name.isEmpty() ? action.fullTitle() : action.fullTitle() + QLatin1Char(' ') + name;
}

// Scans the rows from the top, so the first match wins and the cost grows with the table.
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
            if (a.disabled)
                return;
            emit actionTriggered(actionId, keyAt(row));
            return;
        }
    }
}

QString moreActionText() {
    return QStringLiteral("More");
}

// Edit, Archive (underMore) and Open become Edit, Open, More: "More" comes last wherever the
// folded action stood.
QList<RowAction> shownActions(const QList<RowAction>& actions) {
    QList<RowAction> shown;
    bool more = false;
    for (const RowAction& a : actions) {
        if (a.underMore)
            more = true;
        else
            shown.append(a);
    }
    if (more)
        shown.append({QString::fromLatin1(kMoreActionId), moreActionText()});
    return shown;
}

QVariant TableModel::plainTipData(const QVariant& tip) {
    return tip.typeId() == QMetaType::QString ? QVariant(plainTip(tip.toString())) : tip;
}

QVariant TableModel::actionsData(int row, int role) const {
    // Painting asks for this cell on every repaint: build only what the role needs.
    if (role != ActionsRole && role != ActionNamesRole && role != Qt::AccessibleTextRole &&
        role != Qt::AccessibleDescriptionRole && role != Qt::ToolTipRole)
        return {};
    const QList<RowAction> list = actions(row);
    if (list.isEmpty())
        return {}; // the row's own cell text, if any
    switch (role) {
    case ActionsRole: {
        QStringList texts;
        for (const RowAction& a : shownActions(list))
            texts << a.text;
        return texts;
    }
    case ActionNamesRole:
    case Qt::AccessibleTextRole: {
        QStringList names;
        // Uses the full list, so actions folded under "More" are still announced.
        for (const RowAction& a : list)
            names << actionName(row, a);
        if (role == ActionNamesRole)
            return names;
        return names.join(QStringLiteral(", "));
    }
    default:
        // A single action is named in the hint: "Make Active" gives "Press Enter to make active,
        // or Shift+F10 for the menu".
        return list.size() == 1 ? QStringLiteral("Press Enter to %1, or Shift+F10 for the menu")
                                      .arg(list.first().text.toLower())
                                : QStringLiteral("Press Enter or Shift+F10 for the row's actions");
    }
}

} // namespace zentrova::kit
