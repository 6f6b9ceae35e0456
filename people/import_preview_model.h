#pragma once

#include "people/bulk_import.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>

namespace zentrova {

// The bulk dialog's preview: "Row" (the spreadsheet's own number), "Name", "Reg No", "Class" (bold red when
// no arm of the school matched it) and "Problem": why a row is not sent, or what stops the import. A model
// rather than an item per cell: a school's sheet has thousands of rows.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<bulk::ImportRow>& rows);
    const QList<bulk::ImportRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<bulk::ImportRow> m_rows;
    QStringList m_problems;
    QSet<int> m_refused;
};

} // namespace zentrova
