#pragma once

#include "core/spreadsheet_reader.h"

#include <QByteArray>

namespace zentrova::spreadsheet {

// The first sheet of an Office Open XML workbook, read from its package parts (relationships, workbook,
// shared strings, styles, worksheet) without a spreadsheet library: libraries here missed the inline
// strings and absolute part names that some producers write.
SpreadsheetReadResult readXlsx(const QByteArray& bytes, const SpreadsheetLimits& limits);

} // namespace zentrova::spreadsheet
