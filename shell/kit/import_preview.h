#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

namespace zentrova::kit {

// One column of an import preview. A width of 0 fits the column to its contents; `number` aligns it right.
struct PreviewColumn {
    QString title;
    int width = 0;
    bool number = false;
};

// One row read from a file: its cells (one per column but the last) and what is wrong with it, in the
// last column, in red.
struct PreviewRow {
    QStringList cells;
    QString problem;
    bool refused = false;        // not sent: the problem in bold
    QHash<int, QString> flagged; // column -> why that cell reads wrong (bold red, the reason as its tip)

    bool operator==(const PreviewRow&) const = default;
};

// What an import read from a spreadsheet, before anything is sent: the columns a screen names, then the
// problem column. A model rather than an item per cell: a school's sheet has thousands of rows.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ImportPreviewModel(QList<PreviewColumn> columns, QString problemTitle = QStringLiteral("Problem"),
                       QObject* parent = nullptr);

    void setRows(QList<PreviewRow> rows);
    const QList<PreviewRow>& rows() const { return m_rows; }
    const QList<PreviewColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<PreviewColumn> m_columns;
    QString m_problemTitle;
    QList<PreviewRow> m_rows;
};

} // namespace zentrova::kit
