#pragma once

#include "core/spreadsheet_reader.h"

#include <QByteArray>

namespace zentrova::spreadsheet {

// The first sheet of a BIFF8 (Excel 97 and later) or BIFF5 (Excel 5/95) workbook stream: shared and
// inline strings, numbers (RK, MULRK, NUMBER), TRUE/FALSE and error cells, saved formula results, and
// dates by the cells' number formats. Encrypted workbooks are refused.
SpreadsheetReadResult readBiffWorkbook(const QByteArray& stream, const SpreadsheetLimits& limits);

} // namespace zentrova::spreadsheet
