#pragma once

#include "core/spreadsheet_reader.h"

#include <QByteArray>

namespace zentrova::spreadsheet {

// The first sheet of an .xls file: the workbook stream taken out of its compound-file container and read
// as BIFF. (libfreexl was tried first: it overran a stack buffer and leaked on damaged files.)
SpreadsheetReadResult readXls(const QByteArray& bytes, const SpreadsheetLimits& limits);

} // namespace zentrova::spreadsheet
