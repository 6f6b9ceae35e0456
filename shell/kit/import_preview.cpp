#include "shell/kit/import_preview.h"

#include "shell/kit/text_safety.h"
#include "shell/theme.h"

#include <QFont>

namespace zentrova::kit {

ImportPreviewModel::ImportPreviewModel(QList<PreviewColumn> columns, QString problemTitle, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_problemTitle(std::move(problemTitle)) {}

void ImportPreviewModel::setRows(QList<PreviewRow> rows) {
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PreviewRow& row = m_rows.at(index.row());
    const int column = index.column();
    const bool problemColumn = column == m_columns.size();
    const bool flagged = row.flagged.contains(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return problemColumn ? row.problem : row.cells.value(column);
    case Qt::TextAlignmentRole:
        return !problemColumn && m_columns.at(column).number ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                             : QVariant();
    case Qt::FontRole:
        if (flagged || (problemColumn && row.refused)) {
            QFont f = Theme::font(TextRole::Body);
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return flagged || (problemColumn && !row.problem.isEmpty())
                   ? QVariant(Theme::tokens().tone(Tone::Bad).text)
                   : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString why = problemColumn ? row.problem : row.flagged.value(column);
        if (why.isEmpty())
            return {};
        return role == Qt::ToolTipRole ? plainTip(why) : why;
    }
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > m_columns.size())
        return {};
    return section == m_columns.size() ? m_problemTitle : m_columns.at(section).title;
}

} // namespace zentrova::kit
