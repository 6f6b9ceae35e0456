/*
 * Serves parsed import rows to a view as a three-column table that it computes on request. setRows
 * swaps the whole list inside a model reset, after which the view asks again for the counts, cells
 * and headers. Only m_rows is stored. A row without a sectionName counts as unmatched, and that
 * one test gives its third cell the bold font, the Bad-tone colour and the explanation.
 */
#include "people/import_preview_model.h"

#include "shell/theme.h"

#include <QFont>

namespace zentrova {

void ImportPreviewModel::setRows(const QList<bulk::ImportRow>& rows) {
    // Equal rows return early because a reset makes attached views drop their selection and
    // current cell.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const bulk::ImportRow& row = m_rows.at(index.row());
    const bool unmatched = index.column() == 2 && !row.sectionName;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (index.column() == 0)
            return QStringLiteral("%1 %2").arg(row.firstName, row.lastName).trimmed();
        if (index.column() == 1)
            return row.registrationNumber;
        return bulk::previewClass(row);
    case Qt::FontRole:
        if (unmatched) {
            QFont f = Theme::font(TextRole::Body);
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return unmatched ? QVariant(Theme::tokens().tone(Tone::Bad).text) : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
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
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("Reg No");
    default:
        return QStringLiteral("Class");
    }
}

} // namespace zentrova
