/*
 * Opens a .xls workbook in two steps: the workbook stream is taken out of the compound file, then
 * readBiffWorkbook() parses it.
 */
#include "core/spreadsheet_xls.h"

#include "core/spreadsheet_biff.h"
#include "core/spreadsheet_compound_file.h"

namespace zentrova::spreadsheet {

// Checks the signature itself, so it can be called without readSpreadsheet(). If a file holds both
// streams, "Workbook" is used, since it comes first in the list.
SpreadsheetReadResult readXls(const QByteArray& bytes, const SpreadsheetLimits& limits) {
    SpreadsheetReadResult result;
    if (!isCompoundFile(bytes)) {
        result.error = SpreadsheetError::NotASpreadsheet;
        result.detail = QStringLiteral("not a compound file");
        return result;
    }
    // "Workbook" holds BIFF8, "Book" the BIFF5 of Excel 5/95.
    const std::optional<QByteArray> stream =
        compoundFileStream(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")}, limits.maxPartBytes);
    if (!stream) {
        result.error = SpreadsheetError::NotASpreadsheet;
        result.detail = QStringLiteral("no readable workbook stream in the compound file");
        return result;
    }
    return readBiffWorkbook(*stream, limits);
}

} // namespace zentrova::spreadsheet
