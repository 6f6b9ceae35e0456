#include "people/import_preview_model.h"

#include "shell/theme.h"

#include <QFont>

namespace zentrova {

void ImportPreviewModel::setRows(const QList<bulk::ImportRow>& rows) {
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    m_refused.clear();
    m_problems = bulk::refusals(rows);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_problems.at(i).isEmpty())
            m_problems[i] = bulk::problemOf(m_rows.at(i));
        else
            m_refused.insert(int(i));
    }
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const bulk::ImportRow& row = m_rows.at(index.row());
    const bool unmatched = index.column() == 3 && !row.sectionName;
    const bool refused = index.column() == 4 && m_refused.contains(index.row());
    const QString problem = m_problems.value(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (index.column() == 0)
            return row.sheetRow > 0 ? QString::number(row.sheetRow) : QString();
        if (index.column() == 1)
            return QStringLiteral("%1 %2").arg(row.firstName, row.lastName).trimmed();
        if (index.column() == 2)
            return row.registrationNumber;
        if (index.column() == 3)
            return bulk::previewClass(row);
        return refused ? QStringLiteral("Not sent: ") + problem : problem;
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::FontRole:
        if (unmatched || refused) {
            QFont f = Theme::font(TextRole::Body);
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return unmatched || (index.column() == 4 && !problem.isEmpty())
                   ? QVariant(Theme::tokens().tone(Tone::Bad).text)
                   : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (index.column() == 4 && !problem.isEmpty())
            return role == Qt::ToolTipRole ? problem.toHtmlEscaped() : problem;
        return unmatched ? QStringLiteral("No class of the school matches this") : QVariant();
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Row");
    case 1:
        return QStringLiteral("Name");
    case 2:
        return QStringLiteral("Reg No");
    case 3:
        return QStringLiteral("Class");
    default:
        return QStringLiteral("Problem");
    }
}

} // namespace zentrova
