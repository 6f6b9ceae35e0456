#include "core/spreadsheet_sheet_builder.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace zentrova::spreadsheet {

SheetBuilder::SheetBuilder(const SpreadsheetLimits& limits)
    : m_limits(limits) {}

void SheetBuilder::beginRow(int number) {
    m_cells.clear();
    m_rowNumber = number;
}

bool SheetBuilder::addCell(int column, const QString& text) {
    if (column < 0 || column >= m_limits.maxColumns) {
        // The flag is never reset, so an overflow stays visible through tooLarge() after later
        // rows.
        m_tooLarge = true;
        return false;
    }
    if (!text.isEmpty())
        m_cells.append({column, text});
    return true;
}

bool SheetBuilder::endRow() {
    if (m_cells.isEmpty())
        return !m_tooLarge;
    if (!m_hasHeader) {
        // Left to right, so that of two columns with the same header the leftmost one counts.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
        QSet<QString> seen;
        for (const Cell& cell : std::as_const(m_cells)) {
            const QString key = cell.text.trimmed();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            m_rows.headers.append(key);
            m_keyOfColumn.insert(cell.column, key);
        }
        m_hasHeader = !m_rows.headers.isEmpty();
        m_cells.clear();
        return true;
    }
    QMap<QString, QString> record;
    for (const Cell& cell : std::as_const(m_cells)) {
        const auto key = m_keyOfColumn.constFind(cell.column);
        if (key != m_keyOfColumn.constEnd())
            record.insert(*key, cell.text); // a cell given twice: the later one, as a spreadsheet shows it
    }
    m_cells.clear();
    if (record.isEmpty())
        return true;
    if (m_rows.rows.size() >= m_limits.maxRows) {
        m_tooLarge = true;
        return false;
    }
    m_rows.rows.append(std::move(record));
    m_rows.rowNumbers.append(m_rowNumber);
    return true;
}

SpreadsheetRows SheetBuilder::take(const QString& sheetName) {
    m_rows.sheetName = sheetName;
    return std::exchange(m_rows, {});
}

} // namespace zentrova::spreadsheet
