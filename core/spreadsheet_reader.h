#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace zentrova {

// The first sheet of a workbook as records keyed by its header row.
// The header row is the first row with a non-empty cell; header texts are trimmed, blank header cells
// and repeated header texts (after the first) name no column. A record holds only its non-empty cells,
// so "column A, else column B" rules can test presence. Rows without any such cell are left out.
struct SpreadsheetRows {
    QString sheetName;
    QStringList headers; // in column order
    QList<QMap<QString, QString>> rows;
    QList<int> rowNumbers; // of each record, as the spreadsheet numbers it: the first row is 1
};

enum class SpreadsheetError {
    None,
    CannotOpen,      // the file could not be read at all
    NotASpreadsheet, // neither a readable .xlsx nor .xls (also damaged, truncated or encrypted files)
    Empty,           // no bytes, or a workbook without a sheet
    NoHeaderRow,     // the first sheet has no non-empty cell
    TooLarge,        // over one of SpreadsheetLimits
};

// Caps against hostile files; the defaults are far above any school's import.
struct SpreadsheetLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    qint64 maxPartBytes = 160LL * 1024 * 1024;  // one decompressed part of an .xlsx
    qint64 maxTotalBytes = 320LL * 1024 * 1024; // all decompressed parts together
    int maxRows = 100000;                       // data rows kept
    int maxColumns = 16384;                     // column index, Excel's own limit
    qint64 maxCells = 2000000;                  // non-empty cells of a .xls sheet, held until sorted by row
};

enum class SpreadsheetFormat {
    Detect, // by content: a zip is .xlsx, a compound file is .xls
    Xlsx,
    Xls,
};

struct SpreadsheetReadResult {
    SpreadsheetError error = SpreadsheetError::None;
    QString detail; // for logs, never shown
    SpreadsheetRows sheet;
    bool ok() const { return error == SpreadsheetError::None; }
};

// Cells come as the text a person sees: 12 not 12.0, dates as yyyy-MM-dd (yyyy-MM-dd HH:mm:ss with a
// time, HH:mm:ss for a time alone), booleans as TRUE/FALSE, formulas as their saved result.
SpreadsheetReadResult readSpreadsheet(const QString& path, const SpreadsheetLimits& limits = {});
SpreadsheetReadResult readSpreadsheet(const QByteArray& bytes, SpreadsheetFormat format,
                                      const SpreadsheetLimits& limits = {});

// A short English name of the error, for logs.
QString spreadsheetErrorName(SpreadsheetError error);

} // namespace zentrova
