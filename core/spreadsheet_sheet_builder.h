#pragma once

#include "core/spreadsheet_reader.h"

#include <QHash>
#include <QList>
#include <QString>

namespace zentrova::spreadsheet {

// Turns the cells of a sheet, fed row by row, into records keyed by its header row. Both file formats
// feed one of these, so they agree on every rule about headers, blanks and limits.
class SheetBuilder {
public:
    explicit SheetBuilder(const SpreadsheetLimits& limits);

    // `number` is the row's own number in the sheet (1 for the first), kept with its record.
    void beginRow(int number);
    // Zero-based column. False (and the builder is over its limits) when the column or the row count
    // is too large.
    bool addCell(int column, const QString& text);
    bool endRow();

    bool tooLarge() const { return m_tooLarge; }
    bool hasHeader() const { return m_hasHeader; }
    SpreadsheetRows take(const QString& sheetName);

private:
    struct Cell {
        int column;
        QString text;
    };
    SpreadsheetLimits m_limits;
    bool m_tooLarge = false;
    bool m_hasHeader = false;
    QList<Cell> m_cells; // of the current row
    int m_rowNumber = 0;
    QHash<int, QString> m_keyOfColumn;
    SpreadsheetRows m_rows;
};

} // namespace zentrova::spreadsheet
